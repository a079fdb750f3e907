#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// What a grid view looks like and how it shows its rows: its columns (order, widths, visibility,
// sorting, grouping, summaries), its filter and its stored properties. The grid widget captures
// and applies it; the configuration store keeps it as text; the grid services build SQL from it.
namespace tovik::grids {

enum class ViewKind { Table, Banded, Card, Chart };

enum class SortOrder { None, Ascending, Descending };

enum class SummaryKind { None, Count, Sum, Min, Max, Average };

// Stored as 0 left, 1 right, 2 centre.
enum class HorizontalAlignment { Left = 0, Right = 1, Centre = 2 };

// The alignment of a cell's text, centred vertically.
inline Qt::Alignment alignmentFlags(HorizontalAlignment alignment) {
    switch (alignment) {
    case HorizontalAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case HorizontalAlignment::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case HorizontalAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

struct ColumnLayout {
    QString name;      // the column's object name, unique in its view
    QString fieldName; // the field it shows
    QString caption;
    int width = 100;
    int position = 0; // place among the view's columns, from 0 at the left
    bool visible = true;
    HorizontalAlignment alignment = HorizontalAlignment::Left;
    HorizontalAlignment footerAlignment = HorizontalAlignment::Left;
    SortOrder sortOrder = SortOrder::None;
    int sortIndex = -1;  // place among the sorted columns, -1 when not sorted
    int groupIndex = -1; // place among the grouped columns, -1 when not grouped
    SummaryKind footerSummary = SummaryKind::None;

    bool operator==(const ColumnLayout&) const = default;
};

// One condition of a view's filter. Text operators other than Equal/NotEqual compare literally:
// a quote, "%" or "_" in the value is matched as itself.
enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Contains,
    DoesNotContain,
    BeginsWith,
    EndsWith,
    Blank,    // null or empty
    NonBlank, // neither
    Between,  // values[0] .. values[1]
    InList,   // any of values (a column's value-list choice)
};

struct FilterCondition {
    QString fieldName;
    FilterOperator op = FilterOperator::Equal;
    QVariantList values;

    bool operator==(const FilterCondition&) const = default;
};

enum class FilterJoin { And, Or };

struct ViewFilter {
    FilterJoin join = FilterJoin::And;
    QList<FilterCondition> conditions;
    bool active = true;

    bool isEmpty() const { return conditions.isEmpty(); }
    bool operator==(const ViewFilter&) const = default;
};

struct ViewLayout {
    QString viewName;
    ViewKind kind = ViewKind::Table;
    QList<ColumnLayout> columns; // in the view's own (design) order; `position` gives the shown one
    ViewFilter filter;
    // The stored properties by name ("Indicator", "GridLines", "LevelActive" ...), each as text:
    // booleans "true"/"false", numbers in decimal.
    QMap<QString, QString> properties;

    const ColumnLayout* column(const QString& fieldName) const {
        for (const ColumnLayout& c : columns)
            if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    bool operator==(const ViewLayout&) const = default;
};

} // namespace tovik::grids
