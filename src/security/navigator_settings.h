#pragma once

#include <QRect>
#include <cstdint>
#include <optional>
#include <span>

// The Navigator's layout, its switches and its bounds, as the options record keeps them, and the
// rules that decide how the window comes up.
namespace tovik {

struct NavigatorLayout {
    bool oneRow = true;
    bool buttonsWithText = true;
    bool withTitle = true;
    bool visitAutomatically = true;
    bool copyUserOnVisit = true;
    bool operator==(const NavigatorLayout&) const = default;
};

enum class NavigatorWindowState : std::uint8_t { Normal = 0, Minimised = 1, Maximised = 2 };

// The settings block: byte 0 is 255 once saved, byte 1 the window state, the bounds as int32
// at 2 (left), 6 (top), 10 (width), 14 (height), and the five switches at 68 to 72.
struct NavigatorSettings {
    bool saved = false;
    NavigatorWindowState state = NavigatorWindowState::Normal;
    QRect bounds; // as saved; empty when never saved
    NavigatorLayout layout;

    static NavigatorSettings read(std::span<const std::uint8_t> block);
    // Writes the layout and the saved marker; the state and, for a normal window, the bounds
    // only when positions are remembered (otherwise the stored ones stay as they were).
    static void write(std::span<std::uint8_t> block, const NavigatorLayout& layout,
                      NavigatorWindowState state, const QRect& bounds, bool rememberPositions);
};

// The default layout: two rows on a monitor narrower than 800 pixels.
NavigatorLayout defaultNavigatorLayout(int monitorWidth);

// The default width, 90 % of the monitor (truncated) but at most 1200 pixels.
int defaultNavigatorWidth(int monitorWidth);

// The default bounds: at the top of the monitor, centred horizontally, the default width.
QRect defaultNavigatorBounds(const QRect& monitor, int height);

// How the window comes up.
struct NavigatorStart {
    NavigatorLayout layout;
    std::optional<QSize> savedSize; // none: the default size
    std::optional<QPoint> savedPosition;
    bool maximised = false;
};

struct NavigatorStartOptions {
    bool defaultsAsked = false;
    bool rememberBasic = false;     // the layout and switches
    bool rememberPositions = false; // the bounds and the state
    int monitorWidth = 0;
};

NavigatorStart navigatorStart(const NavigatorSettings& saved, const NavigatorStartOptions& options);

} // namespace tovik
