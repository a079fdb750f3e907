#pragma once

#include <QString>
#include <QStringList>

// The list of protected sites of a record, as stored in its memo: five values per site (name,
// address, user, first password, second password), each followed by a carriage return.
namespace tovik {

inline constexpr int kValuesPerSite = 5;

// The lines of a stored list; a final carriage return ends the last line, it does not add one.
QStringList siteLines(const QString& stored);

inline constexpr int kMaxSiteValueLength = 250;

// The entries of a stored list, kValuesPerSite values each (columns in general); an incomplete
// last entry is completed with empty values.
QList<QStringList> siteEntries(const QString& stored, int columns = kValuesPerSite);

// The stored text of a list: each value followed by a carriage return; entries whose values are
// all blank are left out; a value keeps no line break and at most 250 characters.
QString siteListText(const QList<QStringList>& entries);

// The values of entry k (from 1) that the text holds: fewer than the column count when the text
// ends early, none beyond its end.
QStringList Leer_Sitio(const QString& stored, int columns, int entry);

// The one-line-per-site form for grids and listings: name - address - and the user and the two
// passwords each shown as the one fixed mask (maskedSecret), which does not tell their length.
// Lines after the last complete site are left out.
QString Texto_Passwords_Visible(const QString& stored);

} // namespace tovik
