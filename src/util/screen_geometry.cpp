/*
 * Placement arithmetic on plain rectangles: each function takes the window's frame and the
 * monitor's rectangle and returns a new rectangle, flag or pair of edges. Mover_A_Monitor builds
 * on En_Monitor and, for a window too big to fit, falls back to Ajustar_Ventana_Monitor with
 * percentage 0.
 */
#include "util/screen_geometry.h"

#include <algorithm>

namespace tovik {

namespace {

// Half the spare room goes on each side; an odd remainder is cut by integer division. A 960x540
// size on a 1920x1080 monitor at (0,0) gets left 480 and top 270.
QRect centred(const QSize& size, const QRect& monitor) {
    const int left = monitor.left() + (monitor.width() - size.width()) / 2;
    const int top = monitor.top() + (monitor.height() - size.height()) / 2;
    return QRect(QPoint(left, top), size);
}

} // namespace

QRect Ajustar_Ventana_Monitor(const QRect& window, const QRect& monitor, int percentage) {
    if (percentage >= 100)
        return monitor;
    // Percentage 50 on a 1920x1080 monitor gives 960x540, which centred() places at (480, 270).
    if (percentage >= 1) {
        return centred(
            QSize(percentage * monitor.width() / 100, percentage * monitor.height() / 100),
            monitor);
    }
    return centred(QSize(std::min(window.width(), monitor.width()),
                         std::min(window.height(), monitor.height())),
                   monitor);
}

bool En_Monitor(const QRect& window, const QRect& monitor) {
    return window.top() >= monitor.top() &&
           window.top() + window.height() - 1 <= monitor.top() + monitor.height() &&
           window.left() >= monitor.left() &&
           window.left() + window.width() - 1 <= monitor.left() + monitor.width();
}

bool Visible_En_Monitor(const QRect& window, const QRect& monitor) {
    return window.top() >= monitor.top() && window.top() <= monitor.top() + monitor.height() - 50 &&
           window.left() + window.width() - monitor.left() >= 50 &&
           window.left() <= monitor.left() + monitor.width() - 50;
}

QRect Mover_A_Monitor(const QRect& window, const QRect& monitor) {
    if (En_Monitor(window, monitor))
        return window;
    if (window.width() > monitor.width() || window.height() > monitor.height())
        return Ajustar_Ventana_Monitor(window, monitor, 0);
    // The window fits, so after the top and left are pulled in, moving the bottom or right edge
    // back cannot push them out again. On a monitor at (0,0,1920,1080), a 400x300 window at
    // (1800,-20) gets top 0, then its right edge 2200 moves it to left 1520.
    QRect moved = window;
    if (moved.top() < monitor.top())
        moved.moveTop(monitor.top());
    if (moved.left() < monitor.left())
        moved.moveLeft(monitor.left());
    if (moved.top() + moved.height() > monitor.top() + monitor.height())
        moved.moveTop(monitor.top() + monitor.height() - moved.height());
    if (moved.left() + moved.width() > monitor.left() + monitor.width())
        moved.moveLeft(monitor.left() + monitor.width() - moved.width());
    return moved;
}

ButtonLefts Centrar_Botones(int clientWidth, const QRect& first, const QRect& second) {
    // Span runs from the first button's left edge to the second's right edge. With width 300,
    // lefts 10 and 110, second width 80: span 180, new lefts 60 and 160.
    const int span = second.left() + second.width() - first.left();
    const int newFirst = (clientWidth - span) / 2; // C++ division rounds towards zero
    return {newFirst, newFirst + (second.left() - first.left())};
}

} // namespace tovik
