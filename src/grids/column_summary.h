#pragma once

#include "grids/view_layout.h"

#include <QString>
#include <QVariant>

// A column's footer summary over the values a view holds.
namespace tovik::grids {

// Count counts the values (only those that are not blank when ignoreEmpty is set); sum and
// average take the numeric values; minimum and maximum order values as the grid sorts them.
// The result is null when there is nothing to summarise (no numbers for a sum, no values for a
// minimum).
QVariant computeSummary(SummaryKind kind, const QVariantList& values, bool ignoreEmpty);

// The footer's text of a summary value, e.g. "Count: 12", "Sum: 35.5"; empty for none.
QString summaryText(SummaryKind kind, const QVariant& value);

// The word of a summary kind ("Count", "Sum", "Min", "Max", "Average").
QString summaryKindText(SummaryKind kind);

} // namespace tovik::grids
