/*
 * Tests GridItemDelegate and MemoButtonEdit, mostly on a single cell of a QStandardItemModel shown
 * in a QTableView. The delegate learns each column from a ColumnDesign and CellSettings passed to
 * setColumn, which carry the editor kind, masking, field size, date format and lookup items. The
 * editor test creates the editor for each kind, loads it from the model, gives it input and writes
 * it back. Other tests check cell text and emptiness per kind, toggle a check cell by click and
 * Space, and drive the memo dialog from a zero-delay timer. The last tests keep protected values
 * out of tooltips and editors.
 */
#include "grids/grid_item_delegate.h"
#include "grids/memo_button_edit.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <memory>

using namespace tovik;
using namespace tovik::grids;

namespace {

// Encodes a solid 24x16 image as PNG bytes, so image cells get real picture data and two colours
// give different byte arrays.
QByteArray picture(Qt::GlobalColor colour) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The design for a single column; only the editor kind and protection vary between tests.
ColumnDesign column(EditorKind kind, bool protectedValues = false) {
    ColumnDesign design;
    design.name = QStringLiteral("Column");
    design.fieldName = QStringLiteral("sField");
    design.caption = QStringLiteral("Field");
    design.editor = kind;
    design.protectedValues = protectedValues;
    return design;
}

// Pairs of stored value and shown text; the lookup tests store 1 or 2 and expect Banks or Mail.
const QList<LookupItem> kGroups = {{1, QStringLiteral("Banks")}, {2, QStringLiteral("Mail")}};

// A table of one cell shown by the delegate.
struct OneCell {
    // The header label is the field name, matching the design's fieldName. The delegate is given
    // column 0 before the view is built around it. model is declared before delegate and view, so
    // the view is destroyed first and never outlives the model it shows.
    explicit OneCell(const ColumnDesign& design, const QVariant& value, CellSettings settings = {})
        : model(1, 1) {
        model.setHorizontalHeaderLabels({design.fieldName});
        model.setData(model.index(0, 0), value, Qt::EditRole);
        delegate.setColumn(0, design, settings);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(300, 120);
        view.setColumnWidth(0, 200);
        view.show();
        // A failed wait returns from the constructor and marks the test as failed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QModelIndex cell() const { return model.index(0, 0); }
    QVariant value() const { return model.data(cell(), Qt::EditRole); }
    QPoint centre() const { return view.visualRect(cell()).center(); }

    QStandardItemModel model;
    GridItemDelegate delegate;
    QTableView view;
};

} // namespace

class TestGridItemDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorSetsTheValueItShows_data();
    void editorSetsTheValueItShows();
    void cellTexts_data();
    void cellTexts();
    void checkToggles_data();
    void checkToggles();
    void memoButtonOpensTheLargerText_data();
    void memoButtonOpensTheLargerText();
    void protectedValuesStayOutOfTooltips();
    void protectedValuesAreNotShownByEditors_data();
    void protectedValuesAreNotShownByEditors();
};

void TestGridItemDelegate::editorSetsTheValueItShows_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QString>("shown"); // what the editor shows of the initial value
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    // Editor kinds travel through the data table as ints and are cast back to EditorKind in the
    // test.
    const auto text = static_cast<int>(EditorKind::Text);
    const auto memo = static_cast<int>(EditorKind::Memo);
    const auto date = static_cast<int>(EditorKind::Date);
    const auto lookup = static_cast<int>(EditorKind::Lookup);
    const auto image = static_cast<int>(EditorKind::Image);
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8));
    const QDateTime later(QDate(2025, 1, 2), QTime(3, 4));
    QTest::newRow("text") << text << QVariant("abc") << "abc" << QVariant("typed")
                          << QVariant("typed");
    QTest::newRow("text cut at the field size")
        << text << QVariant("abc") << "abc" << QVariant("abcdefghij") << QVariant("abcdef");
    QTest::newRow("memo") << memo << QVariant("one\ntwo") << "one\ntwo"
                          << QVariant("one\ntwo\nthree") << QVariant("one\ntwo\nthree");
    QTest::newRow("date") << date << QVariant(when) << "2024-05-06 07:08" << QVariant(later)
                          << QVariant(later);
    // An empty date editor shows a single space and writes back an invalid QVariant.
    QTest::newRow("empty date stays empty")
        << date << QVariant() << " " << QVariant() << QVariant();
    // The lookup input is a combo index, not a stored value: index 1 is the second item, Mail,
    // whose stored value is 2.
    QTest::newRow("lookup") << lookup << QVariant(1) << "Banks" << QVariant(1) << QVariant(2);
    QTest::newRow("image") << image << QVariant(picture(Qt::red)) << ""
                           << QVariant(picture(Qt::blue)) << QVariant(picture(Qt::blue));
    // An empty byte array clears the picture, which reads back as an invalid QVariant rather than
    // as empty bytes.
    QTest::newRow("image cleared")
        << image << QVariant(picture(Qt::red)) << "" << QVariant(QByteArray()) << QVariant();
}

// The editor shows the model's value, takes an input as the user would give it, and writes back
// exactly what it shows.
void TestGridItemDelegate::editorSetsTheValueItShows() {
    QFETCH(int, kind);
    QFETCH(QVariant, initial);
    QFETCH(QString, shown);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    // One settings object serves every kind; only the one that matches the editor takes effect.
    CellSettings settings;
    settings.maxLength = 6;
    settings.lookupItems = kGroups;
    OneCell grid(column(static_cast<EditorKind>(kind)), initial, settings);
    QWidget* editor =
        grid.delegate.createEditor(grid.view.viewport(), QStyleOptionViewItem(), grid.cell());
    QVERIFY(editor);
    grid.delegate.setEditorData(editor, grid.cell());

    // Each branch first checks what the editor shows, then feeds the input the way that editor
    // takes it: keystrokes, setText, setDateTime, setCurrentIndex or setImageData.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        QCOMPARE(line->text(), shown);
        line->clear();
        QTest::keyClicks(line, input.toString());
    } else if (auto* memo = qobject_cast<MemoButtonEdit*>(editor)) {
        QCOMPARE(memo->text(), shown);
        memo->setText(input.toString());
    } else if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(editor)) {
        QCOMPARE(dateEdit->text(), shown);
        QVERIFY(dateEdit->calendarPopup());
        // An invalid input leaves the date untouched, so the empty case stays empty.
        if (input.isValid())
            dateEdit->setDateTime(input.toDateTime());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        QCOMPARE(combo->currentText(), shown);
        combo->setCurrentIndex(input.toInt());
    } else if (auto* imageEdit = qobject_cast<ImageCellEdit*>(editor)) {
        QCOMPARE(imageEdit->imageData(), initial.toByteArray());
        imageEdit->setImageData(input.toByteArray());
    } else {
        QFAIL("unexpected editor");
    }
    grid.delegate.setModelData(editor, &grid.model, grid.cell());
    QCOMPARE(grid.value(), expected);
    delete editor;
}

void TestGridItemDelegate::cellTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    // A check cell draws a glyph, so its text is empty, yet it counts as empty only when unset.
    QTest::newRow("boolean is a glyph, not a word")
        << int(EditorKind::Check) << false << "" << QVariant(true) << "" << false;
    QTest::newRow("unset boolean is empty")
        << int(EditorKind::Check) << false << "" << QVariant() << "" << true;
    QTest::newRow("date in the default form")
        << int(EditorKind::Date) << false << "" << QVariant(when) << "2024-05-06 07:08" << false;
    QTest::newRow("date in a given form") << int(EditorKind::Date) << false << "dd/MM/yyyy"
                                          << QVariant(when) << "06/05/2024" << false;
    QTest::newRow("lookup shows the item's text")
        << int(EditorKind::Lookup) << false << "" << QVariant(2) << "Mail" << false;
    QTest::newRow("picture has no text")
        << int(EditorKind::Image) << false << "" << QVariant(picture(Qt::red)) << "" << false;
    // Masking is eight asterisks: the six-character value still shows as eight.
    QTest::newRow("protected text is masked")
        << int(EditorKind::Text) << true << "" << QVariant("s3cret") << "********" << false;
    // A protected but empty value stays empty rather than masked, and counts as empty.
    QTest::newRow("protected empty text stays empty")
        << int(EditorKind::Memo) << true << "" << QVariant("") << "" << true;
    // The text is kept as it is, but a value of only spaces counts as empty.
    QTest::newRow("blank text is empty")
        << int(EditorKind::Text) << false << "" << QVariant("   ") << "   " << true;
}

void TestGridItemDelegate::cellTexts() {
    QFETCH(int, kind);
    QFETCH(bool, isProtected);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(bool, empty);
    CellSettings settings;
    settings.dateFormat = format;
    settings.lookupItems = kGroups;
    OneCell grid(column(static_cast<EditorKind>(kind), isProtected), value, settings);
    QCOMPARE(grid.delegate.cellText(grid.cell()), text);
    QCOMPARE(grid.delegate.isEmptyCell(grid.cell()), empty);
}

void TestGridItemDelegate::checkToggles_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("afterClick");
    QTest::addColumn<bool>("afterSpace");
    // When editable, the click sets true and Space toggles back to false; when read-only, both
    // leave the value false.
    QTest::newRow("editable") << true << true << false;
    QTest::newRow("read-only") << false << false << false;
}

void TestGridItemDelegate::checkToggles() {
    QFETCH(bool, editable);
    QFETCH(bool, afterClick);
    QFETCH(bool, afterSpace);
    OneCell grid(column(EditorKind::Check), false);
    grid.model.item(0, 0)->setEditable(editable);
    // Making the cell current lets the Space key act on it.
    grid.view.setCurrentIndex(grid.cell());
    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.centre());
    QCOMPARE(grid.value().toBool(), afterClick);
    grid.view.setFocus();
    QTest::keyClick(&grid.view, Qt::Key_Space);
    QCOMPARE(grid.value().toBool(), afterSpace);
    // A click beside the box leaves the value alone.
    const QRect cell = grid.view.visualRect(grid.cell());
    // A point 3 pixels in from the cell's top-left corner; the value must stay at what Space left.
    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
    QCOMPARE(grid.value().toBool(), afterSpace);
}

void TestGridItemDelegate::memoButtonOpensTheLargerText_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accepted") << true << false << "Longer text\nover two lines";
    QTest::newRow("cancelled") << false << false << "Short note";
    // Read-only accepts the dialog yet keeps the old text.
    QTest::newRow("read-only") << true << true << "Short note";
}

void TestGridItemDelegate::memoButtonOpensTheLargerText() {
    QFETCH(bool, accept);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    MemoButtonEdit memo;
    memo.setText(QStringLiteral("Short note"));
    memo.setReadOnly(readOnly);
    memo.show();
    QString seen;
    bool editable = false;
    // The dialog runs modally inside click(), so this zero-delay lambda runs in its event loop. It
    // reads the text shown, records whether the text is editable, types new text, then accepts or
    // rejects.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<MemoDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Found by its object name, MemoText.
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("MemoText"));
        QVERIFY(text);
        seen = text->toPlainText();
        editable = !text->isReadOnly();
        text->setPlainText(QStringLiteral("Longer text\nover two lines"));
        accept ? dialog->accept() : dialog->reject();
    });
    memo.button()->click();
    QCOMPARE(seen, QStringLiteral("Short note"));
    QCOMPARE(editable, !readOnly);
    QCOMPARE(memo.text(), expected);
}

void TestGridItemDelegate::protectedValuesStayOutOfTooltips() {
    const QString secret = QStringLiteral("a rather long secret value that cannot fit in its cell");
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), secret);
    model.setData(model.index(0, 1), QStringLiteral("a rather long plain value that cannot fit"));
    GridItemDelegate delegate;
    delegate.setColumn(0, column(EditorKind::Text, true));
    delegate.setColumn(1, column(EditorKind::Text));
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    // Both columns are 60 pixels wide, too narrow for either value.
    view.setColumnWidth(0, 60);
    view.setColumnWidth(1, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto tooltipAt = [&](int columnIndex) {
        QToolTip::hideText();
        const QPoint at = view.visualRect(model.index(0, columnIndex)).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The protected cell first: a tooltip shown before takes a moment to go.
    QCOMPARE(tooltipAt(0), QString());
    // The plain cell's tooltip is its whole value, which shows that the probe reaches a tooltip
    // when one is due.
    QCOMPARE(tooltipAt(1), model.data(model.index(0, 1)).toString());
}

void TestGridItemDelegate::protectedValuesAreNotShownByEditors_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasEditor");
    // Only a text column gets an editor for a protected value, a line edit in password mode; memo,
    // date and lookup columns get none.
    QTest::newRow("text, typed unseen") << int(EditorKind::Text) << true;
    QTest::newRow("memo") << int(EditorKind::Memo) << false;
    QTest::newRow("date") << int(EditorKind::Date) << false;
    QTest::newRow("lookup") << int(EditorKind::Lookup) << false;
}

void TestGridItemDelegate::protectedValuesAreNotShownByEditors() {
    QFETCH(int, kind);
    QFETCH(bool, hasEditor);
    OneCell grid(column(static_cast<EditorKind>(kind), true), QStringLiteral("s3cret"));
    // unique_ptr frees whatever editor is made once the test ends.
    std::unique_ptr<QWidget> editor(
        grid.delegate.createEditor(grid.view.viewport(), QStyleOptionViewItem(), grid.cell()));
    QCOMPARE(editor != nullptr, hasEditor);
    if (!editor)
        return;
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(line);
    QCOMPARE(line->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(TestGridItemDelegate)
#include "tst_grid_item_delegate.moc"
