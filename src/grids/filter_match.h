#pragma once

#include "grids/view_layout.h"

#include <QString>
#include <QVariant>
#include <functional>

// Evaluates a view's filter on the rows a view holds, compares values the way the grid sorts
// them, and writes the filter's text for the filter bar.
namespace tovik::grids {

// Orders two values as the grid sorts them: nulls first, numbers by value, dates and times by
// time, texts without regard to case or accents (ñ after n). A text that reads as the other
// side's number or date is compared as one, so values typed in a filter compare with stored ones.
int compareGridValues(const QVariant& left, const QVariant& right);

// True when the value is null or an empty text.
bool isBlankValue(const QVariant& value);

// The value of a field in the row being tested; an invalid QVariant for a field the row lacks.
using RowValue = std::function<QVariant(const QString& fieldName)>;

bool matchesCondition(const FilterCondition& condition, const QVariant& value);

// An empty or inactive filter lets every row through.
bool matchesFilter(const ViewFilter& filter, const RowValue& valueOf);

// The filter as the filter bar shows it, e.g. "[Name] contains 'ab' and [Group] = 'Bank'".
// captionOf gives the text between the brackets (the field name when not given or empty).
QString filterDisplayText(const ViewFilter& filter,
                          const std::function<QString(const QString& fieldName)>& captionOf = {});

// The words of an operator ("contains", "is blank" ...), also used by the filter builder.
QString operatorText(FilterOperator op);

// How many values an operator takes: 0 (blank tests), 2 (between), -1 (a list), else 1.
int operatorValueCount(FilterOperator op);

// A value as the filter text writes it: texts in single quotes (inner quotes doubled), dates as
// 'yyyy-MM-dd' (with the time when there is one), numbers and booleans plain.
QString filterValueText(const QVariant& value);

// Sets the condition of one column in the filter, replacing the conditions it had; an empty
// list of conditions only removes them.
void setColumnConditions(ViewFilter& filter, const QString& fieldName,
                         const QList<FilterCondition>& conditions);

} // namespace tovik::grids
