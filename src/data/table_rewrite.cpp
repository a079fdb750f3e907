/*
 * Replaces a group of files in a database folder as one change that is either made in full or not
 * at all. TableRewrite::begin takes a folder-wide exclusive lock and first completes or clears
 * whatever an interrupted change left. Each new content is staged beside its file as "<path>.new"
 * with its size and SHA-256 and the old file's size and modification time. commit holds every
 * affected table exclusively, checks nobody wrote it meanwhile and writes a journal of the staged
 * files; the journal's rename into place is the point of commit, after which the renames are
 * finished here or by the next recovery, which checks every file against its digest. Files and
 * folders are synced between steps, and the step hook can stop the change between any two of them.
 */
#include "data/table_rewrite.h"

#include "engine/engine_codes.h"
#include "engine/table_locks.h"
#include "security/table_keys.h"
#include "util/disk_sync.h"
#include "util/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace tovik {

namespace {

// A hidden name, so isTableFileName never takes the journal for a table.
const QString kJournalName = QStringLiteral(".rewrite-journal");
const QByteArray kJournalHeader = "tovik rewrite journal 1";
const QByteArray kJournalEnd = "end";
const QString kTableSuffix = QStringLiteral(".dat");

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString journalTemporaryPath(const QString& databaseFolder) {
    return rewriteJournalPath(databaseFolder) + QStringLiteral(".tmp");
}

// A table file of the folder, by its name: never a hidden file, never a path.
bool isTableFileName(const QString& name) {
    // The suffix is compared case-sensitively: BdPpal.dat passes, while .dat, .x.dat, a/b.dat and
    // BdPpal.DAT do not.
    return name.endsWith(kTableSuffix) && name.size() > kTableSuffix.size() &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'));
}

// The files a rewrite may replace: the folder's table files and key derivation, and the options
// file.
bool isReplaceable(const QString& databaseFolder, const QString& optionsPath,
                   const QString& finalPath) {
    // Paths are compared made absolute and cleaned, so a relative path or one with ".." still
    // names the same file.
    const QString path = cleanAbsolute(finalPath);
    if (!optionsPath.isEmpty() && path == cleanAbsolute(optionsPath))
        return true;
    const QFileInfo info(path);
    // Only a file directly in the database folder, not in a subfolder, can be a table or the key
    // derivation file.
    return cleanAbsolute(info.absolutePath()) == cleanAbsolute(databaseFolder) &&
           (isTableFileName(info.fileName()) || info.fileName() == kKeyDerivationFile);
}

bool isTableOf(const QString& databaseFolder, const QString& finalPath) {
    const QFileInfo info(finalPath);
    return cleanAbsolute(info.absolutePath()) == cleanAbsolute(databaseFolder) &&
           isTableFileName(info.fileName());
}

// rename(2) replaces the target in one step, which QFile::rename does not do.
Result<void> moveReplacing(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    // errno is read at once, before another call can change it.
    const int error = errno;
    return fail(QStringLiteral("%1 could not be moved to %2: %3.")
                    .arg(nativePath(from), nativePath(to), qt_error_string(error)),
                engine::kWriteError);
}

Result<void> removeIfPresent(const QString& path) {
    const QFileInfo info(path);
    // A missing path counts as removed; a dangling symbolic link, which exists() reports as
    // absent, is still deleted.
    if ((!info.exists() && !info.isSymLink()) || QFile::remove(path))
        return {};
    return fail(QStringLiteral("%1 could not be deleted.").arg(nativePath(path)),
                engine::kWriteError);
}

// Size and SHA-256 of a file; size -1 when it cannot be read.
struct FileDigest {
    qint64 size = -1;
    QByteArray sha256;
};

FileDigest digestOf(const QString& path) {
    QFile file(path);
    // Anything not a regular file, or that cannot be opened or read to the end, gives the default
    // digest with size -1.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return {file.size(), hash.result()};
}

struct JournalEntry {
    QString finalPath;
    qint64 size = 0;
    QByteArray sha256;
};

// The text is the header line, one line per entry as size, tab, hex SHA-256, tab, UTF-8 path, then
// the end line, each closed by a newline; that final newline gives readJournal its empty last
// element.
QByteArray journalText(const QList<JournalEntry>& entries) {
    QByteArray text = kJournalHeader + '\n';
    for (const JournalEntry& entry : entries)
        text += QByteArray::number(entry.size) + '\t' + entry.sha256.toHex() + '\t' +
                entry.finalPath.toUtf8() + '\n';
    return text + kJournalEnd + '\n';
}

Result<QList<JournalEntry>> readJournal(const QString& databaseFolder, const QString& optionsPath) {
    const QString path = rewriteJournalPath(databaseFolder);
    const Failure damaged = fail(QStringLiteral("The journal of an unfinished change of the data "
                                                "(%1) is damaged; the data is left as it is.")
                                     .arg(nativePath(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The journal of an unfinished change of the data (%1) cannot "
                                   "be read.")
                        .arg(nativePath(path)));
    // A journal is a few lines; a large file is not one of ours.
    QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    // A complete journal splits into the header, the entries, the end line and an empty tail; one
    // cut short lacks the end line or the tail and is rejected, and so is one longer than the 64
    // KiB read.
    if (lines.size() < 3 || lines.first() != kJournalHeader || !lines.last().isEmpty() ||
        lines.at(lines.size() - 2) != kJournalEnd)
        return damaged;
    QList<JournalEntry> entries;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> parts = lines.at(i).split('\t');
        if (parts.size() != 3)
            return damaged;
        bool sizeOk = false;
        // Fields are size, hex digest and path, in that order; the digest must decode to 32 bytes.
        JournalEntry entry{QString::fromUtf8(parts.at(2)), parts.at(0).toLongLong(&sizeOk),
                           QByteArray::fromHex(parts.at(1))};
        // Every path must be one a rewrite could replace, so a damaged journal cannot direct
        // renames onto other files.
        if (!sizeOk || entry.sha256.size() != 32 ||
            !isReplaceable(databaseFolder, optionsPath, entry.finalPath))
            return damaged;
        entries.append(entry);
    }
    return entries;
}

// The folders whose entries the renames change.
QStringList foldersOf(const QString& databaseFolder, const QList<JournalEntry>& entries) {
    // The database folder is always included, even with no entry in it, since the journal lives
    // there.
    QStringList folders{databaseFolder};
    for (const JournalEntry& entry : entries) {
        const QString folder = QFileInfo(entry.finalPath).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

Result<void> syncFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        if (auto synced = syncToDisk(folder, true); !synced)
            return synced;
    }
    return {};
}

// Puts the journal's new files in place. Every file is checked first: each must have its new
// content either still beside it or already in place. Each step can be repeated, so a recovery
// that is itself interrupted is finished by the next one.
Result<void> finishJournal(const QString& databaseFolder, const QList<JournalEntry>& entries) {
    QList<const JournalEntry*> pending;
    for (const JournalEntry& entry : entries) {
        const QString staged = TableRewrite::newPath(entry.finalPath);
        const FileDigest expected{entry.size, entry.sha256};
        const auto matches = [&](const QString& path) {
            const FileDigest found = digestOf(path);
            return found.size == expected.size && found.sha256 == expected.sha256;
        };
        // A staged file matching the journal is still to be moved; otherwise the final file must
        // already hold the new content from an earlier run. Any other state fails before a single
        // file is moved.
        if (QFileInfo::exists(staged) && matches(staged))
            pending.append(&entry);
        else if (!matches(entry.finalPath))
            return fail(QStringLiteral("An unfinished change of the data cannot be completed: "
                                       "the new content of %1 is missing or damaged. The data is "
                                       "left as it is.")
                            .arg(nativePath(entry.finalPath)),
                        engine::kWriteError);
    }
    // Moves start only once every entry has been checked.
    for (const JournalEntry* entry : pending) {
        if (auto moved = moveReplacing(TableRewrite::newPath(entry->finalPath), entry->finalPath);
            !moved)
            return moved;
    }
    // Folders are synced before the journal is removed, so the journal disappears from disk only
    // after the renames it describes are durable.
    if (auto synced = syncFolders(foldersOf(databaseFolder, entries)); !synced)
        return synced;
    if (auto removed = removeIfPresent(rewriteJournalPath(databaseFolder)); !removed)
        return removed;
    // Makes the journal's removal durable.
    return syncToDisk(databaseFolder, true);
}

// A temporary file of a table rebuild is a leftover only while nobody has the table open: a
// rebuild holds its table exclusively from start to end.
bool tableIsIdle(const QString& databaseFolder, const QString& table) {
    // Idle means an exclusive open hold can be taken; a lock file that cannot be opened counts as
    // busy, so the temporary is kept.
    auto lock = engine::TableLockFile::open(databaseFolder, table, engine::LockSettings{0, {}});
    return lock && (*lock)->acquireOpen(true).ok();
}

// What a rewrite or a table rebuild that ended before its commit left behind.
Result<void> removeLeftovers(const QString& databaseFolder, const QString& optionsPath) {
    // These are leftovers whenever this runs, because the rewrite lock is held and any journal has
    // already been finished.
    QStringList leftovers{journalTemporaryPath(databaseFolder),
                          TableRewrite::newPath(keyDerivationPath(databaseFolder))};
    if (!optionsPath.isEmpty())
        leftovers.append(TableRewrite::newPath(optionsPath));
    const QDir folder(databaseFolder);
    const QStringList names = folder.entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // A staged table, "X.dat.new", is removed outright; a rebuild's ".tmp" or ".tmp-journal"
        // only while its table is idle.
        if (name.endsWith(QStringLiteral(".new")) && isTableFileName(name.chopped(4))) {
            leftovers.append(folder.filePath(name));
            continue;
        }
        for (const QString& suffix : {QStringLiteral(".tmp"), QStringLiteral(".tmp-journal")}) {
            if (!name.endsWith(suffix))
                continue;
            const QString table = name.chopped(suffix.size());
            // chopped(4) drops ".dat" to give the table name the lock file uses.
            if (isTableFileName(table) && tableIsIdle(databaseFolder, table.chopped(4)))
                leftovers.append(folder.filePath(name));
        }
    }
    for (const QString& path : leftovers) {
        // The first file that cannot be removed stops the clean-up with its failure.
        if (auto removed = removeIfPresent(path); !removed)
            return removed;
    }
    return {};
}

Result<void> recoverLocked(const QString& databaseFolder, const QString& optionsPath) {
    // The journal is finished before leftovers go: otherwise its staged ".new" files would be
    // deleted as leftovers and the committed content lost.
    if (QFileInfo::exists(rewriteJournalPath(databaseFolder))) {
        auto entries = readJournal(databaseFolder, optionsPath);
        if (!entries)
            return entries.failure();
        if (auto finished = finishJournal(databaseFolder, *entries); !finished)
            return finished;
    }
    return removeLeftovers(databaseFolder, optionsPath);
}

Result<std::unique_ptr<engine::TableLockFile>> takeRewriteLock(const QString& databaseFolder) {
    // The lock lives beside the tables' own, under a name no table has.
    auto file = engine::TableLockFile::open(databaseFolder, QStringLiteral(".rewrite"),
                                            engine::LockSettings{0, {}});
    if (!file)
        return file.failure();
    // An exclusive open: a second process calling begin or recovering fails here with
    // kTableInUseExclusive rather than sharing the folder.
    if (auto held = (*file)->acquireOpen(true); !held)
        return fail(QStringLiteral("Another program is changing the data in %1.")
                        .arg(nativePath(databaseFolder)),
                    engine::kTableInUseExclusive);
    return std::move(*file);
}

struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
};

FileStamp stampOf(const QString& path) {
    struct stat info {};
    // A file that cannot be stat'ed gives size -1, so a file absent both when staged and at commit
    // still compares equal.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Nanoseconds: a same-size write within the same second still changes the stamp where the file
    // system keeps sub-second times.
    return {static_cast<qint64>(info.st_size),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

QString rewriteJournalPath(const QString& databaseFolder) {
    return QDir(databaseFolder).filePath(kJournalName);
}

TableRewrite::TableRewrite(QString databaseFolder, QString optionsPath,
                           std::unique_ptr<engine::TableLockFile> lock, RewriteStepHook stepHook)
    : m_folder(std::move(databaseFolder))
    , m_optionsPath(std::move(optionsPath))
    , m_lock(std::move(lock))
    , m_stepHook(std::move(stepHook)) {}

TableRewrite::~TableRewrite() {
    // A rewrite dropped before commit removes its staged files; after a stop they stay, and the
    // next recovery removes them as leftovers.
    if (!m_committed && !m_stopped)
        removeNewFiles();
}

Result<std::unique_ptr<TableRewrite>> TableRewrite::begin(const QString& databaseFolder,
                                                          const QString& optionsPath,
                                                          RewriteStepHook stepHook) {
    // The lock is taken before recovery, so no other rewrite runs while leftovers are finished or
    // removed, and the new object keeps it for its whole life.
    auto lock = takeRewriteLock(databaseFolder);
    if (!lock)
        return lock.failure();
    if (auto recovered = recoverLocked(databaseFolder, optionsPath); !recovered)
        return recovered.failure();
    return std::unique_ptr<TableRewrite>(
        new TableRewrite(databaseFolder, optionsPath, std::move(*lock), std::move(stepHook)));
}

QString TableRewrite::newPath(const QString& finalPath) {
    return finalPath + QStringLiteral(".new");
}

Result<void> TableRewrite::step() {
    // Once the hook returns false the stop is kept, and every later step fails without calling the
    // hook again.
    if (m_stopped || (m_stepHook && !m_stepHook())) {
        m_stopped = true;
        return fail(QStringLiteral("The change of the data was stopped."));
    }
    return {};
}

Result<void> TableRewrite::checkFinalPath(const QString& finalPath) const {
    if (m_committed)
        return fail(QStringLiteral("The change of the data is already made."));
    if (!isReplaceable(m_folder, m_optionsPath, finalPath))
        return fail(QStringLiteral("%1 cannot be part of a change of the data.")
                        .arg(nativePath(finalPath)));
    // Each final path may be staged once; a second staging would overwrite the first's ".new"
    // while its entry still records the old digest.
    for (const Entry& entry : m_entries) {
        if (cleanAbsolute(entry.finalPath) == cleanAbsolute(finalPath))
            return fail(QStringLiteral("%1 is already part of the change of the data.")
                            .arg(nativePath(finalPath)));
    }
    return {};
}

Result<void>
TableRewrite::stageWith(const QString& finalPath,
                        const std::function<Result<void>(const QString& newPath)>& writer) {
    if (auto allowed = checkFinalPath(finalPath); !allowed)
        return allowed;
    if (auto go = step(); !go)
        return go;
    // The old file's stamp is taken before writing; commit compares it again under the table lock
    // to see whether someone wrote the file in between.
    const FileStamp before = stampOf(finalPath);
    const QString staged = newPath(finalPath);
    if (auto written = writer(staged); !written) {
        // After a stop the partial file is kept for recovery to remove later.
        if (!m_stopped)
            removeIfPresent(staged).ok();
        return written;
    }
    // A writer that produced no staged file leaves this file out of the change, with no entry.
    if (!QFileInfo::exists(staged))
        return {}; // nothing to change in this file
    const FileDigest digest = digestOf(staged);
    if (digest.size < 0)
        return fail(QStringLiteral("The new file %1 cannot be read.").arg(nativePath(staged)),
                    engine::kWriteError);
    // The digest of the staged bytes is what the journal records and recovery checks.
    m_entries.append({finalPath, digest.size, digest.sha256, before.size, before.modifiedNs});
    return {};
}

Result<void> TableRewrite::stageContent(const QString& finalPath, const QByteArray& content) {
    return stageWith(finalPath, [&](const QString& staged) -> Result<void> {
        QFile file(staged);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("The new file %1 could not be written: %2.")
                            .arg(nativePath(staged), file.errorString()),
                        engine::kWriteError);
        // Owner-only before the first byte, whatever the umask and the old file's mode.
        if (auto restricted = makeOpenFilePrivate(file); !restricted)
            return fail(restricted.message(), engine::kWriteError);
        // A short write or failed flush is a failure; stageWith then removes the partial file.
        if (file.write(content) != content.size() || !file.flush())
            return fail(QStringLiteral("The new file %1 could not be written: %2.")
                            .arg(nativePath(staged), file.errorString()),
                        engine::kWriteError);
        file.close();
        // The file's data is synced, then its folder, so both the content and the new directory
        // entry are durable; the hook may stop the change between these steps.
        if (auto go = step(); !go)
            return go;
        if (auto synced = syncToDisk(staged, false); !synced)
            return synced;
        if (auto go = step(); !go)
            return go;
        return syncToDisk(QFileInfo(staged).absolutePath(), true);
    });
}

Result<void> TableRewrite::writeJournal() {
    QList<JournalEntry> entries;
    // Journal paths are absolute and cleaned, the form readJournal checks with isReplaceable.
    for (const Entry& entry : m_entries)
        entries.append({cleanAbsolute(entry.finalPath), entry.size, entry.sha256});
    const QByteArray text = journalText(entries);
    const QString temporary = journalTemporaryPath(m_folder);
    if (auto go = step(); !go)
        return go;
    QFile file(temporary);
    // Written to a temporary and renamed over the journal path, so a journal is either absent or
    // complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !makeOpenFilePrivate(file) ||
        file.write(text) != text.size() || !file.flush())
        return fail(QStringLiteral("The journal %1 could not be written: %2.")
                        .arg(nativePath(temporary), file.errorString()),
                    engine::kWriteError);
    file.close();
    if (auto go = step(); !go)
        return go;
    if (auto synced = syncToDisk(temporary, false); !synced)
        return synced;
    if (auto go = step(); !go)
        return go;
    if (auto moved = moveReplacing(temporary, rewriteJournalPath(m_folder)); !moved)
        return moved;
    if (auto go = step(); !go)
        return go;
    return syncToDisk(m_folder, true);
}

Result<void> TableRewrite::commit() {
    if (m_committed || m_stopped)
        return fail(QStringLiteral("The change of the data is already ended."));
    // With nothing staged the change commits without a journal.
    if (m_entries.isEmpty()) {
        m_committed = true;
        return {};
    }
    // Nobody may read a table while its file is replaced, nor have written it since it was
    // copied: those changes would be lost.
    std::vector<std::unique_ptr<engine::TableLockFile>> holds;
    // Holds collect in `holds`, so every affected table stays exclusively held until commit
    // returns; the key derivation and options files take no hold.
    for (const Entry& entry : m_entries) {
        if (!isTableOf(m_folder, entry.finalPath))
            continue;
        const QString table = QFileInfo(entry.finalPath).completeBaseName();
        auto hold = engine::TableLockFile::open(m_folder, table);
        if (!hold)
            return hold.failure();
        if (auto held = (*hold)->acquireOpen(true); !held)
            return fail(QStringLiteral("The table %1 is in use by another program: %2")
                            .arg(table, held.message()),
                        held.failure().code);
        holds.push_back(std::move(*hold));
        const FileStamp now = stampOf(entry.finalPath);
        // A table staged at 4096 bytes that now has 8192, or the same size with a newer
        // modification time, was written meanwhile; the commit fails before any journal exists.
        if (now.size != entry.finalSize || now.modifiedNs != entry.finalModified)
            return fail(
                QStringLiteral("The table %1 was changed by another program meanwhile.").arg(table),
                engine::kTableInUseExclusive);
    }

    const Result<void> written = writeJournal();
    // Once the journal is in place the new state is the one in force.
    m_committed = QFileInfo::exists(rewriteJournalPath(m_folder));
    if (!written) {
        // Before the journal exists a failure leaves the old files untouched; only the temporary
        // journal is removed here, the staged files later by the destructor.
        if (!m_committed && !m_stopped)
            removeIfPresent(journalTemporaryPath(m_folder)).ok();
        if (!m_committed || m_stopped)
            return written;
        return finishAfterFailure(written.failure());
    }
    QList<JournalEntry> entries;
    for (const Entry& entry : m_entries) {
        // A stop from here on leaves the journal in place, so the next recovery completes the
        // renames.
        if (auto go = step(); !go)
            return go;
        // A failed rename hands over to finishAfterFailure, which retries from the journal on
        // disk.
        if (auto moved = moveReplacing(newPath(entry.finalPath), entry.finalPath); !moved)
            return finishAfterFailure(moved.failure());
        entries.append({cleanAbsolute(entry.finalPath), entry.size, entry.sha256});
    }
    if (auto go = step(); !go)
        return go;
    if (auto synced = syncFolders(foldersOf(m_folder, entries)); !synced)
        return finishAfterFailure(synced.failure());
    if (auto go = step(); !go)
        return go;
    if (auto removed = removeIfPresent(rewriteJournalPath(m_folder)); !removed)
        return finishAfterFailure(removed.failure());
    if (auto go = step(); !go)
        return go;
    // The journal is gone and every new file is in place; a folder that cannot be synced only
    // risks the journal coming back after a power cut, which then finishes an already made change.
    syncToDisk(m_folder, true).ok();
    return {};
}

Result<void> TableRewrite::finishAfterFailure(const Failure& failure) {
    if (m_stopped)
        return failure;
    // Rereads the journal and runs the same completion as recovery; success there makes the commit
    // succeed, otherwise the failure says the next begin or recoverInterruptedRewrite will finish
    // it.
    auto entries = readJournal(m_folder, m_optionsPath);
    if (entries) {
        if (auto finished = finishJournal(m_folder, *entries); finished)
            return {};
    }
    return fail(QStringLiteral("%1 The change is made but not yet complete on the disk; it will "
                               "be completed at the next start.")
                    .arg(failure.message),
                failure.code);
}

void TableRewrite::removeNewFiles() const {
    // Failures to remove are ignored here.
    for (const Entry& entry : m_entries)
        removeIfPresent(newPath(entry.finalPath)).ok();
}

Result<void> recoverInterruptedRewrite(const QString& databaseFolder, const QString& optionsPath) {
    // A folder that does not exist has nothing to recover.
    if (!QFileInfo(databaseFolder).isDir())
        return {};
    auto lock = takeRewriteLock(databaseFolder);
    if (!lock)
        return {}; // another process is rewriting: what is there is its work, not a leftover
    return recoverLocked(databaseFolder, optionsPath);
}

} // namespace tovik
