#pragma once

#include <QRect>

// Placement of windows on their monitor, as plain rectangle arithmetic: the window code passes
// the window's frame and the monitor's full rectangle and applies the answer.
namespace tovik {

// Percentage 100 or more: the whole monitor. 1 to 99: that share of the monitor's width and
// height, centred. 0 (or less): the window's own size, cut to the monitor, centred.
QRect Ajustar_Ventana_Monitor(const QRect& window, const QRect& monitor, int percentage);

// The window lies wholly on the monitor.
bool En_Monitor(const QRect& window, const QRect& monitor);

// Enough of the window shows on the monitor to be grabbed: its top edge is on the monitor and
// at least 50 pixels of it are inside horizontally.
bool Visible_En_Monitor(const QRect& window, const QRect& monitor);

// The window moved inside the monitor when it fits there, else fitted with percentage 0. A
// window already on the monitor is returned unchanged. (The caller applies it only to a
// visible window in the normal state.)
QRect Mover_A_Monitor(const QRect& window, const QRect& monitor);

// New left edges of two buttons centred as a pair in a panel's client width, keeping the
// distance between them.
struct ButtonLefts {
    int first = 0;
    int second = 0;
};
ButtonLefts Centrar_Botones(int clientWidth, const QRect& first, const QRect& second);

} // namespace tovik
