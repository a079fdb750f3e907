#pragma once

#include "backup/backup_file.h"
#include "engine/table_maintenance.h"
#include "util/result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Restoring a backup of the database folder. The archive is unpacked into a staging folder
// inside the database folder and checked there: it must be a backup of this program, and its
// main table must open with the passwords the program knows or with the one the user gives for
// the backup. The staged tables are then upgraded and re-encrypted under the current password,
// and only then swapped in; a restore that fails anywhere leaves the tables as they were.
namespace tovik {

class TFormModuloDatos;
class RestoreLock;

enum class RestoreOutcome {
    Restored,
    Declined,     // the user answered "No" to a question
    NotFound,     // no such archive
    NotABackup,   // not an archive, or not one of this program
    AccessDenied, // the backup's password was not given
    Failed,       // unpacking, checking or swapping failed; the tables are as they were
};

struct RestoreRun {
    TBackupFile::ProgressHandler progress;
};

class RestoreProcedure {
public:
    RestoreProcedure(TFormModuloDatos* module, QString archivePath, RestoreRun run);
    ~RestoreProcedure();
    RestoreProcedure(const RestoreProcedure&) = delete;
    RestoreProcedure& operator=(const RestoreProcedure&) = delete;

    // The whole restore, every question and notice through the dialog service.
    RestoreOutcome run();

    // The steps, in the order run() takes them.
    bool Es_Backup_Programa();
    bool Acceso_Backup();
    bool confirmRestore();
    bool Restaurar_Prueba(QByteArrayView candidate);
    bool Probar_Password_Backup(QByteArrayView candidate);

    const QString& title() const { return m_title; }
    const SecretBytes& candidate() const { return m_candidate; }

private:
    RestoreOutcome runSteps();
    void discardStaging();
    Result<void> unpack(bool mainTableOnly);
    Result<void> prepareStagedTables();
    // Checks every staged table, re-encrypting the main table and the blob store under the
    // password in force first; true when a table is older than this program expects.
    Result<bool> checkStagedTables();
    // The table under the password in force: re-encrypted from one of the others when needed,
    // then checked.
    Result<engine::TableFacts> checkUnderKey(const QString& table, QByteArrayView current,
                                             const std::vector<QByteArrayView>& others) const;
    Result<void> restore();

    TFormModuloDatos* m_module;
    QString m_archive;
    RestoreRun m_run;
    QString m_databaseFolder;
    QString m_staging;
    std::unique_ptr<RestoreLock> m_lock; // held from the first unpack to the end of the swap
    QString m_title;
    SecretBytes m_candidate; // table form of the backup's password, when one was needed
    bool m_unpackFailed = false;
};

} // namespace tovik
