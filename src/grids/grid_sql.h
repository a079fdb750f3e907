#pragma once

#include "data/main_query.h"
#include "engine/data_set.h"
#include "grids/view_layout.h"
#include "util/result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tovik::engine {
class Query;
}

// The SQL a grid in grid mode asks of the engine instead of working on the rows it holds: the
// condition of its filter, its sort order, the record count, the value lists of the column
// filters and the footer summaries. Every value goes into the text as a literal of the field's
// type, every field name must be one of the data's fields, so nothing a user types or a stored
// layout holds can change a statement.
namespace tovik::grids {

// The fields a view's SQL may name: the data set's fields with their types and kinds, and the
// protected ones, whose values are never filtered, listed or summarised.
class FieldCatalogue {
public:
    FieldCatalogue() = default;
    static FieldCatalogue of(const engine::DataSet& dataSet);

    void add(engine::Field field);
    void add(const QString& name, engine::FieldType type);
    void markProtected(const QString& name);

    // Case-insensitive; null when the data has no such field.
    const engine::Field* field(const QString& name) const;
    // mPasswords, and every field marked.
    bool isProtectedField(const QString& name) const;

private:
    QList<engine::Field> m_fields;
    QSet<QString> m_protected; // lower-cased
};

// The SQL literal of a filter value for a field of the given type: dates 'yyyy-mm-dd', times
// 'hh:mm:ss', date-times 'yyyy-mm-dd hh:mm:ss', numbers with "." as the decimal separator,
// booleans True/False, texts quoted with line breaks as #13/#10 joined by "+". A value that is
// not of the field's type (a text that is no number for a number field) is refused.
Result<QString> Callback_Valor_Filtro(const QVariant& value, engine::FieldType type);

// The condition text of a view's filter; empty when the filter is off or has no conditions.
// A condition on a protected field is left out.
Result<QString> viewFilterText(const ViewFilter& filter, const FieldCatalogue& fields);

// What ties a detail view to its master: the detail's key field and the master's current value.
struct DetailLink {
    QString keyField;
    QVariant masterValue;
};

// The condition of a view (without "where"): the detail link, then its filter.
Result<QString> Where_Vista(const ViewLayout* view, const FieldCatalogue& fields,
                            const std::optional<DetailLink>& detail = std::nullopt);

// The text without a "where " that begins it (any case); a "where" elsewhere stays.
QString withoutLeadingWhere(const QString& condition);

// The ORDER BY list of a view (without "order by"): a card view's from the ";"-list by the case
// rule, each name as the view's column spells its field; a table view's from its sorted columns
// in sort order. Names that are not plain field names are left out.
QString OrderBy_Vista(const ViewLayout* view, const QString& list);

// One field of a default sort list and its direction.
struct SortItem {
    QString fieldName;
    SortOrder order = SortOrder::Ascending;
    bool operator==(const SortItem&) const = default;
};

// "SNombre;fechaModif": a first letter A-Z or "Ñ" sorts ascending, anything else descending.
QList<SortItem> parseDefaultSortList(const QString& list);
// The names of a ";"-list, trimmed, empty ones skipped.
QStringList parseFieldList(const QString& list);
// The searchable list serves when the default sort list is empty.
QList<SortItem> defaultSortOrder(const QString& defaultSortList, const QString& searchableList);

// What the main query is rebuilt from: the view's order (a card view's from "SNOMBRE") and the
// text of its filter.
Result<GridQuery> gridQueryOf(const ViewLayout& view, const FieldCatalogue& fields, bool gridMode);

// ---- statements of the auxiliary query --------------------------------------------------------

// "select count(*) into "\memory\Bd" from <table>" and "where <condition>" when there is one.
QStringList countStatement(const QString& table, const QString& condition);

// The distinct values of a field (of the key and the looked-up value for a lookup field), into
// the in-memory table; no DISTINCT for a memo or blob field.
QStringList valueListStatement(const engine::Field& field, const QString& table,
                               const QString& condition);

// One footer summary item: its kind and its column's field.
struct SummaryItem {
    SummaryKind kind = SummaryKind::None;
    QString fieldName;
};

// The summary statements: the base statement with one result field for each item it computes,
// and, when empty values are ignored, one statement for each count item.
struct SummaryStatements {
    QStringList base;                          // empty when no item qualifies
    QList<int> computed;                       // the item of each result field of base
    QList<std::pair<int, QStringList>> counts; // count item -> its own statement
};
SummaryStatements summaryStatements(const QList<SummaryItem>& items, const FieldCatalogue& fields,
                                    const QString& table, const QString& condition,
                                    bool ignoreEmpty);

// ---- running them -----------------------------------------------------------------------------

// The condition a count or a summary of the view uses: the where condition of the data set's own
// SQL for a query, else Where_Vista; the data set's filter text joined to it when filtered.
Result<QString> viewCondition(const engine::DataSet& dataSet, const ViewLayout* view,
                              const FieldCatalogue& fields,
                              const std::optional<DetailLink>& detail = std::nullopt);

// The number of records the view shows, by SQL; the data set's own count when the statement
// fails, 0 without a data set. Never an error.
int Contar_Registros_Vista(const ViewLayout* view, engine::DataSet* dataSet,
                           const FieldCatalogue& fields,
                           const std::optional<DetailLink>& detail = std::nullopt);

// One entry of a column filter's drop-down.
struct ValueListEntry {
    QVariant value;
    QString text;
    bool operator==(const ValueListEntry&) const = default;
};

// The values of a field in the whole data under the external condition; nulls and empty texts
// skipped. Empty for a protected field, an unknown field or while the grid services are paused.
Result<QList<ValueListEntry>> Callback_Lista_Valores(engine::DataSet& dataSet,
                                                     const QString& fieldName,
                                                     const FieldCatalogue& fields);

// The value of each footer item, in item order (an invalid value for an item not computed);
// empty while the grid services are paused.
Result<QList<QVariant>> Callback_Sumarios(const ViewLayout& view, engine::DataSet& dataSet,
                                          const FieldCatalogue& fields, bool ignoreEmpty,
                                          const std::optional<DetailLink>& detail = std::nullopt);

// The footer items of a view: its columns with a summary kind, in column order.
QList<SummaryItem> footerItems(const ViewLayout& view);

} // namespace tovik::grids
