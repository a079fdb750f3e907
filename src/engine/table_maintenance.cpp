#include "engine/table_maintenance.h"

#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "engine/table_locks.h"
#include "engine/text_functions.h"
#include "util/disk_sync.h"
#include "util/file_copy.h"
#include "util/private_files.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::engine {

namespace {

constexpr qint64 kPageSize = 4096;
constexpr qint64 kFirstRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kLastRowid = std::numeric_limits<qint64>::max();
const QString kTarget = QStringLiteral("target");
const QString kChecked = QStringLiteral("checked");
const QString kDefaultLocale = QStringLiteral("ANSI Standard");

using MetaRows = QList<std::pair<QString, QVariant>>;

// ---------------------------------------------------------------------------------------------
// Names, files and failures

QString dataPath(const QString& folder, const QString& table) {
    return QFileInfo(QDir(folder).filePath(table + QStringLiteral(".dat"))).absoluteFilePath();
}

QString backupPath(const QString& folder, const QString& table) {
    return QFileInfo(QDir(folder).filePath(table + QStringLiteral(".DBK"))).absoluteFilePath();
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The table name becomes a file name: it may not leave the folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

Result<void> checkTableFile(const QString& path, const QString& table, bool wholePages) {
    if (!isPlainName(table))
        return fail(QStringLiteral("\"%1\" is not a valid table name.").arg(table), kTableNotFound);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("The table %1 does not exist (%2).")
                        .arg(table, QDir::toNativeSeparators(path)),
                    kTableNotFound);
    if (wholePages && (info.size() == 0 || info.size() % kPageSize != 0))
        return fail(QStringLiteral("The table %1 is damaged: its file is not made of whole pages. "
                                   "Repair it first.")
                        .arg(table),
                    kDamagedTable);
    return {};
}

Failure damaged(const QString& table, const Failure& cause) {
    return fail(QStringLiteral("The table %1 is damaged. %2").arg(table, cause.message),
                kDamagedTable);
}

Failure cancelled(const QString& table) {
    return fail(QStringLiteral("The maintenance of the table %1 was cancelled; the table is "
                               "unchanged.")
                    .arg(table),
                kOperationCancelled);
}

Result<void> syncToDisk(const QString& path, bool directory) {
    if (auto synced = tovik::syncToDisk(path, directory); !synced)
        return fail(synced.message(), kWriteError);
    return {};
}

// The old file under the backup name: a hard link costs nothing and keeps it byte for byte;
// where links are not possible, a copy. Either way it is the owner's alone: the link shares the
// old file's mode, which an older release may have left open to others.
Result<void> keepBackupCopy(const QString& path, const QString& backup) {
    QFile::remove(backup);
    if (::link(encoded(path).constData(), encoded(backup).constData()) == 0) {
        if (auto restricted = makeFilePrivate(backup); !restricted)
            return fail(restricted.message(), kWriteError);
        return {};
    }
    if (auto copied = copyFileSafely(path, backup); !copied)
        return fail(QStringLiteral("The backup copy %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(backup), copied.message()),
                    kWriteError);
    return syncToDisk(backup, false);
}

// The new file is the owner's alone, whatever mode the file it replaces had.
Result<void> restrictToOwner(const QString& path) {
    if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    return fail(QStringLiteral("The permissions of %1 could not be restricted to its owner.")
                    .arg(QDir::toNativeSeparators(path)),
                kWriteError);
}

// A copy of the damaged file, before a repair replaces it, in the `.damaged` folder: owner-only
// like the table, under a new name (the date, then a number if that is taken), written whole and
// synced before the repair goes on. A plain copy and not a hard link: the link would share the
// table's own permissions.
Result<QString> keepDamagedCopy(const QString& folder, const QString& table, const QString& path) {
    const QString aside = QDir(folder).filePath(kDamagedFolder);
    const QFileInfo asideInfo(aside);
    if (asideInfo.exists() && (!asideInfo.isDir() || asideInfo.isSymLink()))
        return fail(QStringLiteral("%1 is not a folder, so the damaged table cannot be kept there.")
                        .arg(QDir::toNativeSeparators(aside)),
                    kFolderError);
    if (!asideInfo.exists() && ::mkdir(encoded(aside).constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("The folder %1 could not be created: %2.")
                        .arg(QDir::toNativeSeparators(aside), qt_error_string(errno)),
                    kFolderError);
    ::chmod(encoded(aside).constData(), 0700);

    const QString stem = table + QLatin1Char(' ') +
                         currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The damaged table %1 could not be read to keep a copy: %2")
                        .arg(table, source.errorString()),
                    kReadError);
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString name = attempt == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(attempt);
        const QString copy = QDir(aside).filePath(name + QStringLiteral(".dat"));
        const int fd =
            ::open(encoded(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        const auto failed = [&](const QString& why) {
            return fail(QStringLiteral("The damaged table %1 could not be copied to %2: %3")
                            .arg(table, QDir::toNativeSeparators(copy), why),
                        kWriteError);
        };
        if (fd < 0)
            return failed(qt_error_string(errno));
        QFile target;
        if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return failed(target.errorString());
        }
        bool written = true;
        while (written && !source.atEnd()) {
            const QByteArray chunk = source.read(1 << 16);
            written = source.error() == QFileDevice::NoError && target.write(chunk) == chunk.size();
        }
        written = written && target.flush() && ::fsync(target.handle()) == 0;
        target.close();
        if (!written) {
            QFile::remove(copy);
            return failed(QStringLiteral("the copy was not written whole"));
        }
        syncToDisk(aside, true).ok(); // the copy itself is on disk; the name only risks a power cut
        return copy;
    }
    return fail(QStringLiteral("No free name is left for a copy of %1 in %2.")
                    .arg(table, QDir::toNativeSeparators(aside)),
                kWriteError);
}

// The new file, written beside the old one. Removed again unless it is put in place.
class AsideFile {
public:
    explicit AsideFile(QString finalPath)
        : m_final(std::move(finalPath))
        , m_path(m_final + QStringLiteral(".tmp")) {
        removeFiles(); // the leftover of an interrupted run
    }
    ~AsideFile() {
        if (!m_placed)
            removeFiles();
    }
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    const QString& path() const { return m_path; }

    // Sync, optional backup, then one atomic rename over the old file.
    Result<void> putInPlace(const QString& backup) {
        if (auto restricted = restrictToOwner(m_path); !restricted)
            return restricted;
        if (auto synced = syncToDisk(m_path, false); !synced)
            return synced;
        if (!backup.isEmpty()) {
            if (auto kept = keepBackupCopy(m_final, backup); !kept)
                return kept;
        }
        if (::rename(encoded(m_path).constData(), encoded(m_final).constData()) != 0) {
            const int error = errno;
            return fail(QStringLiteral("The new file could not replace %1: %2.")
                            .arg(QDir::toNativeSeparators(m_final), qt_error_string(error)),
                        kWriteError);
        }
        m_placed = true;
        // The rename is done and either name now gives a sound table; a folder that cannot be
        // synced only risks the old file coming back after a power cut, so it is not a failure.
        syncToDisk(QFileInfo(m_final).absolutePath(), true).ok();
        return {};
    }

    // Sync, then the new file under `target` beside the old one, which stays untouched: the
    // caller puts it in place later, together with other files.
    Result<void> leaveAt(const QString& target) {
        if (auto restricted = restrictToOwner(m_path); !restricted)
            return restricted;
        if (auto synced = syncToDisk(m_path, false); !synced)
            return synced;
        if (::rename(encoded(m_path).constData(), encoded(target).constData()) != 0) {
            const int error = errno;
            return fail(QStringLiteral("The new file %1 could not be written: %2.")
                            .arg(QDir::toNativeSeparators(target), qt_error_string(error)),
                        kWriteError);
        }
        m_placed = true;
        return syncToDisk(QFileInfo(target).absolutePath(), true);
    }

private:
    void removeFiles() const {
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }

    QString m_final;
    QString m_path;
    bool m_placed = false;
};

// Turns row counts into at most 20 calls of the caller's callback.
class Progress {
public:
    explicit Progress(const ProgressCallback& callback)
        : m_callback(callback) {}

    // False when the caller cancels.
    bool reach(int percent) {
        const int step = std::clamp(percent, 0, 100) / 5 * 5;
        if (step <= m_last)
            return true;
        m_last = step;
        return !m_callback || m_callback(step);
    }

    bool copied(qint64 done, qint64 total) {
        if (total <= 0)
            return true;
        return reach(5 + static_cast<int>(85 * std::min(done, total) / total));
    }

private:
    const ProgressCallback& m_callback;
    int m_last = 0;
};

// ---------------------------------------------------------------------------------------------
// The old file

// How the old file is read: a salvage also reads a file that is cut short.
enum class Reading { Strict, Salvage };

// The old file as the main database of a read-only connection: nothing done through it can
// write the file. The key goes through sqlite3_key, never through SQL text.
Result<ConnectionHandle> openReadOnly(const QString& path, QByteArrayView key, Reading reading) {
    const QString what = QStringLiteral("The table file %1 could not be opened:")
                             .arg(QDir::toNativeSeparators(path));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(encoded(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    ConnectionHandle db(raw);
    if (rc != SQLITE_OK)
        return sqliteFailure(db.get(), rc, what);
    if (!key.isEmpty()) {
        const int keyed = sqlite3_key(db.get(), key.data(), static_cast<int>(key.size()));
        if (keyed != SQLITE_OK)
            return sqliteFailure(db.get(), keyed, what);
        // The page size is not stored in the file: it must match the one every table uses.
        if (auto sized = execute(db.get(), QStringLiteral("PRAGMA cipher_page_size = 4096"), what);
            !sized)
            return sized.failure();
    }
    // A file shorter than its header says is refused as malformed unless the schema is
    // "writable"; the connection is read-only, so nothing is written all the same.
    if (reading == Reading::Salvage) {
        if (auto lenient = execute(db.get(), QStringLiteral("PRAGMA writable_schema = ON"), what);
            !lenient)
            return lenient.failure();
    }
    // Index checks compare with the program's collation.
    if (auto registered = registerTextFunctions(db.get()); !registered)
        return registered.failure();
    return db;
}

struct Source {
    ConnectionHandle db;
    SecretBytes key;   // the one that opened it; empty for an unencrypted table
    int keyIndex = -1; // its place among the candidates; -1 for the empty key
};

// Tries each key, then the empty key. A wrong key shows on the first read (and so does a
// damaged first page: the two cannot be told apart).
Result<Source> openSource(const QString& path, const QString& table,
                          std::vector<QByteArrayView> keys, Reading reading) {
    const qsizetype candidates = keys.size();
    keys.push_back(QByteArrayView());
    const QString what = QStringLiteral("The table %1 could not be read:").arg(table);
    for (qsizetype index = 0; index < static_cast<qsizetype>(keys.size()); ++index) {
        const QByteArrayView key = keys.at(index);
        Result<ConnectionHandle> db = openReadOnly(path, key, reading);
        if (!db)
            return db.failure();
        const Result<QVariant> read = queryValue(
            db->get(), QStringLiteral("SELECT count(*) FROM main.sqlite_master"), {}, what);
        if (read)
            return Source{std::move(db.value()), SecretBytes::copyOf(key),
                          index < candidates ? static_cast<int>(index) : -1};
        // A read-only connection cannot roll back the journal that a writer stopped halfway
        // left behind; copying the file as it is would keep a half-made change.
        if (read.failure().code == kNoWriteAccess)
            return fail(QStringLiteral("The table %1 holds a change that was left unfinished when "
                                       "a program stopped while writing it. Open the table in "
                                       "the program once, which completes the recovery, and try "
                                       "again.")
                            .arg(table),
                        kReadError);
        if (read.failure().code != kWrongPassword)
            return damaged(table, read.failure());
    }
    return fail(QStringLiteral("The table %1 cannot be opened: the password is not correct, or "
                               "the file is damaged or is not a table.")
                    .arg(table),
                kWrongPassword);
}

// The facts stored beside the rows. A tolerant read keeps the rows read before an error.
Result<MetaRows> readMeta(sqlite3* db, const QString& table, bool tolerant) {
    Result<Statement> rows = Statement::prepare(
        db, QStringLiteral("SELECT key, value FROM main.%1").arg(sqlIdentifier(kMetaTable)));
    if (!rows) {
        if (rows.failure().code == kSqlError)
            return fail(QStringLiteral("The file of %1 is not a table of this program.").arg(table),
                        kNotATable);
        return damaged(table, rows.failure());
    }
    MetaRows meta;
    int rc = SQLITE_ROW;
    while ((rc = rows->step()) == SQLITE_ROW)
        meta.append({rows->column(0).toString(), rows->column(1)});
    if (rc != SQLITE_DONE && !tolerant)
        return damaged(table, sqliteFailure(db, rc, QStringLiteral("Its stored facts:")));
    return meta;
}

QVariant metaValue(const MetaRows& meta, QStringView key) {
    for (const auto& [k, v] : meta) {
        if (k == key)
            return v;
    }
    return {};
}

void setMeta(MetaRows& meta, const QString& key, const QVariant& value) {
    for (auto& [k, v] : meta) {
        if (k == key) {
            v = value;
            return;
        }
    }
    meta.append({key, value});
}

Result<TableSchema> storedSchema(const MetaRows& meta, const QString& table) {
    const QVariant json = metaValue(meta, u"schema");
    Result<TableSchema> schema = json.isNull() ? Result<TableSchema>(fail(QString()))
                                               : TableSchema::fromJson(json.toString());
    if (!schema)
        return fail(QStringLiteral("The stored definition of the table %1 is missing or cannot be "
                                   "read.")
                        .arg(table),
                    kDamagedTable);
    return schema;
}

Result<qint64> rowCount(sqlite3* db, const QString& table) {
    const Result<QVariant> count =
        queryValue(db, QStringLiteral("SELECT count(*) FROM main.%1").arg(sqlIdentifier(table)), {},
                   QStringLiteral("Its rows could not be counted:"));
    if (!count)
        return damaged(table, count.failure());
    return count->toLongLong();
}

bool passesIntegrityCheck(sqlite3* db) {
    Result<Statement> check = Statement::prepare(db, QStringLiteral("PRAGMA integrity_check"));
    if (!check)
        return false;
    int rc = check->step();
    const bool ok = rc == SQLITE_ROW && check->column(0).toString() == QLatin1String("ok");
    while (rc == SQLITE_ROW)
        rc = check->step();
    return ok && rc == SQLITE_DONE;
}

// ---------------------------------------------------------------------------------------------
// Copying rows

struct CopyCount {
    qint64 copied = 0;
    qint64 lost = 0;
};

struct RebuildPlan {
    QString table;
    TableSchema schema;
    MetaRows meta;
    SecretBytes key;          // of the new file
    SecretBytes oldKey;       // that opened the old file
    bool tolerant = false;    // skip what cannot be read instead of failing (repair)
    qint64 expectedRows = -1; // -1: unknown
};

// Reads rows in rowid order from a start rowid, and writes each into the new table keeping its
// rowid (the Id of an auto-increment table is the rowid itself).
class RowCopier {
public:
    static Result<RowCopier> prepare(sqlite3* source, sqlite3* target, const RebuildPlan& plan) {
        QStringList columns;
        for (const FieldDef& field : plan.schema.fields)
            columns.append(sqlIdentifier(field.name));
        RowCopier copier;
        copier.m_source = source;
        copier.m_plan = &plan;
        copier.m_writesRowid = plan.schema.autoIncField().isEmpty();
        Result<Statement> read = Statement::prepare(
            source, QStringLiteral("SELECT rowid, %1 FROM main.%2 WHERE rowid >= ? ORDER BY rowid")
                        .arg(columns.join(QStringLiteral(", ")), sqlIdentifier(plan.table)));
        if (!read)
            return damaged(plan.table, read.failure());
        QStringList targets = columns;
        if (copier.m_writesRowid)
            targets.prepend(QStringLiteral("rowid"));
        Result<Statement> write = Statement::prepare(
            target,
            QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                .arg(sqlIdentifier(kTarget), sqlIdentifier(plan.table),
                     targets.join(QStringLiteral(", ")),
                     QStringList(targets.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        if (!write)
            return write.failure();
        copier.m_read = std::move(read.value());
        copier.m_write = std::move(write.value());
        return copier;
    }

    Result<CopyCount> run(Progress& progress) {
        const QString& table = m_plan->table;
        CopyCount count;
        qint64 next = kFirstRowid;
        qint64 gapStart = -1; // where an unreadable stretch began; -1 while reading well
        for (;;) {
            int rc = start(next);
            for (; rc == SQLITE_ROW; rc = m_read.step()) {
                const qint64 rowid = sqlite3_column_int64(m_read.handle(), 0);
                if (gapStart >= 0) {
                    count.lost += std::max<qint64>(1, rowid - gapStart);
                    gapStart = -1;
                }
                if (auto written = writeCurrent(); written)
                    ++count.copied;
                else if (m_plan->tolerant)
                    ++count.lost;
                else
                    return written.failure();
                if (!progress.copied(count.copied + count.lost, m_plan->expectedRows))
                    return cancelled(table);
                if (rowid == kLastRowid) {
                    rc = SQLITE_DONE;
                    break;
                }
                next = rowid + 1;
            }
            if (rc == SQLITE_DONE) {
                m_read.reset();
                if (gapStart >= 0)
                    count.lost += tailEstimate(gapStart);
                return count;
            }
            const Failure failure =
                sqliteFailure(m_source, rc, QStringLiteral("Its rows could not be read:"));
            // Ending the read transaction also clears the error state the damage left behind.
            m_read.reset();
            if (!m_plan->tolerant)
                return damaged(table, failure);
            if (gapStart < 0)
                gapStart = next;
            const std::optional<qint64> resume = resumePoint(next);
            if (!resume) {
                count.lost += tailEstimate(gapStart);
                return count;
            }
            next = *resume;
        }
    }

    void setLastSequence(qint64 sequence) { m_lastSequence = sequence; }

private:
    int start(qint64 first) {
        m_read.reset();
        sqlite3_bind_int64(m_read.handle(), 1, first);
        return m_read.step();
    }

    bool readableFrom(qint64 first) {
        const int rc = start(first);
        m_read.reset();
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The smallest rowid after `from` from which reading works again: growing strides find a
    // readable start, halving narrows it down so that few readable rows are skipped.
    std::optional<qint64> resumePoint(qint64 from) {
        qint64 bad = from;
        qint64 stride = 1;
        qint64 good = 0;
        for (;;) {
            if (bad > kLastRowid - stride)
                return std::nullopt;
            const qint64 probe = bad + stride;
            if (readableFrom(probe)) {
                good = probe;
                break;
            }
            bad = probe;
            if (stride <= kLastRowid / 2)
                stride *= 2;
        }
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            (readableFrom(middle) ? good : bad) = middle;
        }
        return good;
    }

    // Rows lost at the end of the table: up to the last Id given out, when that is known.
    qint64 tailEstimate(qint64 gapStart) const {
        return std::max<qint64>(1, m_lastSequence - gapStart + 1);
    }

    Result<void> writeCurrent() {
        sqlite3_stmt* read = m_read.handle();
        sqlite3_stmt* write = m_write.handle();
        const int fields = static_cast<int>(m_plan->schema.fields.size());
        int parameter = 1;
        if (m_writesRowid)
            sqlite3_bind_value(write, parameter++, sqlite3_column_value(read, 0));
        for (int i = 0; i < fields; ++i)
            sqlite3_bind_value(write, parameter++, sqlite3_column_value(read, i + 1));
        const int rc = m_write.step();
        m_write.reset();
        if (rc != SQLITE_DONE)
            return sqliteFailure(sqlite3_db_handle(write), rc,
                                 QStringLiteral("A row could not be written to the new file of "
                                                "the table %1:")
                                     .arg(m_plan->table));
        return {};
    }

    sqlite3* m_source = nullptr;
    const RebuildPlan* m_plan = nullptr;
    Statement m_read;
    Statement m_write;
    bool m_writesRowid = false;
    qint64 m_lastSequence = 0;
};

// AUTOINCREMENT remembers the highest Id ever given out; the new file must not give out again
// the Ids of rows deleted before.
Result<std::optional<qint64>> lastSequence(sqlite3* source, const RebuildPlan& plan) {
    if (plan.schema.autoIncField().isEmpty())
        return std::optional<qint64>();
    const Result<QVariant> sequence =
        queryValue(source, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?"),
                   {plan.table}, QStringLiteral("Its last Id could not be read:"));
    if (!sequence) {
        if (plan.tolerant)
            return std::optional<qint64>();
        return damaged(plan.table, sequence.failure());
    }
    if (sequence->isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(sequence->toLongLong());
}

Result<void> writeSequence(sqlite3* target, const QString& table, qint64 sequence) {
    const QString what =
        QStringLiteral("The last Id of the table %1 could not be kept:").arg(table);
    const QString sequenceTable = sqlIdentifier(kTarget) + QStringLiteral(".sqlite_sequence");
    Result<Statement> update = Statement::prepare(
        target,
        QStringLiteral("UPDATE %1 SET seq = max(seq, ?) WHERE name = ?").arg(sequenceTable));
    if (!update)
        return update.failure();
    update->bind(1, sequence);
    update->bind(2, table);
    if (auto updated = update->run(what); !updated)
        return updated;
    if (sqlite3_changes(target) > 0)
        return {};
    Result<Statement> insert = Statement::prepare(
        target, QStringLiteral("INSERT INTO %1 (name, seq) VALUES (?, ?)").arg(sequenceTable));
    if (!insert)
        return insert.failure();
    insert->bind(1, table);
    insert->bind(2, sequence);
    return insert->run(what);
}

// ---------------------------------------------------------------------------------------------
// The new file

Result<void> createStructure(sqlite3* target, const RebuildPlan& plan) {
    const QString what =
        QStringLiteral("The new file of the table %1 could not be written:").arg(plan.table);
    QStringList statements = plan.schema.createStatements(kTarget, plan.table);
    statements.append(QStringLiteral("CREATE TABLE %1.%2 (key TEXT PRIMARY KEY, value)")
                          .arg(sqlIdentifier(kTarget), sqlIdentifier(kMetaTable)));
    if (auto created = execute(target, statements.join(QStringLiteral(";\n")), what); !created)
        return created;
    Result<Statement> insert =
        Statement::prepare(target, QStringLiteral("INSERT INTO %1.%2 (key, value) VALUES (?, ?)")
                                       .arg(sqlIdentifier(kTarget), sqlIdentifier(kMetaTable)));
    if (!insert)
        return insert.failure();
    for (const auto& [key, value] : plan.meta) {
        insert->reset();
        insert->bind(1, key);
        insert->bind(2, value);
        if (auto written = insert->run(what); !written)
            return written;
    }
    return {};
}

// Builds the whole new file in one transaction on a connection of its own.
Result<CopyCount> writeNewFile(sqlite3* source, const QString& path, const RebuildPlan& plan,
                               Progress& progress) {
    Result<ConnectionHandle> connection = openConnection();
    if (!connection)
        return connection.failure();
    sqlite3* target = connection->get();
    const QString what =
        QStringLiteral("The new file of the table %1 could not be written:").arg(plan.table);
    if (auto attached = attachWithKey(target, path, kTarget, plan.key); !attached)
        return attached.failure();
    if (auto begun = execute(target, QStringLiteral("BEGIN"), what); !begun)
        return begun.failure();
    if (auto created = createStructure(target, plan); !created)
        return created.failure();

    const Result<std::optional<qint64>> sequence = lastSequence(source, plan);
    if (!sequence)
        return sequence.failure();
    Result<RowCopier> copier = RowCopier::prepare(source, target, plan);
    if (!copier)
        return copier.failure();
    copier->setLastSequence(sequence->value_or(0));
    Result<CopyCount> count = copier->run(progress);
    if (!count)
        return count;
    if (sequence->has_value()) {
        if (auto kept = writeSequence(target, plan.table, **sequence); !kept)
            return kept.failure();
    }
    if (auto committed = execute(target, QStringLiteral("COMMIT"), what); !committed)
        return committed.failure();
    return count;
}

// Whether the file can be read with the key, the way sessions open tables.
Result<ConnectionHandle> openChecked(const QString& path, QByteArrayView key) {
    Result<ConnectionHandle> connection = openConnection();
    if (!connection)
        return connection;
    if (auto attached = attachWithKey(connection->get(), path, kChecked, key); !attached)
        return attached.failure();
    const Result<QVariant> read = queryValue(
        connection->get(), QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(kChecked),
        {}, QStringLiteral("The new file cannot be read:"));
    if (!read)
        return read.failure();
    return connection;
}

// The new file must open with its key and hold every copied row; it must not open with the old
// key when the key changed, nor without a key when it is meant to be encrypted.
Result<void> verifyNewFile(const QString& path, const RebuildPlan& plan, qint64 rows) {
    const QString problem = QStringLiteral("The new file of the table %1 failed its check: %2");
    Result<ConnectionHandle> checked = openChecked(path, plan.key);
    if (!checked)
        return fail(problem.arg(plan.table, checked.failure().message), kWriteError);
    sqlite3* db = checked->get();
    const Result<QVariant> count = queryValue(
        db, QStringLiteral("SELECT count(*) FROM %1.%2").arg(kChecked, sqlIdentifier(plan.table)),
        {}, QStringLiteral("its rows cannot be counted."));
    if (!count || count->toLongLong() != rows)
        return fail(problem.arg(plan.table, QStringLiteral("it does not hold every row.")),
                    kWriteError);
    const Result<QVariant> quick =
        queryValue(db, QStringLiteral("PRAGMA %1.quick_check").arg(kChecked), {}, QString());
    if (!quick || quick->toString() != QLatin1String("ok"))
        return fail(problem.arg(plan.table, QStringLiteral("it is not sound.")), kWriteError);
    checked->reset();

    if (!(plan.key == plan.oldKey) && openChecked(path, plan.oldKey))
        return fail(problem.arg(plan.table, QStringLiteral("the old password still opens it.")),
                    kWriteError);
    if (!plan.key.isEmpty() && openChecked(path, QByteArrayView()))
        return fail(problem.arg(plan.table, QStringLiteral("it is not encrypted.")), kWriteError);
    return {};
}

// ---------------------------------------------------------------------------------------------
// One operation on one table

struct OpenTable {
    QString folder;
    QString table;
    QString path;
    std::unique_ptr<TableLockFile> hold;
    Source source;
};

Result<OpenTable> openTable(const QString& folder, const QString& table,
                            std::vector<QByteArrayView> keys, bool exclusive, Reading reading) {
    OpenTable open;
    open.folder = folder;
    open.table = table;
    open.path = dataPath(folder, table);
    if (auto found = checkTableFile(open.path, table, reading == Reading::Strict); !found)
        return found.failure();
    Result<std::unique_ptr<TableLockFile>> hold = TableLockFile::open(folder, table);
    if (!hold)
        return hold.failure();
    if (auto held = (*hold)->acquireOpen(exclusive); !held)
        return held.failure();
    open.hold = std::move(hold.value());
    Result<Source> source = openSource(open.path, table, std::move(keys), reading);
    if (!source)
        return source.failure();
    open.source = std::move(source.value());
    return open;
}

// Writes, checks and puts in place the new file; the old one is closed before it is replaced.
Result<CopyCount> rewrite(OpenTable& open, const RebuildPlan& plan, bool keepBackup,
                          Progress& progress, const QString& writeTo = {}) {
    AsideFile aside(open.path);
    if (!progress.reach(5))
        return cancelled(open.table);
    Result<CopyCount> count = writeNewFile(open.source.db.get(), aside.path(), plan, progress);
    if (!count)
        return count;
    if (auto verified = verifyNewFile(aside.path(), plan, count->copied); !verified)
        return verified.failure();
    if (!progress.reach(95))
        return cancelled(open.table);
    open.source.db.reset();
    if (!writeTo.isEmpty()) {
        if (auto left = aside.leaveAt(writeTo); !left)
            return left.failure();
        progress.reach(100);
        return count;
    }
    if (auto placed =
            aside.putInPlace(keepBackup ? backupPath(open.folder, open.table) : QString());
        !placed)
        return placed.failure();
    progress.reach(100);
    return count;
}

// The plan of a rebuild that keeps every fact but those the caller changes afterwards.
Result<RebuildPlan> strictPlan(OpenTable& open) {
    sqlite3* db = open.source.db.get();
    Result<MetaRows> meta = readMeta(db, open.table, false);
    if (!meta)
        return meta.failure();
    Result<TableSchema> schema = storedSchema(*meta, open.table);
    if (!schema)
        return schema.failure();
    Result<qint64> rows = rowCount(db, open.table);
    if (!rows)
        return rows.failure();
    RebuildPlan plan;
    plan.table = open.table;
    plan.schema = std::move(schema.value());
    plan.meta = std::move(meta.value());
    plan.key = open.source.key.clone();
    plan.oldKey = open.source.key.clone();
    plan.expectedRows = *rows;
    // What is written is the current format, whatever the old file said.
    setMeta(plan.meta, QStringLiteral("format"), kFormatVersion);
    return plan;
}

bool isOlderFormat(const QString& format) {
    return format.isEmpty() || format.compare(kFormatVersion) < 0;
}

} // namespace

namespace {

Result<TableFacts> factsOf(const OpenTable& open, const QString& table) {
    sqlite3* db = open.source.db.get();
    Result<MetaRows> meta = readMeta(db, table, false);
    if (!meta)
        return meta.failure();
    Result<TableSchema> schema = storedSchema(*meta, table);
    if (!schema)
        return schema.failure();
    Result<qint64> rows = rowCount(db, table);
    if (!rows)
        return rows.failure();
    TableFacts facts;
    facts.formatVersion = metaValue(*meta, u"format").toString();
    facts.userMajor = metaValue(*meta, u"user_major").toInt();
    facts.userMinor = metaValue(*meta, u"user_minor").toInt();
    facts.locale = metaValue(*meta, u"locale").toString();
    facts.encrypted = !open.source.key.isEmpty();
    facts.keyIndex = open.source.keyIndex;
    facts.rows = *rows;
    facts.schema = std::move(schema.value());
    return facts;
}

} // namespace

Result<TableFacts> readTableFacts(const QString& folder, const QString& table,
                                  const CandidateKeys& candidateKeys) {
    Result<OpenTable> open =
        openTable(folder, table, candidateKeys.views(), false, Reading::Strict);
    if (!open)
        return open.failure();
    return factsOf(*open, table);
}

Result<TableFacts> checkTable(const QString& folder, const QString& table,
                              const CandidateKeys& candidateKeys) {
    Result<OpenTable> open =
        openTable(folder, table, candidateKeys.views(), false, Reading::Strict);
    if (!open)
        return open.failure();
    // quick_check reads every page, so that a page that fails its authentication shows here.
    const Result<QVariant> quick =
        queryValue(open->source.db.get(), QStringLiteral("PRAGMA quick_check"), {}, QString());
    if (!quick || quick->toString() != QLatin1String("ok"))
        return damaged(table, fail(QStringLiteral("It failed its check.")));
    return factsOf(*open, table);
}

Result<void> alterTable(const QString& folder, const QString& table, QByteArrayView currentKey,
                        const Alteration& alteration, const ProgressCallback& progress) {
    Result<OpenTable> open = openTable(folder, table, {currentKey}, true, Reading::Strict);
    if (!open)
        return open.failure();
    Result<RebuildPlan> plan = strictPlan(*open);
    if (!plan)
        return plan.failure();
    const MetaRows before = plan->meta;
    if (alteration.locale)
        setMeta(plan->meta, QStringLiteral("locale"), *alteration.locale);
    if (alteration.userMajor)
        setMeta(plan->meta, QStringLiteral("user_major"), QString::number(*alteration.userMajor));
    if (alteration.userMinor)
        setMeta(plan->meta, QStringLiteral("user_minor"), QString::number(*alteration.userMinor));
    if (alteration.newKey)
        plan->key = alteration.newKey->clone();

    const auto sameFact = [&](QStringView key) {
        return metaValue(before, key).toString() == metaValue(plan->meta, key).toString();
    };
    const bool unchanged = sameFact(u"locale") && sameFact(u"user_major") &&
                           sameFact(u"user_minor") && plan->key == plan->oldKey;
    if (unchanged)
        return {};

    Progress steps(progress);
    Result<CopyCount> done =
        rewrite(*open, *plan, alteration.keepBackup, steps, alteration.writeTo);
    if (!done)
        return done.failure();
    return {};
}

Result<void> changeTableKey(const QString& folder, const QString& table, QByteArrayView currentKey,
                            QByteArrayView newKey, const ProgressCallback& progress) {
    Alteration alteration;
    alteration.newKey = SecretBytes::copyOf(newKey);
    return alterTable(folder, table, currentKey, alteration, progress);
}

Result<void> stageTableKey(const QString& folder, const QString& table, QByteArrayView currentKey,
                           QByteArrayView newKey, const QString& writeTo,
                           const ProgressCallback& progress) {
    Alteration alteration;
    alteration.newKey = SecretBytes::copyOf(newKey);
    alteration.writeTo = writeTo;
    return alterTable(folder, table, currentKey, alteration, progress);
}

Result<RepairReport> repairTable(const QString& folder, const QString& table, QByteArrayView key,
                                 bool keepBackup, const ProgressCallback& progress,
                                 const QString& writeTo) {
    const QString path = dataPath(folder, table);
    Result<OpenTable> open = openTable(folder, table, {key}, true, Reading::Salvage);
    if (!open) {
        if (open.failure().code == kWrongPassword)
            return fail(QStringLiteral("The first page of the table %1 cannot be read with the "
                                       "key given: the key is not the table's, or the page is "
                                       "damaged. The file was left as it was.")
                            .arg(table),
                        kWrongPassword);
        return open.failure();
    }
    sqlite3* db = open->source.db.get();
    const QFileInfo info(path);
    const bool wholePages = info.size() > 0 && info.size() % kPageSize == 0;
    if (wholePages && passesIntegrityCheck(db))
        return RepairReport{};

    Result<MetaRows> meta = readMeta(db, table, true);
    if (!meta)
        return fail(
            QStringLiteral("The table %1 cannot be repaired: %2").arg(table, meta.message()),
            kDamagedTable);
    Result<TableSchema> schema = storedSchema(*meta, table);
    if (!schema)
        return fail(
            QStringLiteral("The table %1 cannot be repaired: %2").arg(table, schema.message()),
            kDamagedTable);

    RebuildPlan plan;
    plan.table = table;
    plan.schema = std::move(schema.value());
    plan.meta = std::move(meta.value());
    plan.key = open->source.key.clone();
    plan.oldKey = open->source.key.clone();
    plan.tolerant = true;
    // An intact index still counts the rows when the table's own pages are damaged.
    const Result<qint64> rows = rowCount(db, table);
    plan.expectedRows = rows ? *rows : -1;
    setMeta(plan.meta, QStringLiteral("format"), kFormatVersion);
    for (const auto& [fact, value] : {std::pair{QStringLiteral("user_major"), QStringLiteral("0")},
                                      std::pair{QStringLiteral("user_minor"), QStringLiteral("0")},
                                      std::pair{QStringLiteral("locale"), kDefaultLocale}}) {
        if (metaValue(plan.meta, fact).isNull())
            setMeta(plan.meta, fact, value);
    }

    // The damaged file is the only record of the rows that could not be read: it goes aside
    // before anything replaces it.
    Result<QString> kept = keepDamagedCopy(folder, table, path);
    if (!kept)
        return kept.failure();
    Progress steps(progress);
    Result<CopyCount> count = rewrite(*open, plan, keepBackup, steps, writeTo);
    if (!count) {
        QFile::remove(*kept); // the table is still the damaged file itself
        return count.failure();
    }
    RepairReport report;
    report.wasDamaged = true;
    report.damagedCopy = *kept;
    report.rowsSalvaged = count->copied;
    // SQLite tells of the rows a damaged table held in two ways: count(*) through an intact
    // index (the rows the file claims), else the gaps between the rowids read in order, which
    // count the Ids of the unreadable stretches. The first is used whenever it can be read.
    report.rowsLost = plan.expectedRows >= 0
                          ? std::max<qint64>(0, plan.expectedRows - count->copied)
                          : count->lost;
    return report;
}

Result<void> optimizeTable(const QString& folder, const QString& table, QByteArrayView key,
                           bool keepBackup, const ProgressCallback& progress,
                           const QString& writeTo) {
    Result<OpenTable> open = openTable(folder, table, {key}, true, Reading::Strict);
    if (!open)
        return open.failure();
    Result<RebuildPlan> plan = strictPlan(*open);
    if (!plan)
        return plan.failure();
    Progress steps(progress);
    Result<CopyCount> done = rewrite(*open, *plan, keepBackup, steps, writeTo);
    if (!done)
        return done.failure();
    return {};
}

Result<bool> upgradeTable(const QString& folder, const QString& table, QByteArrayView key,
                          const ProgressCallback& progress) {
    Result<OpenTable> open = openTable(folder, table, {key}, true, Reading::Strict);
    if (!open)
        return open.failure();
    Result<MetaRows> meta = readMeta(open->source.db.get(), table, false);
    if (!meta)
        return meta.failure();
    if (!isOlderFormat(metaValue(*meta, u"format").toString()))
        return false;
    Result<RebuildPlan> plan = strictPlan(*open);
    if (!plan)
        return plan.failure();
    Progress steps(progress);
    Result<CopyCount> done = rewrite(*open, *plan, false, steps);
    if (!done)
        return done.failure();
    return true;
}

namespace {

constexpr qsizetype kSaltBytes = 16; // SQLCipher keeps the salt in the file's first bytes

// A private working folder beside the new file, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(QString path)
        : m_path(std::move(path)) {
        QDir(m_path).removeRecursively();
        m_made = ::mkdir(QFile::encodeName(m_path).constData(), 0700) == 0;
    }
    ~ScratchFolder() { QDir(m_path).removeRecursively(); }
    bool made() const { return m_made; }
    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_made = false;
};

// The raw key with the file's salt in it: SQLCipher then writes a file that uses that salt.
std::optional<SecretBytes> keyWithSalt(QByteArrayView key, QByteArrayView salt) {
    if (!isRawKey(key) || salt.size() != kSaltBytes)
        return std::nullopt;
    QByteArray text = key.chopped(1).toByteArray() + salt.toByteArray().toHex() + '\'';
    SecretBytes withSalt = SecretBytes::copyOf(text);
    text.fill('\0');
    return withSalt;
}

// A file of the table's definition under `key`, at least `pages` pages long.
Result<QString> definitionFile(const QString& scratch, const QString& table,
                               const TableSchema& schema, QByteArrayView key, int userMajor,
                               qint64 pages) {
    if (auto created = Session::createTableFile(scratch, table, schema, key, userMajor); !created)
        return created.failure();
    const QString path = dataPath(scratch, table);
    if (QFileInfo(path).size() / kPageSize >= pages)
        return path;
    // The page count in the header must cover every page of the damaged file: a table that
    // fills them is made and dropped, which leaves the file that long.
    Result<ConnectionHandle> db = openConnection();
    if (!db)
        return db.failure();
    if (auto attached = attachWithKey(db->get(), path, QStringLiteral("grown"), key); !attached)
        return attached.failure();
    const QString what = QStringLiteral("The first page of the table %1 could not be made:");
    if (auto grown = execute(db->get(),
                             QStringLiteral("CREATE TABLE grown.filler (b); INSERT INTO "
                                            "grown.filler VALUES (zeroblob(%1)); DROP TABLE "
                                            "grown.filler")
                                 .arg(pages * kPageSize),
                             what.arg(table));
        !grown)
        return grown.failure();
    return path;
}

// The damaged file with a first page made from the definition under the same key and salt,
// so that its other pages can be read; none when the file's salt cannot be used.
std::optional<QString> withNewFirstPage(const QString& damagedPath, const QString& scratch,
                                        const QString& table, QByteArrayView key,
                                        const TableSchema& schema, int userMajor) {
    QFile damagedFile(damagedPath);
    if (!damagedFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = damagedFile.readAll();
    if (bytes.size() < 2 * kPageSize)
        return std::nullopt;
    const std::optional<SecretBytes> salted =
        keyWithSalt(key, QByteArrayView(bytes).first(kSaltBytes));
    if (!salted)
        return std::nullopt;
    const QString donorFolder = QDir(scratch).filePath(QStringLiteral("definition"));
    if (::mkdir(QFile::encodeName(donorFolder).constData(), 0700) != 0)
        return std::nullopt;
    const Result<QString> donor = definitionFile(donorFolder, table, schema, *salted, userMajor,
                                                 (bytes.size() + kPageSize - 1) / kPageSize);
    if (!donor)
        return std::nullopt;
    QFile donorFile(*donor);
    if (!donorFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray donorBytes = donorFile.readAll();
    bytes.replace(0, kPageSize, donorBytes.first(kPageSize));
    if (bytes.size() < donorBytes.size())
        bytes.append(QByteArray(donorBytes.size() - bytes.size(), '\0'));
    const QString spliced = dataPath(scratch, table);
    QFile out(spliced);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return std::nullopt;
    return spliced;
}

// A new file of the definition alone at `writeTo`.
Result<void> emptyTableAt(const QString& scratch, const QString& table, const TableSchema& schema,
                          QByteArrayView key, int userMajor, const QString& writeTo) {
    const QString emptyFolder = QDir(scratch).filePath(QStringLiteral("empty"));
    if (::mkdir(QFile::encodeName(emptyFolder).constData(), 0700) != 0)
        return fail(QStringLiteral("The folder %1 could not be created.")
                        .arg(QDir::toNativeSeparators(emptyFolder)),
                    kFolderError);
    if (auto created = Session::createTableFile(emptyFolder, table, schema, key, userMajor);
        !created)
        return created;
    QFile::remove(writeTo);
    if (!QFile::rename(dataPath(emptyFolder, table), writeTo))
        return fail(QStringLiteral("The new file of the table %1 could not be put at %2.")
                        .arg(table, QDir::toNativeSeparators(writeTo)),
                    kWriteError);
    if (auto synced = syncToDisk(writeTo, false); !synced)
        return synced;
    return syncToDisk(QFileInfo(writeTo).absolutePath(), true);
}

} // namespace

Result<RepairReport> rebuildUnreadableTable(const QString& folder, const QString& table,
                                            QByteArrayView key, const TableSchema& schema,
                                            int userMajor, const QString& writeTo) {
    const QString path = dataPath(folder, table);
    if (auto found = checkTableFile(path, table, false); !found)
        return found.failure();
    Result<std::unique_ptr<TableLockFile>> hold = TableLockFile::open(folder, table);
    if (!hold)
        return hold.failure();
    if (auto held = (*hold)->acquireOpen(true); !held)
        return held.failure();
    const ScratchFolder scratch(writeTo + QStringLiteral(".salvage"));
    if (!scratch.made())
        return fail(
            QStringLiteral("A working folder for the table %1 could not be created.").arg(table),
            kFolderError);
    Result<QString> kept = keepDamagedCopy(folder, table, path);
    if (!kept)
        return kept.failure();

    RepairReport report;
    report.wasDamaged = true;
    report.firstPageLost = true;
    report.damagedCopy = *kept;
    if (const std::optional<QString> spliced =
            withNewFirstPage(path, scratch.path(), table, key, schema, userMajor)) {
        const Result<RepairReport> salvaged =
            repairTable(scratch.path(), table, key, false, {}, writeTo);
        if (salvaged && salvaged->wasDamaged) {
            report.rowsSalvaged = salvaged->rowsSalvaged;
            return report;
        }
        // Sound with its new first page (nothing else was damaged): the file itself is the table.
        if (salvaged) {
            const Result<TableFacts> facts = readTableFacts(scratch.path(), table, {key});
            if (facts && QFile::rename(*spliced, writeTo) && syncToDisk(writeTo, false) &&
                syncToDisk(QFileInfo(writeTo).absolutePath(), true)) {
                report.rowsSalvaged = facts->rows;
                return report;
            }
        }
    }
    if (auto empty = emptyTableAt(scratch.path(), table, schema, key, userMajor, writeTo); !empty) {
        QFile::remove(*kept); // nothing replaces the table
        return empty.failure();
    }
    return report;
}

} // namespace tovik::engine
