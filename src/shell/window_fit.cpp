/*
 * Computes a window's first size and content scale from its own size and the monitor's, with no
 * screen access. An empty monitor size leaves the window unchanged.
 */
#include "shell/window_fit.h"

#include <algorithm>
#include <cmath>

namespace tovik {

namespace {

constexpr int kNarrowMonitor = 700;

// Window 900 on monitor 600 gives 50; a window smaller than the monitor gives a negative result.
int excessPercent(int window, int monitor) {
    if (monitor <= 0)
        return 0;
    return static_cast<int>(std::lround((window - monitor) * 100.0 / monitor));
}

} // namespace

WindowFit fitToMonitor(QSize window, QSize monitor, bool mainWindow) {
    WindowFit fit{window, 100};
    if (monitor.isEmpty())
        return fit;
    if (monitor.width() >= kNarrowMonitor) {
        // Monitor 1280x800, window 1400x700: width 1152, height stays 700, scale stays 100.
        if (window.width() > monitor.width())
            fit.size.setWidth(static_cast<int>(std::lround(monitor.width() * 0.9)));
        if (window.height() > monitor.height())
            fit.size.setHeight(static_cast<int>(std::lround(monitor.height() * 0.9)));
        return fit;
    }
    if (mainWindow)
        return fit;
    // Monitor 640x480, window 800x600: both excesses are 25, so the scale is 75 and the size
    // 600x450; an excess of 100 or more clamps the scale to 1.
    const int excess = std::max(excessPercent(window.width(), monitor.width()),
                                excessPercent(window.height(), monitor.height()));
    if (excess <= 0)
        return fit;
    fit.scalePercent = std::max(1, 100 - excess);
    fit.size =
        QSize(window.width() * fit.scalePercent / 100, window.height() * fit.scalePercent / 100);
    return fit;
}

} // namespace tovik
