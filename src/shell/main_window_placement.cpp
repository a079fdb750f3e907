/*
 * Computes the main window's opening rectangle from the stored option bounds or from a share of
 * the monitor, and writes the normal bounds and state back into the options. The rectangle work
 * itself is handed to Ajustar_Ventana_Monitor and Mover_A_Monitor.
 */
#include "shell/main_window_placement.h"

#include "util/screen_geometry.h"

namespace tovik {

namespace {

constexpr int kDefaultShare = 85;
constexpr int kSmallMonitorWidth = 640;

QRect storedBounds(const OptionsRecord& options) {
    return QRect(options.get(opt::iLeft), options.get(opt::iTop), options.get(opt::iWidth),
                 options.get(opt::iHeight));
}

} // namespace

QRect defaultMainWindowBounds(const QRect& monitor) {
    // A monitor 640 pixels wide or narrower gets share 100; a 1920-wide one gets 85.
    const int share = monitor.width() <= kSmallMonitorWidth ? 100 : kDefaultShare;
    return Ajustar_Ventana_Monitor(monitor, monitor, share);
}

MainWindowPlacement placeMainWindow(const OptionsRecord& options, const QRect& monitor) {
    const QRect stored = storedBounds(options);
    // A sum of 0, as when all four options are still 0, means nothing was stored; isValid then
    // also sends a zero or negative width or height to the default.
    const bool haveStored = stored.width() + stored.height() != 0;
    if (options.get(opt::fPosicionVentanas) && haveStored && stored.isValid()) {
        const bool maximise =
            options.get(opt::iEstadoVentana) == static_cast<quint8>(StoredWindowState::Maximised);
        return {Mover_A_Monitor(stored, monitor), maximise, false};
    }
    // The default comes back with storeBounds set, so the caller writes it into the options.
    return {defaultMainWindowBounds(monitor), false, true};
}

void storeMainWindowBounds(OptionsRecord& options, const QRect& normalBounds,
                           StoredWindowState state) {
    options.set(opt::iLeft, normalBounds.left());
    options.set(opt::iTop, normalBounds.top());
    options.set(opt::iWidth, normalBounds.width());
    options.set(opt::iHeight, normalBounds.height());
    options.set(opt::iEstadoVentana, static_cast<quint8>(state));
}

QRect centredMainWindowBounds(const QRect& window, const QRect& monitor) {
    // Share 0, unlike the 85 or 100 of the default, starts from the window's own rectangle.
    return Ajustar_Ventana_Monitor(window, monitor, 0);
}

} // namespace tovik
