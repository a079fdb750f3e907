/*
 * Checks that a DataSetModel shown in a QTableView follows changes made through its Table without
 * resetting. initTestCase builds the sample tables once and tops the records table up to kRows
 * rows. init then copies those .dat files into a folder named after the current test function and
 * data tag, so each test opens its own copy. viewKeepsItsPlace edits, appends or removes one
 * record and checks that the view keeps the same value current, selected and scrolled.
 * refreshResets covers the calls that do reset the model.
 */
#include "engine/data_set_model.h"
#include "engine_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

// Rows the records table is filled to. The data rows use current row 20 and changed rows up to 30,
// and expect kRows plus or minus one afterwards, so this must stay above 30.
constexpr int kRows = 40;

// A table view over the records, scrolled down, with a current cell in the middle.
struct Grid {
    // The view is shown and events are processed so it is laid out and has a viewport before tests
    // set the current index and the scroll bar.
    explicit Grid(DataSet& dataSet)
        : model(dataSet) {
        view.setModel(&model);
        view.resize(400, 240);
        view.show();
        QCoreApplication::processEvents();
    }

    // Reads column 0 of the view's current row as a number. Tests compare this value before and
    // after a change to prove the same record is still current after rows shift.
    qint64 currentId() const {
        return model.data(model.index(view.currentIndex().row(), 0), DataSetModel::ValueRole)
            .toLongLong();
    }

    // Declared before view, so the view is destroyed first and never outlives the model it points
    // at.
    DataSetModel model;
    QTableView view;
};

} // namespace

class TestDataSetView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void viewKeepsItsPlace_data();
    void viewKeepsItsPlace();
    void refreshResets();

private:
    // Holds every folder of the run; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_filled; // the tables as made once
    QString m_folder; // a copy of them for each test
};

// Rows are appended only from the current recordCount up to kRows, so sample tables that already
// hold kRows or more are left as they are.
void TestDataSetView::initTestCase() {
    m_filled = m_dir.path() + "/filled";
    QDir().mkpath(m_filled);
    fillSampleTables(m_filled);
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_filled);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    for (int i = records.recordCount(); i < kRows; ++i) {
        QVERIFY(records.append().ok());
        QVERIFY(records.setValue(u"sNombre", QStringLiteral("Record %1").arg(i)).ok());
        QVERIFY(records.post().ok());
    }
}

void TestDataSetView::init() {
    // Joining the function name and the data tag gives each data row of viewKeepsItsPlace a fresh
    // copy, so one row's edit never shows up in the next. This relies on the tags differing.
    m_folder = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) +
               QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(m_folder));
    const QDir filled(m_filled);
    for (const QString& name : filled.entryList({"*.dat"}, QDir::Files))
        QVERIFY(QFile::copy(filled.filePath(name), m_folder + "/" + name));
}

void TestDataSetView::viewKeepsItsPlace_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("changedRow");   // the data set's row that changes
    QTest::addColumn<int>("currentAfter"); // the view's current row afterwards
    QTest::addColumn<int>("rowsAfter");
    // The view's current row is 20.
    QTest::newRow("another row posted") << "edit" << 30 << 20 << kRows;
    QTest::newRow("the current row posted") << "edit" << 20 << 20 << kRows;
    QTest::newRow("row inserted after the current one") << "insert" << 30 << 20 << kRows + 1;
    // Removing row 5, above the current row 20, moves the current record up one: the view's row
    // becomes 19 while currentId stays the same.
    QTest::newRow("row removed before the current one") << "remove" << 5 << 19 << kRows - 1;
    QTest::newRow("row removed after the current one") << "remove" << 30 << 20 << kRows - 1;
}

void TestDataSetView::viewKeepsItsPlace() {
    QFETCH(QString, action);
    QFETCH(int, changedRow);
    QFETCH(int, currentAfter);
    QFETCH(int, rowsAfter);
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    Grid grid(records);
    // Column 1 is chosen so the test can also check that the current column survives the change.
    grid.view.setCurrentIndex(grid.model.index(20, 1));
    // Scroll value 15 puts row 20 inside the viewport; the same value is expected at the end
    // unless a row above was removed.
    grid.view.verticalScrollBar()->setValue(15);
    QCoreApplication::processEvents();
    const qint64 currentId = grid.currentId();
    // The spies are made after setup, so only signals from the change below are counted.
    QSignalSpy resets(&grid.model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&grid.model, &QAbstractItemModel::dataChanged);

    QVERIFY(records.moveTo(changedRow));
    if (action == "edit") {
        QVERIFY(records.edit().ok());
        QVERIFY(records.setValue(u"sNombre", "Posted").ok());
        QVERIFY(records.post().ok());
        // A posted edit must arrive as exactly one dataChanged, starting at the edited row.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), changedRow);
        QCOMPARE(grid.model.data(grid.model.index(changedRow, 1)).toString(),
                 QStringLiteral("Posted"));
    } else if (action == "insert") {
        QVERIFY(records.append().ok());
        QVERIFY(records.setValue(u"sNombre", "Inserted").ok());
        QVERIFY(records.post().ok());
    } else {
        QVERIFY(records.remove().ok());
    }
    // Lets queued model and view updates run before anything is compared.
    QCoreApplication::processEvents();

    QCOMPARE(resets.count(), 0);
    QCOMPARE(grid.model.rowCount(), rowsAfter);
    QCOMPARE(grid.model.rowCount(), records.recordCount());
    QCOMPARE(grid.view.currentIndex().row(), currentAfter);
    QCOMPARE(grid.view.currentIndex().column(), 1);
    QCOMPARE(grid.currentId(), currentId);
    QVERIFY(grid.view.selectionModel()->isSelected(grid.view.currentIndex()));
    // Removing row 5 shifts the rows above the viewport, so the scroll position is checked only
    // for the other cases.
    if (action != "remove" || changedRow > 20)
        QCOMPARE(grid.view.verticalScrollBar()->value(), 15);
}

void TestDataSetView::refreshResets() {
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    Grid grid(records);
    grid.view.setCurrentIndex(grid.model.index(20, 1));
    QSignalSpy resets(&grid.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&grid.model, &QAbstractItemModel::rowsInserted);

    // A refresh must reset the model once, not insert rows, and the reset clears the view's
    // current index.
    QVERIFY(records.refresh().ok());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QVERIFY(!grid.view.currentIndex().isValid());

    // A close empties the view, an open fills it again, a reload() still resets.
    records.close();
    QCOMPARE(grid.model.rowCount(), 0);
    QVERIFY(records.open().ok());
    QCOMPARE(grid.model.rowCount(), records.recordCount());
    grid.model.reload();
    // After the refresh's single reset, reaching 4 leaves three resets for close, open and reload
    // together.
    QCOMPARE(resets.count(), 4);
}

// QTEST_MAIN creates a QApplication, which the QTableView needs.
QTEST_MAIN(TestDataSetView)
#include "tst_data_set_view.moc"
