#include "shell/database_folder.h"

#include "backup/restore_swap.h"
#include "errors/error_reporter.h"
#include "security/builtin_values.h"
#include "util/file_copy.h"
#include "util/message_dialogs.h"
#include "util/paths.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFileInfo>

namespace tovik {

namespace {

int countTableFiles(const QString& folder) {
    // Data, index and blob files alike: every plain file whose name begins with "Bd".
    return Contar_Ficheros(folder, QStringLiteral("Bd*"));
}

} // namespace

QString initialDataFolder() {
    const QString beside = Directorio_Programa() + QStringLiteral("/Datos");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed =
        QDir::cleanPath(Directorio_Programa() + QStringLiteral("/../share/tovik-passwords/Datos"));
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString pakMarkerName() {
    return Nombre_Programa() + QStringLiteral(".pak");
}

bool Hay_Bases_Datos(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (QFileInfo::exists(QDir(folder).filePath(pakMarkerName())))
        return true;
    return Contar_Ficheros(folder, QStringLiteral("BD*.dat")) > 0;
}

bool Comprobar_Bases_Datos() {
    if (Hay_Bases_Datos(Directorio_Bases_Datos()))
        return true;
    Mostrar_Aviso(QString(),
                  QStringLiteral("%1 can not find databases in this directory:\r\r%2")
                      .arg(Titulo_Programa(), Directorio_Bases_Datos()),
                  MessageKind::Error);
    return false;
}

bool Copiar_Datos_Iniciales(bool complete) {
    const QString source = initialDataFolder();
    const QString target = Directorio_Bases_Datos();
    if (Misma_Ruta(source, target))
        return true;
    return Copiar_Carpeta(source, target, QStringLiteral("*.*"), false,
                          complete ? QString() : pakMarkerName());
}

bool Mismo_Numero_Bases() {
    return countTableFiles(initialDataFolder()) == countTableFiles(Directorio_Bases_Datos());
}

bool Preparar_Bases_Datos() {
    // A restore that ended half-way puts the previous tables back before anything reads them.
    if (auto recovered = recoverInterruptedRestore(Directorio_Bases_Datos()); !recovered) {
        reportFailure(recovered.failure());
        return false;
    }
    if (Hay_Bases_Datos(Directorio_Bases_Datos()))
        return true;
    return Copiar_Datos_Iniciales(true) && Comprobar_Bases_Datos();
}

} // namespace tovik
