/*
 * Adapts a grid widget and a main window's toolbars to StoredLayoutControl, turning each into text
 * parts that the configuration store can save and load. GridLayoutControl maps each grid level to
 * one part. Capturing a level adds a LevelActive property, and applying one strips it back out
 * into m_marked, which activateMarkedPart later uses to reselect a level. ToolbarLayoutControl
 * exposes the window's toolbars as a single part with one section per bar; it builds the sections
 * from captureToolbars and validates them before applyToolbars runs. Both controls hold their
 * targets through QPointer, so some calls return zero or a failure once the target is destroyed.
 */
#include "grids/stored_controls.h"

#include "grids/grid_view_base.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "grids/layout_text.h"
#include "grids/toolbar_layout.h"

#include <QMainWindow>
#include <QToolBar>

namespace tovik::grids {

namespace {

// Property name that carries the active-level mark through a stored grid layout.
const QString kLevelActive = QStringLiteral("LevelActive");
const QString kToolbarsKind = QStringLiteral("Toolbars");

// Writes flags in the lowercase form that applyLayoutText and applyToolbars compare against.
QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

GridLayoutControl::GridLayoutControl(GridWidget& grid, QString formName)
    : m_grid(&grid)
    , m_formName(std::move(formName)) {}

int GridLayoutControl::partCount() const {
    // Zero once the grid has been destroyed, so a caller looping over parts does nothing then.
    return m_grid ? m_grid->levelCount() : 0;
}

QString GridLayoutControl::partName(int part) const {
    return m_grid->view(part)->viewName();
}

int GridLayoutControl::itemCount(int part) const {
    return m_grid->view(part)->columnCount();
}

int GridLayoutControl::activePart() const {
    return m_grid->activeLevel();
}

QString GridLayoutControl::partTitle(int part) const {
    return m_grid->levelCaption(part);
}

Result<QString> GridLayoutControl::layoutText(int part) const {
    ViewLayout layout = m_grid->view(part)->captureLayout();
    // Example: with level 1 active, part 1 is written with LevelActive=true and part 0 with false,
    // so a later apply can restore the active level.
    layout.properties.insert(kLevelActive, boolText(part == m_grid->activeLevel()));
    return serialiseViewLayout(m_formName, layout);
}

Result<void> GridLayoutControl::applyLayoutText(int part, const QString& text) {
    Result<StoredLayout<ViewLayout>> parsed = parseViewLayout(text);
    if (!parsed)
        return parsed.failure();
    ViewLayout& layout = parsed->layout;
    GridViewBase* view = m_grid->view(part);
    // A layout saved from another view kind is refused before anything is marked or applied.
    if (layout.kind != view->kind())
        return fail(QStringLiteral("The stored layout is of another kind of view."));
    // take removes LevelActive, so the view never sees it; a missing or non-"true" value marks the
    // level inactive. The mark is kept even if the view then fails to apply the rest.
    m_marked[part] = layout.properties.take(kLevelActive) == u"true";
    return view->applyLayout(layout);
}

void GridLayoutControl::activateMarkedPart() {
    // Only the lowest marked level is activated, and setActiveLevel is skipped when that level is
    // already active; with no mark, nothing changes.
    for (int level = 0; level < partCount(); ++level) {
        if (!m_marked.value(level))
            continue;
        if (level != m_grid->activeLevel())
            m_grid->setActiveLevel(level);
        return;
    }
}

void GridLayoutControl::activateFirstPart() {
    // Does nothing for a grid with no levels or one whose first level is already active.
    if (partCount() > 0 && m_grid->activeLevel() != 0)
        m_grid->setActiveLevel(0);
}

void GridLayoutControl::layoutsOpened() {
    // Runs only when infoOf returns a non-null grid, passing it the view that is active now.
    if (tInfocxGrid* info = infoOf(m_grid))
        info->Callback_Agrupacion(m_grid->activeView());
}

ToolbarLayoutControl::ToolbarLayoutControl(QMainWindow& window, QString managerName)
    : m_window(&window)
    , m_managerName(std::move(managerName)) {}

QString ToolbarLayoutControl::formName() const {
    return m_window ? m_window->objectName() : QString();
}

int ToolbarLayoutControl::itemCount(int) const {
    // Counts direct QToolBar children only, the same set that captureToolbars walks; zero once the
    // window is gone.
    return m_window ? static_cast<int>(m_window->findChildren<QToolBar*>(
                                                   QString(), Qt::FindDirectChildrenOnly)
                                           .size())
                    : 0;
}

Result<QString> ToolbarLayoutControl::layoutText(int) const {
    if (!m_window)
        return fail(QStringLiteral("The window is gone."));
    ControlLayout layout{m_managerName, kToolbarsKind, {}};
    const QList<ToolbarState> bars = captureToolbars(*m_window);
    for (int i = 0; i < bars.size(); ++i) {
        const ToolbarState& bar = bars.at(i);
        // Sections are named Bar0, Bar1 ... in capture order; applying reads them in section
        // order, so that order carries the toolbar order.
        LayoutSection section{QStringLiteral("Bar%1").arg(i), {}};
        section.setValue(QStringLiteral("Name"), bar.name);
        section.setValue(QStringLiteral("Visible"), boolText(bar.visible));
        // The area is written as the integer value of Qt::ToolBarArea.
        section.setValue(QStringLiteral("Area"), QString::number(bar.area));
        section.setValue(QStringLiteral("LineBreak"), boolText(bar.lineBreak));
        layout.sections.append(section);
    }
    // The form name is the window's object name as it is at save time.
    return serialiseControlLayout(formName(), layout);
}

Result<void> ToolbarLayoutControl::applyLayoutText(int, const QString& text) {
    if (!m_window)
        return fail(QStringLiteral("The window is gone."));
    Result<StoredLayout<ControlLayout>> parsed = parseControlLayout(text);
    if (!parsed)
        return parsed.failure();
    // The kind check keeps a layout saved for another control from being read as toolbars.
    if (parsed->layout.kind != kToolbarsKind)
        return fail(QStringLiteral("The stored layout is not one of toolbars."));
    QList<ToolbarState> bars;
    for (const LayoutSection& section : parsed->layout.sections) {
        bool areaOk = false;
        const int area = section.value(QStringLiteral("Area")).toInt(&areaOk);
        const QString visible = section.value(QStringLiteral("Visible"));
        const QString lineBreak = section.value(QStringLiteral("LineBreak"));
        // Both flags must be exactly "true" or "false" in lowercase.
        const bool flagsOk = (visible == u"true" || visible == u"false") &&
                             (lineBreak == u"true" || lineBreak == u"false");
        const QString name = section.value(QStringLiteral("Name"));
        // Any damaged section fails the whole apply before applyToolbars is called, so the window
        // keeps its current bars; an unknown area number passes here and is checked by
        // applyToolbars.
        if (!areaOk || !flagsOk || name.isEmpty())
            return fail(QStringLiteral("The stored toolbar \"%1\" is damaged.").arg(section.name));
        bars.append({name, visible == u"true", area, lineBreak == u"true"});
    }
    return applyToolbars(*m_window, bars);
}

} // namespace tovik::grids
