/*
 * Tests the site-list editor tGridMemo over a real table through GridMemoFixture. The pure width
 * and share rules and their options slot come first, then loading and saving the memo field,
 * editing, protection, the clipboard, layout and the X selection. Each test builds a fixture from
 * stored lists of CR-terminated fields, creates the editor, and drives it through keys, through
 * actions found by object name and through the row model. The list stays read-only until
 * fixture.table.edit(); after that, Guardar_Lista writes back into the memo, which stored() reads.
 * The access check counts its calls and answers allow, so tests flip allow to exercise refusals.
 */
#include "grid_memo_fixture.h"
#include "options/options_store.h"
#include "records/grid_memo_form.h"
#include "records/grid_memo_layout.h"
#include "records/grid_memo_rows.h"
#include "util/desktop_clipboard.h"
#include "util/help.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

using namespace tovik;
using tovik::test::GridMemoFixture;

namespace {

// Two entries of five fields, ten CRs in all. The model's columns are 0 position, 1 name, 2
// address, 3 user, 4 and 5 passwords. The first entry leaves its second password empty, and the
// tests use it as the empty cell.
const QString kTwoSites = QStringLiteral("Bank\rbank.example.com\rana.perez\rs3cret!x\r\r"
                                         "Mail\rmail.example.com\rana\rletmein1\rpin4321\r");

// The widths slot of a window that keeps it inside its own options block.
constexpr opt::BlockField kWidthsSlot{opt::recordsModule.offset + 100, kGridMemoWidthsSlotSize};

// Commands are looked up by object name among the form's children, so renaming an action breaks
// every test that uses it.
QAction* command(tGridMemo& grid, const char* name) {
    return grid.form()->findChild<QAction*>(QLatin1String(name));
}

// Display text, which masks protected columns; valueAt below reads the stored value instead.
QString shown(tGridMemo& grid, int row, int column) {
    return grid.form()->rows()->index(row, column).data(Qt::DisplayRole).toString();
}

QString valueAt(tGridMemo& grid, int row, int column) {
    return grid.form()->rows()->value(row, column);
}

// Sets the current cell directly on the view, not through the arrow or Enter keys the tests press
// elsewhere.
void select(tGridMemo& grid, int row, int column) {
    grid.grid()->setCurrentIndex(grid.form()->rows()->index(row, column));
}

// Null when no cell editor is open, which tests use to check that an editor closed or never
// opened.
GridMemoEditor* openEditor(tGridMemo& grid) {
    return grid.form()->grid()->openEditor();
}

} // namespace

class TestGridMemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Cleared before every test so that option flags such as delete confirmation, and saved width
    // shares, do not carry from one test to the next.
    void init() { optionsRecord().clear(); }

    void columnWidths_data();
    void columnWidths();
    void sharesFromWidths_data();
    void sharesFromWidths();
    void widthsSlot();
    void widthsSlotRejects_data();
    void widthsSlotRejects();

    void loadsIncompleteEntryAndSavesWholeEntries();
    void crLfLoadsAsCr();
    void keepsRowOnReloadOfSameRecord();
    void readOnlyWhileBrowsing();
    void blankRowVanishesOnLeaving();
    void rowMovedUpTwiceIsFirst();
    void deleteAsksAndRenumbers();
    void enterMovesThroughColumnsAndAppends();
    void protectedColumnsNeedAccess();
    void copyRefusedCopiesNothing();
    void copyMarksProtectedValuesSecret();
    void revealFollowsAccessAndRecord();
    void pasteKeepsOneLine_data();
    void pasteKeepsOneLine();
    void editorKeepsOneLine();
    void viewFieldMessage();
    void generatorFillsPasswordCell();
    void opensRowAddress();
    void widthsFollowLayoutAndAreKept();
    void hostSettingsCarryOver();

    void openingACellIsNoChange();
    void lineButtonsWhileEditing();
    void protectedEditorsKeepOffTheSelection_data();
    void protectedEditorsKeepOffTheSelection();
    void passwordNeverOnPrimarySelectionUnderX();
};

// --- widths rule --------------------------------------------------------------------------------

void TestGridMemo::columnWidths_data() {
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("widths");
    // W = 538 - 22 - 16 = 500; the last column ends 2 pixels short.
    QTest::newRow("site list") << QList<int>{30, 25, 15, 15, 15} << 538 << 2
                               << QList<int>{150, 125, 75, 75, 73};
    // 18 pixels less while fewer than two rows show: W = 482, all fit below W - 1.
    QTest::newRow("one row") << QList<int>{30, 25, 15, 15, 15} << 538 << 1
                             << QList<int>{144, 120, 72, 72, 72};
    // W is again 538 - 22 - 16 = 500. 10% of it is 50 for each column, and the five add up to 250,
    // well short of W.
    QTest::newRow("ten each") << QList<int>{10, 10, 10, 10, 10} << 538 << 3
                              << QList<int>{50, 50, 50, 50, 50};
    // W = 238 - 22 - 16 = 200. The first column takes 60% = 120, and the second, which would also
    // be 120, is cut to 200 - 120 - 2 = 78.
    QTest::newRow("shares over 100") << QList<int>{60, 60} << 238 << 5 << QList<int>{120, 78};
    // 30 - 22 - 16 is already negative, and less still with no rows, so every column gets 0.
    QTest::newRow("no room") << QList<int>{50, 50} << 30 << 0 << QList<int>{0, 0};
}

void TestGridMemo::columnWidths() {
    QFETCH(QList<int>, shares);
    QFETCH(int, clientWidth);
    QFETCH(int, rows);
    QFETCH(QList<int>, widths);
    // kGridMemoPositionWidth is the position column's width, taken off first; the layout test
    // below expects it to be 22.
    QCOMPARE(gridMemoColumnWidths(shares, clientWidth, kGridMemoPositionWidth, rows), widths);
}

void TestGridMemo::sharesFromWidths_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("shares");
    // The site-list widths add to 498. Each width over that total, rounded, gives the shares back:
    // 73/498 is 14.7, which rounds to 15.
    QTest::newRow("site list") << QList<int>{150, 125, 75, 75, 73}
                               << QList<int>{30, 25, 15, 15, 15};
    // 1/3 is 33.3 and 2/3 is 66.7, so rounding to nearest gives 33 and 67.
    QTest::newRow("rounded to nearest") << QList<int>{1, 2} << QList<int>{33, 67};
    // A zero width keeps a zero share, and the other two split 200 as 50 each.
    QTest::newRow("a column dragged shut") << QList<int>{100, 100, 0} << QList<int>{50, 50, 0};
    // Widths that add to zero give no shares at all: an empty list, not zeros.
    QTest::newRow("nothing to share") << QList<int>{0, 0} << QList<int>{};
}

void TestGridMemo::sharesFromWidths() {
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, shares);
    QCOMPARE(gridMemoShares(widths), shares);
}

void TestGridMemo::widthsSlot() {
    std::array<std::uint8_t, kGridMemoWidthsSlotSize> slot{};
    // A zeroed slot has no marker, so nothing can be read from it before a write.
    QVERIFY(!readGridMemoShares(slot, 5));
    QVERIFY(writeGridMemoShares(slot, {30, 25, 15, 15, 15}));
    QCOMPARE(slot[0], std::uint8_t{255});
    // Little-endian int32 shares after the marker.
    QCOMPARE(slot[1], std::uint8_t{30});
    QCOMPARE(slot[5], std::uint8_t{25});
    // Share 30 in a little-endian int32 leaves its upper three bytes zero.
    QCOMPARE(slot[2] | slot[3] | slot[4], 0);
    QCOMPARE(readGridMemoShares(slot, 5),
             std::optional<QList<int>>(QList<int>{30, 25, 15, 15, 15}));
    // Five shares need 1 + 5 * 4 = 21 bytes. The 8-byte buffer is refused and left untouched.
    std::array<std::uint8_t, 8> tooShort{};
    QVERIFY(!writeGridMemoShares(tooShort, {30, 25, 15, 15, 15}));
    QCOMPARE(tooShort, (std::array<std::uint8_t, 8>{}));
}

void TestGridMemo::widthsSlotRejects_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<qint32>("share");
    // Each row overwrites one share of a valid slot at byte 1 + 4 * column. Column -1 overwrites
    // nothing; instead the slot is written with all shares zero.
    QTest::newRow("negative") << 2 << qint32{-5};
    QTest::newRow("above 100") << 0 << qint32{250};
    // Column 1 set to 100 makes the sum 30 + 100 + 15 + 15 + 15 = 175.
    QTest::newRow("sum far above 100") << 1 << qint32{100};
    QTest::newRow("all zero") << -1 << qint32{0};
}

// A damaged options file gives the default widths, never a broken layout.
void TestGridMemo::widthsSlotRejects() {
    QFETCH(int, column);
    QFETCH(qint32, share);
    std::array<std::uint8_t, kGridMemoWidthsSlotSize> slot{};
    // A valid slot is written first, so the only fault read back is the one injected below.
    QVERIFY(writeGridMemoShares(slot, column < 0 ? QList<int>{0, 0, 0, 0, 0}
                                                 : QList<int>{30, 25, 15, 15, 15}));
    if (column >= 0)
        qToLittleEndian<qint32>(share, slot.data() + 1 + 4 * column);
    QVERIFY(!readGridMemoShares(slot, 5));
}

// --- loading and saving -------------------------------------------------------------------------

void TestGridMemo::loadsIncompleteEntryAndSavesWholeEntries() {
    const QString longName(300, QLatin1Char('n'));
    // The first list stops part-way through its second entry, after name and address: seven CRs,
    // two rows.
    GridMemoFixture fixture({QStringLiteral("Bank\rbank.example.com\rana\rp1\rp2\rMail\r"
                                            "mail.example.com\r"),
                             longName + QStringLiteral("\raddress\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(valueAt(grid, 1, 1), QStringLiteral("Mail"));
    QCOMPARE(valueAt(grid, 1, 2), QStringLiteral("mail.example.com"));
    QCOMPARE(valueAt(grid, 1, 3), QString());
    QCOMPARE(shown(grid, 1, 0), QStringLiteral("2"));
    // The window's tooltip counts the loaded rows.
    QCOMPARE(grid.window()->toolTip(), QStringLiteral("2 records"));

    // Nothing is written while the record is browsed.
    grid.Guardar_Lista();
    QCOMPARE(fixture.stored().count(QLatin1Char('\r')), 7);

    QVERIFY(fixture.table.edit().ok());
    // In edit state every row is written whole, five fields each. The incomplete entry gains three
    // empty fields, and the memo ends with ten CRs.
    grid.Guardar_Lista();
    QCOMPARE(fixture.stored(), QStringLiteral("Bank\rbank.example.com\rana\rp1\rp2\r"
                                              "Mail\rmail.example.com\r\r\r\r"));
    grid.Refrescar_Lista();
    QCOMPARE(grid.window()->toolTip(), QString());

    // A value longer than a line of the list is cut when it is loaded; one row gives no hint.
    fixture.table.cancel();
    fixture.table.next();
    grid.Refrescar_Lista();
    // The 300-character name loads as its first 250 characters.
    QCOMPARE(valueAt(grid, 0, 1), longName.left(250));
    QCOMPARE(grid.window()->toolTip(), QString());
}

void TestGridMemo::crLfLoadsAsCr() {
    GridMemoFixture fixture({QStringLiteral("Bank\r\nbank.example.com\r\nana\r\np1\r\np2\r\n"),
                             QStringLiteral("Bank\rbank.example.com\rana\rp1\rp2\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    // The entries as loaded from the first record, whose fields end in CR LF.
    const QList<QStringList> crLf = grid.form()->rows()->entries();
    fixture.table.next();
    grid.Cargar_Lista();
    // The CR-only copy in the second record loads to the same entries, so the LF never stays
    // inside a field.
    QCOMPARE(grid.form()->rows()->entries(), crLf);
    QCOMPARE(crLf.size(), 1);

    fixture.table.first();
    QVERIFY(fixture.table.edit().ok());
    grid.Cargar_Lista();
    // Saving writes CR alone, so a CR LF memo is rewritten in the single-CR form once it is saved
    // in edit state.
    grid.Guardar_Lista();
    QCOMPARE(fixture.stored(), QStringLiteral("Bank\rbank.example.com\rana\rp1\rp2\r"));
}

void TestGridMemo::keepsRowOnReloadOfSameRecord() {
    GridMemoFixture fixture({kTwoSites, kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    select(grid, 1, 2);
    // A reload of the same record keeps the current cell where it was.
    grid.Cargar_Lista();
    QCOMPARE(grid.grid()->currentIndex().row(), 1);
    QCOMPARE(grid.grid()->currentIndex().column(), 2);
    fixture.table.next();
    // Loading another record resets the current cell to the first row.
    grid.Cargar_Lista();
    QCOMPARE(grid.grid()->currentIndex().row(), 0);
}

// --- editing ------------------------------------------------------------------------------------

void TestGridMemo::readOnlyWhileBrowsing() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    // AccCrear adds a line; while the record is only browsed it is both disabled and hidden.
    QAction* add = command(grid, "AccCrear");
    const QModelIndex name = grid.form()->rows()->index(0, 1);
    QVERIFY(!add->isEnabled());
    QVERIFY(!add->isVisible());
    QVERIFY(!(name.flags() & Qt::ItemIsEditable));
    select(grid, 0, 1);
    // Insert adds a row and Enter opens an editor once editing is allowed; here they change
    // nothing.
    QTest::keyClick(grid.grid(), Qt::Key_Insert);
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    QCOMPARE(grid.rowCount(), 2);
    QVERIFY(!openEditor(grid));
    // Copy and view stay available while browsing.
    QVERIFY(command(grid, "AccCopiar")->isVisible());
    QVERIFY(command(grid, "AccVer")->isVisible());

    // The data set's state is followed both ways.
    QVERIFY(fixture.table.edit().ok());
    QVERIFY(add->isEnabled());
    QVERIFY(name.flags() & Qt::ItemIsEditable);
    QTest::keyClick(grid.grid(), Qt::Key_Insert);
    QCOMPARE(grid.rowCount(), 3);
    // Insert both appends the row and opens an editor on it.
    QVERIFY(openEditor(grid));
    fixture.table.cancel();
    // Cancelling the edit also closes the open editor.
    QVERIFY(!openEditor(grid));
    QVERIFY(!add->isEnabled());
    QVERIFY(!(name.flags() & Qt::ItemIsEditable));
}

void TestGridMemo::blankRowVanishesOnLeaving() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    fixture.window.show();
    // The focus colour and the removal of a blank row depend on real focus changes, so the window
    // must be active.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    QVERIFY(fixture.table.edit().ok());
    const QColor hostColour = grid.grid()->palette().color(QPalette::Base);
    select(grid, 1, 0);
    grid.grid()->setFocus();
    QTRY_VERIFY(grid.grid()->hasFocus());
    // Entering takes the focus colour and leaves the position column.
    QCOMPARE(grid.grid()->currentIndex(), grid.form()->rows()->index(1, 1));
    QCOMPARE(grid.grid()->palette().color(QPalette::Base), QColor(0xE0, 0xFF, 0xFF));
    command(grid, "AccCrear")->trigger();
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    // The new row gets only blanks: spaces typed into its name editor, and two spaces set on every
    // other column.
    QTest::keyClicks(editor, QStringLiteral("   "));
    for (int column = 2; column <= 5; ++column)
        QVERIFY(grid.form()->rows()->setData(grid.form()->rows()->index(2, column), "  "));
    QCOMPARE(grid.rowCount(), 3);

    // Moving the focus to the line edit leaves the list. The row holding only whitespace is then
    // removed, which QTRY waits for.
    fixture.other->setFocus();
    QTRY_COMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.grid()->palette().color(QPalette::Base), hostColour);
    grid.Guardar_Lista();
    // The saved memo equals the original, so the blank row never reaches the field.
    QCOMPARE(fixture.stored(), kTwoSites);
}

void TestGridMemo::rowMovedUpTwiceIsFirst() {
    GridMemoFixture fixture({kTwoSites + QStringLiteral("Shop\rshop.example.com\rana\rx\ry\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    select(grid, 2, 1);
    // Ctrl+Up and AccSubir both move the current row up: Shop goes from row 2 to row 1, then to
    // row 0.
    QTest::keyClick(grid.grid(), Qt::Key_Up, Qt::ControlModifier);
    command(grid, "AccSubir")->trigger();
    QCOMPARE(valueAt(grid, 0, 1), QStringLiteral("Shop"));
    // Position numbers are recomputed from the new order.
    QCOMPARE(shown(grid, 0, 0), QStringLiteral("1"));
    // The current cell moves with the row.
    QCOMPARE(grid.grid()->currentIndex().row(), 0);
    // Nothing above the first row; down again moves it back one place.
    command(grid, "AccSubir")->trigger();
    QCOMPARE(valueAt(grid, 0, 1), QStringLiteral("Shop"));
    // Ctrl+Down moves Shop back to row 1, and AccSubir then returns it to the top, so the final
    // order is Shop, Bank, Mail.
    QTest::keyClick(grid.grid(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(valueAt(grid, 1, 1), QStringLiteral("Shop"));
    command(grid, "AccSubir")->trigger();
    // Moves go through the changed callback, which the fixture counts.
    QVERIFY(fixture.changes > 0);

    grid.Guardar_Lista();
    QVERIFY(fixture.stored().startsWith(QStringLiteral("Shop\rshop.example.com\rana\rx\ry\r"
                                                       "Bank\r")));
    QVERIFY(fixture.stored().endsWith(QStringLiteral("Mail\rmail.example.com\rana\rletmein1\r"
                                                     "pin4321\r")));
}

void TestGridMemo::deleteAsksAndRenumbers() {
    GridMemoFixture fixture({kTwoSites + QStringLiteral("Shop\rshop.example.com\rana\rx\ry\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    // With fConfirmarBorrar set, deleting asks first.
    optionsRecord().set(opt::fConfirmarBorrar, true);
    select(grid, 1, 3);

    fixture.dialogs.answer(false);
    // Ctrl+Delete deletes the row, and a No answer leaves all three rows.
    QTest::keyClick(grid.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(grid.rowCount(), 3);
    // The question shows the unprotected values only.
    QCOMPARE(fixture.dialogs.last().text,
             QStringLiteral("Do you want to DELETE this record?\r\r\"Mail mail.example.com\""));

    fixture.dialogs.answer(true);
    command(grid, "AccBorrar")->trigger();
    QCOMPARE(grid.rowCount(), 2);
    // Shop moves up to row 1 and is renumbered 2. The current cell stays at row 1, column 3, now
    // on Shop.
    QCOMPARE(valueAt(grid, 1, 1), QStringLiteral("Shop"));
    QCOMPARE(shown(grid, 1, 0), QStringLiteral("2"));
    QCOMPARE(grid.grid()->currentIndex(), grid.form()->rows()->index(1, 3));

    // Without either option the row goes without a question; the last row leaves the one
    // before it selected.
    optionsRecord().set(opt::fConfirmarBorrar, false);
    const int asked = fixture.dialogs.count();
    command(grid, "AccBorrar")->trigger();
    QCOMPARE(fixture.dialogs.count(), asked);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.grid()->currentIndex().row(), 0);
    // fVerRegBorrar on its own also makes deleting ask.
    optionsRecord().set(opt::fVerRegBorrar, true);
    fixture.dialogs.answer(true);
    command(grid, "AccBorrar")->trigger();
    QCOMPARE(fixture.dialogs.count(), asked + 1);
    QCOMPARE(grid.rowCount(), 0);
    // With no rows left, delete is disabled.
    QVERIFY(!command(grid, "AccBorrar")->isEnabled());
}

void TestGridMemo::enterMovesThroughColumnsAndAppends() {
    GridMemoFixture fixture({QStringLiteral("Bank\rbank.example.com\rana\rp1\rp2\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    select(grid, 0, 1);
    // Enter on a cell opens its editor.
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Bank plc"));
    // Enter in an editor commits the value and moves to the next column, with a new editor open.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(valueAt(grid, 0, 1), QStringLiteral("Bank plc"));
    QCOMPARE(grid.grid()->currentIndex().column(), 2);
    QVERIFY(openEditor(grid));

    // Enter goes through the remaining four columns. Leaving the last column appends a row and
    // opens its name cell.
    for (int column = 2; column <= 5; ++column)
        QTest::keyClick(openEditor(grid), Qt::Key_Return);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.grid()->currentIndex(), grid.form()->rows()->index(1, 1));
    QVERIFY(openEditor(grid));

    // Escape closes the editor and keeps the new row.
    QTest::keyClick(openEditor(grid), Qt::Key_Escape);
    QVERIFY(!openEditor(grid));
    QCOMPARE(grid.rowCount(), 2);
    grid.Guardar_Lista();
    // The appended row is blank, so saving leaves it out and only the first entry is written.
    QCOMPARE(fixture.stored(), QStringLiteral("Bank plc\rbank.example.com\rana\rp1\rp2\r"));
    QVERIFY(fixture.changes > 0);
}

void TestGridMemo::protectedColumnsNeedAccess() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    // From here the access check refuses, so the user and password columns cannot be entered.
    fixture.allow = false;
    select(grid, 0, 2);
    // Moving right into the user column is refused, and the test expects the current cell back in
    // column 1.
    QTest::keyClick(grid.grid(), Qt::Key_Right);
    QCOMPARE(grid.grid()->currentIndex().column(), 1);

    // Enter from the address moves to the user only when the check allows.
    QTest::keyClick(grid.grid(), Qt::Key_Right);
    // Enter opens the address editor. Enter in that editor commits and would move to column 3,
    // which is refused the same way.
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    QTest::keyClick(openEditor(grid), Qt::Key_Return);
    QCOMPARE(grid.grid()->currentIndex().column(), 1);

    // The cell is selected while access is allowed, so only the Enter that follows meets the
    // refusal and no editor opens.
    fixture.allow = true;
    select(grid, 0, 4);
    fixture.allow = false;
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    QVERIFY(!openEditor(grid));
    fixture.allow = true;
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    QVERIFY(openEditor(grid));
    // Once access is allowed, the editor shows the real password, not the mask.
    QCOMPARE(openEditor(grid)->text(), QStringLiteral("s3cret!x"));
}

// --- protection and the clipboard ---------------------------------------------------------------

void TestGridMemo::copyRefusedCopiesNothing() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    fixture.allow = false;
    select(grid, 0, 4);
    // Ctrl+Insert copies the cell. On a password it asks the access check once and, when refused,
    // leaves the clipboard empty.
    QTest::keyClick(grid.grid(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(fixture.checks, 1);
    QCOMPARE(fixture.clipboard.current, QString());
    // One mask for every value, whatever its length; an empty value shows empty.
    QCOMPARE(shown(grid, 0, 4), QStringLiteral("********"));
    QCOMPARE(shown(grid, 0, 3), QStringLiteral("********"));
    QCOMPARE(shown(grid, 0, 5), QString());
    QCOMPARE(shown(grid, 0, 2), QStringLiteral("bank.example.com"));
    // Protected columns carry their header in brackets.
    QCOMPARE(grid.form()->rows()->headerData(4, Qt::Horizontal).toString(),
             QStringLiteral("[Password 1]"));

    fixture.dialogs.clear();
    // Viewing a protected field shows no message when access is refused.
    command(grid, "AccVer")->trigger();
    QCOMPARE(fixture.dialogs.count(), 0);
}

void TestGridMemo::copyMarksProtectedValuesSecret() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    select(grid, 1, 4);
    // allow starts true, so this copy goes through.
    QTest::keyClick(grid.grid(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.current, QStringLiteral("letmein1"));
    // The value is flagged secret on the clipboard, and the SecretClipboard service holds it.
    QVERIFY(fixture.clipboard.secret);
    QVERIFY(fixture.guard.holdsSecret());

    // A plain value is not secret, and the view's own copy key does not bypass the rules.
    select(grid, 1, 2);
    QTest::keyClick(grid.grid(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.current, QStringLiteral("mail.example.com"));
    QVERIFY(!fixture.clipboard.secret);

    // Inside an open editor the selection is copied, secret in a protected column.
    QVERIFY(fixture.table.edit().ok());
    // Row 0 has an empty second password, so the editor holds just the typed text.
    select(grid, 0, 5);
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("new pin"));
    // Only the three selected characters are copied, still secret because the column is protected.
    editor->setSelection(0, 3);
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.current, QStringLiteral("new"));
    QVERIFY(fixture.clipboard.secret);
}

void TestGridMemo::revealFollowsAccessAndRecord() {
    GridMemoFixture fixture({kTwoSites, kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QAction* reveal = command(grid, "AccMostrarClaves");
    fixture.allow = false;
    // Ctrl+H asks the access check; refused, the reveal action stays unchecked and passwords stay
    // masked.
    QTest::keyClick(grid.grid(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!reveal->isChecked());
    QCOMPARE(shown(grid, 0, 4), QStringLiteral("********"));

    fixture.allow = true;
    reveal->trigger();
    QVERIFY(reveal->isChecked());
    QCOMPARE(shown(grid, 0, 4), QStringLiteral("s3cret!x"));
    // Reloading the same record keeps the passwords shown.
    grid.Cargar_Lista();
    QCOMPARE(shown(grid, 0, 4), QStringLiteral("s3cret!x"));

    fixture.table.next();
    // Loading a different record masks them again and unchecks the action.
    grid.Cargar_Lista();
    QVERIFY(!reveal->isChecked());
    QCOMPARE(shown(grid, 0, 4), QStringLiteral("********"));
}

void TestGridMemo::pasteKeepsOneLine_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("value");
    // Each line break inside the text becomes a single space.
    QTest::newRow("CR LF inside") << QStringLiteral("user\r\nname") << QStringLiteral("user name");
    // A run of breaks collapses to one space.
    QTest::newRow("several lines") << QStringLiteral("a\rb\n\nc") << QStringLiteral("a b c");
    // Leading and trailing breaks are dropped, not turned into spaces.
    QTest::newRow("line end of a copied line")
        << QStringLiteral("p4ss\n") << QStringLiteral("p4ss");
    QTest::newRow("leading break") << QStringLiteral("\r\nx") << QStringLiteral("x");
    // Pasted text is cut to 250 characters, the same length a loaded value is cut to.
    QTest::newRow("too long") << QString(300, QLatin1Char('k')) << QString(250, QLatin1Char('k'));
    // Text made only of breaks pastes nothing, and the cell keeps its value.
    QTest::newRow("only breaks leave the cell") << QStringLiteral("\r\n") << QStringLiteral("ana");
}

void TestGridMemo::pasteKeepsOneLine() {
    QFETCH(QString, clipboard);
    QFETCH(QString, value);
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    select(grid, 1, 3);
    fixture.clipboard.current = clipboard;
    // Shift+Insert pastes into the current cell, here the user of row 1.
    QTest::keyClick(grid.grid(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(valueAt(grid, 1, 3), value);
    grid.Guardar_Lista();
    // Ten CRs means two whole entries of five fields, so no pasted break got into the stored memo.
    QCOMPARE(fixture.stored().count(QLatin1Char('\r')), 10);
    QVERIFY(!fixture.stored().contains(QLatin1Char('\n')));
}

void TestGridMemo::editorKeepsOneLine() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    select(grid, 0, 1);
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 250);
    // setText itself turns the newline into a space.
    editor->setText(QStringLiteral("First\nSecond"));
    QCOMPARE(editor->text(), QStringLiteral("First Second"));
    fixture.clipboard.current = QStringLiteral("\r\nand more\r\n");
    // The cursor goes to the end before Ctrl+V, so the paste is appended.
    editor->end(false);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V in the editor drops the leading and trailing breaks and adds no space before the
    // pasted text.
    QCOMPARE(editor->text(), QStringLiteral("First Secondand more"));
    // Shift+Ins is the paste command: the whole cell takes the text, the editor stays open.
    fixture.clipboard.current = QStringLiteral("Bank\r\n");
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(valueAt(grid, 0, 1), QStringLiteral("Bank"));
    QVERIFY(openEditor(grid));
    QCOMPARE(openEditor(grid)->text(), QStringLiteral("Bank"));
}

void TestGridMemo::viewFieldMessage() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    select(grid, 0, 4);
    // Ctrl+J shows the current field. The message starts with the row's name padded with spaces,
    // then gives the field's header and its unmasked value.
    QTest::keyClick(grid.grid(), Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(fixture.dialogs.count(), 1);
    const MessageRequest& shownMessage = fixture.dialogs.last();
    QCOMPARE(shownMessage.text, QStringLiteral("Name:\r\rBank                          \r\r\r"
                                               "[Password 1]:\r\rs3cret!x"));
    QCOMPARE(shownMessage.fontGrowth, 3);
    QCOMPARE(shownMessage.kind, MessageKind::Information);
    QVERIFY(shownMessage.caption.contains(QStringLiteral("Content of current field")));

    // An empty cell has nothing to show.
    select(grid, 0, 5);
    QVERIFY(!command(grid, "AccVer")->isEnabled());
}

void TestGridMemo::generatorFillsPasswordCell() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    std::optional<QString> answer = QStringLiteral("G3n-erated");
    QWidget* parentSeen = nullptr;
    // generatePassword replaces the generator dialog. It receives the parent widget and returns a
    // password, or nothing for a cancelled dialog.
    grid.form()->generatePassword = [&](QWidget* parent) {
        parentSeen = parent;
        return answer;
    };
    QAction* generate = command(grid, "AccGenerador");
    select(grid, 1, 5);
    // While the record is browsed, the generator is disabled even on a password column.
    QVERIFY(!generate->isEnabled());

    QVERIFY(fixture.table.edit().ok());
    select(grid, 1, 2);
    // In edit state it stays disabled outside the password columns; column 2 is the address.
    QVERIFY(!generate->isEnabled());
    select(grid, 1, 5);
    QVERIFY(generate->isEnabled());
    const int changes = fixture.changes;
    // Ctrl+G runs the generator. Its parent is the top-level window, not the host panel.
    QTest::keyClick(grid.grid(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(valueAt(grid, 1, 5), QStringLiteral("G3n-erated"));
    QCOMPARE(parentSeen, &fixture.window);
    QVERIFY(fixture.changes > changes);

    // A cancelled generator, or a refused check, leaves the cell as it was.
    answer.reset();
    generate->trigger();
    QCOMPARE(valueAt(grid, 1, 5), QStringLiteral("G3n-erated"));
    answer = QStringLiteral("other");
    fixture.allow = false;
    generate->trigger();
    QCOMPARE(valueAt(grid, 1, 5), QStringLiteral("G3n-erated"));
}

void TestGridMemo::opensRowAddress() {
    // A third entry, Note, has every other field empty and so no address.
    GridMemoFixture fixture({kTwoSites + QStringLiteral("Note\r\r\r\r\r")});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QAction* open = command(grid, "AccAbrirEnlace");
    select(grid, 1, 4);
    // Ctrl+Return opens the current row's address from any column. An address without a scheme
    // gains the http scheme.
    QTest::keyClick(grid.grid(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(fixture.opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://mail.example.com"))});
    select(grid, 2, 1);
    QVERIFY(!open->isEnabled());

    // A list without an address column has no such command.
    GridMemoSetup plain = siteListSetup();
    // An addressColumn of 0 gives a list with no address column.
    plain.addressColumn = 0;
    // The old editor is destroyed before a new one is built on the same host.
    fixture.grid.reset();
    tGridMemo& other = fixture.create(plain);
    select(other, 0, 2);
    QVERIFY(!command(other, "AccAbrirEnlace")->isVisible());
    QVERIFY(!command(other, "AccAbrirEnlace")->isEnabled());
}

// --- layout -------------------------------------------------------------------------------------

void TestGridMemo::widthsFollowLayoutAndAreKept() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    GridMemoSetup setup = siteListSetup();
    // The form reads its shares from this slot when built and writes them back when destroyed.
    setup.widthsSlot = kWidthsSlot;
    tGridMemo& grid = fixture.create(setup);
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    auto* header = qobject_cast<QTableView*>(grid.grid())->horizontalHeader();
    const auto sections = [header] {
        QList<int> widths;
        for (int column = 1; column <= 5; ++column)
            widths.append(header->sectionSize(column));
        return widths;
    };
    // The position column keeps a fixed 22 pixels; the rest follow the shares for two loaded rows.
    QCOMPARE(header->sectionSize(0), 22);
    QCOMPARE(sections(),
             gridMemoColumnWidths({30, 25, 15, 15, 15}, grid.grid()->viewport()->width(), 22, 2));

    // The user drags the name column wider: on release the shares follow the widths.
    const QList<int> before = sections();
    header->resizeSection(1, before.at(0) * 2);
    // Releasing the mouse on the header is what turns the current widths into shares.
    QTest::mouseRelease(header->viewport(), Qt::LeftButton);
    QList<int> dragged = before;
    dragged[0] *= 2;
    const QList<int> shares = gridMemoShares(dragged);
    // The shares come from the dragged widths, and the widths are then laid out again from them,
    // so the drag is not kept pixel for pixel.
    QCOMPARE(grid.form()->shares(), shares);
    QCOMPARE(sections(), gridMemoColumnWidths(shares, grid.grid()->viewport()->width(), 22, 2));

    // Destroying the editor writes the shares to the slot, where the next editor finds them.
    fixture.grid.reset();
    QCOMPARE(readGridMemoShares(optionsRecord().bytes(kWidthsSlot), 5),
             std::optional<QList<int>>(shares));
    tGridMemo& again = fixture.create(setup);
    QCOMPARE(again.form()->shares(), shares);
    // Restoring the columns brings back the default shares.
    command(again, "AccRestaurarColumnas")->trigger();
    QCOMPARE(again.form()->shares(), (QList<int>{30, 25, 15, 15, 15}));
}

void TestGridMemo::hostSettingsCarryOver() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    // The help context is set on the window before the editor exists, and the editor's window
    // copies it.
    fixture.window.setProperty(kHelpContextProperty, 32010);
    tGridMemo& grid = fixture.create();
    QCOMPARE(grid.window()->objectName(), QStringLiteral("FormGridMemo"));
    QCOMPARE(grid.window()->parentWidget(), fixture.host);
    QCOMPARE(grid.window()->property(kHelpContextProperty).toInt(), 32010);
    QCOMPARE(grid.form()->rows()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No."));
}

// --- the record's changes, the line buttons and the X selection ----------------------------------

// Opening a cell and leaving it with Esc changes nothing, so the record is not marked changed;
// the first key typed into a cell is a change.
void TestGridMemo::openingACellIsNoChange() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QVERIFY(fixture.table.edit().ok());
    fixture.changes = 0;
    QTableView* view = grid.form()->grid();
    const QRect cell = view->visualRect(grid.form()->rows()->index(0, 4));
    // A click selects the cell, and the double click then opens its editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("s3cret!x"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!openEditor(grid));
    // Leaving with Esc never calls the changed callback, and the memo saves unchanged.
    QCOMPARE(fixture.changes, 0);
    grid.Guardar_Lista();
    QCOMPARE(fixture.stored(), kTwoSites);

    // Enter on the view opens the same cell again. Opening alone still counts no change; the first
    // typed key does.
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(openEditor(grid));
    QCOMPARE(fixture.changes, 0);
    QTest::keyClick(openEditor(grid), Qt::Key_Z);
    QVERIFY(fixture.changes > 0);
}

// The line commands also show as buttons under the list while the record is edited.
void TestGridMemo::lineButtonsWhileEditing() {
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    // Each button is found by object name and checked by its accessible name, which carries the
    // caption.
    const QList<std::pair<const char*, QString>> buttons = {{"BtnCrear", "Add line"},
                                                            {"BtnBorrar", "Delete line"},
                                                            {"BtnSubir", "Move up"},
                                                            {"BtnBajar", "Move down"}};
    for (const auto& [name, caption] : buttons) {
        auto* button = grid.form()->findChild<QToolButton*>(QLatin1String(name));
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), caption);
        // Browsing hides every line button.
        QVERIFY(!button->isVisible());
    }
    QVERIFY(fixture.table.edit().ok());
    for (const auto& [name, caption] : buttons)
        QVERIFY(grid.form()->findChild<QToolButton*>(QLatin1String(name))->isVisible());

    auto* add = grid.form()->findChild<QToolButton*>(QStringLiteral("BtnCrear"));
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(grid.rowCount(), 3);
    QVERIFY(openEditor(grid));
    QTest::keyClicks(openEditor(grid), QStringLiteral("Shop"));
    // Closes the editor keeping the typed name before the delete button is clicked.
    grid.form()->grid()->closeOpenEditor(true);
    optionsRecord().set(opt::fConfirmarBorrar, true);
    fixture.dialogs.answer(true);
    grid.form()->findChild<QToolButton*>(QStringLiteral("BtnBorrar"))->click();
    // With fConfirmarBorrar set, the button asks once, as AccBorrar does.
    QCOMPARE(fixture.dialogs.count(), 1);
    QCOMPARE(grid.rowCount(), 2);

    // Cancelling the edit hides the buttons again.
    fixture.table.cancel();
    QVERIFY(!add->isVisible());
}

void TestGridMemo::protectedEditorsKeepOffTheSelection_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("kept");
    QTest::newRow("user") << 3 << false;
    QTest::newRow("password 1") << 4 << false;
    QTest::newRow("password 2") << 5 << false;
    QTest::newRow("name, not a secret") << 1 << true;
}

// What the toolkit puts on the X PRIMARY selection when a shown text is selected, by keys or by
// the mouse, does not stay there from a user or password cell.
void TestGridMemo::protectedEditorsKeepOffTheSelection() {
    QFETCH(int, column);
    QFETCH(bool, kept);
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    tGridMemo& grid = fixture.create();
    QVERIFY(fixture.table.edit().ok());
    select(grid, 1, column);
    QTest::keyClick(grid.grid(), Qt::Key_Return);
    GridMemoEditor* editor = openEditor(grid);
    QVERIFY(editor);
    const QString value = editor->text();
    QVERIFY(!value.isEmpty());

    // The selection is preset to the value and marked as owned by this program. After Ctrl+A, a
    // protected column must leave it empty, while the name column keeps it.
    fixture.clipboard.selection = value;
    fixture.clipboard.ownSelection = true;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor->selectedText(), value);
    QCOMPARE(fixture.clipboard.selection, kept ? value : QString());

    fixture.clipboard.selection = value;
    fixture.clipboard.ownSelection = true;
    // A mouse release, which ends a mouse selection, is checked the same way.
    QTest::mouseRelease(editor, Qt::LeftButton);
    QCOMPARE(fixture.clipboard.selection, kept ? value : QString());

    // Another program's selection is not ours to clear.
    fixture.clipboard.selection = value;
    fixture.clipboard.ownSelection = false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.selection, value);
}

// The same on a real X display, where the toolkit does own the PRIMARY selection: the suite runs
// this case again under a private X server when it runs without one.
void TestGridMemo::passwordNeverOnPrimarySelectionUnderX() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without PRIMARY selection support, the test reruns only itself in a child process under
    // xvfb-run, with the xcb platform and TOVIK_UNDER_X set.
    if (!clipboard->supportsSelection()) {
        // The child has TOVIK_UNDER_X set; if it still lacks selection support, it fails rather
        // than starting another child.
        if (qEnvironmentVariableIsSet("TOVIK_UNDER_X"))
            QFAIL("The X display has no PRIMARY selection");
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty())
            QSKIP("No X server to check the PRIMARY selection with (xvfb-run)");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("TOVIK_UNDER_X"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                           QStringLiteral("passwordNeverOnPrimarySelectionUnderX")});
        // The child gets up to 180000 ms, three minutes, to start the X server and run.
        QVERIFY(child.waitForFinished(180000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // A zero exit is not enough, since a skip also exits cleanly: the output must report this
        // very test as passed.
        QVERIFY2(output.contains("PASS   : TestGridMemo::passwordNeverOnPrimarySelectionUnderX"),
                 output.constData());
        return;
    }
    GridMemoFixture fixture({kTwoSites});
    QVERIFY(fixture.ok);
    // The real desktop clipboard serves ClipboardAccess here, so the checks read the X selection
    // itself.
    DesktopClipboard desktop;
    const ScopedService<ClipboardAccess> desktopScope(desktop);
    tGridMemo& grid = fixture.create();
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QVERIFY(fixture.table.edit().ok());
    QTableView* view = grid.form()->grid();
    // Opens the editor of row 0's cell in the given column with a click and then a double click.
    const auto openByDoubleClick = [&](int column) -> GridMemoEditor* {
        const QRect cell = view->visualRect(grid.form()->rows()->index(0, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        return openEditor(grid);
    };

    // A plain value goes to the selection as on any desktop: the check below can see it.
    GridMemoEditor* name = openByDoubleClick(1);
    QVERIFY(name);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("Bank"));
    QTest::keyClick(name, Qt::Key_Escape);

    GridMemoEditor* password = openByDoubleClick(4);
    QVERIFY(password);
    QCOMPARE(password->text(), QStringLiteral("s3cret!x"));
    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(password->selectedText(), QStringLiteral("s3cret!x"));
    QVERIFY(clipboard->text(QClipboard::Selection) != QStringLiteral("s3cret!x"));
    // This program must not own the selection after its password editor's text is selected.
    QVERIFY(!clipboard->ownsSelection());
    // A double click on the word and a drag select with the mouse.
    QTest::mouseDClick(password, Qt::LeftButton, {}, password->rect().center());
    QVERIFY(password->hasSelectedText());
    QVERIFY(!clipboard->text(QClipboard::Selection).contains(QStringLiteral("s3cret")));
    QTest::keyClick(password, Qt::Key_Home);
    QTest::keyClick(password, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(!clipboard->text(QClipboard::Selection).contains(QStringLiteral("s3cret")));
}

QTEST_MAIN(TestGridMemo)
#include "tst_grid_memo.moc"
