/*
 * Supplies what the grid SQL suites build from: a field catalogue of the record table's fields
 * with their engine types, a view carrying only a filter, and a column carrying sort and summary
 * settings. Each helper returns a fresh value, so a suite can change what it gets without touching
 * the others.
 */
#pragma once

#include "grids/grid_sql.h"

// The fields of the records table as the grid's SQL sees them, and small views to build from.
namespace tovik::test {

using grids::ColumnLayout;
using grids::FieldCatalogue;
using grids::FilterCondition;
using grids::FilterJoin;
using grids::SortOrder;
using grids::SummaryKind;
using grids::ViewLayout;

inline FieldCatalogue mainFields() {
    FieldCatalogue fields;
    fields.add(QStringLiteral("Id"), engine::FieldType::AutoInc);
    fields.add(QStringLiteral("sNombre"), engine::FieldType::String);
    fields.add(QStringLiteral("pGrupo"), engine::FieldType::Integer);
    fields.add(QStringLiteral("mPasswords"), engine::FieldType::Memo);
    fields.add(QStringLiteral("mNotas"), engine::FieldType::Memo);
    fields.add(QStringLiteral("FechaModif"), engine::FieldType::DateTime);
    fields.add(QStringLiteral("fPrueba"), engine::FieldType::Boolean);
    fields.add(QStringLiteral("nPrecio"), engine::FieldType::Float);
    fields.add(QStringLiteral("Imagen"), engine::FieldType::Blob);
    return fields;
}

// Only the view name and the filter are set; columns stay empty for the caller to add.
inline ViewLayout viewWith(QList<FilterCondition> conditions, FilterJoin join = FilterJoin::And) {
    ViewLayout view;
    view.viewName = QStringLiteral("TableView");
    view.filter.conditions = std::move(conditions);
    view.filter.join = join;
    return view;
}

// Unsorted is SortOrder::None with a sortIndex of -1. The column name is "Col" plus the field,
// e.g. ColsNombre.
inline ColumnLayout column(const QString& field, SortOrder order = SortOrder::None,
                           int sortIndex = -1, SummaryKind summary = SummaryKind::None) {
    ColumnLayout c;
    c.name = QStringLiteral("Col") + field;
    c.fieldName = field;
    c.sortOrder = order;
    c.sortIndex = sortIndex;
    c.footerSummary = summary;
    return c;
}

} // namespace tovik::test
