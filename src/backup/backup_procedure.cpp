#include "backup/backup_procedure.h"

#include "backup/backup_names.h"
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/table_operations.h"
#include "engine/table_file_lock.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/table_keys.h"
#include "util/busy_cursor.h"
#include "util/dates.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/module_windows.h"
#include "util/paths.h"
#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace tovik {

namespace {

// Closes the permanent tables for the length of a backup or restore and reopens them after,
// when they were in use.
class ClosedTables {
public:
    explicit ClosedTables(TFormModuloDatos* module)
        : m_module(module) {
        m_wereInUse = module && module->Bases_Datos_En_Uso();
        closeModuleWindows();
        if (m_wereInUse)
            m_module->Cerrar_Bases_Datos_Permanentes();
    }
    ~ClosedTables() {
        if (m_wereInUse)
            m_module->Abrir_Bases_Datos_Permanentes(true);
    }
    ClosedTables(const ClosedTables&) = delete;
    ClosedTables& operator=(const ClosedTables&) = delete;

private:
    TFormModuloDatos* m_module;
    bool m_wereInUse = false;
};

bool writeArchive(const QString& archivePath, const BackupRun& run) {
    const QStringList files = filesToBackUp(Directorio_Bases_Datos());
    // No other program commits to a table while the archive copies it: every table is held as a
    // reader holds it, all at once, so that the archive is one moment of the data.
    std::vector<std::unique_ptr<engine::TableFileReadLock>> held;
    for (const QString& file : files) {
        auto lock = engine::TableFileReadLock::acquire(file);
        if (!lock) {
            reportFailure(lock.failure());
            return false;
        }
        held.push_back(std::move(*lock));
    }
    TBackupFile archive;
    archive.compressionLevel = CompressionLevel::clNone;
    archive.BackupTitle = archiveTitle(archivePath);
    archive.MaxSize = run.volumeSize;
    archive.OnProgress = run.progress;
    // Every volume is written beside the first one: there is no disk to change.
    archive.OnNeedDisk = [](quint16, bool& cont) { cont = true; };
    return archive.Backup(files, archivePath);
}

} // namespace

QStringList filesToBackUp(const QString& databaseFolder) {
    // The tables of the "BD*.*" files, by their own names: a stray file of the folder, or two
    // names that differ only in letter case, never reach an archive whose names are lower-cased.
    QStringList files;
    const QDir folder(databaseFolder);
    for (const QString& table : programTables()) {
        const QString path = folder.filePath(table + QStringLiteral(".dat"));
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    // Without the key derivation, the tables under a program password would not open again.
    if (const QString keys = keyDerivationPath(databaseFolder); QFileInfo(keys).isFile())
        files.append(keys);
    return files;
}

QString backupArchivePath(const QString& folder, bool withoutDate, const QDate& today) {
    return Combinar_Ruta(folder, Nombre_Fichero_Backup(withoutDate, today));
}

std::optional<QString> confirmBackupTarget(const QString& folder, bool withoutDate,
                                           const QDate& today) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir()) {
        if (!Pedir_Confirmacion(
                QStringLiteral("Warning"),
                QStringLiteral("The following directory does not exist:\r%1\r\rDo you want to "
                               "create it?")
                    .arg(shown),
                true, 0, ButtonSet::YesNo, MessageKind::Warning))
            return std::nullopt;
        if (!makePrivateFolder(folder)) {
            Mostrar_Aviso(
                QStringLiteral("Error"),
                QStringLiteral("The following directory can not be created:\r\r%1").arg(shown),
                MessageKind::Warning);
            return std::nullopt;
        }
    }
    const QString path = backupArchivePath(folder, withoutDate, today);
    if (QFileInfo::exists(path) &&
        !Pedir_Confirmacion(
            QStringLiteral("Warning"),
            QStringLiteral("This backup file already exists:\r%1\r\rDo you want overwrite it?")
                .arg(QDir::toNativeSeparators(path)),
            true, 0, ButtonSet::YesNo, MessageKind::Warning))
        return std::nullopt;
    return path;
}

bool performBackup(TFormModuloDatos* module, const QString& archivePath, const BackupRun& run) {
    const BusyCursor busy;
    const ClosedTables closed(module);
    Borrar_Ficheros_Obsoletos(Directorio_Bases_Datos(), QStringLiteral("Bd*"));
    for (;;) {
        if (writeArchive(archivePath, run)) {
            Mostrar_Aviso(QString(),
                          QStringLiteral("The backup operation has finished successfully"),
                          MessageKind::Information);
            optionsRecord().set(opt::dFechaUltimoBackup, toDayNumber(Ahora_Sin_Milisegundos()));
            // A folder too long for the field would be kept cut short, so it is not kept.
            if (const QString folder = QFileInfo(archivePath).absolutePath();
                run.rememberFolder && folder.size() <= opt::sDirBackup.maxChars)
                optionsRecord().set(opt::sDirBackup, folder);
            if (auto saved = Grabar_Opciones(); !saved)
                reportFailure(saved.failure());
            return true;
        }
        if (!Pedir_Confirmacion(QString(),
                                QStringLiteral("The backup has not been completed.\r\rDo you want "
                                               "to make the backup again?"),
                                true))
            return false;
    }
}

QString lastBackupText(double dayNumber, const QDate& today) {
    if (dayNumber == 0)
        return QStringLiteral("No backup available");
    const QDate date = fromDayNumber(dayNumber).date();
    return Fecha_Larga_Dia(date) +
           QStringLiteral("  (%1)").arg(Texto_Dias_Relativo(false, date, today).toLower());
}

} // namespace tovik
