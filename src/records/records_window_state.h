#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <span>

// The records window's state between runs, kept in the first 100 bytes of its options block
// (the bytes after them belong to the site-list editor's column widths).
namespace tovik {

inline constexpr int kNameFilterMaxChars = 50;
inline constexpr int kDefaultInfoPaneHeight = 320;

struct RecordsWindowState {
    bool filterBarShown = false;
    qint64 groupKey = -1; // -1: no group filter
    int yearIndex = -1;   // the year list's item; -1: none
    QString nameText;     // at most kNameFilterMaxChars characters
    int page = 0;         // the information pane's page
    int paneHeight = kDefaultInfoPaneHeight;

    bool operator==(const RecordsWindowState&) const = default;
};

// Nothing when the block was never saved (or is too short to hold a state).
std::optional<RecordsWindowState> readRecordsWindowState(std::span<const std::uint8_t> block);

// Writes the state and the saved marker; the name text is cut to its limit. Bytes from 100 on
// are left as they are.
void writeRecordsWindowState(const RecordsWindowState& state, std::span<std::uint8_t> block);

} // namespace tovik
