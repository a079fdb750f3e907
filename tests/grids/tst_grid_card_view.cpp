/*
 * Exercises GridCardView on a copy of the sample tables, with a fresh copy for each test function
 * and data row. Each test builds a Cards fixture, which opens the records, gives the view four
 * columns and shows it. The tests check five things. The view and the data set move each other.
 * Keys, clicks, Enter and double clicks reach the data set. Empty rows are left out and protected
 * values are masked per card. Layouts round-trip, and a bad layout changes nothing. CountingModel
 * records each row that data() is asked for, which lets the last test show that grid mode reads
 * only the cards in sight, even among a hundred thousand rows.
 */
#include "../engine/engine_fixture.h"
#include "engine/data_set_model.h"
#include "grids/grid_card_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::grids;
using namespace tovik::test;

namespace {

// Builds a column whose name is the field prefixed with "col", so columns get distinct names as
// long as their fields differ; by default the editor is plain text and values are unprotected.
ColumnDesign design(const QString& field, const QString& caption,
                    EditorKind kind = EditorKind::Text, bool protectedValues = false) {
    ColumnDesign column;
    column.name = QStringLiteral("col") + field;
    column.fieldName = field;
    column.caption = caption;
    column.editor = kind;
    column.protectedValues = protectedValues;
    return column;
}

// The four columns every card test uses, in the order that the shownFields() comparisons expect;
// only the notes column can be made protected, which protectedValuesMasked switches to compare
// masked and unmasked tooltips.
QList<ColumnDesign> recordColumns(bool notesProtected = false) {
    return {design("sNombre", "Name"), design("pGrupo", "Group"),
            design("mNotas", "Notes", EditorKind::Memo, notesProtected),
            design("fPrueba", "Sample", EditorKind::Check)};
}

// The sample records in a card view, shown.
struct Cards {
    // The initialiser list builds sample before model because model takes its records. If the
    // records fail to open, the view is left without columns or source and opened stays false, so
    // each test's QVERIFY(cards.opened) stops it.
    explicit Cards(const QString& folder, bool notesProtected = false)
        : sample(folder)
        , model(sample.records) {
        if (!sample.records.open().ok())
            return;
        view.setColumns(recordColumns(notesProtected));
        view.setSource(&sample.records, &model);
        view.resize(700, 400);
        view.show();
        // Waiting for exposure gives the list a laid-out viewport, which the cardRect checks and
        // the tooltip probes work on.
        opened = QTest::qWaitForWindowExposed(&view);
    }

    QListView& list() { return *view.listView(); }

    // Declared before model and view so it is built first and destroyed last; both of the others
    // refer to its records through setSource.
    SampleTable sample;
    DataSetModel model;
    GridCardView view;
    bool opened = false;
};

// The tooltips found over a card, top to bottom.
QStringList tooltipsOver(GridCardView& view, int row) {
    QStringList texts;
    const QRect card = view.cardRect(row);
    for (int y = card.top() + 2; y < card.bottom(); y += 3) {
        // Hiding first means a tip still up from the previous probe is not read again as if this
        // point had shown it.
        QToolTip::hideText();
        // The x stays fixed, so the probes walk down a single vertical line through the card's
        // rows.
        const QPoint at(card.left() + card.width() * 3 / 4, y);
        QHelpEvent help(QEvent::ToolTip, at, view.listView()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.listView()->viewport(), &help);
        if (QToolTip::isVisible() && !texts.contains(QToolTip::text()))
            texts << QToolTip::text();
    }
    // Hidden at the end so no tip is left up for the next probe or test.
    QToolTip::hideText();
    return texts;
}

// A large model that notes every row it is asked for, named by its header like a data set.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows)
        : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the root index has rows, so nothing below a row is ever asked for.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Noted before the role check, so even a request for a role this model does not answer
        // counts as reading the row.
        asked.insert(index.row());
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Row 5, column 2 gives "Record 5 field 2".
        return QStringLiteral("Record %1 field %2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // value() yields an empty string for any section past the third rather than failing.
        return QStringList{"sNombre", "sUsuario", "mNotas"}.value(section);
    }
    // Mutable because data() is const; the test clears it between its two phases.
    mutable QSet<int> asked;

private:
    int m_rows;
};

} // namespace

// m_filled holds data files prepared once. init copies them into a folder per test function and
// data row, so writes in one test never reach another.
class TestGridCardView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void currentCardFollowsTheDataSet();
    void keysAndClicksMoveTheDataSet();
    void enterAndDoubleClickActivate();
    void emptyRowsHidden_data();
    void emptyRowsHidden();
    void protectedValuesMasked();
    void layoutRoundTrip();
    void badLayoutChangesNothing_data();
    void badLayoutChangesNothing();
    void gridModeAsksOnlyForCardsInSight();

private:
    // Holds both the filled master copy and every per-test copy; QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_filled;
    QString m_folder;
};

// Fills the master tables once and gives record 0 the notes text that the tooltip test looks for.
// It then appends named records until there are 30, so that moving to record 25 and pressing Right
// have cards to reach; if the sample already holds 30 or more, the loop adds none.
void TestGridCardView::initTestCase() {
    m_filled = m_dir.path() + "/filled";
    QDir().mkpath(m_filled);
    fillSampleTables(m_filled);
    SampleTable sample(m_filled);
    QVERIFY(sample.records.open().ok());
    // Alpha gets notes.
    QVERIFY(sample.records.moveTo(0));
    // Each step's result is checked, so a write that fails aborts initTestCase and with it every
    // test.
    QVERIFY(sample.records.edit().ok());
    QVERIFY(sample.records.setValue(u"mNotas", "hunter2 is the secret").ok());
    QVERIFY(sample.records.post().ok());
    for (int i = sample.records.recordCount(); i < 30; ++i) {
        QVERIFY(sample.records.append().ok());
        QVERIFY(sample.records.setValue(u"sNombre", QStringLiteral("Record %1").arg(i)).ok());
        QVERIFY(sample.records.post().ok());
    }
}

// Joins the test function and data tag, with spaces turned into underscores; for example,
// emptyRowsHidden with tag "no notes" gives the folder emptyRowsHiddenno_notes.
void TestGridCardView::init() {
    m_folder = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) +
               QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    QVERIFY(QDir().mkpath(m_folder));
    const QDir filled(m_filled);
    // Only the .dat files are copied from the master folder.
    for (const QString& name : filled.entryList({"*.dat"}, QDir::Files))
        QVERIFY(QFile::copy(filled.filePath(name), m_folder + "/" + name));
}

void TestGridCardView::currentCardFollowsTheDataSet() {
    Cards cards(m_folder);
    QVERIFY(cards.opened);
    // The spy is made after the fixture, so signals from the view's initial positioning are not
    // counted.
    QSignalSpy changes(&cards.view, &GridViewBase::currentRecordChanged);
    QCOMPARE(cards.view.currentRecord(), cards.sample.records.recNo());

    QVERIFY(cards.sample.records.moveTo(25));
    QCOMPARE(cards.view.currentRecord(), 25);
    // A single move of the data set gives exactly one signal, carrying the new record number.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().at(0).toInt(), 25);
    // The card brought in sight.
    QVERIFY(cards.list().viewport()->rect().intersects(cards.view.cardRect(25)));

    // The other direction: setting the view's record moves the data set, and the spy count rises
    // to 2.
    cards.view.setCurrentRecord(3);
    QCOMPARE(cards.sample.records.recNo(), 3);
    QCOMPARE(cards.view.currentRecord(), 3);
    QCOMPARE(changes.count(), 2);

    // Read again: the view stays on the data set's row.
    QVERIFY(cards.sample.records.refresh().ok());
    // Whatever row refresh() leaves the data set on, the view must report that same row.
    QCOMPARE(cards.view.currentRecord(), cards.sample.records.recNo());
}

void TestGridCardView::keysAndClicksMoveTheDataSet() {
    Cards cards(m_folder);
    QVERIFY(cards.opened);
    // Starting from the first record, so Down is expected to land on 1.
    cards.sample.records.first();
    cards.list().setFocus();
    QTest::keyClick(&cards.list(), Qt::Key_Down);
    QCOMPARE(cards.sample.records.recNo(), 1);
    QTest::keyClick(&cards.list(), Qt::Key_End);
    QCOMPARE(cards.sample.records.recNo(), cards.sample.records.recordCount() - 1);
    QTest::keyClick(&cards.list(), Qt::Key_Home);
    QCOMPARE(cards.sample.records.recNo(), 0);
    // Right goes to the card beside, in the next column.
    QTest::keyClick(&cards.list(), Qt::Key_Right);
    const int beside = cards.sample.records.recNo();
    QVERIFY(beside > 1);
    QVERIFY(cards.view.cardRect(beside).left() > cards.view.cardRect(0).right());

    QTest::mouseClick(cards.list().viewport(), Qt::LeftButton, {}, cards.view.cardRect(2).center());
    QCOMPARE(cards.sample.records.recNo(), 2);
    QCOMPARE(cards.view.currentRecord(), 2);

    // While the record is being edited, the view does not leave it.
    QVERIFY(cards.sample.records.edit().ok());
    // Both Down and a click on card 0 are ignored while the record is being edited. cancel() then
    // ends the edit, so the copied table is not changed.
    QTest::keyClick(&cards.list(), Qt::Key_Down);
    QTest::mouseClick(cards.list().viewport(), Qt::LeftButton, {}, cards.view.cardRect(0).center());
    QCOMPARE(cards.sample.records.recNo(), 2);
    QCOMPARE(cards.view.currentRecord(), 2);
    cards.sample.records.cancel();
}

void TestGridCardView::enterAndDoubleClickActivate() {
    Cards cards(m_folder);
    QVERIFY(cards.opened);
    QSignalSpy activated(&cards.view, &GridViewBase::recordActivated);
    QVERIFY(cards.sample.records.moveTo(1));
    cards.list().setFocus();
    QTest::keyClick(&cards.list(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.last().at(0).toInt(), 1);
    // A double click comes after the press of its first click.
    const QPoint card = cards.view.cardRect(2).center();
    QTest::mouseClick(cards.list().viewport(), Qt::LeftButton, {}, card);
    QTest::mouseDClick(cards.list().viewport(), Qt::LeftButton, {}, card);
    QCOMPARE(activated.count(), 2);
    QCOMPARE(activated.last().at(0).toInt(), 2);
}

// The rows below show that record 0 has every field set, record 1 lacks notes, and record 2 lacks
// both group and notes. fPrueba appears in every list, whatever each record holds.
void TestGridCardView::emptyRowsHidden_data() {
    QTest::addColumn<bool>("emptyRows");
    QTest::addColumn<bool>("gridMode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("fields");
    const QStringList all{"sNombre", "pGrupo", "mNotas", "fPrueba"};
    QTest::newRow("every row has a value") << false << false << 0 << all;
    QTest::newRow("no group, no notes") << false << false << 2 << QStringList{"sNombre", "fPrueba"};
    QTest::newRow("no notes") << false << false << 1 << QStringList{"sNombre", "pGrupo", "fPrueba"};
    QTest::newRow("grid mode hides them too")
        << false << true << 2 << QStringList{"sNombre", "fPrueba"};
    QTest::newRow("empty rows asked for") << true << false << 2 << all;
}

void TestGridCardView::emptyRowsHidden() {
    QFETCH(bool, emptyRows);
    QFETCH(bool, gridMode);
    QFETCH(int, row);
    QFETCH(QStringList, fields);
    Cards cards(m_folder);
    QVERIFY(cards.opened);
    CardOptions options;
    options.emptyRows = emptyRows;
    cards.view.setOptions(options);
    cards.view.setGridMode(gridMode);
    // shownFields(row) is per card, while shownFields() with no row is the column set, which stays
    // at all four whatever the options.
    QCOMPARE(cards.view.shownFields(row), fields);
    QCOMPARE(cards.view.shownFields(), (QStringList{"sNombre", "pGrupo", "mNotas", "fPrueba"}));
    // Outside grid mode a card is as tall as its rows; a card with rows left out is shorter.
    if (!gridMode && !emptyRows && fields.size() < 4)
        QVERIFY(cards.view.cardRect(row).height() < cards.view.cardRect(0).height());
}

void TestGridCardView::protectedValuesMasked() {
    Cards cards(m_folder, true);
    QVERIFY(cards.opened);
    // The model column is taken from the data set's field index, so the index points at the notes
    // of record 0.
    const QModelIndex notes = cards.model.index(0, cards.sample.records.fieldIndex(u"mNotas"));
    QCOMPARE(cards.view.cellDelegate().cellText(notes), QStringLiteral("********"));
    // The row is there, masked, but no tooltip over the card tells the secret.
    QVERIFY(cards.view.shownFields(0).contains("mNotas"));
    const QStringList tips = tooltipsOver(cards.view, 0);
    // The name tip may come with or without its caption; both forms are accepted.
    QVERIFY2(tips.contains("Name: Alpha") || tips.contains("Alpha"), qPrintable(tips.join('|')));
    QVERIFY2(tips.contains("Group: 1"), qPrintable(tips.join('|')));
    for (const QString& tip : tips)
        QVERIFY2(!tip.contains("hunter2"), qPrintable(tip));

    // Unprotected, the same row's tooltip shows the notes: the probe above reached that row.
    cards.view.setColumns(recordColumns(false));
    QVERIFY(tooltipsOver(cards.view, 0).contains("Notes: hunter2 is the secret"));
}

void TestGridCardView::layoutRoundTrip() {
    Cards cards(m_folder);
    QVERIFY(cards.opened);
    cards.view.setObjectName("CardView");
    // Defaults are captured from a freshly set-up view; these property names and string values are
    // what a layout stores.
    ViewLayout layout = cards.view.captureLayout();
    QCOMPARE(layout.kind, ViewKind::Card);
    QCOMPARE(layout.viewName, QStringLiteral("CardView"));
    QCOMPARE(layout.columns.size(), 4);
    QCOMPARE(layout.properties.value("EmptyRows"), QStringLiteral("false"));
    QCOMPARE(layout.properties.value("CellAutoHeight"), QStringLiteral("true"));
    QCOMPARE(layout.properties.value("Navigator"), QStringLiteral("true"));
    QCOMPARE(layout.properties.value("CellHints"), QStringLiteral("true"));
    QCOMPARE(layout.properties.value("CellTextMaxLineCount"), QStringLiteral("10"));
    QVERIFY(!layout.properties.contains("Indicator")); // a table view's property

    // Group first, then name and sample; notes hidden.
    for (ColumnLayout& column : layout.columns) {
        const int position =
            QStringList{"pGrupo", "sNombre", "fPrueba", "mNotas"}.indexOf(column.fieldName);
        column.position = position;
        column.visible = column.fieldName != "mNotas";
    }
    layout.properties["EmptyRows"] = "true";
    layout.properties["CellAutoHeight"] = "false";
    layout.properties["Navigator"] = "false";
    layout.properties["CellTextMaxLineCount"] = "4";
    // A filter condition is added too, so the round trip below also covers layout.filter.
    layout.filter.conditions.append({"sNombre", FilterOperator::BeginsWith, {"A"}});
    QVERIFY(cards.view.applyLayout(layout).ok());

    // Record 2 lacks group and notes, yet shows pGrupo because EmptyRows is now true; mNotas is
    // gone from both lists because its column is hidden.
    QCOMPARE(cards.view.shownFields(), (QStringList{"pGrupo", "sNombre", "fPrueba"}));
    QCOMPARE(cards.view.shownFields(2), (QStringList{"pGrupo", "sNombre", "fPrueba"}));
    QCOMPARE(cards.view.options().emptyRows, true);
    QCOMPARE(cards.view.options().cellAutoHeight, false);
    QCOMPARE(cards.view.options().navigator, false);
    QCOMPARE(cards.view.options().cellTextMaxLineCount, 4);

    const ViewLayout again = cards.view.captureLayout();
    // Capturing must give back exactly what was applied, including positions, properties and the
    // filter.
    QCOMPARE(again, layout);

    // Applied to a fresh view, the layout gives the same view.
    GridCardView other;
    other.setObjectName("CardView");
    other.setColumns(recordColumns());
    QVERIFY(other.applyLayout(again).ok());
    QCOMPARE(other.captureLayout(), again);
}

// Each row breaks the layout in one way: the wrong view kind, or a property value that does not
// parse as its type.
void TestGridCardView::badLayoutChangesNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("table layout") << int(ViewKind::Table) << ""
                                  << "";
    QTest::newRow("boolean that is not") << int(ViewKind::Card) << "EmptyRows"
                                         << "maybe";
    QTest::newRow("line count that is not") << int(ViewKind::Card) << "CellTextMaxLineCount"
                                            << "ten";
}

void TestGridCardView::badLayoutChangesNothing() {
    QFETCH(int, kind);
    QFETCH(QString, property);
    QFETCH(QString, value);
    GridCardView view;
    view.setColumns(recordColumns());
    const ViewLayout before = view.captureLayout();
    ViewLayout layout = before;
    layout.kind = static_cast<ViewKind>(kind);
    // Valid changes ride along with the bad one, so comparing with before shows that a refused
    // layout applies none of them, not just the bad part.
    layout.columns.first().visible = false;
    layout.properties["CellHints"] = "false";
    if (!property.isEmpty())
        layout.properties[property] = value;
    const Result<void> applied = view.applyLayout(layout);
    QVERIFY(!applied.ok());
    QVERIFY(!applied.message().isEmpty());
    QCOMPARE(view.captureLayout(), before);
}

void TestGridCardView::gridModeAsksOnlyForCardsInSight() {
    // A hundred thousand rows, so a view that read every row would far exceed the bound of 200.
    constexpr int kRecords = 100000;
    CountingModel model(kRecords);
    GridCardView view;
    view.setColumns({design("sNombre", "Name"), design("sUsuario", "User"),
                     design("mNotas", "Notes", EditorKind::Memo)});
    view.setGridMode(true);
    // No data set is given; the view runs on the bare model.
    view.setSource(nullptr, &model);
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Lets pending layout and paint events run before the rows asked for are counted.
    QCoreApplication::processEvents();
    QVERIFY(model.asked.size() < 200);

    // Cleared so that the second count measures only what the jump to End reads.
    model.asked.clear();
    view.listView()->setFocus();
    QTest::keyClick(view.listView(), Qt::Key_End);
    QCoreApplication::processEvents();
    QCOMPARE(view.currentRecord(), kRecords - 1);
    QVERIFY(view.listView()->viewport()->rect().intersects(view.cardRect(kRecords - 1)));
    // repaint() paints at once, so the rows read to draw the last cards are recorded before the
    // check.
    view.listView()->viewport()->repaint();
    QVERIFY2(model.asked.size() < 200, qPrintable(QString::number(model.asked.size())));
    // The last record must be among them, which shows its card was actually drawn.
    QVERIFY(model.asked.contains(kRecords - 1));
}

QTEST_MAIN(TestGridCardView)
#include "tst_grid_card_view.moc"
