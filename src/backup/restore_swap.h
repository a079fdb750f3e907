#pragma once

#include "util/result.h"

#include <QString>
#include <QStringList>
#include <memory>

// Putting restored tables into the database folder as one step. A restore unpacks into a
// staging folder inside the database folder; the swap then moves each current table aside into
// a safety folder and the staged one into its place, under a journal written before the first
// move. Until the journal is removed the old tables can always be put back: by the swap itself
// when a move fails, and by recoverInterruptedRestore when the process ended half-way.
// One process at a time restores into a folder: it holds the restore lock from unpacking to the
// end of the swap, and nobody else touches the work folder meanwhile.
namespace tovik {

namespace engine {
class TableLockFile;
}

// The hidden work folder of a restore inside the database folder, and its parts.
QString restoreWorkFolder(const QString& databaseFolder);
QString restoreStagingFolder(const QString& databaseFolder);
QString restoreSafetyFolder(const QString& databaseFolder);
QString restoreJournalPath(const QString& databaseFolder);

// The right to restore into a database folder, held by one process at a time (a lock that the
// system releases when the process ends, however it ends).
class RestoreLock {
public:
    // Fails (kTableInUseExclusive) while another process restores into the folder.
    static Result<std::unique_ptr<RestoreLock>> acquire(const QString& databaseFolder);
    ~RestoreLock();
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;

    const QString& folder() const { return m_folder; }

private:
    RestoreLock(QString folder, std::unique_ptr<engine::TableLockFile> file);
    QString m_folder;
    std::unique_ptr<engine::TableLockFile> m_file;
};

// Puts back what an earlier restore left, then makes a new, empty staging folder.
Result<QString> prepareStagingFolder(const RestoreLock& lock);

// One move of the swap: the staged table `name`, and whether the folder held a file of that name.
struct TableSwap {
    QString name;
    bool existed = false;
};

// What the swap of the staged tables will do, in order. Only the program's tables are swapped.
QList<TableSwap> swapPlan(const QString& databaseFolder);

// Writes the journal of the plan (whole or not at all). Exposed for tests, which stop a swap
// half-way to check the recovery.
Result<void> writeRestoreJournal(const QString& databaseFolder, const QList<TableSwap>& plan);

// Moves the staged tables into the database folder. Every table concerned is held exclusively
// meanwhile, so nobody reads a table while it is replaced. On failure the previous tables are put
// back and the failure says what went wrong; on success the work folder is removed.
Result<void> swapRestoredTables(const RestoreLock& lock);

// Gives up the restore that holds the lock: puts back whatever its swap moved and removes the
// work folder.
Result<void> discardRestore(const RestoreLock& lock);

// Puts back the tables of a swap that did not finish (the journal is still there) and removes
// the work folder of a restore that ended before its swap. Does nothing while another process
// is restoring into the folder. Safe to call at any time.
Result<void> recoverInterruptedRestore(const QString& databaseFolder);

} // namespace tovik
