#pragma once

#include <QSize>

// How a window is fitted to its monitor before it is first shown.
namespace tovik {

struct WindowFit {
    QSize size;             // the window's new size
    int scalePercent = 100; // what its contents are scaled to; 100 = unchanged
};

// On a monitor at least 700 pixels wide, a window wider or taller than the monitor is cut to
// 90 % of the monitor's width or height, each dimension on its own. On a narrower monitor every
// window but the main one is scaled down by the larger of its two excesses over the monitor, in
// whole percent of the monitor's size.
WindowFit fitToMonitor(QSize window, QSize monitor, bool mainWindow);

} // namespace tovik
