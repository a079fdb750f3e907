#pragma once

#include <QString>
#include <QStringList>

namespace tovik {

// The pieces of a ";"-separated text, in order. Empty pieces between two separators are kept;
// a separator at the very end adds no empty last piece; an empty text gives an empty list.
QStringList Separar_Lista(const QString& text);
void Separar_Lista(const QString& text, QStringList& list); // empties the list first

int Contar_Caracter(QStringView text, QChar character);

} // namespace tovik
