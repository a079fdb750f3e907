#include "backup/restore_procedure.h"

#include "backup/backup_check.h"
#include "backup/backup_names.h"
#include "backup/restore_swap.h"
#include "data/catalogue.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/busy_cursor.h"
#include "util/dates.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/module_windows.h"
#include "util/program_folders.h"
#include "util/secure_memory.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <future>
#include <vector>

namespace tovik {

namespace {

const QString kWarningCaption = QStringLiteral("Warning");

void warn(const QString& text) {
    Mostrar_Aviso(kWarningCaption, text, MessageKind::Warning);
}

// The key the restored main table and blob store must end up under: the one the tables in
// force have, under the database folder's key derivation (the restore does not replace it).
Result<SecretBytes> currentTableKey() {
    if (!Hay_Password_Programa())
        return builtinTableKey();
    Result<std::vector<SecretBytes>> keys = programTableKeys(Directorio_Bases_Datos());
    if (!keys)
        return keys.failure();
    return std::move(keys->front());
}

// The keys that may open the staged tables of a backup: the built-in ones, and those of the
// password in force and of the password typed for the backup under the backup's own derivation.
std::vector<SecretBytes> stagedTableKeys(const QString& staging, QByteArrayView typedTableForm) {
    std::vector<SecretBytes> keys = builtinTableKeys();
    const SecretBytes program = Password_Tabla_Programa(); // empty without a password
    for (const QByteArrayView tableForm : {QByteArrayView(program), typedTableForm}) {
        Result<std::vector<SecretBytes>> derived = passwordTableKeys(staging, tableForm);
        if (!derived)
            continue; // a damaged derivation file: the table does not open, which is reported
        for (SecretBytes& key : *derived)
            keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<QByteArrayView> viewsOf(const std::vector<SecretBytes>& keys) {
    return {keys.begin(), keys.end()};
}

// The key among the candidates that opens the staged table; empty for an unencrypted table.
Result<SecretBytes> keyOfTable(const QString& folder, const QString& table,
                               const std::vector<QByteArrayView>& candidates) {
    Failure last = fail(QStringLiteral("No password opens the table %1 of the backup.").arg(table));
    for (const QByteArrayView key : candidates) {
        if (key.isEmpty())
            continue;
        auto facts = engine::readTableFacts(folder, table, {key});
        if (facts)
            return facts->encrypted ? SecretBytes::copyOf(key) : SecretBytes();
        last = facts.failure();
    }
    return last;
}

// The user major version the program expects of a table; 0 for one it does not upgrade.
int expectedVersion(const QString& table) {
    for (int index = 0; index < kTableIndexCount; ++index) {
        if (Nombre_Tabla_Indice(index) == table)
            return kExpectedVersions[index];
    }
    return 0;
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

RestoreProcedure::RestoreProcedure(TFormModuloDatos* module, QString archivePath, RestoreRun run)
    : m_module(module)
    , m_archive(std::move(archivePath))
    , m_run(std::move(run))
    , m_databaseFolder(Directorio_Bases_Datos()) {}

RestoreProcedure::~RestoreProcedure() {
    discardStaging();
}

RestoreOutcome RestoreProcedure::run() {
    const RestoreOutcome outcome = runSteps();
    discardStaging();
    return outcome;
}

void RestoreProcedure::discardStaging() {
    // Whatever was unpacked and not swapped in is of no further use.
    if (m_lock) {
        if (auto discarded = discardRestore(*m_lock); !discarded)
            reportFailure(discarded.failure());
    }
    m_lock.reset();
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
    closeModuleWindows();
    if (!Acceso_Backup()) {
        if (m_unpackFailed) {
            warn(QStringLiteral("An error has been found while restoring the backup"));
            return RestoreOutcome::Failed;
        }
        warn(QStringLiteral("Access to the selected backup is not granted"));
        return RestoreOutcome::AccessDenied;
    }
    if (!confirmRestore())
        return RestoreOutcome::Declined;

    const BusyCursor busy;
    const Result<void> restored = restore();
    if (restored) {
        Mostrar_Aviso(QStringLiteral("Information"),
                      QStringLiteral("The restore operation has finished successfully"),
                      MessageKind::Information);
    } else {
        reportFailure(restored.failure());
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
    m_title = decipherArchiveTitle(title);
    return isProgramArchiveTitle(m_title);
}

bool RestoreProcedure::Acceso_Backup() {
    m_candidate.clear();
    if (Restaurar_Prueba({}))
        return true;
    if (m_unpackFailed)
        return false; // a damaged archive is not a question of passwords
    for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
        const std::optional<SecretBytes> typed =
            Service<PasswordEntry>::get().ask(QStringLiteral("Access to a backup"));
        if (!typed || isBlankUtf8(*typed))
            return false;
        Result<SecretBytes> tableForm = passwordTableForm(typed->view());
        if (!tableForm) {
            warn(tableForm.message());
            continue;
        }
        m_candidate = std::move(tableForm.value());
        if (Restaurar_Prueba(m_candidate))
            return true;
        m_candidate.clear();
        warn(QStringLiteral("The password is not valid"));
        Service<PasswordDelay>::get().wait(kWrongPasswordPause);
    }
    return false;
}

bool RestoreProcedure::confirmRestore() {
    const QString path = QDir::toNativeSeparators(m_archive);
    const QDate archiveDate = QFileInfo(m_archive).lastModified().date();
    const double lastBackup = optionsRecord().get(opt::dFechaUltimoBackup);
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

bool RestoreProcedure::Restaurar_Prueba(QByteArrayView candidate) {
    const BusyCursor busy;
    // The main table is unpacked once; every password attempt opens the same copy.
    if (m_staging.isEmpty()) {
        if (auto unpacked = unpack(true); !unpacked) {
            m_unpackFailed = true;
            if (!unpacked.message().isEmpty())
                reportFailure(unpacked.failure());
            return false;
        }
    }
    return Probar_Password_Backup(candidate);
}

bool RestoreProcedure::Probar_Password_Backup(QByteArrayView candidate) {
    const BusyCursor busy;
    const std::vector<SecretBytes> keys = stagedTableKeys(m_staging, candidate);
    return keyOfTable(m_staging, kBdPpal, viewsOf(keys)).ok();
}

Result<void> RestoreProcedure::unpack(bool mainTableOnly) {
    if (m_staging.isEmpty()) {
        auto lock = RestoreLock::acquire(m_databaseFolder);
        if (!lock)
            return lock.failure();
        m_lock = std::move(*lock);
        auto staging = prepareStagingFolder(*m_lock);
        if (!staging)
            return staging.failure();
        m_staging = *staging;
    }
    TableUnpacking how;
    how.mainTableOnly = mainTableOnly;
    if (!mainTableOnly)
        how.progress = m_run.progress;
    // The volumes of a backup lie beside its first file; the user is asked only for one that
    // is not there.
    how.needDisk = [this](quint16 disk, bool& cont) {
        cont = QFileInfo::exists(volumeFilePath(m_archive, disk)) ||
               Pedir_Confirmacion(QString(),
                                  QStringLiteral("Please insert disk %s and click OK to continue.")
                                      .replace(QLatin1String("%s"), QString::number(disk)),
                                  true, 0, ButtonSet::AcceptCancel, MessageKind::Information);
    };
    // The archive reports its own errors; the failure then only says that it did.
    how.onError = [](int code, const QString& text) {
        Mostrar_Aviso(QString(), text + QStringLiteral(" (%1)").arg(code), MessageKind::Error);
    };
    return unpackProgramTables(m_archive, m_staging, how);
}

Result<void> RestoreProcedure::prepareStagedTables() {
    auto older = checkStagedTables();
    if (!older)
        return older.failure();
    // Opening every table for the upgrade costs a key derivation each: only when one needs it.
    if (*older && !Actualizar_Estructura_Bases_Datos(m_staging, false, true))
        return fail(QStringLiteral("The structure of the restored tables could not be upgraded."));
    return {};
}

Result<bool> RestoreProcedure::checkStagedTables() {
    // The swap puts in place only tables that open with the passwords now in force and whose
    // every page reads back sound: a stored block carries no checksum of its own.
    const Result<SecretBytes> current = currentTableKey();
    if (!current)
        return current.failure();
    const std::vector<SecretBytes> otherKeys = stagedTableKeys(m_staging, m_candidate);
    const std::vector<QByteArrayView> others = viewsOf(otherKeys);
    // Each table is read on a thread of its own: the checks are independent, each on its own
    // connection, and most of their time is the key derivation and the decryption of pages.
    // The keys are worked out here, so that the threads only read.
    struct Check {
        QString table;
        bool followsProgram = false;
        TableKeys keys;
        std::future<Result<engine::TableFacts>> facts;
    };
    const QStringList staged = QDir(m_staging).entryList({QStringLiteral("*.dat")}, QDir::Files);
    std::vector<Check> checks(staged.size());
    for (qsizetype i = 0; i < staged.size(); ++i) {
        Check& check = checks[i];
        check.table = QFileInfo(staged.at(i)).completeBaseName();
        check.followsProgram = check.table == kBdPpal || check.table == kBdBlobs;
        if (!check.followsProgram)
            check.keys = keysForTable(check.table);
    }
    for (Check& check : checks) {
        check.facts = std::async(std::launch::async, [&] {
            return check.followsProgram ? checkUnderKey(check.table, *current, others)
                                        : engine::checkTable(m_staging, check.table, check.keys);
        });
    }
    const QString locale = defaultTableLocale();
    Result<bool> older = false;
    for (Check& check : checks) {
        auto facts = check.facts.get();
        for (QByteArray& key : check.keys)
            wipe(key);
        if (!facts) {
            if (older)
                older = facts.failure();
            continue;
        }
        if (older)
            *older = *older || facts->formatVersion < kCurrentFormatVersion ||
                     facts->locale != locale || facts->userMajor < expectedVersion(check.table);
    }
    return older;
}

Result<engine::TableFacts>
RestoreProcedure::checkUnderKey(const QString& table, QByteArrayView current,
                                const std::vector<QByteArrayView>& others) const {
    // Usually the table is under the password in force already: one opening checks it all.
    auto facts = engine::checkTable(m_staging, table, {current});
    if (facts && facts->encrypted == !current.isEmpty())
        return facts;
    auto key = keyOfTable(m_staging, table, others);
    if (!key)
        return facts ? key.failure() : facts.failure();
    const Result<void> changed = engine::changeTableKey(m_staging, table, *key, current);
    if (!changed)
        return changed.failure();
    return engine::checkTable(m_staging, table, {current});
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
    if (auto swapped = swapRestoredTables(*m_lock); !swapped)
        return swapped;
    m_staging.clear();
    m_lock.reset();
    return {};
}

} // namespace tovik
