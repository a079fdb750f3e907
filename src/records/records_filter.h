#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The records window's filter bar as SQL: the group, the year of creation and a text inside the
// name, each an optional condition of the data module's external filter.
namespace tovik {

struct RecordsFilterInputs {
    qint64 groupKey = -1; // below 0: no group filter
    QString yearItem;     // the year list's item shown ("2015 "); empty: no year filter
    QString nameText;     // as typed; empty: no name filter
};

// Names holding the typed text, case aside. The text is matched literally: quotes are doubled
// and the LIKE wildcards and the escape character are escaped, so nothing typed changes the
// statement or widens the match.
QString nameFilterCondition(const QString& nameField, const QString& typed);

// The conditions joined: "(pGrupo = 7) and (Extract(Year from FechaCreacion) = 2015) and (...)";
// empty when no filter is set.
QString recordsFilterText(const RecordsFilterInputs& inputs, const QString& nameField);

// The items of the year list: the years the records were created in and the given current year,
// each once, in order, each followed by one space ("2015 ").
QStringList yearFilterItems(const QList<int>& recordYears, int currentYear);

// The year list's choice as the window state keeps it: the place the year had in the list of
// every year from 1900 (-1 for none), so that a state saved before keeps its meaning.
int savedYearIndex(int year);
int yearOfSavedIndex(int index); // -1 for none

// The year of an item of that list, or -1 for a text that is no year.
int yearOfItem(const QString& item);

} // namespace tovik
