#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>

// Windows code page 1252, the single-byte text of the stored formats: what the cipher enciphers,
// the options file and the names inside backup archives. Qt 6 has no codec for it.
namespace tovik::cp1252 {

// The character for one byte. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same value, so every byte string round-trips.
QChar toUnicode(unsigned char byte);

// The byte for one character, or nothing when the code page has no such character.
std::optional<unsigned char> fromUnicode(QChar ch);

QString decode(QByteArrayView bytes);

// The refusal of a character outside the code page, naming it.
Failure refusal(QChar ch);

// Refuses a text holding a character outside the code page and names the character.
Result<QByteArray> encode(QStringView text);

// For texts that are known to fit (built-in texts); unknown characters become '?'.
QByteArray encodeLossy(QStringView text);

} // namespace tovik::cp1252
