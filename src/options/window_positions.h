#pragma once

#include <QRect>
#include <QString>
#include <optional>

// The per-window position file: one INI section per window, named in English after the window
// (positionSection), with the keys Left, Top, Width, Height and Maximized. A section that an
// earlier version wrote under the window's object name is still read, and replaced when the
// position is next saved. Failures to read or write it are
// not worth troubling the user with: the window just opens at its designed size.
namespace tovik {

// Directorio_Datos_Programa + "tovik-passwords.ini".
QString windowPositionsPath();

// The section that holds a window's position: an English name for the program's windows
// ("FormOpciones" is kept under "Options", "FormGrupos2" under "GroupsWindow2"), the object name
// itself for any other window.
QString positionSection(const QString& windowName);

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
