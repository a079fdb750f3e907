/*
 * The table view of a grid: a QTreeView subclass paints the rows of a GridRowModel under a
 * GridHeader, with a group panel above and a footer and filter bar below. The view keeps the
 * column design, sort keys, group columns, filter and footer summaries, all keyed by design column
 * index; each apply step hands that state to the row model, and each refresh step redraws the
 * header, footer, filter bar or group panel from it. In grid mode the model passes the source rows
 * through unsorted, ungrouped and unfiltered, and footer values, filter value lists and typed
 * search come from the provider callbacks instead. The current record is kept in step both ways
 * with the data set: its notifier moves the tree, tree moves call moveTo, and m_following stops
 * the echo. Layouts are captured from and applied to the same state.
 */
#include "grids/grid_table_view.h"

#include "engine/data_set.h"
#include "engine/data_set_model.h"
#include "engine/data_set_notifier.h"
#include "engine/text_functions.h"
#include "grids/column_summary.h"
#include "grids/filter_builder_dialog.h"
#include "grids/filter_match.h"
#include "grids/grid_filter_popup.h"
#include "grids/grid_header.h"
#include "grids/grid_view_parts.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tovik::grids {

namespace {

// Width of the slot at the right of each row's indentation where the current-row arrow is drawn;
// the constructor makes the indentation two pixels wider than this.
constexpr int kIndicatorWidth = 14;
// Milliseconds after the last typed character beyond which keyboardSearch starts a new search text
// instead of extending the old one.
constexpr int kSearchPauseMs = 1000;

// Field and column names are matched without regard to case everywhere in the view, so "NOMBRE"
// and "Nombre" name the same column.
bool sameName(const QString& left, const QString& right) {
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

} // namespace

// The tree under the header: grid lines, group rows in bold over a tint, the row indicator in
// the indentation, Enter and double-click to activate a record, typing to search.
class GridTableView::Tree : public QTreeView {
public:
    // Holds a reference to its owner and calls into it for activation, navigation, search and
    // current-row changes.
    explicit Tree(GridTableView& owner)
        : QTreeView(&owner)
        , m_owner(owner) {}

    // Both are copied from the settings by applySettings and only read while painting.
    GridLines gridLines = GridLines::Both;
    bool indicator = true;

    // Replaces QTreeView's typed search with the owner's, which searches one chosen field and, in
    // grid mode, asks the data source.
    void keyboardSearch(const QString& search) override { m_owner.keyboardSearch(search); }

protected:
    // Enter on a current index activates it (toggling a group or reporting the record), and
    // Ctrl+Home/End go through navigate so they land on the first or last record in shown order
    // rather than on whatever tree row comes first or last; other keys keep the tree's handling.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && currentIndex().isValid()) {
            m_owner.activate(currentIndex());
            return;
        }
        const bool control = event->modifiers().testFlag(Qt::ControlModifier);
        if (control && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
            m_owner.navigate(event->key() == Qt::Key_Home ? NavigateStep::First
                                                          : NavigateStep::Last);
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    // A double-click on a record activates it; on a group row or empty space the tree's own
    // handling runs, which toggles a group because expandsOnDoubleClick is on.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && !m_owner.m_rows->isGroupRow(index)) {
            m_owner.activate(index);
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);
    }

    // The base class paints the row first, then the tint and grid lines go on top. A group row
    // always gets its bottom line, even with horizontal lines off, and never vertical lines, since
    // its first column spans the whole row.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        const bool group = m_owner.m_rows->isGroupRow(index);
        QStyleOptionViewItem shown = option;
        if (group)
            shown.font.setBold(true);
        QTreeView::drawRow(painter, shown, index);
        // Saved and restored so the pen set for the lines does not reach later painting.
        painter->save();
        if (group)
            painter->fillRect(option.rect, QColor(0, 0, 0, 14));
        painter->setPen(palette().color(QPalette::Midlight));
        const bool horizontal = gridLines == GridLines::Both || gridLines == GridLines::Horizontal;
        const bool vertical = gridLines == GridLines::Both || gridLines == GridLines::Vertical;
        if (horizontal || group)
            painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(),
                              option.rect.bottom());
        if (vertical && !group) {
            const QHeaderView* head = header();
            for (int logical = 0; logical < head->count(); ++logical) {
                if (head->isSectionHidden(logical))
                    continue;
                // The right edge of each shown section in viewport coordinates, so the lines
                // follow horizontal scrolling and moved sections.
                const int x =
                    head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
                painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
            }
        }
        painter->restore();
    }

    // Group rows keep the standard expand/collapse branch; a record row's indentation holds only
    // the arrow, drawn on the current row. Row and parent are compared rather than the index
    // itself because with cell selection the current index may be in another column.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override {
        if (m_owner.m_rows->isGroupRow(index)) {
            QTreeView::drawBranches(painter, rect, index);
            return;
        }
        if (!indicator || index.row() != currentIndex().row() ||
            index.parent() != currentIndex().parent())
            return;
        // The rightmost kIndicatorWidth pixels of the branch rectangle: for a rectangle from x 0
        // to 15, the slot starts at 15 - 14 + 1 = 2 and is 14 wide, and the right-pointing
        // triangle, 6 by 8, is centred in it.
        const QRect slot(rect.right() - kIndicatorWidth + 1, rect.top(), kIndicatorWidth,
                         rect.height());
        const QPointF centre = QRectF(slot).center();
        QPolygonF arrow;
        arrow << QPointF(centre.x() - 3, centre.y() - 4) << QPointF(centre.x() + 3, centre.y())
              << QPointF(centre.x() - 3, centre.y() + 4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::Text));
        painter->drawPolygon(arrow);
        painter->restore();
    }

    // The whole viewport is repainted so the arrow leaves the previous row; the owner is then
    // told, which may move the data set.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTreeView::currentChanged(current, previous);
        viewport()->update();
        m_owner.treeCurrentChanged(current);
    }

private:
    GridTableView& m_owner;
};

// The header is created with the tree as its parent before the tree is told to use it, and the
// footer receives the header; the footer is repainted when the rows scroll sideways.
GridTableView::GridTableView(QWidget* parent)
    : GridViewBase(parent)
    , m_rows(new GridRowModel(this))
    , m_tree(new Tree(*this))
    , m_header(new GridHeader(m_tree))
    , m_groupPanel(new GroupPanel(this))
    , m_footer(new FooterBar(m_header, this))
    , m_filterBar(new FilterBar(this)) {
    setObjectName(QStringLiteral("TableView"));
    m_tree->setObjectName(QStringLiteral("Rows"));
    m_tree->setAccessibleName(QStringLiteral("Records"));
    setFocusProxy(m_tree); // focusing the view puts the keyboard on its rows
    m_tree->setHeader(m_header);
    m_tree->setModel(m_rows);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    // Records are never edited in the grid; every cell is read-only.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setExpandsOnDoubleClick(true);
    // Leaves room for the indicator slot plus two pixels in each row's indentation.
    m_tree->setIndentation(kIndicatorWidth + 2);
    m_tree->setItemsExpandable(true);
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item { padding: 3px 4px; }"));

    // From top to bottom: group panel, rows (the only part that stretches), footer, filter bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBar);

    // After a rebuild the group expansion, current row and footer are restored by rowsRebuilt.
    connect(m_rows, &GridRowModel::rowsRebuilt, this, &GridTableView::rowsRebuilt);
    // Outside grid mode the footer summarises the shown rows, so added or removed rows change it.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &GridTableView::refreshFooter);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &GridTableView::refreshFooter);
    // In grid mode the summaries come from the data source: asked again when rows are read,
    // posted or deleted (see setSource), not whenever a row's values are fetched.
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_gridMode)
            refreshFooter();
    });
    // The header reports a column index; m_design.value gives an empty design for an index out of
    // range, whose empty field name showFilterPopup then looks up.
    connect(m_header, &GridHeader::sortClicked, this, &GridTableView::sortClicked);
    connect(m_header, &GridHeader::filterButtonClicked, this,
            [this](int column) { showFilterPopup(m_design.value(column).fieldName); });
    connect(m_header, &QWidget::customContextMenuRequested, this, &GridTableView::headerMenu);
    // Horizontal scrolling moves the sections, so the filter buttons are placed again and the
    // footer cells repainted to match.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->placeFilterButtons();
        m_footer->update();
    });
    // The user's collapses and expansions are remembered by group key so a rebuild can restore
    // them; changes made by restoreExpansion itself are skipped through m_restoring. Each key sits
    // in at most one of the two sets.
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_restoring)
            return;
        m_collapsed.insert(m_rows->groupKey(index));
        m_expanded.remove(m_rows->groupKey(index));
    });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_restoring)
            return;
        m_expanded.insert(m_rows->groupKey(index));
        m_collapsed.remove(m_rows->groupKey(index));
    });
    // groupByColumn refuses in grid mode or for a protected column; a drop it refuses changes
    // nothing.
    connect(m_groupPanel, &GroupPanel::columnDropped, this,
            [this](int column) { (void)groupByColumn(m_design.value(column).fieldName); });
    // The panel reports a place among the grouped columns; a place past the end is ignored.
    connect(m_groupPanel, &GroupPanel::ungroupClicked, this, [this](int place) {
        if (place < m_groups.size())
            ungroupColumn(m_design.value(m_groups.at(place)).fieldName);
    });
    connect(m_footer, &FooterBar::summaryChosen, this, [this](int column, SummaryKind kind) {
        setFooterSummary(m_design.value(column).fieldName, kind);
    });
    connect(m_filterBar, &FilterBar::activeToggled, this, &GridTableView::setFilterActive);
    connect(m_filterBar, &FilterBar::clearClicked, this, &GridTableView::clearFilter);
    connect(m_filterBar, &FilterBar::builderClicked, this, &GridTableView::showFilterBuilder);
    // Settings go to the tree and header first, so the indicator and grid lines are right from the
    // first paint.
    applySettings();
    refreshGroupPanel();
    refreshFilterBar();
}

// The data set's notifier may outlive the view; dropping these connections keeps its signals from
// reaching a view being destroyed.
GridTableView::~GridTableView() {
    for (const QMetaObject::Connection& connection : m_sourceConnections)
        disconnect(connection);
    // The tree calls back into this view; it goes while the view is still whole.
    delete m_popup;
    delete m_tree;
}

QTreeView* GridTableView::treeView() const {
    return m_tree;
}

// ---- columns and source -------------------------------------------------------------------

void GridTableView::setColumns(const QList<ColumnDesign>& columns) {
    // A new design makes every index-keyed piece of state meaningless, so sort keys, groups,
    // filter, summaries, footer alignments and remembered widths are all reset.
    m_design = columns;
    m_sortKeys.clear();
    m_groups.clear();
    m_filter = {};
    // One summary slot per column, so setFooterSummary and refreshFooter can index it by column.
    m_summaries = QList<SummaryKind>(columns.size(), SummaryKind::None);
    m_footerAlignments.clear();
    m_hiddenWidths.clear();
    for (const ColumnDesign& column : columns) {
        m_footerAlignments << column.alignment;
        m_hiddenWidths << column.width;
    }
    // The first column counts the rows unless it must not show anything of its values.
    if (!columns.isEmpty() && !columns.first().protectedValues)
        m_summaries[0] = SummaryKind::Count;
    // The columns go to the row model before the header sections below are sized and hidden.
    bindColumns();
    // Example: a designed width of 40 with a caption needing 70 gives a section of 70.
    for (int column = 0; column < columns.size(); ++column) {
        // A designed width never cuts the caption under the filter button.
        m_header->resizeSection(column,
                                std::max(columns.at(column).width, m_header->captionWidth(column)));
        m_header->setSectionHidden(column, !columns.at(column).visible);
    }
    refreshHeader();
    refreshFooter();
    refreshFilterBar();
    refreshGroupPanel();
}

// Each design column becomes a bound column with its caption (the field name when empty) and its
// index in the data set's fields, -1 without a data set. The model then gets the pass-through
// flag, sort keys, groups and filter again against the new columns.
void GridTableView::bindColumns() {
    QList<BoundColumn> bound;
    for (const ColumnDesign& design : m_design) {
        BoundColumn column;
        column.fieldName = design.fieldName;
        column.caption = design.caption.isEmpty() ? design.fieldName : design.caption;
        column.alignment = design.alignment;
        column.protectedValues = design.protectedValues;
        column.sourceColumn = m_dataSet ? m_dataSet->fieldIndex(design.fieldName) : -1;
        bound << column;
    }
    m_rows->setColumns(bound);
    m_rows->setPassThrough(m_gridMode);
    applySorting();
    applyGrouping();
    applyFilter();
}

// A data set and a model are both needed; when either is missing both are dropped and the view
// shows nothing. The connections to the previous data set are cut first, so two data sets never
// drive one view.
void GridTableView::setSource(engine::DataSet* dataSet, QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    m_dataSet = dataSet && model ? dataSet : nullptr;
    m_model = m_dataSet ? model : nullptr;
    QHash<QString, int> fields;
    if (m_dataSet) {
        const QList<engine::Field>& list = m_dataSet->fields();
        for (int i = 0; i < list.size(); ++i)
            fields.insert(list.at(i).name, i);
        // The data set's current record moves the tree; posted and deleted records change the
        // summaries, which in grid mode are asked of the data source only at these points and when
        // rows change.
        m_sourceConnections << connect(&m_dataSet->notifier(),
                                       &engine::DataSetNotifier::currentChanged, this,
                                       &GridTableView::followDataSet);
        m_sourceConnections << connect(&m_dataSet->notifier(), &engine::DataSetNotifier::posted,
                                       this, &GridTableView::refreshFooter);
        m_sourceConnections << connect(&m_dataSet->notifier(), &engine::DataSetNotifier::deleted,
                                       this, &GridTableView::refreshFooter);
        // A data set can go before the view; the view then shows nothing.
        m_sourceConnections << connect(&m_dataSet->notifier(), &QObject::destroyed, this,
                                       [this] { setSource(nullptr, nullptr); });
    }
    // The model gets the source model, the role its values are read with, and a map from each
    // field name to its index in the data set.
    m_rows->setSource(m_model, engine::DataSetModel::ValueRole, fields);
    bindColumns();
    if (m_dataSet)
        selectSourceRow(m_dataSet->recNo());
}

// The first design column bound to the field, matched without regard to case; -1 when none is.
int GridTableView::columnIndex(const QString& fieldName) const {
    for (int column = 0; column < m_design.size(); ++column)
        if (sameName(m_design.at(column).fieldName, fieldName))
            return column;
    return -1;
}

// A field counts as known when a column shows it or the data set has it, so a filter may name a
// field that has no column.
bool GridTableView::knownField(const QString& fieldName) const {
    return columnIndex(fieldName) >= 0 || (m_dataSet && m_dataSet->hasField(fieldName));
}

// Only design columns flagged protectedValues make a field protected here; a data set field with
// no column never is.
bool GridTableView::isProtectedField(const QString& fieldName) const {
    for (const ColumnDesign& column : m_design)
        if (column.protectedValues && sameName(column.fieldName, fieldName))
            return true;
    return false;
}

// Falls back to the field name itself when no column shows it or the column's caption is empty.
QString GridTableView::captionOf(const QString& fieldName) const {
    const int column = columnIndex(fieldName);
    if (column < 0)
        return fieldName;
    const ColumnDesign& design = m_design.at(column);
    return design.caption.isEmpty() ? design.fieldName : design.caption;
}

// ---- sorting ------------------------------------------------------------------------------

void GridTableView::clickHeader(const QString& fieldName, bool addToSorted) {
    // The same as clicking the column's header; a field without a column is ignored.
    const int column = columnIndex(fieldName);
    if (column >= 0)
        sortClicked(column, addToSorted);
}

// A click sorts by the column alone (again: descending; a third time: not at all); Shift+click
// adds it to the sorted columns or turns it the same way.
void GridTableView::sortClicked(int column, bool addToSorted) {
    // Unsortable and protected columns ignore clicks.
    const ColumnDesign& design = m_design.value(column);
    if (column < 0 || column >= m_design.size() || !design.sortable || design.protectedValues)
        return;
    const auto it = std::find_if(m_sortKeys.begin(), m_sortKeys.end(),
                                 [column](const SortKey& key) { return key.column == column; });
    const bool sorted = it != m_sortKeys.end();
    // Trace: with no keys, a click on A gives [A asc]; a second click, A being the only key, [A
    // desc]; a third, []. A Shift+click on B from [A asc] gives [A asc, B asc]; a plain click on A
    // from that list resets to [A asc], because A is not the only key.
    if (addToSorted || (sorted && m_sortKeys.size() == 1)) {
        if (!sorted)
            m_sortKeys.append({column, SortOrder::Ascending});
        else if (it->order == SortOrder::Ascending)
            it->order = SortOrder::Descending;
        else
            m_sortKeys.erase(it);
    } else {
        m_sortKeys = {{column, SortOrder::Ascending}};
    }
    applySorting();
    Q_EMIT sortingChanged();
}

// Field names in sort key order, the first key sorting first.
QList<QPair<QString, SortOrder>> GridTableView::sorting() const {
    QList<QPair<QString, SortOrder>> list;
    for (const SortKey& key : m_sortKeys)
        list.append({m_design.at(key.column).fieldName, key.order});
    return list;
}

// All or nothing: the keys are collected first and replace the current ones only when every entry
// passes; entries with SortOrder::None are accepted and left out.
Result<void> GridTableView::setSorting(const QList<QPair<QString, SortOrder>>& sorting) {
    QList<SortKey> keys;
    for (const auto& [fieldName, order] : sorting) {
        const int column = columnIndex(fieldName);
        if (column < 0)
            return fail(QStringLiteral("The view has no column for the field %1.").arg(fieldName));
        if (m_design.at(column).protectedValues)
            return fail(QStringLiteral("The column %1 can't be sorted.").arg(captionOf(fieldName)));
        if (order != SortOrder::None)
            keys.append({column, order});
    }
    m_sortKeys = keys;
    applySorting();
    Q_EMIT sortingChanged();
    return {};
}

// In grid mode the model is not given the keys, since it passes the source's rows through in the
// source's order; the header's sort marks always follow m_sortKeys.
void GridTableView::applySorting() {
    if (!m_gridMode)
        m_rows->setSortKeys(m_sortKeys);
    refreshHeader();
}

// ---- grouping -----------------------------------------------------------------------------

QStringList GridTableView::groupedFields() const {
    // In grouping order, outermost group first.
    QStringList fields;
    for (const int column : m_groups)
        fields << m_design.at(column).fieldName;
    return fields;
}

// place is the level among the grouped columns; a negative one or one past the end appends.
// Grouping an already grouped column moves it: with groups [2, 5], column 5 at place 0 first
// becomes [2], then [5, 2].
Result<void> GridTableView::groupByColumn(const QString& fieldName, int place) {
    const int column = columnIndex(fieldName);
    if (column < 0)
        return fail(QStringLiteral("The view has no column for the field %1.").arg(fieldName));
    if (m_gridMode)
        return fail(QStringLiteral("Rows can't be grouped while the data source sorts and "
                                   "filters them."));
    if (m_design.at(column).protectedValues)
        return fail(QStringLiteral("The column %1 can't be grouped.").arg(captionOf(fieldName)));
    m_groups.removeAll(column);
    m_groups.insert(place < 0 || place > m_groups.size() ? m_groups.size() : place, column);
    // With columnHidingOnGrouping a grouped column's values are shown by its group rows, so its
    // section is hidden.
    if (m_settings.columnHidingOnGrouping)
        m_header->setSectionHidden(column, true);
    // Remembered expansion belongs to the old grouping's keys, so it is dropped.
    m_collapsed.clear();
    m_expanded.clear();
    applyGrouping();
    Q_EMIT groupingChanged();
    return {};
}

// A field that has no column or is not grouped is ignored.
void GridTableView::ungroupColumn(const QString& fieldName) {
    const int column = columnIndex(fieldName);
    if (column < 0 || !m_groups.contains(column))
        return;
    m_groups.removeAll(column);
    if (m_settings.columnHidingOnGrouping)
        m_header->setSectionHidden(column, false);
    m_collapsed.clear();
    m_expanded.clear();
    applyGrouping();
    Q_EMIT groupingChanged();
}

// The model gets no groups in grid mode. Root decoration stays on while the indicator is wanted,
// since the arrow is drawn in the indentation of top-level rows.
void GridTableView::applyGrouping() {
    m_rows->setGroupColumns(m_gridMode ? QList<int>() : m_groups);
    m_tree->setRootIsDecorated(!m_groups.isEmpty() || m_settings.indicator);
    refreshGroupPanel();
}

// Remembers the wish so the panel can come back when grid mode ends.
void GridTableView::setGroupPanelVisible(bool on) {
    m_groupPanelWanted = on;
    refreshGroupPanel();
}

// Never shown in grid mode; otherwise shown when asked for or while any column is grouped.
void GridTableView::refreshGroupPanel() {
    QStringList captions;
    for (const int column : m_groups)
        captions << captionOf(m_design.at(column).fieldName);
    m_groupPanel->setGroups(captions);
    m_groupPanel->setVisible(!m_gridMode && (m_groupPanelWanted || !m_groups.isEmpty()));
}

// ---- grid mode ----------------------------------------------------------------------------

void GridTableView::setGridMode(bool on) {
    // Switching to the mode already set does nothing.
    if (on == m_gridMode)
        return;
    if (on && !m_groups.isEmpty()) {
        // The data source can't group: every grouped column goes back among the shown ones.
        for (const int column : m_groups)
            m_header->setSectionHidden(column, false);
        m_groups.clear();
        Q_EMIT groupingChanged();
    }
    // Set before the apply steps, each of which reads it. The sort keys and filter stay in the
    // view; only where they take effect changes.
    m_gridMode = on;
    m_rows->setPassThrough(on);
    applySorting();
    applyGrouping();
    applyFilter();
}

// ---- filter -------------------------------------------------------------------------------

Result<void> GridTableView::validateFilter(const ViewFilter& filter) const {
    // The first failing condition is reported and the rest are not looked at. A condition carrying
    // more values than its operator needs passes, and operators whose count is zero or below are
    // not checked for values.
    for (const FilterCondition& condition : filter.conditions) {
        if (!knownField(condition.fieldName))
            return fail(QStringLiteral("The filter names the field %1, which the view does not "
                                       "have.")
                            .arg(condition.fieldName));
        if (isProtectedField(condition.fieldName))
            return fail(QStringLiteral("The column %1 can't be filtered.")
                            .arg(captionOf(condition.fieldName)));
        const int count = operatorValueCount(condition.op);
        if (count > 0 && condition.values.size() < count)
            return fail(QStringLiteral("The filter's condition on %1 lacks a value.")
                            .arg(captionOf(condition.fieldName)));
    }
    return {};
}

// A filter that fails validation leaves the current one in place.
Result<void> GridTableView::setFilter(const ViewFilter& filter) {
    const Result<void> valid = validateFilter(filter);
    if (!valid)
        return valid;
    m_filter = filter;
    applyFilter();
    Q_EMIT filterChanged();
    return {};
}

// Setting the state it already has does nothing, so filterChanged is emitted only for a real
// change.
void GridTableView::setFilterActive(bool on) {
    if (m_filter.active == on)
        return;
    m_filter.active = on;
    applyFilter();
    Q_EMIT filterChanged();
}

// An empty filter is left alone and emits nothing.
void GridTableView::clearFilter() {
    if (m_filter.isEmpty())
        return;
    m_filter = {};
    applyFilter();
    Q_EMIT filterChanged();
}

// Uses column captions instead of field names.
QString GridTableView::filterText() const {
    return filterDisplayText(m_filter, [this](const QString& f) { return captionOf(f); });
}

// In grid mode the model gets an empty filter, since the data source filters; the filter bar and
// the header buttons still show m_filter.
void GridTableView::applyFilter() {
    m_rows->setFilter(m_gridMode ? ViewFilter() : m_filter);
    refreshFilterBar();
    refreshHeader();
}

// The bar stays visible while the filter has conditions, active or not, so a switched-off filter
// can be switched on again.
void GridTableView::refreshFilterBar() {
    m_filterBar->setFilter(filterText(), m_filter.active);
    m_filterBar->setVisible(!m_filter.isEmpty());
}

// A protected or unknown field gets no values. A set valueListProvider answers instead of the
// local rows. Locally each non-blank value of the source rows is taken, sorted by
// compareGridValues, and neighbours that compare equal are merged, keeping the first one's text:
// values 3, 1, 3 give 1, 3.
QList<FilterValue> GridTableView::filterValues(const QString& fieldName) const {
    const int column = columnIndex(fieldName);
    if (column < 0 || m_design.at(column).protectedValues)
        return {};
    if (valueListProvider)
        return valueListProvider(m_design.at(column).fieldName);
    QList<FilterValue> values;
    const int rows = m_model ? m_model->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QVariant value = m_rows->value(row, column);
        if (isBlankValue(value))
            continue;
        values.append({value, m_rows->text(row, column)});
    }
    std::stable_sort(values.begin(), values.end(), [](const FilterValue& a, const FilterValue& b) {
        return compareGridValues(a.value, b.value) < 0;
    });
    const auto last =
        std::unique(values.begin(), values.end(), [](const FilterValue& a, const FilterValue& b) {
            return compareGridValues(a.value, b.value) == 0;
        });
    values.erase(last, values.end());
    return values;
}

// Works on a copy of the filter with this column's conditions replaced, and setFilter validates
// the whole result, so a refusal leaves the filter unchanged. Callers pass no conditions to clear
// the column's filter.
Result<void> GridTableView::setColumnFilter(const QString& fieldName,
                                            const QList<FilterCondition>& conditions) {
    const int column = columnIndex(fieldName);
    if (column < 0)
        return fail(QStringLiteral("The view has no column for the field %1.").arg(fieldName));
    if (m_design.at(column).protectedValues || !m_design.at(column).filterable)
        return fail(QStringLiteral("The column %1 can't be filtered.").arg(captionOf(fieldName)));
    ViewFilter filter = m_filter;
    setColumnConditions(filter, m_design.at(column).fieldName, conditions);
    return setFilter(filter);
}

// The field name is spelled as the column spells it. No values clears the column; one value
// filters by Equal, several by InList.
Result<void> GridTableView::setColumnFilterValues(const QString& fieldName,
                                                  const QVariantList& values) {
    const int column = columnIndex(fieldName);
    const QString field = column >= 0 ? m_design.at(column).fieldName : fieldName;
    if (values.isEmpty())
        return setColumnFilter(field, {});
    const FilterOperator op = values.size() == 1 ? FilterOperator::Equal : FilterOperator::InList;
    return setColumnFilter(field, {{field, op, values}});
}

// Only one popup is open at a time. Values of the column's Equal and InList conditions come
// checked. Each choice goes through setColumnFilter, whose refusals are dropped. The popup opens
// under the column's filter button, or under the section's left edge when the button is not shown.
void GridTableView::showFilterPopup(const QString& fieldName) {
    const int column = columnIndex(fieldName);
    if (column < 0 || m_design.at(column).protectedValues || !m_design.at(column).filterable)
        return;
    if (m_popup)
        m_popup->close();
    const QString field = m_design.at(column).fieldName;
    QVariantList checked;
    for (const FilterCondition& condition : m_filter.conditions)
        if (sameName(condition.fieldName, field) &&
            (condition.op == FilterOperator::Equal || condition.op == FilterOperator::InList))
            checked << condition.values;
    auto* popup = new FilterPopup(captionOf(field), filterValues(field), checked, this);
    m_popup = popup;
    connect(popup, &FilterPopup::allChosen, this,
            [this, field] { (void)setColumnFilter(field, {}); });
    connect(popup, &FilterPopup::customChosen, this, &GridTableView::showFilterBuilder);
    connect(popup, &FilterPopup::blanksChosen, this, [this, field] {
        (void)setColumnFilter(field, {{field, FilterOperator::Blank, {}}});
    });
    connect(popup, &FilterPopup::nonBlanksChosen, this, [this, field] {
        (void)setColumnFilter(field, {{field, FilterOperator::NonBlank, {}}});
    });
    connect(popup, &FilterPopup::valuesChosen, this, [this, field](const QVariantList& values) {
        (void)setColumnFilterValues(field, values);
    });
    QWidget* anchor = m_header->filterButton(column);
    const QPoint at = anchor && anchor->isVisible()
                          ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                          : m_header->mapToGlobal(QPoint(m_header->sectionViewportPosition(column),
                                                         m_header->height()));
    popup->move(at);
    popup->show();
}

// Only filterable, unprotected columns are offered. An accepted filter is switched on, whatever
// its state before.
void GridTableView::showFilterBuilder() {
    QList<QPair<QString, QString>> offered;
    for (const ColumnDesign& column : m_design)
        if (column.filterable && !column.protectedValues)
            offered.append({column.fieldName, captionOf(column.fieldName)});
    FilterBuilderDialog dialog(offered, m_filter, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ViewFilter chosen = dialog.filter();
    chosen.active = true;
    (void)setFilter(chosen);
}

// ---- footer -------------------------------------------------------------------------------

void GridTableView::setFooterSummary(const QString& fieldName, SummaryKind kind) {
    // Protected and unknown columns keep their summary.
    const int column = columnIndex(fieldName);
    if (column < 0 || m_design.at(column).protectedValues)
        return;
    m_summaries[column] = kind;
    refreshFooter();
}

// An unknown field gives the footer the index -1.
QString GridTableView::footerText(const QString& fieldName) const {
    return m_footer->text(columnIndex(fieldName));
}

// Items are the columns with a summary that are not protected; itemColumns maps item i to its
// column. Example: summaries [Count, None, Sum] give items for columns 0 and 2, and value 1
// becomes the text of column 2. Without a provider value, values.value gives an invalid value.
void GridTableView::refreshFooter() {
    QStringList texts(m_design.size());
    QList<ColumnLayout> items;
    QList<int> itemColumns;
    for (int column = 0; column < m_design.size(); ++column) {
        if (m_summaries.value(column) == SummaryKind::None || m_design.at(column).protectedValues)
            continue;
        ColumnLayout item;
        item.name = m_design.at(column).name;
        item.fieldName = m_design.at(column).fieldName;
        item.footerSummary = m_summaries.at(column);
        items << item;
        itemColumns << column;
    }
    QList<QVariant> values;
    if (m_gridMode) {
        // The data source summarises; reading every row here would fetch the whole table.
        if (summaryProvider && !items.isEmpty())
            values = summaryProvider(items);
    } else {
        // Only the rows shown are summarised, so a filter or collapsed source rows change the
        // result as the model defines its shown rows.
        const QList<int> rows = m_rows->shownSourceRows();
        for (const int column : itemColumns) {
            QVariantList cells;
            cells.reserve(rows.size());
            for (const int row : rows)
                cells << m_rows->value(row, column);
            values << computeSummary(m_summaries.at(column), cells,
                                     m_settings.summariesIgnoreEmpty);
        }
    }
    for (int i = 0; i < itemColumns.size(); ++i)
        texts[itemColumns.at(i)] = summaryText(m_summaries.at(itemColumns.at(i)), values.value(i));
    // Protected columns are marked not choosable so no summary can be picked for them.
    QList<bool> choosable;
    for (const ColumnDesign& column : m_design)
        choosable << !column.protectedValues;
    m_footer->setChoosable(choosable);
    m_footer->setTexts(texts, m_footerAlignments);
}

// ---- header -------------------------------------------------------------------------------

void GridTableView::refreshHeader() {
    // Each sorted column gets its order and its place among the keys: keys [(3, Desc), (1, Asc)]
    // mark column 3 descending at place 0 and column 1 ascending at place 1, others None and -1.
    QList<SortOrder> orders(m_design.size(), SortOrder::None);
    QList<int> places(m_design.size(), -1);
    for (int place = 0; place < m_sortKeys.size(); ++place) {
        orders[m_sortKeys.at(place).column] = m_sortKeys.at(place).order;
        places[m_sortKeys.at(place).column] = place;
    }
    m_header->setSortMarks(orders, places);
    QList<bool> shown;
    QList<bool> filtering;
    QStringList captions;
    for (const ColumnDesign& column : m_design) {
        // A filter button shows only with column filtering on and on a filterable, unprotected
        // column; it is marked for any condition on the column, whether the filter is active or
        // not.
        shown << (m_settings.columnFiltering && column.filterable && !column.protectedValues);
        filtering << std::any_of(m_filter.conditions.begin(), m_filter.conditions.end(),
                                 [&column](const FilterCondition& c) {
                                     return sameName(c.fieldName, column.fieldName);
                                 });
        captions << captionOf(column.fieldName);
    }
    m_header->setFilterButtons(shown, filtering, captions);
}

// Outside any section only the column-showing entries appear. Sort entries replace the whole sort
// through setSorting, and grouping entries are offered only outside grid mode.
void GridTableView::headerMenu(const QPoint& pos) {
    const int column = m_header->logicalIndexAt(pos);
    QMenu menu(this);
    if (column >= 0) {
        const ColumnDesign& design = m_design.at(column);
        const QString field = design.fieldName;
        const bool canSort = design.sortable && !design.protectedValues;
        QAction* ascending = menu.addAction(QStringLiteral("Sort ascending"));
        ascending->setEnabled(canSort);
        connect(ascending, &QAction::triggered, this, [this, field] {
            (void)setSorting({{field, SortOrder::Ascending}});
        });
        QAction* descending = menu.addAction(QStringLiteral("Sort descending"));
        descending->setEnabled(canSort);
        connect(descending, &QAction::triggered, this, [this, field] {
            (void)setSorting({{field, SortOrder::Descending}});
        });
        connect(menu.addAction(QStringLiteral("Clear sorting")), &QAction::triggered, this,
                [this] { (void)setSorting({}); });
        if (!m_gridMode) {
            menu.addSeparator();
            if (m_groups.contains(column)) {
                connect(menu.addAction(QStringLiteral("Remove grouping by this column")),
                        &QAction::triggered, this, [this, field] { ungroupColumn(field); });
            } else {
                QAction* group = menu.addAction(QStringLiteral("Group by this column"));
                group->setEnabled(!design.protectedValues);
                connect(group, &QAction::triggered, this,
                        [this, field] { (void)groupByColumn(field); });
            }
        }
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("Hide this column")), &QAction::triggered, this,
                [this, column] {
                    // The width is remembered before hiding so showing the column again restores
                    // it.
                    m_hiddenWidths[column] = m_header->sectionSize(column);
                    m_header->setSectionHidden(column, true);
                });
    }
    // Lists the hidden columns; an entry shows its column again at its remembered width, or 100
    // when none is remembered.
    QMenu* show = menu.addMenu(QStringLiteral("Show column"));
    for (int hidden = 0; hidden < m_design.size(); ++hidden) {
        if (!m_header->isSectionHidden(hidden))
            continue;
        connect(show->addAction(captionOf(m_design.at(hidden).fieldName)), &QAction::triggered,
                this, [this, hidden] {
                    m_header->setSectionHidden(hidden, false);
                    m_header->resizeSection(hidden, m_hiddenWidths.value(hidden, 100));
                });
    }
    show->setEnabled(!show->isEmpty());
    if (!m_gridMode) {
        QAction* panel = menu.addAction(QStringLiteral("Show the group panel"));
        panel->setCheckable(true);
        panel->setChecked(m_groupPanel->isVisible());
        connect(panel, &QAction::toggled, this, &GridTableView::setGroupPanelVisible);
    }
    // exec blocks until the menu closes; the actions' lambdas hold this and the field or column by
    // value.
    menu.exec(m_header->mapToGlobal(pos));
}

// ---- settings -----------------------------------------------------------------------------

void GridTableView::setSettings(const ViewSettings& settings) {
    // Replaces all settings at once and applies them.
    m_settings = settings;
    applySettings();
    Q_EMIT settingsChanged();
}

// Pushes the settings to the tree, header and model, then redraws header and footer. With
// groupsAlwaysExpanded every group is opened now; later rebuilds keep them open through
// restoreExpansion.
void GridTableView::applySettings() {
    m_tree->indicator = m_settings.indicator;
    m_tree->gridLines = m_settings.gridLines;
    m_tree->setRootIsDecorated(!m_groups.isEmpty() || m_settings.indicator);
    m_tree->setTextElideMode(m_settings.cellEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
    m_tree->setSelectionBehavior(m_settings.cellSelect ? QAbstractItemView::SelectItems
                                                       : QAbstractItemView::SelectRows);
    m_header->setStretchLastSection(m_settings.columnAutoWidth);
    m_rows->setCellHints(m_settings.cellHints);
    refreshHeader();
    refreshFooter();
    if (m_settings.groupsAlwaysExpanded)
        m_tree->expandAll();
    m_tree->viewport()->update();
}

// Dropping the remembered collapses keeps the groups the user had closed from shutting again at
// the next rebuild when groups open by default.
void GridTableView::expandAllGroups() {
    m_collapsed.clear();
    m_tree->expandAll();
}

// ---- layout -------------------------------------------------------------------------------

ViewLayout GridTableView::captureLayout() const {
    // A hidden column reports its remembered width, a shown one its current section size. The
    // position is the section's visual index, the sort index its place among the keys, and the
    // group index its place among the groups, -1 when not grouped.
    ViewLayout layout;
    layout.viewName = viewName();
    layout.kind = ViewKind::Table;
    for (int column = 0; column < m_design.size(); ++column) {
        const ColumnDesign& design = m_design.at(column);
        ColumnLayout item;
        item.name = design.name;
        item.fieldName = design.fieldName;
        item.caption = design.caption;
        item.visible = !m_header->isSectionHidden(column);
        item.width = item.visible ? m_header->sectionSize(column) : m_hiddenWidths.value(column);
        item.position = m_header->visualIndex(column);
        item.alignment = design.alignment;
        item.footerAlignment = m_footerAlignments.value(column);
        item.footerSummary = m_summaries.value(column);
        for (int place = 0; place < m_sortKeys.size(); ++place) {
            if (m_sortKeys.at(place).column != column)
                continue;
            item.sortOrder = m_sortKeys.at(place).order;
            item.sortIndex = place;
        }
        item.groupIndex = static_cast<int>(m_groups.indexOf(column));
        layout.columns << item;
    }
    layout.filter = m_filter;
    // The settings are saved as table view properties.
    layout.properties = settingsToProperties(m_settings, ViewKind::Table);
    return layout;
}

// Everything is checked before anything changes, so a layout that can't be applied leaves the
// view as it was.
Result<void> GridTableView::applyLayout(const ViewLayout& layout) {
    // Banded layouts are taken as table layouts. Each layout column is matched to a design column
    // by column name first, then by field name; one matched twice is refused.
    if (layout.kind != ViewKind::Table && layout.kind != ViewKind::Banded)
        return fail(QStringLiteral("The layout is not one of a table view."));
    QList<int> targets; // the design column of each layout column
    QList<ColumnDesign> design = m_design;
    for (const ColumnLayout& item : layout.columns) {
        int column = -1;
        for (int i = 0; i < m_design.size() && column < 0; ++i)
            if (!item.name.isEmpty() && sameName(m_design.at(i).name, item.name))
                column = i;
        if (column < 0)
            column = columnIndex(item.fieldName);
        if (column < 0 || targets.contains(column))
            return fail(QStringLiteral("The layout names the column %1 (field %2), which the "
                                       "view does not have.")
                            .arg(item.name, item.fieldName));
        // A layout may bind a column to another field, but only to one the data set has; the
        // change goes into a copy of the design. Example: a layout column "Total" on field
        // "Importe2" for a design column "Total" on "Importe" passes only when the data set has
        // "Importe2".
        if (!item.fieldName.isEmpty() && !sameName(item.fieldName, m_design.at(column).fieldName)) {
            if (!m_dataSet || !m_dataSet->hasField(item.fieldName))
                return fail(QStringLiteral("The layout binds the column %1 to the field %2, "
                                           "which the view's data does not have.")
                                .arg(item.name, item.fieldName));
            design[column].fieldName = item.fieldName;
        }
        // A negative width is refused; 0 passes.
        if (item.width < 0)
            return fail(QStringLiteral("The layout gives the column %1 the width %2.")
                            .arg(item.name)
                            .arg(item.width));
        // Protected columns may not carry a sort, a group or a summary.
        const bool secret = m_design.at(column).protectedValues;
        if (secret && (item.sortOrder != SortOrder::None || item.groupIndex >= 0 ||
                       item.footerSummary != SummaryKind::None))
            return fail(QStringLiteral("The layout sorts, groups or summarises the column %1, "
                                       "which can't be.")
                            .arg(item.name));
        targets << column;
    }
    // The filter is validated against the design as it is before any rebinding.
    const Result<void> filterValid = validateFilter(layout.filter);
    if (!filterValid)
        return filterValid;
    // The layout's properties are read over the current settings.
    const Result<ViewSettings> settings =
        settingsFromProperties(m_settings, layout.properties, ViewKind::Table);
    if (!settings)
        return settings.failure();

    // The columns are bound again only when a field actually changed.
    const bool rebound = design != m_design;
    m_design = design;
    if (rebound)
        bindColumns();
    // Only the columns the layout lists get widths, visibility, summaries and alignments from it;
    // the sort keys and groups, however, are rebuilt from the listed columns alone.
    QList<std::pair<int, SortKey>> sortKeys;
    QList<std::pair<int, int>> groups;
    QList<std::pair<int, int>> positions;
    for (int i = 0; i < layout.columns.size(); ++i) {
        const ColumnLayout& item = layout.columns.at(i);
        const int column = targets.at(i);
        m_hiddenWidths[column] = item.width;
        m_header->setSectionHidden(column, !item.visible);
        if (item.visible)
            m_header->resizeSection(column, item.width);
        m_summaries[column] = item.footerSummary;
        m_footerAlignments[column] = item.footerAlignment;
        if (item.sortOrder != SortOrder::None)
            sortKeys.append({item.sortIndex, {column, item.sortOrder}});
        if (item.groupIndex >= 0)
            groups.append({item.groupIndex, column});
        positions.append({item.position, column});
    }
    // Stable sorts keep layout order where two indexes are equal.
    std::stable_sort(sortKeys.begin(), sortKeys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each column is moved in turn to its place, smallest position first: sorted positions [(0,
    // col 2), (1, col 0), (2, col 1)] move column 2 to 0, then column 0 to 1, then column 1 to 2.
    for (int place = 0; place < positions.size(); ++place)
        m_header->moveSection(m_header->visualIndex(positions.at(place).second), place);
    m_sortKeys.clear();
    for (const auto& entry : sortKeys)
        m_sortKeys << entry.second;
    m_groups.clear();
    // Groups in the layout are dropped in grid mode, where the source can't group.
    if (!m_gridMode)
        for (const auto& entry : groups)
            m_groups << entry.second;
    m_filter = layout.filter;
    m_settings = *settings;
    // The old expansion memory belongs to the old groups.
    m_collapsed.clear();
    m_expanded.clear();
    // Everything is applied before any signal goes out, so listeners see the whole new layout.
    applySorting();
    applyGrouping();
    applyFilter();
    applySettings();
    Q_EMIT sortingChanged();
    Q_EMIT groupingChanged();
    Q_EMIT filterChanged();
    Q_EMIT settingsChanged();
    return {};
}

// ---- rows and the current record ----------------------------------------------------------

void GridTableView::rowsRebuilt() {
    // While restoreExpansion opens and closes groups, the tree's expanded and collapsed signals
    // must not be recorded as the user's choices.
    m_restoring = true;
    restoreExpansion({});
    m_restoring = false;
    // The data set's current record is selected again in the rebuilt rows.
    if (m_dataSet && m_dataSet->isOpen())
        selectSourceRow(m_dataSet->recNo());
    refreshFooter();
}

// Walks the group rows depth first. Each group row's first column spans the row. A group opens
// when groupsAlwaysExpanded is set; when groups open by default, unless the user collapsed it;
// otherwise only when the user expanded it.
void GridTableView::restoreExpansion(const QModelIndex& parent) {
    const bool openByDefault = m_settings.groupsAlwaysExpanded || m_expandGroups;
    for (int row = 0; row < m_rows->rowCount(parent); ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        if (!m_rows->isGroupRow(index))
            return; // the rows under one parent are all groups or all records
        m_tree->setFirstColumnSpanned(row, parent, true);
        const QString key = m_rows->groupKey(index);
        const bool open = m_settings.groupsAlwaysExpanded ||
                          (openByDefault ? !m_collapsed.contains(key) : m_expanded.contains(key));
        m_tree->setExpanded(index, open);
        restoreExpansion(index);
    }
}

// Nothing happens when the row is not shown (filtered out, for one) or is already current.
void GridTableView::selectSourceRow(int row) {
    const QModelIndex index = m_rows->indexOfSourceRow(row, 0);
    if (!index.isValid())
        return;
    if (m_tree->currentIndex().isValid() && m_rows->sourceRow(m_tree->currentIndex()) == row)
        return;
    // m_following keeps the resulting currentChanged from moving the data set back.
    m_following = true;
    // Every enclosing group is opened so the record can be seen.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
    m_following = false;
}

// Called by the data set's notifier when its current record moves; the tree follows and the move
// is passed on.
void GridTableView::followDataSet(int row) {
    selectSourceRow(row);
    Q_EMIT currentRecordChanged(row);
}

// Group rows have no source row and are ignored. When the data set refuses to move, the tree goes
// back to the data set's record.
void GridTableView::treeCurrentChanged(const QModelIndex& current) {
    if (m_following)
        return;
    const int row = m_rows->sourceRow(current);
    if (row < 0)
        return;
    if (m_dataSet && m_dataSet->recNo() != row && !m_dataSet->moveTo(row)) {
        // The data set stays where it is (a change it could not post): so does the view.
        selectSourceRow(m_dataSet->recNo());
        return;
    }
    // With a data set the signal is left to followDataSet, which its notifier's currentChanged
    // reaches.
    if (!m_dataSet)
        Q_EMIT currentRecordChanged(row);
}

// With an open data set its record is current; otherwise the tree's current row gives it, which a
// group row or no current row does not.
int GridTableView::currentRecord() const {
    if (m_dataSet && m_dataSet->isOpen())
        return m_dataSet->recNo();
    return m_rows->sourceRow(m_tree->currentIndex());
}

// With an open data set only the data set moves and the tree follows it through followDataSet.
void GridTableView::setCurrentRecord(int row) {
    if (m_dataSet && m_dataSet->isOpen()) {
        m_dataSet->moveTo(row);
        return;
    }
    selectSourceRow(row);
}

// The record's place in shown order; -1 when there is no current record or it is not shown.
// Example: shown rows [4, 7, 9] and record 7 give 1.
int GridTableView::currentPosition() const {
    const int record = currentRecord();
    if (record < 0)
        return -1;
    if (m_rows->showsSourceRows())
        return record;
    return static_cast<int>(m_rows->shownSourceRows().indexOf(record));
}

int GridTableView::shownRecordCount() const {
    return m_rows->shownRowCount();
}

// Rows that fit in the viewport less one, at least 1, from the height of row 0, all rows being the
// same height: a 300-pixel viewport with 24-pixel rows gives 12 - 1 = 11.
int GridTableView::pageRows() const {
    const int rowHeight = std::max(1, m_tree->sizeHintForRow(0));
    return std::max(1, m_tree->viewport()->height() / rowHeight - 1);
}

// Moves in the order shown; when the rows are the source's own (grid mode among them) a place
// is a row, so no list of every row is built.
void GridTableView::navigate(NavigateStep step) {
    const bool ownRows = m_rows->showsSourceRows();
    const QList<int> rows = ownRows ? QList<int>() : m_rows->shownSourceRows();
    const int count = ownRows ? m_rows->shownRowCount() : static_cast<int>(rows.size());
    if (count == 0)
        return;
    const int last = count - 1;
    // Without a current record the move counts from the first place.
    const int now = std::max(0, currentPosition());
    int target = now;
    switch (step) {
    case NavigateStep::First:
        target = 0;
        break;
    case NavigateStep::Last:
        target = last;
        break;
    case NavigateStep::Prior:
        target = now - 1;
        break;
    case NavigateStep::Next:
        target = now + 1;
        break;
    case NavigateStep::PriorPage:
        target = now - pageRows();
        break;
    case NavigateStep::NextPage:
        target = now + pageRows();
        break;
    }
    // Example: shown rows [4, 7, 9] with record 7 current (place 1) and a page of 11 rows:
    // PriorPage gives -10, clamped to 0, record 4.
    target = std::clamp(target, 0, last);
    setCurrentRecord(ownRows ? target : rows.at(target));
}

// A group row toggles through its first-column index, the one the tree expands; a record is
// reported by its source row.
void GridTableView::activate(const QModelIndex& index) {
    if (m_rows->isGroupRow(index)) {
        m_tree->setExpanded(index.siblingAtColumn(0),
                            !m_tree->isExpanded(index.siblingAtColumn(0)));
        return;
    }
    const int row = m_rows->sourceRow(index);
    if (row >= 0)
        Q_EMIT recordActivated(row);
}

// The first sort key's column when it is searchable and not protected, else the first such column
// in design order; empty turns typed search off.
QString GridTableView::searchField() const {
    if (!m_sortKeys.isEmpty()) {
        const ColumnDesign& sorted = m_design.at(m_sortKeys.first().column);
        if (sorted.searchable && !sorted.protectedValues)
            return sorted.fieldName;
    }
    for (const ColumnDesign& column : m_design)
        if (column.searchable && !column.protectedValues)
            return column.fieldName;
    return {};
}

// Typed characters build a text that jumps to the first row starting with it; a pause of
// about a second starts a new text.
void GridTableView::keyboardSearch(const QString& text) {
    if (text.isEmpty())
        return;
    // The timer is invalid before the first character, so the first character also starts a new
    // text. Typing "g" and "a" within a second searches "ga"; an "r" more than a second later
    // searches "r" alone.
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > kSearchPauseMs)
        m_typed.clear();
    m_typed += text;
    m_typedAt.restart();
    const QString field = searchField();
    if (field.isEmpty())
        return;
    // In grid mode the data source locates the text through incrementalLocate; rows are not
    // scanned here.
    if (m_gridMode) {
        if (incrementalLocate)
            incrementalLocate(field, m_typed);
        return;
    }
    const int column = columnIndex(field);
    // Rows are tried in shown order, each cell's text cut to the typed length and compared by
    // engine::compareNocase; the first that gives 0 becomes current. Example: cells "Lopez" and
    // "Garza" with "Ga" typed: "Lo" does not match, "Ga" does, so Garza's row is chosen.
    const QByteArray typed = m_typed.toUtf8();
    for (const int row : m_rows->shownSourceRows()) {
        const QString value = m_rows->text(row, column);
        if (engine::compareNocase(value.left(m_typed.size()).toUtf8(), typed) == 0) {
            setCurrentRecord(row);
            return;
        }
    }
}

} // namespace tovik::grids
