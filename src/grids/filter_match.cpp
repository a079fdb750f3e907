/*
 * Evaluates and renders the grids' view filters. compareGridValues orders two cell values by the
 * first reading both sides share: whole number, number, date-time, time, then text.
 * matchesCondition builds each operator on that comparison, treating blanks apart and running the
 * text operators on accent- and case-folded text. matchesFilter joins the condition results under
 * And or Or, stopping early. filterDisplayText, operatorText and filterValueText produce the
 * readable filter text, and operatorValueCount tells callers how many values an operator takes,
 * with -1 meaning a list.
 */
#include "grids/filter_match.h"

#include "engine/text_functions.h"

#include <QDateTime>
#include <QStringList>

namespace tovik::grids {

namespace {

// Bool is not a number here. compareGridValues and asNumber admit it separately.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Two integral values compare as qlonglong, so 64-bit integers beyond 2^53 still order exactly,
// which the double path could not do.
bool isIntegral(const QVariant& value) {
    return isNumber(value) && value.typeId() != QMetaType::Double &&
           value.typeId() != QMetaType::Float;
}

bool isDateKind(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

// Both an invalid QVariant and a typed null count as null.
bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

template <class T>
int threeWay(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

// Text is tried as ISO date-time, then with a space before the time, then as a bare ISO date at
// midnight. ok is false only when all three fail.
QDateTime asDateTime(const QVariant& value, bool* ok) {
    *ok = true;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dateTime.isValid())
        dateTime = QDate::fromString(text, Qt::ISODate).startOfDay();
    *ok = dateTime.isValid();
    return dateTime;
}

// Bool reads as 1 or 0. In text, a comma is taken as the decimal point, so "3,5" reads 3.5, while
// "1,234.5" becomes "1.234.5" and fails.
double asNumber(const QVariant& value, bool* ok) {
    if (isNumber(value) || value.typeId() == QMetaType::Bool) {
        *ok = true;
        return value.toDouble();
    }
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble(ok);
}

// The engine's comparison runs on the UTF-8 bytes, and its result is reduced to -1, 0 or 1 for
// threeWay-style callers.
int compareTexts(const QString& left, const QString& right) {
    const int order = engine::compareNocase(left.toUtf8(), right.toUtf8());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Small letters without accents, ñ kept apart from n as the sort order keeps it.
QString foldText(const QString& text) {
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        // Both cases of ñ map straight to lower ñ. Decomposition would otherwise split it into n
        // plus a combining tilde, and the tilde would be dropped.
        if (c == QChar(0x00F1) || c == QChar(0x00D1)) {
            folded.append(QChar(0x00F1));
            continue;
        }
        // "É" decomposes into E plus a combining acute accent. The accent is skipped and E is
        // case-folded to "e".
        const QString parts = QString(c).normalized(QString::NormalizationForm_D);
        for (const QChar part : parts)
            if (part.category() != QChar::Mark_NonSpacing)
                folded.append(part.toCaseFolded());
    }
    return folded;
}

// Between on caption Price with 1 and 5 reads "[Price] between 1 and 5", and InList reads "[Price]
// in (1, 2)". A missing value shows as null.
QString conditionText(const FilterCondition& condition, const QString& caption) {
    const QString subject = QLatin1Char('[') + caption + QLatin1Char(']');
    const QString words = operatorText(condition.op);
    const QVariantList& values = condition.values;
    switch (operatorValueCount(condition.op)) {
    case 0:
        return subject + QLatin1Char(' ') + words;
    case 2:
        return QStringLiteral("%1 %2 %3 and %4")
            .arg(subject, words, filterValueText(values.value(0)),
                 filterValueText(values.value(1)));
    case -1: {
        QStringList items;
        for (const QVariant& value : values)
            items << filterValueText(value);
        return QStringLiteral("%1 %2 (%3)").arg(subject, words, items.join(QStringLiteral(", ")));
    }
    default:
        return QStringLiteral("%1 %2 %3").arg(subject, words, filterValueText(values.value(0)));
    }
}

// Both sides are folded, so "Peña" contains "PEÑ" but not "pen". Operators other than the four
// text ones give false.
bool textTest(FilterOperator op, const QVariant& value, const QVariant& operand) {
    const QString text = foldText(value.toString());
    const QString part = foldText(operand.toString());
    switch (op) {
    case FilterOperator::Contains:
        return text.contains(part);
    case FilterOperator::DoesNotContain:
        return !text.contains(part);
    case FilterOperator::BeginsWith:
        return text.startsWith(part);
    case FilterOperator::EndsWith:
        return text.endsWith(part);
    default:
        return false;
    }
}

// A blank operand (null, invalid or empty text) matches only blank values. Otherwise a null value
// never equals.
bool equals(const QVariant& value, const QVariant& operand) {
    if (isBlankValue(operand))
        return isBlankValue(value);
    return !isNull(value) && compareGridValues(value, operand) == 0;
}

} // namespace

bool isBlankValue(const QVariant& value) {
    if (isNull(value))
        return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

int compareGridValues(const QVariant& left, const QVariant& right) {
    const bool leftNull = isNull(left);
    const bool rightNull = isNull(right);
    // Nulls sort first, and two nulls are equal.
    if (leftNull || rightNull)
        return leftNull == rightNull ? 0 : (leftNull ? -1 : 1);
    if (isIntegral(left) && isIntegral(right))
        return threeWay(left.toLongLong(), right.toLongLong());
    // An int 2 against the text "10": not both integral, but left is a number and "10" reads as
    // one, so the result is -1. As text, "2" would sort after "10".
    if (isNumber(left) || isNumber(right) || left.typeId() == QMetaType::Bool ||
        right.typeId() == QMetaType::Bool) {
        bool leftOk = false;
        bool rightOk = false;
        const double a = asNumber(left, &leftOk);
        const double b = asNumber(right, &rightOk);
        if (leftOk && rightOk)
            return threeWay(a, b);
    }
    // A date against text parses the text. Text that cannot be parsed falls through to the text
    // comparison, as a number does.
    if (isDateKind(left) || isDateKind(right)) {
        bool leftOk = false;
        bool rightOk = false;
        const QDateTime a = asDateTime(left, &leftOk);
        const QDateTime b = asDateTime(right, &rightOk);
        if (leftOk && rightOk)
            return threeWay(a, b);
    }
    if (left.typeId() == QMetaType::QTime && right.typeId() == QMetaType::QTime)
        return threeWay(left.toTime(), right.toTime());
    return compareTexts(left.toString(), right.toString());
}

bool matchesCondition(const FilterCondition& condition, const QVariant& value) {
    const QVariantList& values = condition.values;
    const QVariant operand = values.value(0);
    // These operators are decided before the null test, so they see nulls. NotEqual on a null
    // value with a non-blank operand is true.
    switch (condition.op) {
    case FilterOperator::Blank:
        return isBlankValue(value);
    case FilterOperator::NonBlank:
        return !isBlankValue(value);
    case FilterOperator::Equal:
        return equals(value, operand);
    case FilterOperator::NotEqual:
        return !equals(value, operand);
    case FilterOperator::InList:
        return std::any_of(values.begin(), values.end(),
                           [&value](const QVariant& item) { return equals(value, item); });
    default:
        break;
    }
    // A null value fails every ordering and text test except DoesNotContain.
    if (isNull(value))
        return condition.op == FilterOperator::DoesNotContain;
    switch (condition.op) {
    case FilterOperator::Less:
        return compareGridValues(value, operand) < 0;
    case FilterOperator::LessOrEqual:
        return compareGridValues(value, operand) <= 0;
    case FilterOperator::Greater:
        return compareGridValues(value, operand) > 0;
    case FilterOperator::GreaterOrEqual:
        return compareGridValues(value, operand) >= 0;
    case FilterOperator::Between:
        // Both ends are inclusive. A missing second value is null, and any non-null value compares
        // above null, so Between then fails.
        return compareGridValues(value, operand) >= 0 &&
               compareGridValues(value, values.value(1)) <= 0;
    default:
        return textTest(condition.op, value, operand);
    }
}

bool matchesFilter(const ViewFilter& filter, const RowValue& valueOf) {
    if (!filter.active || filter.isEmpty())
        return true;
    const bool all = filter.join == FilterJoin::And;
    for (const FilterCondition& condition : filter.conditions) {
        const bool match = matchesCondition(condition, valueOf(condition.fieldName));
        // And stops at the first false and Or at the first true. For example, under And, if the
        // second of three conditions fails, the third is never read through valueOf.
        if (match != all)
            return match;
    }
    return all;
}

QString filterDisplayText(const ViewFilter& filter,
                          const std::function<QString(const QString& fieldName)>& captionOf) {
    QStringList parts;
    for (const FilterCondition& condition : filter.conditions) {
        // Without captionOf, or when it returns empty, the field name is shown.
        QString caption = captionOf ? captionOf(condition.fieldName) : QString();
        if (caption.isEmpty())
            caption = condition.fieldName;
        parts << conditionText(condition, caption);
    }
    return parts.join(filter.join == FilterJoin::And ? QStringLiteral(" and ")
                                                     : QStringLiteral(" or "));
}

QString operatorText(FilterOperator op) {
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessOrEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterOrEqual:
        return QStringLiteral(">=");
    case FilterOperator::Contains:
        return QStringLiteral("contains");
    case FilterOperator::DoesNotContain:
        return QStringLiteral("does not contain");
    case FilterOperator::BeginsWith:
        return QStringLiteral("begins with");
    case FilterOperator::EndsWith:
        return QStringLiteral("ends with");
    case FilterOperator::Blank:
        return QStringLiteral("is blank");
    case FilterOperator::NonBlank:
        return QStringLiteral("is not blank");
    case FilterOperator::Between:
        return QStringLiteral("between");
    case FilterOperator::InList:
        return QStringLiteral("in");
    }
    // Reached only for a value outside the enum.
    return {};
}

int operatorValueCount(FilterOperator op) {
    switch (op) {
    case FilterOperator::Blank:
    case FilterOperator::NonBlank:
        return 0;
    case FilterOperator::Between:
        return 2;
    case FilterOperator::InList:
        // -1 means any number of values, as InList takes.
        return -1;
    default:
        return 1;
    }
}

QString filterValueText(const QVariant& value) {
    if (isNull(value))
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time at midnight is written as a date alone.
        const QString format = dateTime.time() == QTime(0, 0)
                                   ? QStringLiteral("yyyy-MM-dd")
                                   : QStringLiteral("yyyy-MM-dd hh:mm:ss");
        return QLatin1Char('\'') + dateTime.toString(format) + QLatin1Char('\'');
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("hh:mm:ss")) +
               QLatin1Char('\'');
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Written with 15 significant digits, so 0.1 reads 0.1 rather than its full binary
        // expansion.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        break;
    }
    if (isNumber(value))
        return value.toString();
    QString text = value.toString();
    // Inner quotes are doubled, so it's becomes 'it''s'. Texts are the only quoted values that
    // keep doubled quotes.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void setColumnConditions(ViewFilter& filter, const QString& fieldName,
                         const QList<FilterCondition>& conditions) {
    // Every condition on the field, matched without case, is replaced by the given ones, which are
    // appended at the end. An empty list only removes the column's conditions and leaves active as
    // it was.
    filter.conditions.removeIf([&fieldName](const FilterCondition& condition) {
        return condition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    filter.conditions.append(conditions);
    if (!conditions.isEmpty())
        filter.active = true;
}

} // namespace tovik::grids
