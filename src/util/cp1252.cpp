/*
 * Converts between Windows-1252 bytes and Qt characters, one byte per character. Bytes below 0x80
 * and from 0xA0 to 0xFF equal their Unicode code points; only 0x80-0x9F go through the table,
 * which fromUnicode searches in reverse. encode stops at the first character outside the set with
 * a failure naming it, while encodeLossy writes '?' instead.
 */
#include "util/cp1252.h"

#include <array>

namespace tovik::cp1252 {

namespace {

// 0x80..0x9F; the undefined positions hold the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar toUnicode(unsigned char byte) {
    // The table is indexed by the byte minus 0x80, so 0x80 reads entry 0.
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}

std::optional<unsigned char> fromUnicode(QChar ch) {
    const char16_t u = ch.unicode();
    // Code points 0x80-0x9F are not taken here; they reach a byte only where the table holds that
    // same code point.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // A linear search over the 32 entries; entry i gives byte 0x80 + i, so U+0081, kept in the
    // table at entry 1, maps back to 0x81.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

QString decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes)
        text.append(toUnicode(static_cast<unsigned char>(b)));
    return text;
}

Failure refusal(QChar ch) {
    // The code point as four upper-case hex digits: 0x3b1 becomes "03B1".
    const QString code = QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return fail(QStringLiteral("The character \"%1\" (U+%2) cannot be used here: only the "
                               "characters of the Western European (Windows-1252) set are "
                               "allowed.")
                    .arg(ch)
                    .arg(code));
}

Result<QByteArray> encode(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const auto byte = fromUnicode(ch);
        // The first character outside the set ends the encoding, and no bytes are returned.
        if (!byte)
            return refusal(ch);
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

QByteArray encodeLossy(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(static_cast<char>(fromUnicode(ch).value_or('?')));
    return bytes;
}

} // namespace tovik::cp1252
