#pragma once

#include <QList>
#include <cstdint>
#include <optional>
#include <span>

// Column widths of the list editor: each value column takes its share (per cent) of the width
// that is left beside the position column, and the shares are kept in the options record.
namespace tovik {

inline constexpr int kGridMemoMaxColumns = 10;
inline constexpr int kGridMemoPositionWidth = 22;
// Marker byte, then one little-endian int32 share per column.
inline constexpr int kGridMemoWidthsSlotSize = 1 + 4 * kGridMemoMaxColumns + 3;
inline constexpr std::uint8_t kGridMemoWidthsSaved = 255;

// The widths of the value columns for a grid whose client area is clientWidth wide: 16 pixels
// stay free for a scroll bar, 18 more while fewer than 2 rows show, and the last column that
// would reach the edge ends 2 pixels short of it. A width never goes below 0.
QList<int> gridMemoColumnWidths(const QList<int>& shares, int clientWidth, int positionWidth,
                                int rowCount);

// Each width's part of their sum, in per cent rounded to the nearest; empty when they add up to
// nothing.
QList<int> gridMemoShares(const QList<int>& widths);

// The shares kept in a widths slot: none when it was never saved, is too short for the columns
// or holds values no layout could have written.
std::optional<QList<int>> readGridMemoShares(std::span<const std::uint8_t> slot, int columns);
// False (the slot untouched) when it is too short for the shares.
bool writeGridMemoShares(std::span<std::uint8_t> slot, const QList<int>& shares);

} // namespace tovik
