#pragma once

#include "util/result.h"

#include <QList>
#include <QString>

class QMainWindow;
class QMenu;

// A window's toolbars as the configuration store keeps them: which bars are shown, on which side
// of the window, in which order and on which row.
namespace tovik::grids {

struct ToolbarState {
    QString name; // the bar's object name
    bool visible = true;
    int area = 0;           // Qt::ToolBarArea
    bool lineBreak = false; // the bar starts a new row
    bool operator==(const ToolbarState&) const = default;
};

// The window's bars in their order on screen (side by side, row by row).
QList<ToolbarState> captureToolbars(const QMainWindow& window);

// Puts the bars back as stored. Bars the window no longer has are skipped; bars missing from the
// state keep their place after the stored ones. A state naming a bar twice fails and changes
// nothing.
Result<void> applyToolbars(QMainWindow& window, const QList<ToolbarState>& state);

// The program's set-up of a window's toolbars: large icons, no floating, the main menu bar alone
// on its row and never closed, every other bar movable and closable.
void Configurar_dxBarManager(QMainWindow& window);

// Shows one menu both as a popup and as a toolbar button's drop-down: the sub-menu gets the
// popup's actions. A sub-menu that already fills itself some other way gets the error box.
void Duplicar_dxPopupMenu(QMenu& popup, QMenu& subMenu);

} // namespace tovik::grids
