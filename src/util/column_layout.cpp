/*
 * Turns a ColumnLayout into its fixed 484-byte record and back, field by field at fixed offsets,
 * with 16-bit little-endian integers. The writer zeroes the whole record first, so reading back
 * what was written gives an equal layout as long as count fits an int16.
 */
#include "util/column_layout.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr int kCountOffset = 1;
// 40 widths of two bytes fill bytes 3-82, so the flags start at 83 and end at 122, and the
// identifiers take bytes 123-162.
constexpr int kWidthsOffset = 3;
constexpr int kVisibleOffset = 83;
constexpr int kIdsOffset = 123;

std::int16_t readInt16(std::span<const std::uint8_t, ColumnLayout::kRecordSize> bytes, int at) {
    // The high byte is shifted into place and the sum is cast to int16, so the bytes 0xFF 0xFF
    // read as -1.
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void writeInt16(std::span<std::uint8_t, ColumnLayout::kRecordSize> bytes, int at,
                std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

} // namespace

ColumnLayout readColumnLayout(std::span<const std::uint8_t, ColumnLayout::kRecordSize> bytes) {
    ColumnLayout layout;
    // Only a marker of exactly 1 counts as stored; any other value reads as not stored.
    layout.stored = bytes[0] == 1;
    layout.count = readInt16(bytes, kCountOffset);
    for (int i = 0; i < ColumnLayout::kMaxColumns; ++i) {
        layout.widths[i] = readInt16(bytes, kWidthsOffset + 2 * i);
        layout.visible[i] = bytes[kVisibleOffset + i] != 0;
        layout.ids[i] = bytes[kIdsOffset + i];
    }
    return layout;
}

void writeColumnLayout(std::span<std::uint8_t, ColumnLayout::kRecordSize> bytes,
                       const ColumnLayout& layout) {
    // The whole record is zeroed first, so bytes past 162 never keep earlier contents.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    bytes[0] = layout.stored ? 1 : 0;
    // A count beyond the int16 range is cut down by this cast.
    writeInt16(bytes, kCountOffset, static_cast<std::int16_t>(layout.count));
    for (int i = 0; i < ColumnLayout::kMaxColumns; ++i) {
        writeInt16(bytes, kWidthsOffset + 2 * i, layout.widths[i]);
        bytes[kVisibleOffset + i] = layout.visible[i] ? 1 : 0;
        bytes[kIdsOffset + i] = layout.ids[i];
    }
}

} // namespace tovik
