/*
 * Moves the staged tables of a restore into the database folder under a journal, and puts the
 * previous tables back when that swap fails or was cut off. The work folder holds the staging
 * folder, the safety folder and the journal. prepareStagingFolder first undoes any leftover, then
 * swapRestoredTables builds a plan from the staged table files, locks those tables, writes the
 * journal, moves each current table into safety and each staged one into its place. Removing the
 * journal is the commit; while it exists, rollBack can follow it to move the safety copies back
 * and delete tables that did not exist before.
 */
#include "backup/restore_swap.h"

#include "backup/backup_names.h"
#include "engine/engine_codes.h"
#include "engine/table_locks.h"
#include "util/disk_sync.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <vector>

namespace tovik {

namespace {

// The work folder sits inside the database folder, so the staging copies, the safety copies and
// the tables all live under one folder tree.
const QString kWorkFolderName = QStringLiteral(".restore");
const QString kJournalFileName = QStringLiteral("journal");

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A restore moves the program's tables and nothing else.
bool isTableName(const QString& name) {
    // A name counts only when tableFileName returns it unchanged; an empty name, as from a missing
    // journal field, never counts.
    return !name.isEmpty() && tableFileName(name) == name;
}

// The work folder is ours; a link or a file in its place is removed, never followed.
bool removeWorkFolder(const QString& databaseFolder) {
    const QString work = restoreWorkFolder(databaseFolder);
    const QFileInfo info(work);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(work);
    else if (info.isDir())
        QDir(work).removeRecursively();
    // The result is judged by what remains at the path. QFileInfo::exists is false for a dangling
    // link, so the isSymLink check is what catches one.
    return !QFileInfo(work).exists() && !QFileInfo(work).isSymLink();
}

// rename(2) replaces the target in one step, which QFile::rename does not do.
Result<void> moveReplacing(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    // errno is read at once, before building the message can change it.
    const int error = errno;
    return fail(QStringLiteral("%1 could not be moved to %2: %3.")
                    .arg(nativePath(from), nativePath(to), qt_error_string(error)));
}

Result<void> removeIfPresent(const QString& path) {
    // A missing file counts as removed, so a rollBack or a journal removal that stopped half-way
    // can simply be run again.
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return {};
    return fail(QStringLiteral("%1 could not be deleted.").arg(nativePath(path)));
}

// Each line is a table name, a tab and 1 or 0 for whether the table existed before the swap, as
// writeRestoreJournal writes it: "name\t1" gives {name, true}. One malformed line fails the whole
// read, so no partial plan is rolled back.
Result<QList<TableSwap>> readJournal(const QString& databaseFolder) {
    QFile file(restoreJournalPath(databaseFolder));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The journal of an unfinished restore (%1) cannot be read.")
                        .arg(nativePath(file.fileName())));
    QList<TableSwap> plan;
    // A journal is a few lines; a large file is not one of ours.
    const QByteArray content = file.read(64 * 1024);
    for (const QByteArray& line : content.split('\n')) {
        // The newline after the last entry leaves an empty piece, which is skipped here.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        const QString name = QString::fromUtf8(parts.value(0));
        if (parts.size() != 2 || !isTableName(name) || (parts.at(1) != "1" && parts.at(1) != "0"))
            return fail(QStringLiteral("The journal of an unfinished restore (%1) is damaged.")
                            .arg(nativePath(file.fileName())));
        plan.append({name, parts.at(1) == "1"});
    }
    return plan;
}

// Puts back what the journal's swap may have changed; each step can be repeated, so an
// interrupted recovery is finished by the next one.
Result<void> rollBack(const QString& databaseFolder, const QList<TableSwap>& plan) {
    const QDir folder(databaseFolder);
    const QDir safety(restoreSafetyFolder(databaseFolder));
    for (const TableSwap& swap : plan) {
        const QString current = folder.filePath(swap.name);
        // A table the folder did not have before the swap is deleted, so the folder matches what
        // it was.
        if (!swap.existed) {
            if (auto removed = removeIfPresent(current); !removed)
                return removed;
            continue;
        }
        const QString kept = safety.filePath(swap.name);
        if (!QFileInfo::exists(kept))
            continue; // never moved: the original is still in place
        // The safety copy replaces whatever the swap put in place with a single rename.
        if (auto moved = moveReplacing(kept, current); !moved)
            return moved;
    }
    // The journal is removed only after the moves are on disk. A crash before that point still
    // leaves the record needed to undo them.
    if (auto synced = syncToDisk(databaseFolder, true); !synced)
        return synced;
    if (auto removed = removeIfPresent(restoreJournalPath(databaseFolder)); !removed)
        return removed;
    // The tables are back once the journal is gone. A work folder left behind has no journal, so
    // the next discardRestore just removes it.
    removeWorkFolder(databaseFolder);
    return {};
}

// Holds every table of the plan open exclusively, so that no other program reads a table while
// its file is replaced.
Result<std::vector<std::unique_ptr<engine::TableLockFile>>>
lockTables(const QString& databaseFolder, const QList<TableSwap>& plan) {
    std::vector<std::unique_ptr<engine::TableLockFile>> locks;
    for (const TableSwap& swap : plan) {
        // completeBaseName drops only the last suffix, so "x.y.z" is locked as "x.y".
        const QString table = QFileInfo(swap.name).completeBaseName();
        auto lock = engine::TableLockFile::open(databaseFolder, table);
        if (!lock)
            return lock.failure();
        // acquireOpen(true) asks for exclusive use. A failure keeps the engine's code, so callers
        // can tell that a table is in use.
        if (auto held = (*lock)->acquireOpen(true); !held)
            return fail(QStringLiteral("The table %1 is in use by another program: %2")
                            .arg(table, held.message()),
                        held.failure().code);
        locks.push_back(std::move(*lock));
    }
    // The locks stay held for as long as the returned vector lives, which is the whole of
    // swapRestoredTables and discardRestore.
    return locks;
}

// For each table, the current file goes to safety first and the staged file then takes its name. A
// failure between those two steps leaves the table missing, and rollBack restores it from safety.
// A table that did not exist before is just moved in.
Result<void> applyPlan(const QString& databaseFolder, const QList<TableSwap>& plan) {
    const QDir folder(databaseFolder);
    const QDir staging(restoreStagingFolder(databaseFolder));
    const QDir safety(restoreSafetyFolder(databaseFolder));
    for (const TableSwap& swap : plan) {
        const QString current = folder.filePath(swap.name);
        if (swap.existed) {
            if (auto moved = moveReplacing(current, safety.filePath(swap.name)); !moved)
                return moved;
        }
        if (auto moved = moveReplacing(staging.filePath(swap.name), current); !moved)
            return moved;
    }
    // The renames must be on disk before the caller removes the journal that commits them.
    return syncToDisk(databaseFolder, true);
}

} // namespace

// These paths depend only on the database folder, so a later process can find the journal and
// safety copies of a restore that ended half-way.
QString restoreWorkFolder(const QString& databaseFolder) {
    return QDir(databaseFolder).filePath(kWorkFolderName);
}

QString restoreStagingFolder(const QString& databaseFolder) {
    return QDir(restoreWorkFolder(databaseFolder)).filePath(QStringLiteral("staging"));
}

QString restoreSafetyFolder(const QString& databaseFolder) {
    return QDir(restoreWorkFolder(databaseFolder)).filePath(QStringLiteral("safety"));
}

QString restoreJournalPath(const QString& databaseFolder) {
    return QDir(restoreWorkFolder(databaseFolder)).filePath(kJournalFileName);
}

RestoreLock::RestoreLock(QString folder, std::unique_ptr<engine::TableLockFile> file)
    : m_folder(std::move(folder))
    , m_file(std::move(file)) {}

RestoreLock::~RestoreLock() = default;

Result<std::unique_ptr<RestoreLock>> RestoreLock::acquire(const QString& databaseFolder) {
    // The lock lives beside the tables' own, under a name no table has.
    auto file = engine::TableLockFile::open(databaseFolder, QStringLiteral("restore"),
                                            engine::LockSettings{0, {}});
    if (!file)
        return file.failure();
    // Any failure to hold this lock exclusively is reported as another restore in progress, with
    // kTableInUseExclusive as the code.
    if (auto held = (*file)->acquireOpen(true); !held)
        return fail(QStringLiteral("Another program is restoring a backup into %1.")
                        .arg(nativePath(databaseFolder)),
                    engine::kTableInUseExclusive);
    // new is used here because the constructor is private and std::make_unique cannot reach it.
    return std::unique_ptr<RestoreLock>(new RestoreLock(databaseFolder, std::move(*file)));
}

Result<QString> prepareStagingFolder(const RestoreLock& lock) {
    const QString& databaseFolder = lock.folder();
    // A journal left by an earlier restore means its swap may have half-run, so its safety copies
    // must go back before the work folder is wiped.
    if (auto recovered = discardRestore(lock); !recovered)
        return recovered.failure();
    // Only a folder made now, and empty, may be unpacked into: nothing left from before can
    // reach the swap unchecked.
    const QString staging = restoreStagingFolder(databaseFolder);
    if (!removeWorkFolder(databaseFolder) || !makePrivateFolder(staging))
        return fail(QStringLiteral("The folder %1 could not be created to unpack the backup.")
                        .arg(nativePath(staging)));
    return staging;
}

QList<TableSwap> swapPlan(const QString& databaseFolder) {
    QList<TableSwap> plan;
    const QDir staging(restoreStagingFolder(databaseFolder));
    const QDir folder(databaseFolder);
    // Hidden files are included and names are sorted. The same staged files therefore always give
    // the same plan, journal and order of moves.
    const QStringList names = staging.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (isTableName(name))
            plan.append({name, QFileInfo::exists(folder.filePath(name))});
    }
    return plan;
}

Result<void> writeRestoreJournal(const QString& databaseFolder, const QList<TableSwap>& plan) {
    QByteArray content;
    for (const TableSwap& swap : plan)
        content += swap.name.toUtf8() + '\t' + (swap.existed ? "1" : "0") + '\n';
    // QSaveFile writes to a temporary file and renames it on commit, so a crash leaves either no
    // journal or a complete one.
    QSaveFile file(restoreJournalPath(databaseFolder));
    if (!file.open(QIODevice::WriteOnly) || !makeOpenFilePrivate(file) ||
        file.write(content) != content.size() || !file.flush() || !file.commit())
        return fail(QStringLiteral("The journal of the restore (%1) could not be written.")
                        .arg(nativePath(file.fileName())));
    // The work folder is synced so the journal's entry is on disk before any table is moved.
    return syncToDisk(restoreWorkFolder(databaseFolder), true);
}

Result<void> swapRestoredTables(const RestoreLock& lock) {
    const QString& databaseFolder = lock.folder();
    const QList<TableSwap> plan = swapPlan(databaseFolder);
    // An empty plan fails before anything is locked or moved, so the folder is untouched.
    if (plan.isEmpty())
        return fail(QStringLiteral("The backup holds no table of the program."));
    // All the plan's tables are locked before any journal exists. If one is busy, the restore
    // stops with nothing changed.
    auto locks = lockTables(databaseFolder, plan);
    if (!locks)
        return locks.failure();
    if (!makePrivateFolder(restoreSafetyFolder(databaseFolder)))
        return fail(QStringLiteral("The folder %1 could not be created to keep the current "
                                   "tables.")
                        .arg(nativePath(restoreSafetyFolder(databaseFolder))));
    if (auto written = writeRestoreJournal(databaseFolder, plan); !written)
        return written;
    // rollBack runs at once, under the same table locks. If it fails too, the journal stays, and
    // the next discardRestore or recoverInterruptedRestore finishes the undo.
    if (auto applied = applyPlan(databaseFolder, plan); !applied) {
        if (auto back = rollBack(databaseFolder, plan); !back)
            return fail(QStringLiteral("%1 The previous tables could not all be put back (%2); "
                                       "they will be put back at the next start.")
                            .arg(applied.message(), back.message()));
        return fail(applied.message() + QStringLiteral(" The previous tables have been put back."));
    }
    // Removing the journal is the moment the restored tables take over.
    if (auto removed = removeIfPresent(restoreJournalPath(databaseFolder)); !removed)
        return removed;
    // The restored tables have already taken over, so a failed sync here is not reported.
    syncToDisk(restoreWorkFolder(databaseFolder), true).ok();
    removeWorkFolder(databaseFolder);
    return {};
}

Result<void> discardRestore(const RestoreLock& lock) {
    const QString& databaseFolder = lock.folder();
    const QFileInfo work(restoreWorkFolder(databaseFolder));
    // No work folder and no dangling link means the earlier restore left nothing behind.
    if (!work.exists() && !work.isSymLink())
        return {};
    // Without a journal, or with a link or a file where the folder should be, no table was moved,
    // so only the work folder is removed.
    if (work.isSymLink() || !work.isDir() ||
        !QFileInfo::exists(restoreJournalPath(databaseFolder))) {
        // An unpack that never reached its swap: the tables were not touched.
        removeWorkFolder(databaseFolder);
        return {};
    }
    auto plan = readJournal(databaseFolder);
    if (!plan)
        return plan.failure();
    // The same tables are locked as during the swap, so no other program reads a table while
    // rollBack moves it.
    auto locks = lockTables(databaseFolder, *plan);
    if (!locks)
        return fail(
            QStringLiteral("An unfinished restore cannot be undone now: %1").arg(locks.message()),
            locks.failure().code);
    if (auto back = rollBack(databaseFolder, *plan); !back)
        return fail(
            QStringLiteral("An unfinished restore could not be undone: %1").arg(back.message()));
    return {};
}

Result<void> recoverInterruptedRestore(const QString& databaseFolder) {
    const QFileInfo work(restoreWorkFolder(databaseFolder));
    if (!work.exists() && !work.isSymLink())
        return {};
    // The check above avoids taking the lock when there is nothing to recover.
    auto lock = RestoreLock::acquire(databaseFolder);
    if (!lock)
        return {}; // another process is restoring: what is there is its work, not a leftover
    return discardRestore(**lock);
}

} // namespace tovik
