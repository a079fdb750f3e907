#pragma once

#include <array>
#include <cstdint>
#include <span>

// The remembered columns of a plain grid or list: by display position, each column's width,
// whether it shows, and which column it is. Kept by its caller as a 484-byte record.
namespace tovik {

struct ColumnLayout {
    static constexpr int kRecordSize = 484;
    static constexpr int kMaxColumns = 40;
    // Stored for a hidden column whose width cannot be read.
    static constexpr int kDefaultWidth = 100;

    bool stored = false;
    int count = 0; // columns of the grid when stored
    std::array<std::int16_t, kMaxColumns> widths{};
    std::array<bool, kMaxColumns> visible{};
    std::array<std::uint8_t, kMaxColumns> ids{}; // 0 = no identifier

    bool operator==(const ColumnLayout&) const = default;
};

// Byte 0 the marker, 1-2 the count, 3-82 the widths, 83-122 the visible flags, 123-162 the
// identifiers, the rest zeros; integers little-endian.
ColumnLayout readColumnLayout(std::span<const std::uint8_t, ColumnLayout::kRecordSize> bytes);
void writeColumnLayout(std::span<std::uint8_t, ColumnLayout::kRecordSize> bytes,
                       const ColumnLayout& layout);

} // namespace tovik
