#pragma once

#include <QString>
#include <QStringList>

// The list of protected sites of a record, as stored in its memo: five values per site (name,
// address, user, first password, second password), each followed by a carriage return.
namespace tovik {

inline constexpr int kValoresPorSitio = 5;

// The lines of a stored list; a final carriage return ends the last line, it does not add one.
QStringList Lineas_Sitios(const QString& stored);

// The one-line-per-site form for grids and listings: name - address - and the user and the two
// passwords masked with one "*" per character. Lines after the last complete site are left out.
QString Texto_Passwords_Visible(const QString& stored);

} // namespace tovik
