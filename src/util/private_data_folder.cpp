#include "util/private_data_folder.h"

#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFileInfo>

namespace tovik {

namespace {

// Keeps the first failure, goes on with the rest.
void keepFirst(Result<void>& first, Result<void> next) {
    if (first && !next)
        first = std::move(next);
}

bool isProgramFile(const QFileInfo& entry) {
    return entry.isFile() && !entry.isSymLink() &&
           entry.fileName().startsWith(Nombre_Ejecutable(false), Qt::CaseInsensitive);
}

} // namespace

Result<void> makeDataFolderPrivate() {
    const QString dataFolder = Directorio_Datos_Programa();
    if (!QFileInfo(dataFolder).isDir())
        return {};
    Result<void> result = makeFolderPrivate(dataFolder);
    const QDir folder(dataFolder);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (isProgramFile(entry))
            keepFirst(result, makeFilePrivate(entry.filePath()));
    }
    const QStringList trees{Directorio_Bases_Datos(), Directorio_Temporal(),
                            Directorio_Datos_Temporales()};
    for (const QString& tree : trees) {
        const QFileInfo info(tree);
        if (info.isDir() && !info.isSymLink())
            keepFirst(result, makeTreePrivate(tree));
    }
    return result;
}

} // namespace tovik
