/*
 * Runs statements of the program's SQL dialect against the tables of a database folder. translate
 * turns the joined lines into SQLite text and caches the result per distinct text.
 * referencedTables picks out which of the folder's tables the text names, so that prepareOpen can
 * attach each one before the data set opens its rows. A SELECT ... INTO already runs inside
 * prepareOpen, which creates the in-memory table afresh, and selectSql then reads from that table.
 * execSql runs any other statement while holding every named table open with a shared hold.
 */
#include "engine/query.h"

#include "engine/database.h"
#include "engine/engine_codes.h"

#include <QRegularExpression>

namespace tovik::engine {

Query::Query(Database& database)
    : DataSet(database) {}

bool Query::isLive() const {
    return !liveTable().isEmpty();
}

// An INTO table is live whether or not requestLive is set. A plain SELECT is live only when
// requestLive is set and the translation marked it liveCapable, which means it reads one table.
QString Query::liveTable() const {
    if (!m_translated.intoMemoryTable.isEmpty())
        return QStringLiteral("main.") + m_translated.intoMemoryTable;
    if (requestLive && m_translated.liveCapable)
        return m_translated.singleTable;
    return {};
}

Result<void> Query::translate() {
    const QString text = m_lines.join(QLatin1Char('\n'));
    // The cached translation is reused only when the text is unchanged and a translation exists,
    // so any edit to the lines makes the next call translate again.
    if (text == m_translatedFrom && !m_translated.sql.isEmpty())
        return {};
    Result<TranslatedStatement> translated = translateStatement(text);
    if (!translated)
        return translated.failure();
    m_translated = std::move(translated.value());
    m_translatedFrom = text;
    return {};
}

// The table files a statement names: every word of it that is the name of a table of the folder.
QStringList Query::referencedTables() const {
    // Any identifier-shaped word counts, wherever it stands in the text. The folder's own spelling
    // is kept and each table is listed once, so ORDERS and orders both yield the one stored name.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList tables;
    const QStringList known = database()->tableNames();
    auto it = word.globalMatch(m_translated.sql);
    while (it.hasNext()) {
        const QString name = it.next().captured();
        for (const QString& table : known) {
            if (table.compare(name, Qt::CaseInsensitive) == 0 && !tables.contains(table))
                tables.append(table);
        }
    }
    return tables;
}

QStringList Query::tablesNeeded() const {
    return referencedTables();
}

Result<void> Query::prepareOpen() {
    if (auto translated = translate(); !translated)
        return translated;
    for (const QString& table : referencedTables()) {
        if (auto attached = database()->attach(table); !attached)
            return attached;
    }
    if (m_translated.intoMemoryTable.isEmpty())
        return {};
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    const QString what = QStringLiteral("The in-memory table %1 could not be created:")
                             .arg(m_translated.intoMemoryTable);
    // The memory table is dropped first, so running the same INTO twice replaces its rows instead
    // of failing on CREATE TABLE.
    if (auto dropped = execute(*db,
                               QStringLiteral("DROP TABLE IF EXISTS main.%1")
                                   .arg(sqlIdentifier(m_translated.intoMemoryTable)),
                               what);
        !dropped)
        return dropped;
    return execute(*db, m_translated.sql, what);
}

Result<QString> Query::selectSql() {
    if (auto translated = translate(); !translated)
        return translated.failure();
    if (!m_translated.intoMemoryTable.isEmpty())
        return QStringLiteral("SELECT * FROM main.%1")
            .arg(sqlIdentifier(m_translated.intoMemoryTable));
    if (!m_translated.isSelect)
        return fail(QStringLiteral("Only a SELECT statement gives rows to open."), kSqlError);
    return m_translated.sql;
}

Result<int> Query::execSql() {
    if (auto connected = database()->open(); !connected)
        return connected.failure();
    if (auto prepared = prepareOpen(); !prepared)
        return prepared.failure();
    // For an INTO, prepareOpen has already run the statement, so the count is read from the
    // connection straight after that run.
    if (!m_translated.intoMemoryTable.isEmpty()) {
        Result<sqlite3*> db = session().connection();
        if (!db)
            return db.failure();
        return sqlite3_changes(*db);
    }
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    // A statement honours the holds of others like a data set does: it holds every table it
    // names open while it runs, which fails while another user holds one exclusively.
    QStringList held;
    // Releases only the holds taken so far: a failure on the third table gives back just the first
    // two.
    const auto release = [&] {
        for (const QString& table : held)
            session().releaseOpen(table);
    };
    for (const QString& table : referencedTables()) {
        if (auto hold = session().acquireOpen(table, false); !hold) {
            release();
            return hold.failure();
        }
        held.append(table);
    }
    const Result<void> done =
        execute(*db, m_translated.sql, QStringLiteral("The statement failed:"));
    release();
    if (!done)
        return done.failure();
    return sqlite3_changes(*db);
}

} // namespace tovik::engine
