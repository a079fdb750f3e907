#include "grids/toolbar_layout.h"

#include "util/message_dialogs.h"

#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <algorithm>

namespace tovik::grids {

namespace {

constexpr Qt::ToolBarArea kAreas[] = {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                      Qt::BottomToolBarArea};

QList<QToolBar*> toolbarsOf(const QMainWindow& window) {
    return window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
}

constexpr const char* kPlaceProperty = "tovikToolbarPlace";

bool isHorizontal(Qt::ToolBarArea area) {
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

// A hidden bar has no place on screen, so it keeps the place among its side's bars that it had
// when last applied or captured.
int rememberedPlace(const QToolBar* bar, int fallback) {
    const QVariant place = bar->property(kPlaceProperty);
    return place.isValid() ? place.toInt() : fallback;
}

// The bars of one side in screen order: row by row, and left to right (or top to bottom) within
// a row; hidden bars at the places they had.
QList<QToolBar*> barsOnSide(const QMainWindow& window, Qt::ToolBarArea area) {
    QList<QToolBar*> shown;
    QList<std::pair<int, QToolBar*>> hidden;
    for (QToolBar* bar : toolbarsOf(window)) {
        if (window.toolBarArea(bar) != area)
            continue;
        if (bar->isHidden())
            hidden.append(
                {rememberedPlace(bar, static_cast<int>(hidden.size() + shown.size())), bar});
        else
            shown.append(bar);
    }
    const bool horizontal = isHorizontal(area);
    std::stable_sort(shown.begin(), shown.end(), [horizontal](QToolBar* a, QToolBar* b) {
        const QPoint pa = a->pos();
        const QPoint pb = b->pos();
        if (horizontal)
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    std::stable_sort(hidden.begin(), hidden.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QToolBar*> bars = shown;
    for (const auto& [place, bar] : hidden)
        bars.insert(std::min<qsizetype>(place, bars.size()), bar);
    return bars;
}

bool startsRow(const QMainWindow& window, QToolBar* bar, const QList<QToolBar*>& side, int index) {
    if (index == 0)
        return false;
    if (window.toolBarBreak(bar))
        return true;
    // Hidden bars, and bars of a window not laid out yet, have no place on screen: only an
    // explicit break counts for them.
    const QToolBar* previous = side.at(index - 1);
    if (!window.isVisible() || bar->isHidden() || previous->isHidden())
        return false;
    return isHorizontal(window.toolBarArea(bar)) ? bar->y() != previous->y()
                                                 : bar->x() != previous->x();
}

} // namespace

QList<ToolbarState> captureToolbars(const QMainWindow& window) {
    if (QLayout* layout = window.layout())
        layout->activate();
    QList<ToolbarState> state;
    for (const Qt::ToolBarArea area : kAreas) {
        const QList<QToolBar*> side = barsOnSide(window, area);
        for (int i = 0; i < side.size(); ++i) {
            QToolBar* bar = side.at(i);
            bar->setProperty(kPlaceProperty, i);
            state.append({bar->objectName(), !bar->isHidden(), static_cast<int>(area),
                          startsRow(window, bar, side, i)});
        }
    }
    return state;
}

Result<void> applyToolbars(QMainWindow& window, const QList<ToolbarState>& state) {
    QSet<QString> seen;
    for (const ToolbarState& bar : state) {
        if (seen.contains(bar.name))
            return fail(QStringLiteral("The toolbar \"%1\" is stored twice.").arg(bar.name));
        seen.insert(bar.name);
        const bool knownArea =
            std::find(std::begin(kAreas), std::end(kAreas),
                      static_cast<Qt::ToolBarArea>(bar.area)) != std::end(kAreas);
        if (!knownArea)
            return fail(QStringLiteral("The toolbar \"%1\" has an unknown place.").arg(bar.name));
    }

    const QList<QToolBar*> bars = toolbarsOf(window);
    auto find = [&bars](const QString& name) -> QToolBar* {
        for (QToolBar* bar : bars)
            if (bar->objectName() == name)
                return bar;
        return nullptr;
    };
    // Bars the state does not name go after the stored ones, in their current order.
    QList<QToolBar*> rest;
    for (const ToolbarState& current : captureToolbars(window))
        if (!seen.contains(current.name))
            rest.append(find(current.name));

    for (QToolBar* bar : bars)
        window.removeToolBarBreak(bar);
    QHash<int, int> placeOnSide;
    for (const ToolbarState& stored : state) {
        QToolBar* bar = find(stored.name);
        if (!bar)
            continue;
        const auto area = static_cast<Qt::ToolBarArea>(stored.area);
        if (stored.lineBreak)
            window.addToolBarBreak(area);
        window.addToolBar(area, bar);
        bar->setVisible(stored.visible);
        bar->setProperty(kPlaceProperty, placeOnSide[stored.area]++);
    }
    for (QToolBar* bar : rest)
        window.addToolBar(window.toolBarArea(bar), bar);
    return {};
}

void Configurar_dxBarManager(QMainWindow& window) {
    window.setIconSize(QSize(32, 32));
    window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (QMenuBar* menu = window.menuBar())
        menu->setWindowTitle(QStringLiteral("Main menu"));
    for (QToolBar* bar : toolbarsOf(window)) {
        bar->setFloatable(false);
        bar->setMovable(true);
        bar->toggleViewAction()->setEnabled(true);
        QFont font = bar->font();
        font.setBold(false);
        bar->setFont(font);
    }
}

void Duplicar_dxPopupMenu(QMenu& popup, QMenu& subMenu) {
    static const char* const kSource = "tovikPopupSource";
    const QVariant source = subMenu.property(kSource);
    if (source.isValid() && source.value<QObject*>() != &popup) {
        Mostrar_Aviso(
            QStringLiteral("Error"),
            QStringLiteral("ERROR Duplicar_dxPopupMenu: dxBarSubItem.OnPopup ya asignado"),
            MessageKind::Error);
        return;
    }
    subMenu.setProperty(kSource, QVariant::fromValue<QObject*>(&popup));
    auto copy = [&popup, &subMenu] {
        subMenu.clear();
        subMenu.addActions(popup.actions());
    };
    copy();
    if (!source.isValid()) {
        // The popup fills or enables its actions when it is about to show: let it do the same for
        // the sub-menu, then take the actions as they are then.
        QObject::connect(&subMenu, &QMenu::aboutToShow, &popup, [&popup, copy] {
            Q_EMIT popup.aboutToShow();
            copy();
        });
    }
}

} // namespace tovik::grids
