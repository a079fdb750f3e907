/*
 * Maps each UTF-16 unit to exactly one unit, so the result always has the input's length. The
 * letters a-z shift by 32 to A-Z and back. The six accented letters are found by index in two
 * paired tables, so position i of one table must stay the counterpart of position i of the other.
 */
#include "util/text_case.h"

namespace tovik {

namespace {

constexpr char16_t kSmallAccents[] = u"áéíñóú";
constexpr char16_t kCapitalAccents[] = u"ÁÉÍÑÓÚ";
constexpr int kAccentCount = 6;

QChar toCapital(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 32));
    for (int i = 0; i < kAccentCount; ++i) {
        if (kSmallAccents[i] == u)
            return QChar(kCapitalAccents[i]);
    }
    return ch;
}

QChar toSmall(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= u'A' && u <= u'Z')
        return QChar(char16_t(u + 32));
    for (int i = 0; i < kAccentCount; ++i) {
        if (kCapitalAccents[i] == u)
            return QChar(kSmallAccents[i]);
    }
    return ch;
}

template <class Map>
QString mapEach(QStringView text, Map map) {
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text)
        result.append(map(ch));
    return result;
}

} // namespace

QString Mayusculas(QStringView text) {
    return mapEach(text, toCapital);
}

QString Minusculas(QStringView text) {
    return mapEach(text, toSmall);
}

QString Capitalizar(QStringView text) {
    if (text.isEmpty())
        return {};
    // For example Capitalizar("ñandú") gives "Ñandú", and an empty text gives an empty string.
    return toCapital(text.front()) + text.mid(1).toString();
}

} // namespace tovik
