#pragma once

#include "util/result.h"

#include <QList>
#include <QString>
#include <sqlite3.h>
#include <utility>

// The groups of the records (`pFuncion` of the records) as the import and the export read them
// from an attached `BdGrupos`.
namespace tovik::transfer {

// Each group's Id and name, in the table's order.
Result<QList<std::pair<qint64, QString>>> readRecordGroups(sqlite3* db);

} // namespace tovik::transfer
