/*
 * Wraps the SQLCipher C API for the engine: opening a connection, preparing, binding, stepping and
 * reading statements, running scripts, fetching single values and attaching keyed files. Every
 * failing call goes through sqliteFailure, which pairs the caller's sentence with SQLite's own
 * message and maps the result code to an engine code through codeFor. openConnection must come
 * first: it turns on extended result codes, sets the cipher page size that later attaches rely on
 * and registers the text functions. Statement owns one prepared statement and finalizes it when
 * destroyed or overwritten by a move.
 */
#include "engine/sqlite_handle.h"

#include "engine/engine_codes.h"
#include "engine/text_functions.h"
#include "util/private_files.h"

#include <QDateTime>

namespace tovik::engine {

namespace {

// Extended result codes are on (see openConnection), so only the low byte, the primary code, is
// compared: SQLITE_CONSTRAINT_UNIQUE (2067) masks to 19, SQLITE_CONSTRAINT, and gives
// kKeyViolation.
int codeFor(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        return kKeyViolation;
    case SQLITE_NOTADB:
        return kWrongPassword;
    case SQLITE_CORRUPT:
        return kDamagedTable;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return kNoWriteAccess;
    case SQLITE_CANTOPEN:
        return kTableNotFound;
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return kWriteError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kTableLocked;
    default:
        return kSqlError;
    }
}

} // namespace

Result<ConnectionHandle> openConnection(const QString& mainPath) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(mainPath.toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked: SQLite can hand back a handle even when opening fails, and the
    // handle both carries the error message and must still be closed.
    ConnectionHandle db(raw);
    if (rc != SQLITE_OK)
        return sqliteFailure(db.get(), rc, QStringLiteral("The table engine could not start."));

    const Result<QVariant> version =
        queryValue(db.get(), QStringLiteral("PRAGMA cipher_version"), {},
                   QStringLiteral("The table engine could not start."));
    if (!version || version->toString().isEmpty())
        return fail(QStringLiteral("The table engine was built without encryption: refusing to "
                                   "open any table."),
                    kSqlError);

    // Other processes may hold a table for a moment while they write; wait rather than fail.
    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_extended_result_codes(db.get(), 1);
    // The cipher page size is not stored in the file: every attach must use the same one.
    if (auto done = execute(db.get(),
                            QStringLiteral("PRAGMA cipher_default_page_size = 4096;"
                                           "PRAGMA case_sensitive_like = ON;"),
                            QStringLiteral("The table engine could not start."));
        !done)
        return done.failure();
    if (auto registered = registerTextFunctions(db.get()); !registered)
        return registered.failure();
    return db;
}

Failure sqliteFailure(sqlite3* db, int rc, const QString& what) {
    // Without a connection only the generic text for the code is available; the result reads as
    // what, a space, the detail and a full stop.
    QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (detail.isEmpty())
        detail = QString::fromUtf8(sqlite3_errstr(rc));
    return Failure{what + QLatin1Char(' ') + detail + QLatin1Char('.'), codeFor(rc)};
}

Result<Statement> Statement::prepare(sqlite3* db, const QString& sql) {
    Statement statement;
    statement.m_db = db;
    const QByteArray text = sql.toUtf8();
    // The byte length is passed, so SQLite reads exactly the UTF-8 bytes and needs no terminating
    // zero.
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()),
                                      &statement.m_stmt, nullptr);
    if (rc != SQLITE_OK)
        return sqliteFailure(db, rc, QStringLiteral("The SQL statement is not valid:"));
    return statement;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken; the self check keeps
        // a self move from finalizing the statement it would keep.
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every integer type is bound as a 64-bit integer, and booleans above as 1 or 0, since
        // SQLite has no narrower integer binding.
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray:
        bindBlob(index, value.toByteArray());
        return;
    case QMetaType::QDateTime: {
        const QByteArray text =
            value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because the QByteArray is destroyed when
        // this function returns.
        sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return;
    }
    }
}

void Statement::bindBlob(int index, QByteArrayView bytes) {
    // A zero-length blob still binds as a blob, never as NULL.
    sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::bindSecretBlob(int index, QByteArrayView bytes) {
    sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
}

int Statement::step() {
    return sqlite3_step(m_stmt);
}

// Rows are stepped over and dropped; only SQLITE_DONE counts as success, and any other code
// becomes a failure carrying the connection's message.
Result<void> Statement::run(const QString& what) {
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = step();
    if (rc != SQLITE_DONE)
        return sqliteFailure(m_db, rc, what);
    return {};
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Clearing the bindings as well means the next run starts with every parameter NULL, not with
    // the values of the previous run.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::column(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The text and blob pointers stay valid only until the next step or reset, so the bytes
        // are copied into Qt types; the byte count is read after the text, so it counts the UTF-8
        // form.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        // SQLITE_NULL becomes an invalid QVariant.
        return QVariant();
    }
}

Result<void> execute(sqlite3* db, const QString& sql, const QString& what) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // SQLite's message string is only freed here; sqliteFailure reads the same text again from the
    // connection.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return sqliteFailure(db, rc, what);
    return {};
}

Result<QVariant> queryValue(sqlite3* db, const QString& sql, const QVariantList& arguments,
                            const QString& what) {
    Result<Statement> statement = Statement::prepare(db, sql);
    if (!statement)
        return statement.failure();
    // Arguments are bound in order, the first to parameter 1. Only the first column of the first
    // row is read; further rows are ignored.
    for (int i = 0; i < arguments.size(); ++i)
        statement->bind(i + 1, arguments.at(i));
    const int rc = statement->step();
    if (rc == SQLITE_ROW)
        return statement->column(0);
    if (rc == SQLITE_DONE)
        return QVariant();
    return sqliteFailure(db, rc, what);
}

Result<void> attachWithKey(sqlite3* db, const QString& path, const QString& schemaName,
                           QByteArrayView key) {
    // SQLite would create a missing file with its own mode; made empty and owner-only first, the
    // file (and the journals SQLite gives the same mode) never holds a page readable by others.
    if (auto created = createPrivateFile(path); !created)
        return created;
    Result<Statement> attach =
        Statement::prepare(db, QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"));
    if (!attach)
        return attach.failure();
    // Path and schema name are bound as values too, so quotes in them need no escaping.
    attach->bind(1, path);
    attach->bind(2, schemaName);
    attach->bindSecretBlob(3, key);
    // The statement ends here, before the caller's key can go.
    return attach->run(QStringLiteral("The table file %1 could not be opened:").arg(path));
}

} // namespace tovik::engine
