#pragma once

#include <QRect>
#include <QString>
#include <optional>

// The per-window position file: one INI section per window, named after the window's object
// name, with the keys Left, Top, Width, Height and Maximized. Failures to read or write it are
// not worth troubling the user with: the window just opens at its designed size.
namespace tovik {

// Directorio_Datos_Programa + "tovik-passwords.ini".
QString windowPositionsPath();

struct SavedPosition {
    QRect bounds;
    bool maximized = false;
};

// What the window base knows about a window when deciding whether its position is kept.
struct WindowPositionTraits {
    bool topLevel = true;                // no parent window
    bool excluded = false;               // the window's own opt-out flag
    bool centredOnScreen = false;        // together with a fixed border: a fixed-size dialog
    bool fixedBorder = false;            // single or dialog border
    bool linkedToPositionOption = false; // tied to fPosicionVentanas (the link, not its value)
};

// Positions are saved even when fPosicionVentanas is off; savingAllowed is the process-wide
// switch that allows position saving at all.
bool shouldSavePosition(const WindowPositionTraits& window, bool savingAllowed);
bool shouldRestorePosition(const WindowPositionTraits& window, bool savingAllowed,
                           bool fPosicionVentanas);

// Writes the bounds only in the normal state; Maximized always. Returns false when nothing was
// written (missing folder, unusable name, write failure); callers may ignore it.
bool savePosition(const QString& file, const QString& windowName, const QRect& normalBounds,
                  bool maximized, bool normalState);
inline bool savePosition(const QString& windowName, const QRect& normalBounds, bool maximized,
                         bool normalState) {
    return savePosition(windowPositionsPath(), windowName, normalBounds, maximized, normalState);
}

// The saved position, only when all four bounds are present and non-zero.
std::optional<SavedPosition> restorePosition(const QString& file, const QString& windowName);
inline std::optional<SavedPosition> restorePosition(const QString& windowName) {
    return restorePosition(windowPositionsPath(), windowName);
}

} // namespace tovik
