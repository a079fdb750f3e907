#pragma once

#include <QString>

// Capitals and small letters the way the stored texts expect: a-z and the Spanish letters
// á é í ñ ó ú change; every other character, ü and other accented letters included, stays.
namespace tovik {

QString Mayusculas(QStringView text);
QString Minusculas(QStringView text);

// The first character through Mayusculas, the rest unchanged.
QString Capitalizar(QStringView text);

} // namespace tovik
