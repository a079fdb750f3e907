/*
 * Gets the program's tables out of a backup archive and checks them. unpackProgramTables runs a
 * TBackupFile restore whose OnRestoreFile handler picks the entries and gives them their real
 * names. checkBackupTables unpacks into a temporary folder and opens the main table with
 * openMainTable: the built-in keys first, then the backup's password. It then checks every other
 * table found there with its own keys and the main table's. Each failure becomes a BackupCheck
 * outcome with its message.
 */
#include "backup/backup_check.h"

#include "backup/backup_names.h"
#include "data/catalogue.h"
#include "data/maintenance.h"
#include "engine/engine_codes.h"
#include "engine/table_maintenance.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/secure_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <optional>

namespace tovik {

namespace {

const QString kMainTableFile = kBdPpal + QStringLiteral(".dat");

BackupCheck outcome(BackupCheckOutcome kind, const QString& message) {
    BackupCheck check;
    check.outcome = kind;
    check.message = message;
    return check;
}

// The key that opens the main table, asking for the backup's password when the built-in one
// does not; nothing, with the outcome, when it cannot be opened.
struct MainKey {
    std::vector<SecretBytes> keys; // those of the backup's password; none for the built-in one
    std::optional<BackupCheck> stop;
};

std::vector<QByteArrayView> viewsOf(const std::vector<SecretBytes>& keys) {
    return {keys.begin(), keys.end()};
}

MainKey openMainTable(const QString& folder) {
    const std::vector<SecretBytes> builtIn = builtinTableKeys();
    // When the built-in keys open the main table, neither keys nor a stop are returned.
    auto facts = engine::checkTable(folder, kBdPpal, engine::CandidateKeys(viewsOf(builtIn)));
    if (facts)
        return {};
    // Only a wrong-password failure earns another attempt, and never more than kPasswordAttempts.
    for (int attempt = 0;
         attempt < kPasswordAttempts && facts.failure().code == engine::kWrongPassword; ++attempt) {
        // The pause comes before every attempt but the first.
        if (attempt > 0)
            Service<PasswordDelay>::get().wait(kWrongPasswordPause);
        const std::optional<SecretBytes> typed =
            Service<PasswordEntry>::get().ask(QStringLiteral("Access to a backup"));
        // A cancelled or blank entry ends the asking. The wrong-password failure stands, so the
        // outcome is AccessDenied.
        if (!typed || isBlankUtf8(*typed))
            break;
        const Result<SecretBytes> tableForm = passwordTableForm(typed->view());
        // A password with no table form uses up an attempt without a new check.
        if (!tableForm)
            continue;
        Result<std::vector<SecretBytes>> keys = passwordTableKeys(folder, *tableForm);
        // When no keys can be derived, that failure replaces the wrong-password one, so the
        // outcome below is Damaged rather than AccessDenied.
        if (!keys) {
            facts = keys.failure();
            break;
        }
        facts = engine::checkTable(folder, kBdPpal, engine::CandidateKeys(viewsOf(*keys)));
        if (facts)
            return {std::move(keys.value()), std::nullopt};
    }
    if (facts.failure().code == engine::kWrongPassword)
        return {{},
                outcome(BackupCheckOutcome::AccessDenied,
                        QStringLiteral("Access to the selected backup is not granted"))};
    return {{},
            outcome(BackupCheckOutcome::Damaged,
                    QStringLiteral("In the backup: %1").arg(facts.failure().message))};
}

// The name in the folder of an entry to unpack: a table's, or the key derivation's; empty for
// any other entry.
QString unpackedFileName(const QString& storedFileName) {
    if (storedFileName.compare(kKeyDerivationFile, Qt::CaseInsensitive) == 0)
        return kKeyDerivationFile;
    return tableFileName(storedFileName);
}

} // namespace

Result<void> unpackProgramTables(const QString& archive, const QString& folder,
                                 const TableUnpacking& how) {
    const QDir target(folder);
    QSet<QString> seen;
    QString twice;
    TBackupFile reader;
    reader.restoreMode = RestoreMode::rmAll;
    reader.RestoreFullPath = false;
    // doRestore is cleared first, so every early return leaves the entry unrestored.
    reader.OnRestoreFile = [&](QString& file, quint32, bool& doRestore) {
        const QString name = unpackedFileName(QFileInfo(file).fileName());
        doRestore = false;
        if (name.isEmpty())
            return;
        // A second entry with a known name is never restored; the name is kept so that the whole
        // unpacking fails after the restore.
        if (seen.contains(name)) {
            twice = name;
            return;
        }
        seen.insert(name);
        // The key derivation comes with the main table: without it, a table under the backup's
        // password does not open.
        doRestore = how.mainTableOnly ? name == kMainTableFile || name == kKeyDerivationFile
                                      : !target.exists(name);
        // The target becomes the real name inside the folder, so the stored path is never written
        // to.
        file = target.filePath(name);
    };
    reader.OnProgress = how.progress;
    reader.OnNeedDisk = how.needDisk;
    reader.OnError = how.onError;
    // The archive has already told of its error through onError, hence the empty message.
    if (!reader.Restore(archive, folder))
        return fail(QString());
    if (!twice.isEmpty())
        return fail(QStringLiteral("The backup holds the table %1 twice.").arg(twice));
    if (!target.exists(kMainTableFile))
        return fail(QStringLiteral("The backup holds no main table."));
    return {};
}

BackupCheck checkBackupTables(const QString& archive,
                              const TBackupFile::NeedDiskHandler& needDisk) {
    const QTemporaryDir scratch; // owner-only, removed with everything in it
    if (!scratch.isValid())
        return outcome(BackupCheckOutcome::Damaged,
                       QStringLiteral("No temporary folder could be made to check the backup "
                                      "in: %1")
                           .arg(scratch.errorString()));
    QString archiveError;
    TableUnpacking how;
    how.needDisk = needDisk;
    // The archive's last error text is kept for the outcome instead of being shown.
    how.onError = [&](int, const QString& text) { archiveError = text; };
    if (auto unpacked = unpackProgramTables(archive, scratch.path(), how); !unpacked) {
        if (unpacked.message().isEmpty())
            return outcome(BackupCheckOutcome::Damaged,
                           archiveError.isEmpty() ? QStringLiteral("The backup could not be read")
                                                  : archiveError);
        // A failure with a message means two entries named one table, or no main table came out.
        // Only the absent main table marks the archive as not a backup.
        const bool noMainTable = !QFileInfo::exists(QDir(scratch.path()).filePath(kMainTableFile));
        return outcome(noMainTable ? BackupCheckOutcome::NotABackup : BackupCheckOutcome::Damaged,
                       noMainTable ? QStringLiteral("The archive holds no table of this program: "
                                                    "it is not a backup of it")
                                   : unpacked.message());
    }

    MainKey main = openMainTable(scratch.path());
    if (main.stop)
        return *main.stop;
    BackupCheck check;
    check.outcome = BackupCheckOutcome::Sound;
    // The main table is listed as passed, since openMainTable has already checked it.
    check.tables.append(kBdPpal);
    const QStringList files =
        QDir(scratch.path()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString table = QFileInfo(file).completeBaseName();
        if (table == kBdPpal)
            continue;
        // The blob store follows the main table's password; the others have their own.
        TableKeys keys = keysForTable(table);
        // Each of the main table's keys goes in front, so the list holds them in reverse order
        // before the table's own keys. Keys a, b give b, a, then the table's keys.
        for (const SecretBytes& key : main.keys)
            keys.prepend(key.view().toByteArray());
        const Result<engine::TableFacts> facts =
            engine::checkTable(scratch.path(), table, engine::CandidateKeys(keys));
        // The copies are wiped whatever the check's result.
        for (QByteArray& key : keys)
            wipe(key);
        // The first table that fails ends the check, and the returned outcome lists no tables.
        if (!facts)
            return outcome(BackupCheckOutcome::Damaged,
                           QStringLiteral("In the backup: %1").arg(facts.failure().message));
        check.tables.append(table);
    }
    return check;
}

} // namespace tovik
