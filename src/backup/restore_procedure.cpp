#include "backup/restore_procedure.h"

#include "backup/backup_names.h"
#include "backup/restore_swap.h"
#include "data/catalogue.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "errors/error_reporter.h"
#include "errors/message_dialogs.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/program_folders.h"
#include "util/busy_cursor.h"
#include "util/dates.h"
#include "util/day_number.h"
#include "util/secure_memory.h"

#include <QDir>
#include <QFileInfo>

namespace tovik {

namespace {

const QString kCaptionAviso = QStringLiteral("Warning");

void warn(const QString& text) {
    Mostrar_Aviso(kCaptionAviso, text, MessageKind::Warning);
}

// The password the restored main table and blob store must end up under.
QByteArray currentTableKey() {
    return Hay_Password_Programa() ? Password_Tabla_Programa() : Password_Tablas();
}

// The key among the candidates that opens the staged table; empty for an unencrypted table.
Result<QByteArray> keyOfTable(const QString& folder, const QString& table,
                              const QList<QByteArray>& candidates) {
    Failure last = fail(QStringLiteral("No password opens the table %1 of the backup.").arg(table));
    for (const QByteArray& key : candidates) {
        if (key.isEmpty())
            continue;
        auto facts = engine::readTableFacts(folder, table, {key});
        if (facts)
            return facts->encrypted ? key : QByteArray();
        last = facts.failure();
    }
    return last;
}

// Closes every connection that may hold a table of the database folder.
void closeConnections(TFormModuloDatos* module) {
    if (module) {
        module->Cerrar_Bases_Datos_Permanentes();
        module->SesionBds.close();
    }
    engine::Session::defaultSession().close();
}

} // namespace

QString Nombre_Real_Tabla(const QString& storedFileName) {
    for (const QString& table : Tablas_Programa()) {
        const QString name = table + QStringLiteral(".dat");
        if (storedFileName.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

RestoreProcedure::RestoreProcedure(TFormModuloDatos* module, QString archivePath, RestoreRun run)
    : m_module(module)
    , m_archive(std::move(archivePath))
    , m_run(std::move(run))
    , m_databaseFolder(Directorio_Bases_Datos()) {}

RestoreProcedure::~RestoreProcedure() {
    wipe(m_candidate);
    discardStaging();
}

RestoreOutcome RestoreProcedure::run() {
    const RestoreOutcome outcome = runSteps();
    discardStaging();
    return outcome;
}

void RestoreProcedure::discardStaging() {
    // Whatever was unpacked and not swapped in is of no further use.
    if (!m_staging.isEmpty())
        Recuperar_Restauracion_Interrumpida(m_databaseFolder).ok();
    m_staging.clear();
}

RestoreOutcome RestoreProcedure::runSteps() {
    if (!QFileInfo(m_archive).isFile()) {
        warn(QStringLiteral("The backup file does no exist"));
        return RestoreOutcome::NotFound;
    }
    if (!Es_Backup_Programa()) {
        warn(QStringLiteral("The selected file is not a backup of this program"));
        return RestoreOutcome::NotABackup;
    }
    if (m_run.closeModules)
        m_run.closeModules();
    if (!Acceso_Backup()) {
        if (m_unpackFailed) {
            warn(QStringLiteral("An error has been found while restoring the backup"));
            return RestoreOutcome::Failed;
        }
        warn(QStringLiteral("Access to the selected backup is not granted"));
        return RestoreOutcome::AccessDenied;
    }
    if (!Confirmar_Restauracion())
        return RestoreOutcome::Declined;

    const BusyCursor busy;
    const Result<void> restored = restore();
    if (restored) {
        Mostrar_Aviso(kCaptionAviso,
                      QStringLiteral("The restore operation has finished successfully"),
                      MessageKind::Information);
    } else {
        Tratar_Fallo(restored.failure());
        warn(QStringLiteral("An error has been found while restoring the backup"));
    }
    if (m_module) {
        m_module->Conectar_Base_Datos().ok();
        m_module->Abrir_Bases_Datos_Permanentes(false);
    }
    return restored ? RestoreOutcome::Restored : RestoreOutcome::Failed;
}

bool RestoreProcedure::Es_Backup_Programa() {
    TBackupFile archive;
    QString title;
    if (!archive.GetArchiveInfo(m_archive, nullptr, title))
        return false;
    m_title = Descifrar_Titulo_Backup(title);
    return Es_Titulo_Programa(m_title);
}

bool RestoreProcedure::Acceso_Backup() {
    wipe(m_candidate);
    m_candidate.clear();
    if (Restaurar_Prueba({}))
        return true;
    if (m_unpackFailed)
        return false; // a damaged archive is not a question of passwords
    for (int attempt = 0; attempt < kIntentosPassword; ++attempt) {
        const std::optional<QString> typed =
            Service<PasswordEntry>::get().ask(QStringLiteral("Access to a backup"));
        if (!typed || typed->trimmed().isEmpty())
            return false;
        auto tableForm = Forma_Tabla_Password(*typed);
        if (!tableForm) {
            warn(tableForm.message());
            continue;
        }
        m_candidate = *tableForm;
        wipe(*tableForm);
        if (Restaurar_Prueba(m_candidate))
            return true;
        wipe(m_candidate);
        m_candidate.clear();
        warn(QStringLiteral("The password is not valid"));
        Service<PasswordDelay>::get().wait(kPausaPasswordErroneo);
    }
    return false;
}

bool RestoreProcedure::Confirmar_Restauracion() {
    const QString path = QDir::toNativeSeparators(m_archive);
    const QDate archiveDate = QFileInfo(m_archive).lastModified().date();
    const double lastBackup = opciones().get(opt::dFechaUltimoBackup);
    const QDate last = lastBackup == 0 ? QDate() : fromDayNumber(lastBackup).date();
    if (last.isValid() && last > archiveDate) {
        const QString lastText = Fecha_Larga(last);
        return Pedir_Confirmacion(QString(),
                                  QStringLiteral("This backup is going to be restored\r%1\r\rThe "
                                                 "last backup was done on %2, do you still want to "
                                                 "start restoring now?")
                                      .arg(path, lastText),
                                  true) &&
               Pedir_Confirmacion(QString(),
                                  QStringLiteral("Do you still want to restore the backup dated %1 "
                                                 "although the last backup was done on %2?")
                                      .arg(Fecha_Larga(archiveDate), lastText),
                                  true, 0, ButtonSet::YesNo, MessageKind::Warning);
    }
    return Pedir_Confirmacion(QString(),
                              QStringLiteral("This backup is going to be restored\r%1\r\rDo you "
                                             "want to start restoring now?")
                                  .arg(path),
                              true);
}

bool RestoreProcedure::Restaurar_Prueba(const QByteArray& candidate) {
    const BusyCursor busy;
    // The main table is unpacked once; every password attempt opens the same copy.
    if (m_staging.isEmpty()) {
        if (auto unpacked = unpack(true); !unpacked) {
            m_unpackFailed = true;
            if (!unpacked.message().isEmpty())
                Tratar_Fallo(unpacked.failure());
            return false;
        }
    }
    return Probar_Password_Backup(candidate);
}

bool RestoreProcedure::Probar_Password_Backup(const QByteArray& candidate) {
    const BusyCursor busy;
    QList<QByteArray> keys = {Password_Tablas()};
    if (Hay_Password_Programa())
        keys.append(Password_Tabla_Programa());
    if (!candidate.isEmpty())
        keys.append(candidate);
    const bool opened = keyOfTable(m_staging, kBdPpal, keys).ok();
    for (QByteArray& key : keys)
        wipe(key);
    return opened;
}

Result<void> RestoreProcedure::unpack(bool mainTableOnly) {
    if (m_staging.isEmpty()) {
        auto staging = Preparar_Carpeta_Restauracion(m_databaseFolder);
        if (!staging)
            return staging.failure();
        m_staging = *staging;
    }
    const QDir staging(m_staging);
    TBackupFile archive;
    archive.restoreMode = RestoreMode::rmAll;
    archive.RestoreFullPath = false;
    // Only the program's tables are restored, under their real names; the main table may
    // already be there from the access test.
    archive.OnRestoreFile = [&](QString& target, quint32, bool& doRestore) {
        const QString name = Nombre_Real_Tabla(QFileInfo(target).fileName());
        const bool isMain = name.compare(kBdPpal + QStringLiteral(".dat"), Qt::CaseInsensitive) == 0;
        doRestore = !name.isEmpty() && (mainTableOnly ? isMain : !staging.exists(name));
        target = staging.filePath(name);
    };
    if (!mainTableOnly)
        archive.OnProgress = m_run.progress;
    // The volumes of a backup lie beside its first file; the user is asked only for one that
    // is not there.
    archive.OnNeedDisk = [this](quint16 disk, bool& cont) {
        cont = QFileInfo::exists(Nombre_Volumen(m_archive, disk)) ||
               Pedir_Confirmacion(QString(),
                                  QStringLiteral("Please insert disk %s and click OK to continue.")
                                      .replace(QLatin1String("%s"), QString::number(disk)),
                                  true, 0, ButtonSet::AcceptCancel, MessageKind::Information);
    };
    // The archive reports its own errors; the failure here only says that it did.
    archive.OnError = [](int code, const QString& text) {
        Mostrar_Aviso(QString(), text + QStringLiteral(" (%1)").arg(code), MessageKind::Error);
    };
    if (!archive.Restore(m_archive, m_staging))
        return fail(QString());
    if (!staging.exists(kBdPpal + QStringLiteral(".dat")))
        return fail(QStringLiteral("The backup holds no main table."));
    return {};
}

Result<void> RestoreProcedure::prepareStagedTables() {
    const QByteArray current = currentTableKey();
    QList<QByteArray> keys = {current, m_candidate, Password_Tablas()};
    if (Hay_Password_Programa())
        keys.append(Password_Tabla_Programa());
    for (const QString& table : {kBdPpal, kBdBlobs}) {
        if (!QFileInfo::exists(QDir(m_staging).filePath(table + QStringLiteral(".dat"))))
            continue;
        auto key = keyOfTable(m_staging, table, keys);
        if (!key)
            return key.failure();
        if (*key == current)
            continue;
        if (auto changed = engine::changeTableKey(m_staging, table, *key, current); !changed)
            return changed;
    }
    if (!Actualizar_Estructura_Bases_Datos(m_staging, false, true))
        return fail(QStringLiteral("The structure of the restored tables could not be upgraded."));
    // The swap puts in place only tables that open with the passwords now in force and whose
    // every page reads back sound: a stored block carries no checksum of its own.
    const QStringList staged = QDir(m_staging).entryList({QStringLiteral("*.dat")}, QDir::Files);
    for (const QString& file : staged) {
        const QString table = QFileInfo(file).completeBaseName();
        if (auto checked = engine::checkTable(m_staging, table, Claves_Tabla(table)); !checked)
            return checked;
    }
    return {};
}

Result<void> RestoreProcedure::restore() {
    closeConnections(m_module);
    if (auto unpacked = unpack(false); !unpacked)
        return unpacked.message().isEmpty()
                   ? fail(QStringLiteral("The backup could not be unpacked."))
                   : unpacked;
    if (auto prepared = prepareStagedTables(); !prepared)
        return prepared;
    closeConnections(m_module); // the upgrade may have used the default session
    if (auto swapped = Intercambiar_Tablas_Restauradas(m_databaseFolder); !swapped)
        return swapped;
    m_staging.clear();
    return {};
}

} // namespace tovik
