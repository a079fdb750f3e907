#include "grids/column_summary.h"

#include "grids/filter_match.h"

#include <QDateTime>

namespace tovik::grids {

namespace {

// wanted is 1 for Max and -1 for Min, so multiplying by it lets one loop find either; on a tie the
// first value found is kept.
QVariant extreme(const QVariantList& values, int wanted) {
    QVariant best;
    for (const QVariant& value : values) {
        if (isBlankValue(value))
            continue;
        if (!best.isValid() || compareGridValues(value, best) * wanted > 0)
            best = value;
    }
    return best;
}

QString valueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        // Doubles show two decimals: 1.5 becomes "1.50".
        return QString::number(value.toDouble(), 'f', 2);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

} // namespace

// Counts, finds an extreme with the grid's own comparison, or sums and averages the numeric
// values; blanks are always skipped except by a Count without ignoreEmpty, and a result with
// nothing to count is an invalid QVariant.
QVariant computeSummary(SummaryKind kind, const QVariantList& values, bool ignoreEmpty) {
    switch (kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Count:
        if (!ignoreEmpty)
            return static_cast<int>(values.size());
        return static_cast<int>(
            std::count_if(values.begin(), values.end(),
                          [](const QVariant& value) { return !isBlankValue(value); }));
    case SummaryKind::Min:
        return extreme(values, -1);
    case SummaryKind::Max:
        return extreme(values, 1);
    case SummaryKind::Sum:
    case SummaryKind::Average:
        break;
    }
    double sum = 0;
    int count = 0;
    bool integral = true;
    for (const QVariant& value : values) {
        if (isBlankValue(value))
            continue;
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Strings are skipped even when they read as numbers, so "12" held as text adds nothing.
        if (!ok || value.typeId() == QMetaType::QString)
            continue;
        // A single double makes the sum a double: 2 and 3 give the qlonglong 5, while 2 and 3.5
        // give 5.5.
        integral = integral && value.typeId() != QMetaType::Double;
        sum += number;
        ++count;
    }
    if (count == 0)
        return {};
    // The average is always a double: the integers 1 and 2 give 1.5.
    if (kind == SummaryKind::Average)
        return sum / count;
    return integral ? QVariant(static_cast<qlonglong>(sum)) : QVariant(sum);
}

QString summaryKindText(SummaryKind kind) {
    switch (kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Count:
        return QStringLiteral("Count");
    case SummaryKind::Sum:
        return QStringLiteral("Sum");
    case SummaryKind::Min:
        return QStringLiteral("Min");
    case SummaryKind::Max:
        return QStringLiteral("Max");
    case SummaryKind::Average:
        return QStringLiteral("Average");
    }
    return {};
}

QString summaryText(SummaryKind kind, const QVariant& value) {
    if (kind == SummaryKind::None)
        return {};
    // A null or invalid value leaves only the label, e.g. "Sum: ".
    const QString shown = value.isValid() && !value.isNull() ? valueText(value) : QString();
    return summaryKindText(kind) + QStringLiteral(": ") + shown;
}

} // namespace tovik::grids
