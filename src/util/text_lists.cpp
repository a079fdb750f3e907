/*
 * Splits ';'-separated texts into lists and counts a character.
 */
#include "util/text_lists.h"

namespace tovik {

QStringList Separar_Lista(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList pieces = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // For example "a;;b;" splits into a, empty, b, empty and then loses the last piece; ";" alone
    // gives one empty piece.
    if (text.endsWith(QLatin1Char(';')))
        pieces.removeLast();
    return pieces;
}

void Separar_Lista(const QString& text, QStringList& list) {
    list = Separar_Lista(text);
}

int Contar_Caracter(QStringView text, QChar character) {
    return static_cast<int>(text.count(character));
}

} // namespace tovik
