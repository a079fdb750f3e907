/*
 * Manages one lazily opened SQLite connection to which table files are attached under their table
 * names, together with the keys that open them and counted open holds per table. attach checks the
 * file's shape and then tries candidate keys through tryKey. tryKey attaches the file, probes its
 * metadata table, and keeps the parsed schema and the key that worked. Only a wrong-password
 * failure moves on to the next candidate, and after the known keys the password handler is asked
 * in a loop. createTableFile belongs to no session and writes a new file through its own
 * connection.
 */
#include "engine/session.h"

#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/sql_dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik::engine {

namespace {

constexpr qint64 kPageSize = 4096;

QString tablePath(const QString& folder, const QString& tableName) {
    return QDir(folder).filePath(tableName + QStringLiteral(".dat"));
}

// A table file is made of whole pages; anything else is damaged or is no table at all.
Result<void> checkFileShape(const QString& path, const QString& tableName) {
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The table %1 does not exist (%2).").arg(tableName, path),
                    kTableNotFound);
    // With 4096-byte pages, a file of 8192 bytes passes, while an empty file or one of 5000 bytes
    // is reported as damaged.
    if (!info.isFile() || info.size() == 0 || info.size() % kPageSize != 0)
        return fail(QStringLiteral("The table %1 is damaged or is not a table file (%2).")
                        .arg(tableName, path),
                    kDamagedTable);
    return {};
}

} // namespace

Session::Session(QString name)
    : m_name(std::move(name)) {}

Session::~Session() {
    close();
}

Session& Session::defaultSession() {
    // A function-local static, built on first use; its destructor closes the connection at program
    // exit.
    static Session session(QStringLiteral("Default"));
    return session;
}

void Session::addPassword(QByteArrayView password) {
    // Duplicates are ignored, so each distinct password is tried once per attach.
    if (!knowsPassword(password))
        m_passwords.push_back(SecretBytes::copyOf(password));
}

void Session::removePassword(QByteArrayView password) {
    std::erase_if(m_passwords, [&](const SecretBytes& p) { return p.equals(password); });
}

void Session::removeAllPasswords() {
    m_passwords.clear();
}

bool Session::knowsPassword(QByteArrayView password) const {
    return std::any_of(m_passwords.begin(), m_passwords.end(),
                       [&](const SecretBytes& p) { return p.equals(password); });
}

Result<sqlite3*> Session::connection() {
    // The connection opens on first need. A failed open leaves m_db empty, so the next call tries
    // again.
    if (!m_db) {
        Result<ConnectionHandle> opened = openConnection();
        if (!opened)
            return opened.failure();
        m_db = std::move(opened.value());
    }
    return m_db.get();
}

bool Session::isAttached(const QString& tableName) const {
    return m_attached.find(tableName) != m_attached.end();
}

Result<void> Session::tryKey(const QString& path, const QString& tableName, QByteArrayView key) {
    sqlite3* db = m_db.get();
    if (auto attached = attachWithKey(db, path, tableName, key); !attached)
        return attached;
    // A wrong key only shows on the first read.
    const Result<QVariant> probe =
        queryValue(db,
                   QStringLiteral("SELECT value FROM %1.%2 WHERE key = 'schema'")
                       .arg(sqlIdentifier(tableName), sqlIdentifier(kMetaTable)),
                   {}, QStringLiteral("The table %1 could not be read:").arg(tableName));
    // A null value means the file opened but has no schema row, so it is taken as a foreign file.
    // Either way the attachment is undone, so a later try under the same name can attach again.
    if (!probe || probe->isNull()) {
        execute(db, QStringLiteral("DETACH DATABASE %1").arg(sqlIdentifier(tableName)), {}).ok();
        if (!probe)
            return probe.failure();
        return fail(QStringLiteral("The file %1 is not a table of this program.").arg(path),
                    kNotATable);
    }
    Result<TableSchema> schema = TableSchema::fromJson(probe->toString());
    if (!schema) {
        execute(db, QStringLiteral("DETACH DATABASE %1").arg(sqlIdentifier(tableName)), {}).ok();
        return schema.failure();
    }
    Attached entry;
    entry.folder = QFileInfo(path).absolutePath();
    entry.path = path;
    entry.schema = std::move(schema.value());
    // The table counts as attached only after both the probe and the schema parse succeed.
    m_attached[tableName] = std::move(entry);
    SecretBytes kept = SecretBytes::copyOf(key); // before the old one goes: key may be it
    m_keyByPath[path] = std::move(kept);
    return {};
}

Result<void> Session::attach(const QString& folder, const QString& tableName) {
    const QString path = QFileInfo(tablePath(folder, tableName)).absoluteFilePath();
    if (const auto it = m_attached.find(tableName); it != m_attached.end()) {
        // Paths are compared in absolute form, so the same file reached through a relative folder
        // still matches. A different file under the same name replaces the old attachment.
        if (it->second.path == path)
            return {};
        detach(tableName);
    }
    if (auto shape = checkFileShape(path, tableName); !shape)
        return shape;
    if (auto db = connection(); !db)
        return db.failure();

    // Views of keys the session holds; none of them changes while they are tried.
    std::vector<QByteArrayView> candidates;
    if (const auto known = m_keyByPath.find(path); known != m_keyByPath.end())
        candidates.push_back(known->second);
    // Candidate order: the key that last opened this path, then raw-key passwords, then
    // passphrases, then the empty key.
    for (const bool raw : {true, false}) {
        for (const SecretBytes& password : m_passwords) {
            if (isRawKey(password) == raw)
                candidates.push_back(password.view());
        }
    }
    candidates.push_back(QByteArrayView()); // an unencrypted table

    Failure last{QString(), kWrongPassword};
    // Success returns at once, so no view is read after tryKey has replaced this path's stored
    // key, which the first view may point at.
    for (const QByteArrayView key : candidates) {
        const Result<void> opened = tryKey(path, tableName, key);
        if (opened)
            return {};
        last = opened.failure();
        // Any other failure code ends the attach at once, without further keys or the handler.
        if (last.code != kWrongPassword)
            return last;
    }

    // The handler is asked again, with a growing attempt number, until it declines, fails or gives
    // a working key. With no handler set the loop never runs, and the wrong-password failure
    // follows.
    for (int attempt = 1; m_handler; ++attempt) {
        const PasswordAnswer answer = m_handler(PasswordRequest{tableName, path, attempt});
        if (answer.failure)
            return *answer.failure;
        if (!answer.retry)
            break;
        for (const SecretBytes& key : answer.keys) {
            const Result<void> opened = tryKey(path, tableName, key);
            if (opened) {
                // The working key joins the session's passwords, so later attaches in this session
                // try it without asking.
                addPassword(key);
                return {};
            }
            if (opened.failure().code != kWrongPassword)
                return opened;
        }
    }
    return fail(QStringLiteral("The password of the table %1 is not correct.").arg(tableName),
                kWrongPassword);
}

void Session::detach(const QString& tableName) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end())
        return;
    // Without a connection there is nothing to detach from, so only the bookkeeping is dropped;
    // DETACH errors are ignored.
    if (m_db)
        execute(m_db.get(), QStringLiteral("DETACH DATABASE %1").arg(sqlIdentifier(tableName)), {})
            .ok();
    m_attached.erase(it);
}

void Session::close() {
    // detach erases the entry each time, so taking begin() again walks the whole map.
    while (!m_attached.empty())
        detach(m_attached.begin()->first);
    m_db.reset();
}

Result<TableSchema> Session::schemaOf(const QString& tableName) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end())
        return fail(QStringLiteral("The table %1 is not open.").arg(tableName), kTableNotFound);
    return it->second.schema;
}

Result<TableInfo> Session::tableInfo(const QString& tableName) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end())
        return fail(QStringLiteral("The table %1 is not open.").arg(tableName), kTableNotFound);
    const QString what =
        QStringLiteral("The facts of the table %1 could not be read:").arg(tableName);
    Result<Statement> facts = Statement::prepare(
        m_db.get(), QStringLiteral("SELECT key, value FROM %1.%2")
                        .arg(sqlIdentifier(tableName), sqlIdentifier(kMetaTable)));
    if (!facts)
        return facts.failure();
    TableInfo info;
    int rc;
    // Unknown keys are skipped and missing ones keep the TableInfo defaults. The loop must end in
    // SQLITE_DONE, or the read counts as failed.
    while ((rc = facts->step()) == SQLITE_ROW) {
        const QString key = facts->column(0).toString();
        const QVariant value = facts->column(1);
        if (key == QLatin1String("format"))
            info.formatVersion = value.toString();
        else if (key == QLatin1String("user_major"))
            info.userMajor = value.toInt();
        else if (key == QLatin1String("user_minor"))
            info.userMinor = value.toInt();
        else if (key == QLatin1String("locale"))
            info.locale = value.toString();
    }
    if (rc != SQLITE_DONE)
        return sqliteFailure(m_db.get(), rc, what);
    // %1.%1 reads the table stored in the file under the same name as the schema it is attached
    // as.
    const Result<QVariant> rows = queryValue(
        m_db.get(), QStringLiteral("SELECT count(*) FROM %1.%1").arg(sqlIdentifier(tableName)), {},
        what);
    if (!rows)
        return rows.failure();
    info.rows = rows->toLongLong();
    const auto key = m_keyByPath.find(it->second.path);
    // A file opened with the empty key counts as unencrypted.
    info.encrypted = key != m_keyByPath.end() && !key->second.isEmpty();
    return info;
}

TableLockFile* Session::lockFile(const QString& tableName) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end())
        return nullptr;
    // The lock file is opened on first use and kept with the attachment, so it goes when the table
    // is detached.
    if (!it->second.locks) {
        Result<std::unique_ptr<TableLockFile>> opened =
            TableLockFile::open(it->second.folder, tableName, lockSettings);
        if (!opened)
            return nullptr;
        it->second.locks = std::move(opened.value());
    }
    return it->second.locks.get();
}

Result<void> Session::acquireOpen(const QString& tableName, bool exclusive) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end())
        return fail(QStringLiteral("The table %1 is not open.").arg(tableName), kTableNotFound);
    TableLockFile* locks = lockFile(tableName);
    if (!locks)
        return fail(QStringLiteral("The lock file of the table %1 cannot be used.").arg(tableName),
                    kFolderError);
    // Within one session, only the first hold or an exclusive one takes the file lock; later
    // shared holds just raise the count. For example, two data sets opening a table bring the
    // count to 2 with one lock request, and the lock is released when the count returns to 0.
    if (it->second.openCount == 0 || exclusive) {
        if (auto held = locks->acquireOpen(exclusive); !held)
            return held;
    }
    ++it->second.openCount;
    return {};
}

void Session::releaseOpen(const QString& tableName) {
    const auto it = m_attached.find(tableName);
    if (it == m_attached.end() || it->second.openCount == 0)
        return;
    if (--it->second.openCount == 0 && it->second.locks)
        it->second.locks->releaseOpen();
}

Result<void> Session::createTableFile(const QString& folder, const QString& tableName,
                                      const TableSchema& schema, QByteArrayView key,
                                      int userMajor) {
    const QString path = QFileInfo(tablePath(folder, tableName)).absoluteFilePath();
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("The table %1 already exists.").arg(tableName), kWriteError);
    // The file is built as Name.dat.new, with any existing .new file removed first. Only a
    // complete file is renamed into place, so Name.dat never exists half written.
    const QString aside = path + QStringLiteral(".new");
    QFile::remove(aside);

    Result<ConnectionHandle> db = openConnection();
    if (!db)
        return db.failure();
    const QString what = QStringLiteral("The table %1 could not be created:").arg(tableName);
    const QString schemaName = QStringLiteral("newtable");
    if (auto attached = attachWithKey(db->get(), aside, schemaName, key); !attached)
        return attached;

    // Tables, metadata table and facts all go in one transaction, so a failure partway leaves
    // nothing committed in the aside file, which is then removed.
    QStringList statements{QStringLiteral("BEGIN")};
    statements += schema.createStatements(schemaName, tableName);
    statements.append(QStringLiteral("CREATE TABLE %1.%2 (key TEXT PRIMARY KEY, value)")
                          .arg(sqlIdentifier(schemaName), sqlIdentifier(kMetaTable)));
    const QList<std::pair<QString, QString>> facts = {
        {QStringLiteral("format"), kFormatVersion},
        {QStringLiteral("user_major"), QString::number(userMajor)},
        {QStringLiteral("user_minor"), "0"},
        {QStringLiteral("locale"), "ANSI Standard"},
        {QStringLiteral("schema"), schema.toJson()},
    };
    for (const auto& [k, v] : facts)
        statements.append(QStringLiteral("INSERT INTO %1.%2 VALUES (%3, %4)")
                              .arg(sqlIdentifier(schemaName), sqlIdentifier(kMetaTable),
                                   sqlQuote(k), sqlQuote(v)));
    statements.append(QStringLiteral("COMMIT"));
    Result<void> created = execute(db->get(), statements.join(QStringLiteral(";\n")), what);
    // The private connection is closed before the rename, so the file is finished and no longer
    // held open when it is moved.
    db->reset();
    if (!created) {
        QFile::remove(aside);
        return created;
    }
    if (!QFile::rename(aside, path)) {
        QFile::remove(aside);
        return fail(what + QStringLiteral(" the file could not be put in place."), kWriteError);
    }
    return {};
}

} // namespace tovik::engine
