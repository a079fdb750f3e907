#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <sqlite3.h>

// Thin owners of SQLCipher handles: a connection and a prepared statement, both closed by their
// destructors, and the translation of SQLite result codes into the engine's numbered failures.
namespace tovik::engine {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;

// An in-memory main database with the program's text functions and cipher defaults. A file as
// the main database (unencrypted, holding nothing) gives a transaction over several attached
// files a super-journal, so that it commits in all of them or in none even when killed.
Result<ConnectionHandle> openConnection(const QString& mainPath = QStringLiteral(":memory:"));

// The failure for an SQLite result code, with the connection's own message appended.
Failure sqliteFailure(sqlite3* db, int rc, const QString& what);

class Statement {
public:
    Statement() = default;
    static Result<Statement> prepare(sqlite3* db, const QString& sql);

    Statement(Statement&& other) noexcept
        : m_stmt(std::exchange(other.m_stmt, nullptr))
        , m_db(other.m_db) {}
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    void bind(int index, const QVariant& value); // 1-based, as SQLite counts
    void bindBlob(int index, QByteArrayView bytes);
    // Binds the bytes without SQLite taking a copy of its own: they must outlive the statement
    // (or its next bind). For keys, whose copies SQLite would free without wiping.
    void bindSecretBlob(int index, QByteArrayView bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    Result<void> run(const QString& what); // steps to the end
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant column(int column) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// Runs statements that return no rows; the first failure ends the run.
Result<void> execute(sqlite3* db, const QString& sql, const QString& what);

// Attaches a file under the schema name with the key as a bound value (never in SQL text);
// an empty key attaches an unencrypted file. A wrong key only shows at the first read.
Result<void> attachWithKey(sqlite3* db, const QString& path, const QString& schemaName,
                           QByteArrayView key);

// One value of a one-row query; a null QVariant when there is no row.
Result<QVariant> queryValue(sqlite3* db, const QString& sql, const QVariantList& arguments,
                            const QString& what);

} // namespace tovik::engine
