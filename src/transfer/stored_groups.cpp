/*
 * Reads every row of the attached groups table whose pFuncion is FunctionGroups, stepping the
 * prepared statement until SQLite reports the end, and returns each row's Id and name.
 */
#include "transfer/stored_groups.h"

#include "data/catalogue.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"

namespace tovik::transfer {

Result<QList<std::pair<qint64, QString>>> readRecordGroups(sqlite3* db) {
    Result<engine::Statement> select = engine::Statement::prepare(
        db, QStringLiteral("SELECT Id, sNombre FROM %1 WHERE pFuncion = %2")
                .arg(engine::attachedTable(kBdGrupos))
                .arg(FunctionGroups));
    if (!select)
        return select.failure();
    QList<std::pair<qint64, QString>> groups;
    int rc = SQLITE_ROW;
    while ((rc = select->step()) == SQLITE_ROW)
        groups.append({select->column(0).toLongLong(), select->column(1).toString()});
    // Any code other than SQLITE_DONE after the last row is a read error; the groups read before
    // it are dropped.
    if (rc != SQLITE_DONE)
        return engine::sqliteFailure(db, rc, QStringLiteral("The groups could not be read:"));
    return groups;
}

} // namespace tovik::transfer
