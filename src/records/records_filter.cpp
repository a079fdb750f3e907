/*
 * Builds the records window's filter as SQL text, and converts the year list between its shown
 * items, their years and the index saved with the window state. recordsFilterText reads the year
 * back from the item text through yearOfItem, so the items made by yearFilterItems read back as
 * their years. The saved index counts from 1900, so it does not depend on which years the list
 * holds at the moment.
 */
#include "records/records_filter.h"

#include "engine/sql_dialect.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

QString bracketed(const QString& condition) {
    return QLatin1Char('(') + condition + QLatin1Char(')');
}

} // namespace

// The typed text is upper-cased and escaped before the two % wildcards are put around it, so only
// those outer wildcards act. The third argument appends kLikeEscape, lower-cased, right after the
// quoted pattern.
QString nameFilterCondition(const QString& nameField, const QString& typed) {
    // Upper case the way the engine's upper() does it, so that accented letters meet.
    const QString pattern =
        QLatin1Char('%') + engine::sqlLikeEscaped(typed.toUpper()) + QLatin1Char('%');
    return QStringLiteral("upper(%1) like %2%3")
        .arg(nameField, engine::sqlQuote(pattern),
             QString::fromLatin1(engine::kLikeEscape).toLower());
}

QString recordsFilterText(const RecordsFilterInputs& inputs, const QString& nameField) {
    QStringList conditions;
    if (inputs.groupKey >= 0)
        conditions.append(
            bracketed(QStringLiteral("pGrupo = ") + QString::number(inputs.groupKey)));
    if (const int year = yearOfItem(inputs.yearItem); year >= 0)
        conditions.append(
            bracketed(QStringLiteral("Extract(Year from FechaCreacion) = %1").arg(year)));
    if (!inputs.nameText.isEmpty())
        conditions.append(bracketed(nameFilterCondition(nameField, inputs.nameText)));
    return conditions.join(QStringLiteral(" and "));
}

// The current year is added before sorting and removing duplicates, so it appears exactly once
// whether or not a record has it. Negative years are dropped. For example, {2015, 2012, 2015} with
// current year 2016 gives "2012 ", "2015 ", "2016 ".
QStringList yearFilterItems(const QList<int>& recordYears, int currentYear) {
    QList<int> years = recordYears;
    years.append(currentYear);
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    QStringList items;
    for (const int year : years) {
        if (year >= 0)
            items.append(QString::number(year) + QLatin1Char(' '));
    }
    return items;
}

// For example, 2015 is saved as 115, and any year outside 1900 to 2099 is saved as -1.
int savedYearIndex(int year) {
    return year >= kFirstYear && year <= kLastYear ? year - kFirstYear : -1;
}

int yearOfSavedIndex(int index) {
    return index >= 0 && index <= kLastYear - kFirstYear ? kFirstYear + index : -1;
}

// Trimming removes the items' trailing space. toInt fails on empty text, so an empty item means no
// year.
int yearOfItem(const QString& item) {
    bool ok = false;
    const int year = item.trimmed().toInt(&ok);
    return ok && year >= 0 ? year : -1;
}

} // namespace tovik
