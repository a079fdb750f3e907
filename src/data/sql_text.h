#pragma once

#include "engine/table_schema.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Small pieces of SQL text: filters combined with "and", the WHERE and ORDER BY lines of a
// query, the table a statement reads, a data set's table name, date literals and field type names.
namespace tovik {

namespace engine {
class DataSet;
class Query;
} // namespace engine

// Adds the filter to the combined text as "(combined) and (filter)"; a blank filter changes
// nothing and an empty combined text simply takes the filter. A combined text already wrapped in
// one pair of parentheses that encloses all of it loses that pair first.
void Combinar_Filtros(const QString& filter, QString& combined);

// The index of the first SQL line whose trimmed, lower-cased text begins with "order by"
// (respectively "where "), or -1.
int Linea_Order_By(const QStringList& sql);
int Linea_Where(const QStringList& sql);
int Linea_Order_By(const engine::Query& query);
int Linea_Where(const engine::Query& query);

// The condition of the query's WHERE line (its first "where " removed); empty for a table or a
// query without one.
QString Clausula_Where(const engine::DataSet& dataSet);

// The word after the first "from" of the lower-cased SQL text.
QString Tabla_From(const QStringList& sql);
QString Tabla_From(const engine::Query& query);

// "BdPpal" for the query QryPpal or the table BdPpal.dat; the quoted "\memory\" form for a table
// in memory.
QString Nombre_Tabla_DataSet(const engine::DataSet& dataSet);

// "yyyy-mm-dd", and that with the time on a 12-hour clock ("2024-03-05 01:04:05 pm"). Callers put
// the result in single quotes.
QString Fecha_SQL(const QDate& date);
QString Fecha_Hora_SQL(const QDateTime& moment);

QString Nombre_Tipo_Campo(engine::FieldType type);

} // namespace tovik
