/*
 * Imports another manager's entries into the main table and the groups table. importBytes reads
 * and maps the entries and counts them; a dry run then only works out which groups would be
 * created. Otherwise it takes both table locks, opens ImportConnection on an anchor file so one
 * transaction spans both tables, re-reads the groups under the locks, and has ImportWriter insert
 * the missing groups and then the records before committing. TableLocks, ImportConnection and
 * Transaction are destroyed in reverse order, so an early return rolls back, closes the connection
 * and removes the anchor, then releases the locks.
 */
#include "transfer/import_service.h"

#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/site_list.h"
#include "security/table_keys.h"
#include "transfer/stored_groups.h"
#include "transfer/transfer_readers.h"
#include "util/dates.h"
#include "util/private_files.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace tovik::transfer {

namespace {

// Progress is reported after every 256 records written and after the last one.
constexpr qsizetype kProgressEvery = 256;
// Prefix given to every statement run on the import's connection, so that its failures read alike.
const QString kWhat = QStringLiteral("The import could not be written:");
// Holds the table locks for the length of the import, so that no other user changes a record
// of the tables meanwhile; released on every path.
class TableLocks {
public:
    explicit TableLocks(engine::Session& session)
        : m_session(session) {}
    // Only locks that were taken are released: when the second table refuses, the first is still
    // unlocked here.
    ~TableLocks() {
        for (engine::TableLockFile* locks : m_held)
            locks->unlockTable();
    }
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // A lock joins m_held only after lockTable succeeded.
    Result<void> lock(const QString& table) {
        engine::TableLockFile* locks = m_session.lockFile(table);
        if (!locks)
            return fail(QStringLiteral("The lock file of the table %1 cannot be used.").arg(table),
                        engine::kFolderError);
        if (auto locked = locks->lockTable(); !locked)
            return locked;
        m_held.push_back(locks);
        return {};
    }

private:
    engine::Session& m_session;
    std::vector<engine::TableLockFile*> m_held;
};

// A transaction that is rolled back unless it was committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : m_db(db) {}
    // The rollback's result is dropped with ok(), since a destructor cannot pass it on.
    ~Transaction() {
        if (m_open)
            engine::execute(m_db, QStringLiteral("ROLLBACK"), kWhat).ok();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a busy database fails here rather than
    // at the first insert.
    Result<void> begin() {
        if (auto begun = engine::execute(m_db, QStringLiteral("BEGIN IMMEDIATE"), kWhat); !begun)
            return begun;
        m_open = true;
        return {};
    }
    // m_open stays true when COMMIT fails, so the destructor then rolls back.
    Result<void> commit() {
        if (auto committed = engine::execute(m_db, QStringLiteral("COMMIT"), kWhat); !committed)
            return committed;
        m_open = false;
        return {};
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

// The import's own connection. The session's has an in-memory main database, with which SQLite
// commits a transaction file by file: killed between two files, the import would leave records
// without their new group. Here the main database is an empty file of the database folder, so
// the transaction over the main table and the groups gets a super-journal beside it and commits
// in both files or in neither.
class ImportConnection {
public:
    ImportConnection() = default;
    ~ImportConnection() {
        // The connection is closed before its anchor file is removed.
        m_db.reset();
        if (!m_anchor.isEmpty())
            QFile::remove(m_anchor);
    }
    ImportConnection(const ImportConnection&) = delete;
    ImportConnection& operator=(const ImportConnection&) = delete;

    // The anchor is created empty in the folder and opened as the main database, then both tables
    // are attached to it; get() is meant for use only after this succeeded.
    Result<void> open(const QString& folder) {
        m_anchor = QDir(folder).filePath(QStringLiteral(".import-anchor"));
        if (auto created = createPrivateFile(m_anchor); !created)
            return created;
        Result<engine::ConnectionHandle> db = engine::openConnection(m_anchor);
        if (!db)
            return db.failure();
        m_db = std::move(db.value());
        for (const QString& table : {kBdPpal, kBdGrupos}) {
            if (auto attached = attach(folder, table); !attached)
                return attached;
        }
        return {};
    }

    sqlite3* get() const { return m_db.get(); }

private:
    // Tries the keys the tables can have: the program password's, then the built-in ones; raw
    // keys first, since each passphrase costs a slow derivation to try.
    Result<void> attach(const QString& folder, const QString& table) {
        Result<std::vector<SecretBytes>> program = programTableKeys(folder);
        if (!program)
            return program.failure();
        std::vector<SecretBytes> keys = std::move(program.value());
        for (SecretBytes& key : builtinTableKeys())
            keys.push_back(std::move(key));
        // The partition keeps the order within each kind: passphrase A, raw B, passphrase C, raw D
        // become raw B, raw D, passphrase A, passphrase C.
        std::stable_partition(keys.begin(), keys.end(),
                              [](const SecretBytes& key) { return engine::isRawKey(key); });
        const QString path = QDir(folder).filePath(table + QStringLiteral(".dat"));
        Failure last;
        for (const SecretBytes& key : keys) {
            Result<void> attached = engine::attachWithKey(m_db.get(), path, table, key.view());
            if (attached) {
                // A wrong key shows at the first read.
                const Result<QVariant> read =
                    engine::queryValue(m_db.get(),
                                       QStringLiteral("SELECT count(*) FROM %1.sqlite_master")
                                           .arg(engine::sqlIdentifier(table)),
                                       {}, kWhat);
                // An attach can succeed with a wrong key and fail only at this count; the table is
                // then detached so the next key can reuse its name.
                if (read)
                    return {};
                last = read.failure();
                engine::execute(
                    m_db.get(),
                    QStringLiteral("DETACH DATABASE %1").arg(engine::sqlIdentifier(table)), kWhat)
                    .ok();
            } else {
                last = attached.failure();
            }
        }
        // When every key fails, the failure of the last one tried is returned.
        return last;
    }

    QString m_anchor;
    engine::ConnectionHandle m_db;
};

// The groups of the records, by name without regard to case, with their Ids.
Result<QHash<QString, qint64>> existingGroups(sqlite3* db) {
    const auto stored = readRecordGroups(db);
    if (!stored)
        return stored.failure();
    QHash<QString, qint64> groups;
    for (const auto& [id, name] : *stored) {
        const QString key = name.toCaseFolded();
        // When two groups differ only in case, the first one read keeps the key.
        if (!groups.contains(key))
            groups.insert(key, id);
    }
    return groups;
}

// The names of the groups the records need that do not exist yet, in order of first use.
QStringList missingGroups(const RecordMapping& mapping, const QHash<QString, qint64>& existing) {
    QStringList missing;
    QSet<QString> seen;
    for (const ImportedRecord& record : mapping.records) {
        const QString key = record.group.toCaseFolded();
        // Records in "Mail", "MAIL" and no group give one missing name, "Mail", spelled as first
        // met; a record without a group needs none.
        if (record.group.isEmpty() || existing.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        missing.append(record.group);
    }
    return missing;
}

// A stored date: the file's time as local time without milliseconds, else now.
QVariant storedTime(const QDateTime& time, const QDateTime& now) {
    // A file time of 10:00:00.750 is stored as 10:00:00 local time; an invalid one takes the
    // writer's m_now.
    if (!time.isValid())
        return now;
    const QDateTime local = time.toLocalTime();
    return local.addMSecs(-local.time().msec());
}

class ImportWriter {
public:
    // m_now is taken once, so every group and record of one import share the same time; the user
    // name is trimmed, and user() stores an empty one as NULL.
    ImportWriter(sqlite3* db, const ImportOptions& options)
        : m_db(db)
        , m_options(options)
        , m_now(Ahora_Sin_Milisegundos())
        , m_user(Service<HostInfo>::get().userName().trimmed()) {}

    Result<void> createGroups(const QStringList& names, QHash<QString, qint64>& groups) {
        Result<engine::Statement> insert = engine::Statement::prepare(
            m_db, QStringLiteral("INSERT INTO %1 (pFuncion, sNombre, FechaCreacion, sCreadoPor, "
                                 "FechaModif, sModificadoPor) VALUES (?, ?, ?, ?, ?, ?)")
                      .arg(engine::attachedTable(kBdGrupos)));
        if (!insert)
            return insert.failure();
        for (const QString& name : names) {
            insert->reset();
            bindAll(*insert, {int(FunctionGroups), name, m_now, user(), m_now, user()});
            if (auto run = insert->run(kWhat); !run)
                return run;
            // Each new group's case-folded name and rowid join groups, which writeRecords then
            // looks up with the same folding.
            groups.insert(name.toCaseFolded(), sqlite3_last_insert_rowid(m_db));
        }
        return {};
    }

    Result<void> writeRecords(const RecordMapping& mapping, const QHash<QString, qint64>& groups) {
        Result<engine::Statement> insert = engine::Statement::prepare(
            m_db, QStringLiteral("INSERT INTO %1 (sNombre, pGrupo, mPasswords, mNotas, "
                                 "FechaCreacion, sCreadoPor, FechaModif, sModificadoPor) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(engine::attachedTable(kBdPpal)));
        if (!insert)
            return insert.failure();
        const qsizetype total = mapping.records.size();
        for (qsizetype i = 0; i < total; ++i) {
            const ImportedRecord& record = mapping.records.at(i);
            // The group is looked up folded; createGroups has added every missing name, so a
            // non-empty one finds its Id.
            const QVariant group = record.group.isEmpty()
                                       ? QVariant()
                                       : QVariant(groups.value(record.group.toCaseFolded()));
            // reset clears the last run so that the statement can take the next row's values.
            insert->reset();
            bindAll(*insert, {record.name, group, siteListOrNull(record.sites),
                              record.notes.isEmpty() ? QVariant() : QVariant(record.notes),
                              storedTime(record.created, m_now), user(),
                              storedTime(record.modified, m_now), user()});
            // The failure names the record's line in the file and keeps the statement's code.
            if (auto run = insert->run(kWhat); !run)
                return fail(QStringLiteral("line %1: %2").arg(record.line).arg(run.message()),
                            run.failure().code);
            // A stop asked by progress returns a failure, and the open transaction is then rolled
            // back by its owner.
            if (auto going = report(i + 1, total); !going)
                return going;
        }
        return {};
    }

private:
    QVariant user() const { return m_user.isEmpty() ? QVariant() : QVariant(m_user); }

    // An empty site list text, like empty notes, is stored as NULL rather than as an empty string.
    static QVariant siteListOrNull(const QList<QStringList>& sites) {
        const QString text = siteListText(sites);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }

    // SQLite counts parameters from 1, the list from 0.
    static void bindAll(engine::Statement& statement, const QVariantList& values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            statement.bind(int(i) + 1, values.at(i));
    }

    // With 600 records, progress is called at 256, 512 and 600; without a callback nothing is
    // reported.
    Result<void> report(qsizetype written, qsizetype total) const {
        if (!m_options.progress || (written % kProgressEvery != 0 && written != total))
            return {};
        if (!m_options.progress(written, total))
            return fail(QStringLiteral("The import was stopped; nothing was changed."));
        return {};
    }

    sqlite3* m_db;
    const ImportOptions& m_options;
    QDateTime m_now;
    QString m_user;
};

// What was read and how it maps, before anything is written.
ImportSummary summaryOf(const ReadEntries& read, const RecordMapping& mapping, bool dryRun) {
    ImportSummary summary;
    summary.format = read.format;
    summary.entries = read.entries.size();
    summary.records = mapping.records.size();
    summary.sites = mapping.siteCount();
    summary.movedToNotes = mapping.movedToNotes;
    // The reader's and the mapping's skipped rows are merged and sorted by line; the stable sort
    // keeps the reader's first among equal lines.
    summary.skipped = read.skipped + mapping.skipped;
    std::stable_sort(summary.skipped.begin(), summary.skipped.end(),
                     [](const SkippedRow& a, const SkippedRow& b) { return a.line < b.line; });
    summary.dryRun = dryRun;
    return summary;
}

} // namespace

Result<ImportSummary> importFile(engine::Database& database, const QString& path,
                                 const ImportOptions& options) {
    Result<QByteArray> bytes = readTransferFile(path);
    if (!bytes)
        return bytes.failure();
    return importBytes(database, *bytes, options);
}

Result<ImportSummary> importBytes(engine::Database& database, QByteArrayView bytes,
                                  const ImportOptions& options) {
    Result<ReadEntries> read = readEntries(bytes, options.format);
    // A read failure is passed on with kFileRefused as its code, whatever code the reader gave.
    if (!read)
        return Failure{read.message(), kFileRefused};
    RecordMapping mapping = mapEntries(read->entries, options.group);

    ImportSummary summary = summaryOf(*read, mapping, options.dryRun);
    // Both tables are attached through the session before the dry run too, since its group count
    // reads them.
    for (const QString& table : {kBdPpal, kBdGrupos}) {
        if (auto attached = database.attach(table); !attached)
            return attached.failure();
    }
    // A dry run uses the session's connection and takes no lock, so the groups it names are not
    // held against change.
    if (options.dryRun) {
        Result<sqlite3*> db = database.session().connection();
        if (!db)
            return db.failure();
        Result<QHash<QString, qint64>> groups = existingGroups(*db);
        if (!groups)
            return groups.failure();
        summary.groupsCreated = missingGroups(mapping, *groups);
        return summary;
    }

    TableLocks locks(database.session());
    for (const QString& table : {kBdPpal, kBdGrupos}) {
        if (auto locked = locks.lock(table); !locked)
            return locked.failure();
    }
    ImportConnection connection;
    if (auto opened = connection.open(database.folder()); !opened)
        return opened.failure();
    sqlite3* const db = connection.get();
    Transaction transaction(db);
    if (auto begun = transaction.begin(); !begun)
        return begun.failure();
    // The groups are read again inside the transaction, under the locks, and groupsCreated is
    // replaced by what is missing now.
    Result<QHash<QString, qint64>> groups = existingGroups(db);
    if (!groups)
        return groups.failure();
    summary.groupsCreated = missingGroups(mapping, *groups);

    ImportWriter writer(db, options);
    if (auto created = writer.createGroups(summary.groupsCreated, *groups); !created)
        return created.failure();
    if (auto written = writer.writeRecords(mapping, *groups); !written)
        return written.failure();
    // Only this commit keeps the rows; any return above leaves the transaction to roll back.
    if (auto committed = transaction.commit(); !committed)
        return committed.failure();
    return summary;
}

} // namespace tovik::transfer
