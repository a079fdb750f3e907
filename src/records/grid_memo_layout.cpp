/*
 * Converts per-cent shares into pixel widths for the value columns and widths back into shares,
 * and packs shares into a byte slot. Because the shares are rounded, saved shares may add up to a
 * little over 100, and reading accepts that.
 */
#include "records/grid_memo_layout.h"

#include <QtEndian>
#include <algorithm>
#include <numeric>

namespace tovik {

namespace {

constexpr int kScrollBarRoom = 16;
constexpr int kFewRowsRoom = 18;
constexpr int kEdgeGap = 2;

// Byte where a column's int32 starts, after the marker byte: column 0 at 1, column 2 at 9.
// shareOffset(columns) is where the last share ends, so it is the least slot size.
qsizetype shareOffset(int column) {
    return 1 + 4 * static_cast<qsizetype>(column);
}

} // namespace

QList<int> gridMemoColumnWidths(const QList<int>& shares, int clientWidth, int positionWidth,
                                int rowCount) {
    int available = clientWidth - positionWidth - kScrollBarRoom;
    if (rowCount < 2)
        available -= kFewRowsRoom;
    QList<int> widths;
    int total = 0;
    for (const int share : shares) {
        const int width = share * available / 100;
        // The total adds up the unadjusted widths. Example: shares {50, 50} with 200 available.
        // The first column gets 100. The second's 100 would reach 200, which is not below 199, so
        // it gets 200 - 100 - 2 = 98.
        const int placed = total + width < available - 1 ? width : available - total - kEdgeGap;
        widths.append(std::max(placed, 0));
        total += width;
    }
    return widths;
}

QList<int> gridMemoShares(const QList<int>& widths) {
    const qint64 sum = std::accumulate(widths.begin(), widths.end(), qint64{0});
    if (sum <= 0)
        return {};
    QList<int> shares;
    for (const int width : widths)
        shares.append(static_cast<int>((qint64{width} * 200 + sum) / (2 * sum)));
    return shares;
}

std::optional<QList<int>> readGridMemoShares(std::span<const std::uint8_t> slot, int columns) {
    if (columns < 1 || columns > kGridMemoMaxColumns ||
        static_cast<qsizetype>(slot.size()) < shareOffset(columns) ||
        slot[0] != kGridMemoWidthsSaved)
        return std::nullopt;
    QList<int> shares;
    int sum = 0;
    for (int column = 0; column < columns; ++column) {
        const qint32 share = qFromLittleEndian<qint32>(slot.data() + shareOffset(column));
        if (share < 0 || share > 100)
            return std::nullopt;
        shares.append(share);
        sum += share;
    }
    // Rounding lets the shares of a saved layout add up to a little more than 100.
    if (sum < 1 || sum > 100 + columns)
        return std::nullopt;
    return shares;
}

bool writeGridMemoShares(std::span<std::uint8_t> slot, const QList<int>& shares) {
    const int columns = static_cast<int>(shares.size());
    if (columns < 1 || columns > kGridMemoMaxColumns ||
        static_cast<qsizetype>(slot.size()) < shareOffset(columns))
        return false;
    // Zeroing the whole slot leaves no old bytes past the last share.
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    slot[0] = kGridMemoWidthsSaved;
    for (int column = 0; column < columns; ++column)
        qToLittleEndian<qint32>(shares.at(column), slot.data() + shareOffset(column));
    return true;
}

} // namespace tovik
