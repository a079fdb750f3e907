/*
 * Reads and writes little-endian integers, doubles and length-prefixed CP1252 texts at given
 * offsets in caller-owned byte spans. Every accessor first asks inside() whether the whole field
 * fits in the span, so the span's size alone bounds each access.
 */
#include "options/record_bytes.h"

#include "util/cp1252.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tovik::recordbytes {

namespace {

// Holds when offset and size are both non-negative and the field ends at or before the span's end.
// For example, offset 6 and size 4 in a span of 10 bytes fit, and offset 7 does not.
bool inside(std::size_t total, int offset, int size) {
    return offset >= 0 && size >= 0 && static_cast<std::size_t>(offset) + size <= total;
}

// Walks from the highest byte down, shifting each one in, so the first byte ends up least
// significant. The bytes 01 02 03 04 give 0x04030201.
quint32 readLittle32(std::span<const std::uint8_t> bytes, int offset) {
    if (!inside(bytes.size(), offset, 4))
        return 0;
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

void writeLittle32(std::span<std::uint8_t> bytes, int offset, quint32 value) {
    if (!inside(bytes.size(), offset, 4))
        return;
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

quint8 readByte(std::span<const std::uint8_t> bytes, int offset) {
    return inside(bytes.size(), offset, 1) ? bytes[offset] : 0;
}

void writeByte(std::span<std::uint8_t> bytes, int offset, quint8 value) {
    if (inside(bytes.size(), offset, 1))
        bytes[offset] = value;
}

qint32 readInt32(std::span<const std::uint8_t> bytes, int offset) {
    return static_cast<qint32>(readLittle32(bytes, offset));
}

void writeInt32(std::span<std::uint8_t> bytes, int offset, qint32 value) {
    writeLittle32(bytes, offset, static_cast<quint32>(value));
}

quint32 readUInt32(std::span<const std::uint8_t> bytes, int offset) {
    return readLittle32(bytes, offset);
}

void writeUInt32(std::span<std::uint8_t> bytes, int offset, quint32 value) {
    writeLittle32(bytes, offset, value);
}

// Assembles the eight bytes little-endian, as readLittle32 does, then reinterprets the bit pattern
// as a double without converting it.
double readDouble(std::span<const std::uint8_t> bytes, int offset) {
    if (!inside(bytes.size(), offset, 8))
        return 0.0;
    std::uint64_t raw = 0;
    for (int i = 7; i >= 0; --i)
        raw = (raw << 8) | bytes[offset + i];
    return std::bit_cast<double>(raw);
}

void writeDouble(std::span<std::uint8_t> bytes, int offset, double value) {
    if (!inside(bytes.size(), offset, 8))
        return;
    const auto raw = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

QString readText(std::span<const std::uint8_t> bytes, int offset, int maxChars) {
    // The field always spans maxChars + 1 bytes, whatever its length byte says. With maxChars 20
    // it needs 21 bytes from offset, or the result is empty.
    if (!inside(bytes.size(), offset, maxChars + 1))
        return {};
    // A length byte of 30 with maxChars 20 reads 20 characters.
    const int length = std::min<int>(bytes[offset], maxChars);
    const auto* first = reinterpret_cast<const char*>(bytes.data() + offset + 1);
    return cp1252::decode(QByteArrayView(first, length));
}

void writeText(std::span<std::uint8_t> bytes, int offset, int maxChars, QStringView text) {
    if (!inside(bytes.size(), offset, maxChars + 1))
        return;
    const QByteArray encoded = cp1252::encodeLossy(text.left(maxChars));
    const auto field = bytes.subspan(offset, maxChars + 1);
    // The field is zeroed first, so a shorter text leaves no bytes of the earlier one behind.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    field[0] = static_cast<std::uint8_t>(encoded.size());
    std::memcpy(field.data() + 1, encoded.constData(), encoded.size());
}

bool textFits(QStringView text, int maxChars) {
    return text.size() <= maxChars && cp1252::encode(text).ok();
}

} // namespace tovik::recordbytes
