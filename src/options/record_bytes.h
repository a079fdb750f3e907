#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <span>

// Little-endian numbers and length-prefixed CP1252 texts inside fixed byte layouts. Every access
// is bounded by the span it is given: reading past it yields zero, writing past it does nothing.
namespace tovik::recordbytes {

quint8 readByte(std::span<const std::uint8_t> bytes, int offset);
void writeByte(std::span<std::uint8_t> bytes, int offset, quint8 value);

qint32 readInt32(std::span<const std::uint8_t> bytes, int offset);
void writeInt32(std::span<std::uint8_t> bytes, int offset, qint32 value);

quint32 readUInt32(std::span<const std::uint8_t> bytes, int offset);
void writeUInt32(std::span<std::uint8_t> bytes, int offset, quint32 value);

double readDouble(std::span<const std::uint8_t> bytes, int offset);
void writeDouble(std::span<std::uint8_t> bytes, int offset, double value);

// A text of at most maxChars characters: one length byte, then the characters. A length byte
// larger than maxChars (a damaged or hostile file) is clamped to it.
QString readText(std::span<const std::uint8_t> bytes, int offset, int maxChars);

// Cuts the text to maxChars characters, turns characters outside CP1252 into '?' and zeroes the
// unused tail of the field.
void writeText(std::span<std::uint8_t> bytes, int offset, int maxChars, QStringView text);

// True when the text can be stored without being cut or changed.
bool textFits(QStringView text, int maxChars);

} // namespace tovik::recordbytes
