#pragma once

#include "options/options_record.h"

#include <QRect>
#include <QSize>

// Where the main window opens and what of its bounds the options keep: rectangle arithmetic only,
// the window applies the answer.
namespace tovik {

inline constexpr QSize kMainWindowMinimumSize{635, 475};

// The stored window state: minimised is stored as normal.
enum class StoredWindowState { Normal = 0, Maximised = 2 };

struct MainWindowPlacement {
    QRect bounds;
    bool maximise = false;    // maximise once the window is visible
    bool storeBounds = false; // the default bounds go into the options at once
};

// 85 % of the monitor, centred; the whole monitor when it is 640 pixels wide or less.
QRect defaultMainWindowBounds(const QRect& monitor);

// With the position option on and stored bounds (width plus height not 0): those bounds, moved
// wholly onto the monitor when they stick out, and the stored state. Otherwise the default
// bounds in the normal state, to be stored.
MainWindowPlacement placeMainWindow(const OptionsRecord& options, const QRect& monitor);

// Normal-state bounds and the state, as the options keep them.
void storeMainWindowBounds(OptionsRecord& options, const QRect& normalBounds,
                           StoredWindowState state);

// Centred on the monitor at its own size, shrunk to the monitor when larger.
QRect centredMainWindowBounds(const QRect& window, const QRect& monitor);

} // namespace tovik
