/*
 * Tests GridTableView over a shown table of eight sites, with the columns name, group, amount and
 * a protected password column, at header positions 0 to 3. Each test builds a fresh Grid and
 * drives it as a user would, through header clicks, the value-list popup, the filter builder,
 * dropped headers, typing and keys. It then reads back the shown row order, filter texts, group
 * rows, captured layouts, and counts from spies on the sorting, filter, grouping, activation and
 * current-record signals. Grid mode is checked to hand sorting, filtering, value lists, summaries
 * and incremental search to the source. A protected column must never sort, group or filter, and
 * its values must never appear in any text the view shows.
 */
#include "grid_fixture.h"
#include "grids/filter_builder_dialog.h"
#include "grids/grid_filter_popup.h"
#include "grids/grid_header.h"
#include "grids/grid_view_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace tovik;
using namespace tovik::grids;
using namespace tovik::test;

// Lets ViewLayout be a QTest data column.
Q_DECLARE_METATYPE(tovik::grids::ViewLayout)

namespace {

// A column layout naming only the column and its field, with everything else left at defaults.
ColumnLayout layoutColumn(const QString& name, const QString& fieldName) {
    ColumnLayout column;
    column.name = name;
    column.fieldName = fieldName;
    return column;
}

// A table view over the sites, shown.
struct Grid {
    // Events are processed after show so the header and tree have their geometry before tests
    // click at computed points.
    Grid() {
        view.setColumns(siteColumns());
        view.setSource(&sites.table, sites.model.get());
        view.resize(700, 420);
        view.show();
        QCoreApplication::processEvents();
    }
    // Names in the order the view shows them, group rows aside.
    QStringList shown() const { return sites.shownNames(view); }

    SiteTable sites;
    GridTableView view;
};

// Types the text as key presses (QTest's own typing takes ASCII only).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

void clickHeader(GridTableView& view, int column, Qt::KeyboardModifiers modifiers = {}) {
    GridHeader* header = view.header();
    // A point 12 pixels inside the section's left edge, halfway down, in the header viewport's
    // coordinates.
    const QPoint at(header->sectionViewportPosition(column) + 12, header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

QStringList popupTexts(const FilterPopup& popup) {
    QStringList texts;
    for (int row = 0; row < popup.list()->count(); ++row)
        texts << popup.list()->item(row)->text();
    return texts;
}

// Every text a view can show of its rows: cells, tooltips, values, footer and filter.
QStringList everythingShown(const GridTableView& view) {
    QStringList texts;
    const GridRowModel& rows = *view.rowModel();
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < rows.rowCount(parent); ++row) {
            for (int column = 0; column < rows.columnCount(); ++column) {
                const QModelIndex index = rows.index(row, column, parent);
                for (const int role :
                     {int(Qt::DisplayRole), int(Qt::ToolTipRole), GridRowModel::ValueRole})
                    texts << index.data(role).toString();
            }
            walk(rows.index(row, 0, parent));
        }
    };
    walk({});
    for (const ColumnDesign& column : view.columns()) {
        texts << view.footerText(column.fieldName);
        for (const FilterValue& value : view.filterValues(column.fieldName))
            texts << value.text << value.value.toString();
    }
    texts << view.filterText() << view.filterBar()->text();
    return texts;
}

} // namespace

class TestGridTableView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Slots are declared here and defined below, out of class.
    void sortByHeaderClicks_data();
    void sortByHeaderClicks();
    void filterByValueList();
    void filterByBuilder();
    void groupRowsAndCounts();
    void groupPanelTakesDroppedHeaders();
    void gridModeLeavesRowsToTheSource();
    void layoutRoundTrip();
    void badLayoutLeavesViewUsable_data();
    void badLayoutLeavesViewUsable();
    void protectedColumnShowsNothing();
    void typingJumps_data();
    void typingJumps();
    void keysMoveAndActivate();
    void currentRecordInStep();
};

// Clicks: N name, G group, A amount, P password; "+" holds Shift.
void TestGridTableView::sortByHeaderClicks_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QStringList>("expected");
    const QStringList original = {"Alpha", "bravo",   "Charlie",   "Ñandú",
                                  "delta", "Échelle", "Alpha two", "Omega"};
    QTest::newRow("name") << "N" << QStringList{"Alpha", "Alpha two", "bravo", "Charlie",
                                                "delta", "Échelle",   "Ñandú", "Omega"};
    QTest::newRow("name twice") << "N N" << QStringList{"Omega",   "Ñandú", "Échelle",   "delta",
                                                        "Charlie", "bravo", "Alpha two", "Alpha"};
    QTest::newRow("third click clears") << "N N N" << original;
    // Group first, then amount within each group: the blank group (Ñandú), then Bank's four, then
    // Mail's three.
    QTest::newRow("group, then amount")
        << "G +A" << QStringList{"Ñandú", "Omega", "Échelle",   "Charlie",
                                 "Alpha", "bravo", "Alpha two", "delta"};
    QTest::newRow("group, then amount down")
        << "G +A +A" << QStringList{"Ñandú", "Alpha", "Charlie",   "Échelle",
                                    "Omega", "delta", "Alpha two", "bravo"};
    QTest::newRow("plain click replaces")
        << "G +A N" << QStringList{"Alpha", "Alpha two", "bravo", "Charlie",
                                   "delta", "Échelle",   "Ñandú", "Omega"};
    QTest::newRow("amount, ties by name")
        << "A +N" << QStringList{"Omega",   "Échelle", "Ñandú",     "bravo",
                                 "Charlie", "Alpha",   "Alpha two", "delta"};
    // A click on the protected column changes nothing and emits no signal.
    QTest::newRow("protected column does not sort") << "P" << original;
}

void TestGridTableView::sortByHeaderClicks() {
    QFETCH(QString, clicks);
    QFETCH(QStringList, expected);
    Grid grid;
    QVERIFY(grid.sites.ok);
    QSignalSpy changed(&grid.view, &GridViewBase::sortingChanged);
    int sorting = 0;
    for (const QString& click : clicks.split(' ')) {
        const bool add = click.startsWith('+');
        // The last character selects the column, so "+A" is column 2 with Shift held.
        const int column = QStringLiteral("NGAP").indexOf(click.back());
        clickHeader(grid.view, column, add ? Qt::ShiftModifier : Qt::NoModifier);
        // Every click except one on column 3 should emit sortingChanged once; "G +A +A" expects 3.
        sorting += column != 3;
    }
    QCOMPARE(grid.shown(), expected);
    QCOMPARE(changed.count(), sorting);
}

void TestGridTableView::filterByValueList() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    QSignalSpy changed(&grid.view, &GridViewBase::filterChanged);
    QVERIFY(grid.view.filterBar()->isHidden());
    QToolButton* button = grid.view.header()->filterButton(1);
    QVERIFY(button && !button->isHidden());
    // The group column's filter button is visible and named after its caption.
    QVERIFY(button->accessibleName().contains("Group"));

    button->click();
    QPointer<FilterPopup> popup = grid.view.filterPopup();
    QVERIFY(popup);
    // Four fixed entries come before the distinct values; kFirstValueRow is where Bank sits.
    QCOMPARE(popupTexts(*popup),
             (QStringList{"(All)", "(Custom...)", "(Blanks)", "(Non blanks)", "Bank", "Mail"}));
    // Checking an item filters at once: Mail keeps bravo, delta and Alpha two, and the filter bar
    // appears with the same text.
    popup->list()->item(FilterPopup::kFirstValueRow + 1)->setCheckState(Qt::Checked);
    QCOMPARE(grid.shown(), (QStringList{"bravo", "delta", "Alpha two"}));
    QCOMPARE(grid.view.filterText(), QStringLiteral("[Group] = 'Mail'"));
    QVERIFY(!grid.view.filterBar()->isHidden());
    QCOMPARE(grid.view.filterBar()->text(), grid.view.filterText());

    // A second checked value turns the condition into an in-list, covering the 7 rows that have a
    // group.
    popup->list()->item(FilterPopup::kFirstValueRow)->setCheckState(Qt::Checked);
    QCOMPARE(grid.view.filterText(), QStringLiteral("[Group] in ('Bank', 'Mail')"));
    QCOMPARE(grid.shown().size(), 7);

    // Clicking (Blanks) with the mouse replaces the checked values with an is-blank condition and
    // closes the popup; QTRY waits for the deleted popup to clear the QPointer.
    const QRect blanks = popup->list()->visualItemRect(popup->list()->item(2));
    QTest::mouseClick(popup->list()->viewport(), Qt::LeftButton, {}, blanks.center());
    QCOMPARE(grid.shown(), QStringList{"Ñandú"});
    QCOMPARE(grid.view.filterText(), QStringLiteral("[Group] is blank"));
    QTRY_VERIFY(!popup);

    // Unticking the active box turns the filter off but keeps it, so all 8 rows show; the clear
    // button then empties it and hides the bar.
    grid.view.filterBar()->activeBox()->click();
    QCOMPARE(grid.shown().size(), 8);
    QVERIFY(!grid.view.filter().active);
    grid.view.filterBar()->clearButton()->click();
    QVERIFY(grid.view.filter().isEmpty());
    QVERIFY(grid.view.filterBar()->isHidden());
    // One filterChanged each for Mail, Bank, Blanks, deactivation and clearing.
    QCOMPARE(changed.count(), 5);
}

void TestGridTableView::filterByBuilder() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    QStringList offered;
    QString preview;
    // showFilterBuilder runs the dialog modally, so this zero-time timer fires inside its event
    // loop and drives the dialog from there.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<FilterBuilderDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered = dialog->offeredFields();
        ViewFilter filter;
        filter.join = FilterJoin::Or;
        filter.conditions = {{"sNombre", FilterOperator::Contains, {"AL"}},
                             {"nImporte", FilterOperator::Greater, {"10"}}};
        dialog->setFilter(filter);
        preview = dialog->previewText();
        dialog->accept();
    });
    grid.view.showFilterBuilder();
    // The protected password field is not offered.
    QCOMPARE(offered, (QStringList{"sNombre", "sGrupo", "nImporte"}));
    QCOMPARE(preview, QStringLiteral("[Name] contains 'AL' or [Amount] > 10"));
    QCOMPARE(grid.view.filterText(), preview);
    // Contains 'AL' matches Alpha and Alpha two in any case; delta comes in through the amount
    // condition of the Or.
    QCOMPARE(grid.shown(), (QStringList{"Alpha", "delta", "Alpha two"}));
}

void TestGridTableView::groupRowsAndCounts() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    QSignalSpy grouped(&grid.view, &GridViewBase::groupingChanged);
    ViewSettings settings = grid.view.settings();
    // With this setting, the grouped column's header section is hidden while grouped.
    settings.columnHidingOnGrouping = true;
    grid.view.setSettings(settings);
    QVERIFY(grid.view.groupPanel()->isHidden());
    QVERIFY(grid.view.groupByColumn("sGrupo").ok());
    QVERIFY(!grid.view.groupPanel()->isHidden());
    QVERIFY(grid.view.header()->isSectionHidden(1));

    const GridRowModel& rows = *grid.view.rowModel();
    QCOMPARE(rows.rowCount(), 3);
    // Group labels carry the caption, the value and the row count; blanks come first, and every
    // group starts expanded.
    const QStringList groups = {"Group: (Blanks) (1)", "Group: Bank (4)", "Group: Mail (3)"};
    const QList<int> sizes = {1, 4, 3};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex group = rows.index(row, 0);
        QCOMPARE(group.data().toString(), groups.at(row));
        QCOMPARE(rows.rowCount(group), sizes.at(row));
        QVERIFY(grid.view.treeView()->isExpanded(group));
    }
    QCOMPARE(grid.shown(), (QStringList{"Ñandú", "Alpha", "Charlie", "Échelle", "Omega", "bravo",
                                        "delta", "Alpha two"}));
    // The footer still counts all 8 records, not the 3 group rows.
    QCOMPARE(grid.view.footerText("sNombre"), QStringLiteral("Count: 8"));

    // A second grouping nests inside the first: Bank's four children become amount groups, blank
    // first and 10 fourth.
    QVERIFY(grid.view.groupByColumn("nImporte").ok());
    const QModelIndex bank = rows.index(1, 0);
    QCOMPARE(rows.rowCount(bank), 4);
    QCOMPARE(rows.index(0, 0, bank).data().toString(), QStringLiteral("Amount: (Blanks) (1)"));
    QCOMPARE(rows.index(3, 0, bank).data().toString(), QStringLiteral("Amount: 10 (1)"));
    QCOMPARE(grid.view.groupedFields(), (QStringList{"sGrupo", "nImporte"}));

    // The protected column cannot be grouped; the refusal emits nothing, so grouped counts two
    // groupings and one ungrouping.
    QVERIFY(!grid.view.groupByColumn("sClave").ok());
    grid.view.ungroupColumn("nImporte");
    QCOMPARE(grid.view.groupedFields(), QStringList{"sGrupo"});
    QCOMPARE(grouped.count(), 3);
}

void TestGridTableView::groupPanelTakesDroppedHeaders() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    grid.view.setGroupPanelVisible(true);
    GroupPanel* panel = grid.view.groupPanel();
    QVERIFY(!panel->isHidden());
    // The mime data carries the header column number, as a header drag would.
    const auto drop = [panel](int column) {
        QMimeData data;
        data.setData(GridHeader::columnMimeType(), QByteArray::number(column));
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The application hands drop events only to a drag of its own; the panel takes it as is.
        static_cast<QObject*>(panel)->event(&event);
    };
    drop(1);
    drop(3); // the protected column is not grouped
    QCOMPARE(grid.view.groupedFields(), QStringList{"sGrupo"});
    // The chip for the first grouping; clicking it removes that grouping and the 8 records return
    // as top-level rows.
    auto* chip = panel->findChild<QToolButton*>("GroupChip0");
    QVERIFY(chip);
    QCOMPARE(chip->accessibleName(), QStringLiteral("Remove the grouping by Group"));
    chip->click();
    QVERIFY(grid.view.groupedFields().isEmpty());
    QCOMPARE(grid.view.rowModel()->rowCount(), 8);
}

void TestGridTableView::gridModeLeavesRowsToTheSource() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    ViewSettings settings = grid.view.settings();
    settings.columnHidingOnGrouping = true;
    grid.view.setSettings(settings);
    QVERIFY(grid.view.groupByColumn("sGrupo").ok());
    QSignalSpy sorted(&grid.view, &GridViewBase::sortingChanged);
    QSignalSpy filtered(&grid.view, &GridViewBase::filterChanged);

    // Entering grid mode drops grouping, shows the hidden column again, hides the group panel and
    // refuses new grouping.
    grid.view.setGridMode(true);
    QVERIFY(grid.view.groupedFields().isEmpty());
    QVERIFY(!grid.view.header()->isSectionHidden(1));
    QVERIFY(grid.view.groupPanel()->isHidden());
    QVERIFY(!grid.view.groupByColumn("sGrupo").ok());

    const QStringList original = grid.shown();
    // Sorting and filtering are still recorded and signalled, but the shown rows stay as the
    // source gives them.
    clickHeader(grid.view, 0);
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(grid.view.sorting().value(0).first, QStringLiteral("sNombre"));
    QVERIFY(grid.view.setColumnFilterValues("sGrupo", {"Mail"}).ok());
    QCOMPARE(filtered.count(), 1);
    QCOMPARE(grid.shown(), original);

    // In grid mode the popup's values come from this provider.
    grid.view.valueListProvider = [](const QString& field) {
        return QList<FilterValue>{{field, "from the source"}};
    };
    QCOMPARE(grid.view.filterValues("sGrupo").value(0).text, QStringLiteral("from the source"));
    QList<SummaryKind> asked;
    // The provider gets the columns that have a footer summary, and its values fill their footers
    // in order.
    grid.view.summaryProvider = [&asked](const QList<ColumnLayout>& items) {
        for (const ColumnLayout& item : items)
            asked << item.footerSummary;
        return QList<QVariant>{42};
    };
    grid.view.setFooterSummary("sClave", SummaryKind::Count); // never asked for
    grid.view.setFooterSummary("nImporte", SummaryKind::Sum);
    // One Count, from the name column whose footer reads Count: 42, and the amount's Sum; the
    // protected column's Count is never passed.
    QCOMPARE(asked, (QList<SummaryKind>{SummaryKind::Count, SummaryKind::Sum}));
    QCOMPARE(grid.view.footerText("sNombre"), QStringLiteral("Count: 42"));
    QVERIFY(grid.view.footerText("sClave").isEmpty());

    // Out of grid mode the view sorts and filters the rows itself again.
    grid.view.setGridMode(false);
    // Leaving grid mode applies the stored name sort and Mail filter to the rows here: bravo,
    // delta and Alpha two, sorted by name.
    QCOMPARE(grid.shown(), (QStringList{"Alpha two", "bravo", "delta"}));
}

void TestGridTableView::layoutRoundTrip() {
    Grid first;
    QVERIFY(first.sites.ok);
    GridTableView& view = first.view;
    QVERIFY(view.setSorting({{"sGrupo", SortOrder::Ascending}, {"nImporte", SortOrder::Descending}})
                .ok());
    QVERIFY(view.groupByColumn("sGrupo").ok());
    QVERIFY(view.setColumnFilter("sNombre", {{"sNombre", FilterOperator::Contains, {"a"}}}).ok());
    view.header()->resizeSection(1, 133);
    // Moving visual section 3 to the front pushes the name column to position 1, as the captured
    // layout shows.
    view.header()->moveSection(3, 0);
    view.header()->setSectionHidden(2, true);
    view.setFooterSummary("nImporte", SummaryKind::Sum);
    ViewSettings settings = view.settings();
    settings.gridLines = GridLines::Vertical;
    settings.indicator = false;
    settings.navigator = false;
    view.setSettings(settings);
    const ViewLayout captured = view.captureLayout();
    QCOMPARE(captured.column("sNombre")->position, 1);
    QCOMPARE(captured.column("nImporte")->sortIndex, 1);
    QCOMPARE(captured.column("sGrupo")->groupIndex, 0);
    // The vertical grid-line setting is stored as the text "2" in the properties.
    QCOMPARE(captured.properties.value("GridLines"), QStringLiteral("2"));

    Grid second;
    QVERIFY(second.sites.ok);
    const Result<void> applied = second.view.applyLayout(captured);
    QVERIFY2(applied.ok(), qPrintable(applied.message()));
    // Applying the captured layout to a fresh view must reproduce it exactly, along with its rows,
    // navigator and footers.
    QCOMPARE(second.view.captureLayout(), captured);
    QCOMPARE(second.shown(), first.shown());
    QVERIFY(!second.view.navigatorVisible());
    QCOMPARE(second.view.footerText("nImporte"), first.view.footerText("nImporte"));
}

// Each layout has one fault, paired with the text the error message must contain to name it.
void TestGridTableView::badLayoutLeavesViewUsable_data() {
    QTest::addColumn<ViewLayout>("layout");
    QTest::addColumn<QString>("named");
    ViewLayout unknownColumn;
    unknownColumn.columns = {layoutColumn("ColNowhere", "sNowhere")};
    QTest::newRow("unknown column") << unknownColumn << "sNowhere";
    ViewLayout unknownField;
    unknownField.columns = {layoutColumn("ColName", "sNowhere")};
    QTest::newRow("column bound to an unknown field") << unknownField << "sNowhere";
    ViewLayout badFilter;
    badFilter.filter.conditions = {{"sNowhere", FilterOperator::Equal, {"x"}}};
    QTest::newRow("filter on an unknown field") << badFilter << "sNowhere";
    ViewLayout secretFilter;
    secretFilter.filter.conditions = {{"sClave", FilterOperator::Equal, {"pw-alpha-1"}}};
    QTest::newRow("filter on the protected column") << secretFilter << "Password";
    ViewLayout badProperty;
    badProperty.properties = {{"Indicator", "perhaps"}};
    QTest::newRow("bad property") << badProperty << "Indicator";
    ViewLayout secretSort;
    ColumnLayout password = layoutColumn("ColPassword", "sClave");
    password.sortOrder = SortOrder::Ascending;
    password.sortIndex = 0;
    secretSort.columns = {password};
    QTest::newRow("sorted protected column") << secretSort << "ColPassword";
    ViewLayout cards;
    cards.kind = ViewKind::Card;
    QTest::newRow("another kind of view") << cards << "table view";
}

void TestGridTableView::badLayoutLeavesViewUsable() {
    QFETCH(ViewLayout, layout);
    QFETCH(QString, named);
    Grid grid;
    QVERIFY(grid.sites.ok);
    // A sorting set beforehand gives state that a failed apply must leave untouched.
    QVERIFY(grid.view.setSorting({{"nImporte", SortOrder::Descending}}).ok());
    const ViewLayout before = grid.view.captureLayout();
    const QStringList shown = grid.shown();

    const Result<void> applied = grid.view.applyLayout(layout);
    QVERIFY(!applied.ok());
    QVERIFY2(applied.message().contains(named), qPrintable(applied.message()));
    QCOMPARE(grid.view.captureLayout(), before);
    QCOMPARE(grid.shown(), shown);
    // Sorting by name still works afterwards, so Alpha comes first.
    clickHeader(grid.view, 0);
    QCOMPARE(grid.shown().first(), QStringLiteral("Alpha"));
}

void TestGridTableView::protectedColumnShowsNothing() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    GridTableView& view = grid.view;
    // The protected column has no visible filter button, no values, no popup and no filter, and
    // its summary gives no footer.
    QToolButton* button = view.header()->filterButton(3);
    QVERIFY(!button || button->isHidden());
    QVERIFY(view.filterValues("sClave").isEmpty());
    view.showFilterPopup("sClave");
    QVERIFY(!view.filterPopup());
    QVERIFY(!view.setColumnFilterValues("sClave", {"pw-alpha-1"}).ok());
    view.setFooterSummary("sClave", SummaryKind::Max);
    QVERIFY(view.footerText("sClave").isEmpty());

    // The other columns' popups, footers and filters, and the protected cells' tooltips.
    view.setFooterSummary("sNombre", SummaryKind::Max);
    QVERIFY(view.setColumnFilterValues("sGrupo", {"Bank", "Mail"}).ok());
    view.showFilterPopup("sNombre");
    QVERIFY(view.filterPopup());
    const QStringList shown = everythingShown(view) + popupTexts(*view.filterPopup());
    view.filterPopup()->close();
    for (const auto& row : siteRows()) {
        const QString secret = std::get<3>(row);
        for (const QString& text : shown)
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }
    const QModelIndex cell = view.rowModel()->index(0, 3);
    // Cells of the protected column show only the mask text, both as display and as tooltip.
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), GridRowModel::maskText());
    QCOMPARE(cell.data().toString(), GridRowModel::maskText());
}

// Typed text jumps to the first row whose name starts with it, ignoring case and accents; with no
// match the current record stays on Alpha, first by name.
void TestGridTableView::typingJumps_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("prefix") << "ch"
                            << "Charlie";
    QTest::newRow("case and accent") << "ECH"
                                     << "Échelle";
    QTest::newRow("ñ") << "ñ"
                       << "Ñandú";
    QTest::newRow("longer prefix") << "alpha t"
                                   << "Alpha two";
    QTest::newRow("no match stays") << "zz"
                                    << "Alpha";
}

void TestGridTableView::typingJumps() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Grid grid;
    QVERIFY(grid.sites.ok);
    // Sorting by name makes it the search field.
    clickHeader(grid.view, 0);
    QCOMPARE(grid.view.searchField(), QStringLiteral("sNombre"));
    grid.view.treeView()->setFocus();
    typeText(grid.view.treeView(), typed);
    // The current record is read from the table, so the jump must reach the data set.
    QCOMPARE(grid.sites.nameAt(grid.sites.table.recNo()), expected);

    Grid locating;
    QStringList asked;
    locating.view.setGridMode(true);
    // In grid mode typing is handed to this callback with the field and the accumulated text; even
    // with no header click, the field given is sNombre.
    locating.view.incrementalLocate = [&asked](const QString& field, const QString& text) {
        asked << field + ':' + text;
        return true;
    };
    typeText(locating.view.treeView(), typed.left(2));
    QCOMPARE(asked.last(), "sNombre:" + typed.left(2));
}

void TestGridTableView::keysMoveAndActivate() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    clickHeader(grid.view, 0);
    QTreeView* tree = grid.view.treeView();
    tree->setFocus();
    QSignalSpy activated(&grid.view, &GridViewBase::recordActivated);
    // In name order Ctrl+End reaches Omega, Up goes back to Ñandú, and Return activates it with
    // the table's record number.
    QTest::keyClick(tree, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.sites.nameAt(grid.sites.table.recNo()), QStringLiteral("Omega"));
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(grid.sites.nameAt(grid.sites.table.recNo()), QStringLiteral("Ñandú"));
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), grid.sites.table.recNo());
    QTest::keyClick(tree, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid.sites.nameAt(grid.sites.table.recNo()), QStringLiteral("Alpha"));
}

void TestGridTableView::currentRecordInStep() {
    Grid grid;
    QVERIFY(grid.sites.ok);
    QVERIFY(grid.view.groupByColumn("sGrupo").ok());
    QSignalSpy current(&grid.view, &GridViewBase::currentRecordChanged);
    // Moving the table selects the matching row inside its group and emits currentRecordChanged
    // once.
    QVERIFY(grid.sites.table.moveTo(4)); // delta, under Mail
    const QModelIndex shown = grid.view.treeView()->currentIndex();
    QCOMPARE(grid.view.rowModel()->sourceRow(shown), 4);
    QCOMPARE(current.count(), 1);

    // Charlie's cell in column 1; clicking it moves the table to record 2.
    const QModelIndex charlie = grid.view.rowModel()->indexOfSourceRow(2, 1);
    const QRect rect = grid.view.treeView()->visualRect(charlie);
    QTest::mouseClick(grid.view.treeView()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(grid.sites.table.recNo(), 2);
    QCOMPARE(grid.view.currentRecord(), 2);
}

// A full QApplication is needed, since the tests show widgets and send mouse and key events.
QTEST_MAIN(TestGridTableView)
#include "tst_grid_table_view.moc"
