/*
 * Qt Test cases for GridWidget, driven through its navigator buttons, its tab bar and its signals.
 * Each case builds a fresh Frame whose single table level shows the site table sorted by name. The
 * cases press buttons and then read where the data set's current record ended up. They also check
 * the button hints, the bookmark round trip, the recordCountChanged signal under filtering, a
 * custom counter, and edits. The last case switches levels and checks that the data set moves from
 * one view to the other.
 */
#include "grid_fixture.h"
#include "grids/grid_widget.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

using namespace tovik;
using namespace tovik::grids;
using namespace tovik::test;

// Registers NavigatorButton with Qt's meta-type system so QList<NavigatorButton> can serve as a
// QTest data column.
Q_DECLARE_METATYPE(tovik::grids::NavigatorButton)

namespace {

// A grid with one table level over the sites, sorted by name.
struct Frame {
    // Columns are set before the view is added as a level, and sorting comes after the source, so
    // it orders real rows. The rows show the result: Alpha is first, bravo third, Ñandú seventh
    // and Omega last of eight. processEvents lets the show and resize settle before any button is
    // pressed.
    Frame() {
        table = new GridTableView;
        table->setColumns(siteColumns());
        grid.addLevel("Sites", table);
        grid.setSource(&sites.table, sites.model.get());
        (void)table->setSorting({{"sNombre", SortOrder::Ascending}});
        grid.resize(700, 420);
        grid.show();
        QCoreApplication::processEvents();
    }
    // Reads the data set's own current record, not the grid's selection, so the tests check what
    // the navigator did to the data.
    QString currentName() const { return sites.nameAt(sites.table.recNo()); }
    // Clicks the real tool button, so the press goes through the same signal path as a user's
    // click.
    void press(NavigatorButton which) { grid.navigator()->button(which)->click(); }

    SiteTable sites;
    // Declared after sites, so the grid is destroyed before the table it shows.
    GridWidget grid;
    GridTableView* table = nullptr;
};

} // namespace

class TestGridWidget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void navigatorMovesTheDataSet_data();
    void navigatorMovesTheDataSet();
    void navigatorHintsAndHiddenButtons();
    void bookmark();
    void recordCountReported();
    void levels();
};

// Each press is one button; the name is where the data set stands after all of them.
void TestGridWidget::navigatorMovesTheDataSet_data() {
    QTest::addColumn<QList<NavigatorButton>>("presses");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("recordText");
    using B = NavigatorButton;
    // recordText is one-based: the eighth of eight rows reads "Record 8 of 8".
    QTest::newRow("last") << QList<B>{B::Last} << "Omega"
                          << "Record 8 of 8";
    QTest::newRow("next in the shown order") << QList<B>{B::First, B::Next, B::Next} << "bravo"
                                             << "Record 3 of 8";
    QTest::newRow("prior") << QList<B>{B::Last, B::Prior} << "Ñandú"
                           << "Record 7 of 8";
    // Three page steps from the first row overshoot eight rows at this grid height, so the record
    // clamps at the last one instead of failing.
    QTest::newRow("next page stops at the end")
        << QList<B>{B::NextPage, B::NextPage, B::NextPage} << "Omega"
        << "Record 8 of 8";
    QTest::newRow("prior page stops at the start")
        << QList<B>{B::Last, B::PriorPage, B::PriorPage} << "Alpha"
        << "Record 1 of 8";
}

void TestGridWidget::navigatorMovesTheDataSet() {
    QFETCH(QList<NavigatorButton>, presses);
    QFETCH(QString, expected);
    QFETCH(QString, recordText);
    Frame frame;
    QVERIFY(frame.sites.ok);
    // Presses run in order on a fresh frame, so each row starts from the same initial record.
    for (const NavigatorButton which : presses)
        frame.press(which);
    QCOMPARE(frame.currentName(), expected);
    QCOMPARE(frame.grid.navigator()->recordText(), recordText);
}

void TestGridWidget::navigatorHintsAndHiddenButtons() {
    Frame frame;
    const QList<std::pair<NavigatorButton, QString>> hints = {
        {NavigatorButton::First, "Go to the first record"},
        {NavigatorButton::PriorPage, "Go to the previous page"},
        {NavigatorButton::Prior, "Go to the previous record"},
        {NavigatorButton::Next, "Go to the next record"},
        {NavigatorButton::NextPage, "Go to the next page"},
        {NavigatorButton::Last, "Go to the last record"},
        {NavigatorButton::Refresh, "Refresh the table information"},
        {NavigatorButton::SaveBookmark, "Mark current record"},
        {NavigatorButton::GotoBookmark, "Go to the last marked record"},
        {NavigatorButton::Filter, "Show the filter builder dialog"}};
    // Each browsing button uses the same text for its tooltip and its accessible name, and is
    // visible.
    for (const auto& [which, hint] : hints) {
        QToolButton* button = frame.grid.navigator()->button(which);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->accessibleName(), hint);
        QVERIFY(!button->isHidden());
    }
    // The editing buttons are expected hidden on this grid.
    for (const NavigatorButton which :
         {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit,
          NavigatorButton::Post, NavigatorButton::Cancel})
        QVERIFY(frame.grid.navigator()->button(which)->isHidden());
    // settings() returns a value, so the change only takes effect when it is passed back through
    // setSettings.
    ViewSettings settings = frame.table->settings();
    settings.navigator = false;
    frame.table->setSettings(settings);
    QVERIFY(frame.grid.navigator()->isHidden());
}

void TestGridWidget::bookmark() {
    Frame frame;
    QVERIFY(frame.sites.ok);
    // Saves the bookmark at Omega and leaves it with First, so going back proves the bookmark
    // holds the row, not the current position.
    frame.press(NavigatorButton::Last);
    frame.press(NavigatorButton::SaveBookmark);
    frame.press(NavigatorButton::First);
    QCOMPARE(frame.currentName(), QStringLiteral("Alpha"));
    frame.press(NavigatorButton::GotoBookmark);
    QCOMPARE(frame.currentName(), QStringLiteral("Omega"));
}

void TestGridWidget::recordCountReported() {
    Frame frame;
    QVERIFY(frame.sites.ok);
    // The spy is attached after the frame is built, so emissions from the initial load are not
    // counted.
    QSignalSpy counts(&frame.grid, &GridWidget::recordCountChanged);
    QVERIFY(frame.table->setColumnFilterValues("sGrupo", {"Mail"}).ok());
    // Filtering sGrupo to Mail leaves 3 of the 8 sites; takeLast reads the most recent emission.
    QCOMPARE(counts.takeLast().first().toInt(), 3);
    QCOMPARE(frame.grid.navigator()->recordText().endsWith("of 3"), true);

    // Once set, recordCounter replaces the row count on refresh, whatever the table holds.
    frame.grid.recordCounter = [](GridViewBase*) { return 120; };
    QVERIFY(frame.sites.table.refresh().ok());
    QCOMPARE(counts.takeLast().first().toInt(), 120);

    QVERIFY(frame.sites.table.append().ok());
    QVERIFY(frame.sites.table.setValue(u"sNombre", QStringLiteral("Zulu")).ok());
    QVERIFY(frame.sites.table.post().ok());
    // Append, setValue and post together produce exactly one count emission.
    QCOMPARE(counts.count(), 1);
    counts.clear();
    QVERIFY(frame.sites.table.remove().ok());
    QCOMPARE(counts.count(), 1);
}

void TestGridWidget::levels() {
    Frame frame;
    QVERIFY(frame.sites.ok);
    // With a single level the tab bar stays hidden; adding a second level shows it.
    QVERIFY(frame.grid.tabBar()->isHidden());
    auto* second = new GridTableView;
    second->setColumns(siteColumns().mid(0, 2));
    frame.grid.addLevel("Names", second);
    QVERIFY(!frame.grid.tabBar()->isHidden());
    QCOMPARE(frame.grid.tabBar()->count(), 2);
    // A level that is not active has no data set attached.
    QCOMPARE(second->dataSet(), nullptr);

    QSignalSpy active(&frame.grid, &GridWidget::activeLevelChanged);
    QSignalSpy counts(&frame.grid, &GridWidget::recordCountChanged);
    frame.grid.tabBar()->setCurrentIndex(1);
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.first().first().toInt(), 1);
    QCOMPARE(frame.grid.activeView(), second);
    // Activating a level moves the data set to the new view and detaches it from the old one, and
    // the count, 8 with no custom counter, is reported once.
    QCOMPARE(second->dataSet(), &frame.sites.table);
    QCOMPARE(frame.table->dataSet(), nullptr);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.first().first().toInt(), 8);
}

QTEST_MAIN(TestGridWidget)
#include "tst_grid_widget.moc"
