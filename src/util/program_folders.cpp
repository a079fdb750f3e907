/*
 * Derives every folder the program uses from two process-wide texts, the program folder and the
 * data folder, each kept in a function-local static. Each text stays empty until its setter stores
 * a cleaned absolute path. While empty, the program folder falls back to the executable's folder
 * and the data folder to the program folder. The database and temporary folders are built on the
 * data folder, and the temporary ones move to the user application-data folder when the program
 * runs from a removable drive. Resource folders are the first existing candidate, or a fixed
 * fallback.
 */
#include "util/program_folders.h"

#include "util/drive_type.h"
#include "util/program_identity.h"
#include "util/text_case.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tovik {

namespace {

// The two process-wide folder texts; set once at start (tests set them per case).
QString& programFolder() {
    // Made on first call; an empty text means not set.
    static QString folder;
    return folder;
}

QString& dataFolder() {
    static QString folder;
    return folder;
}

QString clean(const QString& path) {
    // A relative path is resolved against the current folder, then "." and ".." are removed:
    // "a/../b" in /home/u gives "/home/u/b".
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

// The first candidate that is a folder is returned cleaned; the fallback is returned as given.
QString firstExistingFolder(const QStringList& candidates, const QString& otherwise) {
    for (const QString& candidate : candidates) {
        if (isFolder(candidate))
            return clean(candidate);
    }
    return otherwise;
}

// The temporary folders lie on the data drive unless the program runs from a removable one.
QString temporaryBase() {
    // The drive type is that of the program folder, not of the data folder.
    if (Tipo_Unidad(Directorio_Programa()) == DriveType::Removable)
        return userApplicationDataFolder();
    return Directorio_Datos_Programa();
}

} // namespace

QString Nombre_Ejecutable(bool withExtension) {
    // The flag is ignored; both calls give the same text.
    Q_UNUSED(withExtension); // Linux executables carry no extension
    return QString::fromLatin1(kExecutableBaseName);
}

QString programFileName(const QString& suffix) {
    return Capitalizar(Minusculas(Nombre_Ejecutable(false) + suffix));
}

QString Directorio_Programa() {
    // While unset, the executable's folder is recomputed on each call.
    if (programFolder().isEmpty())
        return clean(QCoreApplication::applicationDirPath());
    return programFolder();
}

void setDirectorioPrograma(const QString& folder) {
    programFolder() = clean(folder);
}

QString userApplicationDataFolder() {
    // Spaces are dropped from the name; with the fallback identity the result is "<data
    // location>/Tovik/TovikPasswords_Eng".
    QString name = programIdentity().name();
    name.remove(QLatin1Char(' '));
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base)
        .filePath(programIdentity().vendor() + QLatin1Char('/') + name + QStringLiteral("_Eng"))
        .trimmed();
}

QString Elegir_Directorio_Datos(const QStringList& arguments) {
    const QString program = Directorio_Programa();
    const QString marker = QDir(program).filePath(Nombre_Ejecutable(false) + QStringLiteral(".pt"));
    if (QFileInfo::exists(marker))
        return program;
    if (Tipo_Unidad(program) == DriveType::Removable)
        return program;
    // Only the first argument counts, compared in lower case, so "LOCAL" also keeps the data
    // beside the program.
    if (!arguments.isEmpty() && arguments.first().toLower() == QStringLiteral("local"))
        return program;
    return userApplicationDataFolder();
}

QString Directorio_Datos_Programa() {
    if (dataFolder().isEmpty())
        return Directorio_Programa();
    return dataFolder();
}

void setDirectorioDatosPrograma(const QString& folder) {
    dataFolder() = clean(folder);
}

QString Directorio_Bases_Datos() {
    return clean(Directorio_Datos_Programa() + "/Datos");
}

QString Directorio_Temporal() {
    return clean(temporaryBase() + "/Temp");
}

QString Directorio_Datos_Temporales() {
    return clean(temporaryBase() + "/DatosTemp");
}

QString Directorio_Recursos_Compartidos() {
    // With the fallback identity, the installed candidate is "/usr/share/tovik/Shared"; when
    // neither candidate exists, the cleaned current folder is used.
    const QString beside = Directorio_Programa() + QStringLiteral("/../Shared");
    const QString installed = QStringLiteral("/usr/share/") + programIdentity().vendor().toLower() +
                              QStringLiteral("/Shared");
    return firstExistingFolder({beside, installed}, clean(QStringLiteral(".")));
}

QString Directorio_Iconos() {
    // The program's own Icons folder wins over the shared one, and when neither exists, the
    // program folder itself is returned; Directorio_Skins follows the same order.
    return firstExistingFolder({Directorio_Programa() + QStringLiteral("/Icons"),
                                Directorio_Recursos_Compartidos() + QStringLiteral("/Icons")},
                               Directorio_Programa());
}

QString Directorio_Skins() {
    return firstExistingFolder({Directorio_Programa() + QStringLiteral("/Skins"),
                                Directorio_Recursos_Compartidos() + QStringLiteral("/Skins")},
                               Directorio_Programa());
}

} // namespace tovik
