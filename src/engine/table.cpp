#include "engine/table.h"

#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"

namespace tovik::engine {

namespace {

// "\memory\Name" names a table of the connection's in-memory database.
QString memoryName(const QString& tableName) {
    QString name = tableName;
    // The quotes are dropped only when they enclose the whole name, so "\memory\Temp" in quotes
    // and \memory\Temp both give Temp.
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QString prefix = QStringLiteral("\\memory\\");
    return name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : QString();
}

} // namespace

Table::Table(Database& database, QString tableName)
    : DataSet(database)
    , m_tableName(std::move(tableName)) {}

QString Table::liveTable() const {
    const QString memory = memoryName(m_tableName);
    // A memory table Temp is reached as main.Temp; a file table keeps its name as given.
    return memory.isEmpty() ? m_tableName : QStringLiteral("main.") + memory;
}

Result<void> Table::lockTable() {
    if (!isOpen())
        return fail(QStringLiteral("The table %1 is not open.").arg(m_tableName), kTableNotFound);
    TableLockFile* locks = session().lockFile(m_tableName);
    if (!locks)
        return fail(
            QStringLiteral("The lock file of the table %1 cannot be used.").arg(m_tableName),
            kFolderError);
    // Called again while already locked, this succeeds without another request; see
    // TableLockFile::lockTable.
    return locks->lockTable();
}

void Table::unlockTable() {
    if (TableLockFile* locks = session().lockFile(m_tableName))
        locks->unlockTable();
}

QStringList Table::tablesNeeded() const {
    if (!memoryName(m_tableName).isEmpty())
        return {};
    return {m_tableName};
}

Result<QString> Table::selectSql() {
    const QString memory = memoryName(m_tableName);
    if (!memory.isEmpty())
        return QStringLiteral("SELECT * FROM main.%1").arg(sqlIdentifier(memory));
    // The file table is attached under a schema of its own name, so the name serves as both schema
    // and table. Rows come in rowid order, while memory tables above come in SQLite's own order.
    return QStringLiteral("SELECT * FROM %1.%1 ORDER BY rowid").arg(sqlIdentifier(m_tableName));
}

} // namespace tovik::engine
