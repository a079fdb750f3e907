#pragma once

#include "util/result.h"

#include <QString>
#include <QStringView>

// The program writes its SQL in one dialect; this turns it into SQLite text for the engine's
// connection. Translation works on tokens, so the contents of string literals are never touched
// except that date-time literals are written in the stored form "yyyy-MM-dd HH:mm:ss".
//
// What the dialect adds to SQLite:
//   x = NULL, x <> NULL          -> x IS NULL, x IS NOT NULL
//   True, False                  -> 1, 0
//   ORDER BY a ASC, b DESC NOCASE -> every term of the list compared with TOVIK_NOCASE
//   Extract(Year from x)         -> CAST(strftime('%Y', x) AS INTEGER) (also Month, Day, Hour,
//                                   Minute, Second)
//   '2018-09-24 10:30:15 pm'     -> '2018-09-24 22:30:15' (also 'yyyy-mm-dd hh:mm', 'hh:mm:ss am')
//   SELECT ... INTO "\memory\X"  -> CREATE TABLE main."X" AS SELECT ...
//   "\memory\X" anywhere else    -> main."X"
//   'a' + #13 + 'b'              -> 'a' || char(13) || 'b'
namespace tovik::engine {

struct TranslatedStatement {
    QString sql;             // SQLite text to run
    QString intoMemoryTable; // "BdAux" for SELECT ... INTO "\memory\BdAux", else empty
    bool isSelect = false;
    bool isDelete = false;
    QString singleTable; // the one table of a SELECT/DELETE without joins or subqueries
    bool singleTableIsMemory = false; // singleTable names an in-memory table (schema main)
    bool liveCapable = false; // a SELECT of one table, no join, aggregate, DISTINCT, GROUP BY,
                              // UNION or INTO
};

// One statement of the dialect. A failure names the offending token and its position
// (1-based, in characters).
Result<TranslatedStatement> translateStatement(QStringView dialectSql);

// A filter expression such as "pFuncion = 12" or "fPrueba <> True", for use after WHERE.
Result<QString> translateCondition(QStringView filterExpression);

// The name of an in-memory table written as the dialect writes it: "\memory\Name" in quotes.
QString memoryTableReference(QStringView name);

// User text as a SQL string literal: single quotes around it, quotes inside doubled.
QString sqlQuote(QStringView text);

// User text for a LIKE pattern that matches it literally: '\', '%' and '_' preceded by '\'.
// The pattern goes with ESCAPE '\' (kLikeEscape); add '%' for a prefix search.
QString sqlLikeEscaped(QStringView text);
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";

// A name as a SQL identifier: double quotes around it, double quotes inside doubled.
QString sqlIdentifier(QStringView name);

// The table of an attached table file: the session attaches each file under its table's name,
// so the schema and the table are the same identifier ("BdPpal"."BdPpal").
QString attachedTable(QStringView name);

} // namespace tovik::engine
