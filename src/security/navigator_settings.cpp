/*
 * Reads and writes the Navigator window's saved block in the options record and works out how the
 * window starts. Byte 0 marks a saved block, byte 1 holds the window state, int32s at 2, 6, 10 and
 * 14 the normal bounds, and bytes 68 to 72 the five layout switches. navigatorStart combines a
 * block read here with the start options and the monitor width to choose the layout, size,
 * position and maximised state.
 */
#include "security/navigator_settings.h"

#include "options/record_bytes.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr quint8 kSavedMarker = 255;
constexpr int kStateOffset = 1;
constexpr int kLeftOffset = 2;
constexpr int kTopOffset = 6;
constexpr int kWidthOffset = 10;
constexpr int kHeightOffset = 14;
constexpr int kSwitchesOffset = 68;
constexpr int kNarrowMonitor = 800;
constexpr int kMaxDefaultWidth = 1200;

using namespace recordbytes;

} // namespace

NavigatorSettings NavigatorSettings::read(std::span<const std::uint8_t> block) {
    NavigatorSettings settings;
    settings.saved = readByte(block, 0) == kSavedMarker;
    const quint8 state = readByte(block, kStateOffset);
    // A state byte above Maximised, as in a damaged block, reads as Normal.
    settings.state = state <= quint8(NavigatorWindowState::Maximised)
                         ? NavigatorWindowState(state)
                         : NavigatorWindowState::Normal;
    // Bounds are read even without the marker; navigatorStart ignores them when width plus height
    // is not positive.
    settings.bounds = QRect(readInt32(block, kLeftOffset), readInt32(block, kTopOffset),
                            readInt32(block, kWidthOffset), readInt32(block, kHeightOffset));
    const auto flag = [&](int index) { return readByte(block, kSwitchesOffset + index) != 0; };
    // This order must match the switches array in write: one row, button texts, title, automatic
    // visit, copy user on visit.
    settings.layout = {flag(0), flag(1), flag(2), flag(3), flag(4)};
    return settings;
}

void NavigatorSettings::write(std::span<std::uint8_t> block, const NavigatorLayout& layout,
                              NavigatorWindowState state, const QRect& bounds,
                              bool rememberPositions) {
    // The layout switches are always written; state and bounds only when positions are remembered,
    // otherwise the block keeps its earlier values.
    writeByte(block, 0, kSavedMarker);
    const bool switches[] = {layout.oneRow, layout.buttonsWithText, layout.withTitle,
                             layout.visitAutomatically, layout.copyUserOnVisit};
    for (int i = 0; i < 5; ++i)
        writeByte(block, kSwitchesOffset + i, switches[i] ? 1 : 0);
    if (!rememberPositions)
        return;
    writeByte(block, kStateOffset, quint8(state));
    // For any state other than Normal the last normal bounds stay stored, so a later start returns
    // to them.
    if (state != NavigatorWindowState::Normal)
        return;
    writeInt32(block, kLeftOffset, bounds.left());
    writeInt32(block, kTopOffset, bounds.top());
    writeInt32(block, kWidthOffset, bounds.width());
    writeInt32(block, kHeightOffset, bounds.height());
}

NavigatorLayout defaultNavigatorLayout(int monitorWidth) {
    NavigatorLayout layout;
    // Example: a monitor 1024 wide gets one row, one 640 wide does not.
    layout.oneRow = monitorWidth >= kNarrowMonitor;
    return layout;
}

int defaultNavigatorWidth(int monitorWidth) {
    // Example: 1024 gives 92160 / 100 = 921; 1920 gives 1728, capped at 1200.
    return std::min(monitorWidth * 90 / 100, kMaxDefaultWidth);
}

QRect defaultNavigatorBounds(const QRect& monitor, int height) {
    const int width = defaultNavigatorWidth(monitor.width());
    // Centred across the monitor at its top edge; a monitor at left 0 and 1024 wide gives width
    // 921 and left (1024 - 921) / 2 = 51.
    return {monitor.left() + (monitor.width() - width) / 2, monitor.top(), width, height};
}

NavigatorStart navigatorStart(const NavigatorSettings& saved,
                              const NavigatorStartOptions& options) {
    NavigatorStart start;
    start.layout = defaultNavigatorLayout(options.monitorWidth);
    // When the defaults are asked for, the saved block is not consulted at all.
    if (options.defaultsAsked)
        return start;
    if (options.rememberBasic && saved.saved)
        start.layout = saved.layout;
    // A block that was never saved holds zeros, so its size is not positive either.
    if (!options.rememberPositions || saved.bounds.width() + saved.bounds.height() <= 0)
        return start;
    start.savedSize = saved.bounds.size();
    if (!options.rememberBasic)
        start.savedPosition = saved.bounds.topLeft();
    // The saved state matters only when the saved bounds passed the size test above.
    start.maximised = saved.state == NavigatorWindowState::Maximised;
    return start;
}

} // namespace tovik
