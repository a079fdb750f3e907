// The memo viewer: its caption, read-only while the record is browsed, the text handed back to
// the control it was opened for when the record is edited, and the search in its text.
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "records/form_ver_memo.h"
#include "records/memo_view_rules.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

using namespace tovik;

namespace {

// Returns null when no child has that object name, and the callers use the result unchecked, so
// the name must match the viewer's text box.
QPlainTextEdit* memoOf(const TFormVerMemo& viewer) {
    return viewer.findChild<QPlainTextEdit*>(QStringLiteral("DbMemo"));
}

// Finds a command by object name, so a test can trigger it as a menu or key would, or read its
// enabled state and shortcut.
QAction* command(const TFormVerMemo& viewer, const char* name) {
    return viewer.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class TestMemoViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void findInText_data();
    void findInText();
    void browsedRecordIsOnlyShown();
    void editedRecordHandsTheTextBackToTheControl_data();
    void editedRecordHandsTheTextBackToTheControl();
    void closingWithoutChangesLeavesTheControl();
    void searchAgainAfterTheOnlyHitSaysNotFoundAgain();
    void repeatWithoutASearchAsksForTheText();

private:
    // The fixture owns the module, so this reference holds only between init and cleanup.
    TFormModuloDatos& module() { return *m_data->module(); }
    engine::DataSet& records() { return module().QryPpal; }
    // Ties each viewer to the test's own control, the main dataset and its mNotas field under
    // FunctionMain; the browsed test shows the plural this gives in the caption.
    MemoBinding binding() {
        return {m_control.get(), &records(), QStringLiteral("mNotas"), FunctionMain};
    }
    QString storedNotes();

    // Rebuilt in init and dropped in cleanup, so nothing carries from one test to the next.
    std::unique_ptr<test::DataFolderFixture> m_data;
    // The control the viewer is opened for: it starts with the field's text and is where an edited
    // text must come back.
    std::unique_ptr<QPlainTextEdit> m_control;
};

// The row is changed by SQL before the dataset opens, so the opened records already hold the
// notes; the control is then filled from the located record's field, as an editor would show it.
void TestMemoViewer::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("update BdPpal set mNotas = 'Stored notes of the bank' where "
                                "sNombre = 'Example Bank'"));
    QVERIFY(query.execSql().ok());
    QVERIFY(records().open().ok());
    QVERIFY(records().locate(QStringLiteral("sNombre"), {QStringLiteral("Example Bank")}));
    m_control = std::make_unique<QPlainTextEdit>();
    m_control->setPlainText(records().value(u"mNotas").toString());
}

// The edit tests leave the dataset in Edit; cancelling before the fixture goes drops that pending
// change. The control is released before the data it was filled from.
void TestMemoViewer::cleanup() {
    if (m_data && records().state() != engine::DataSetState::Browse)
        records().cancel();
    m_control.reset();
    m_data.reset();
}

// Reads the table through its own query rather than the dataset, so a test can tell what is stored
// from a field changed but not posted; no matching row, or a failed open, gives an empty string.
QString TestMemoViewer::storedNotes() {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("select mNotas from BdPpal where sNombre = 'Example Bank'"));
    return query.open() && !query.isEmpty() ? query.value(u"mNotas").toString() : QString();
}

// editable picks "View" or "Edit"; an empty plural leaves the whole " in \"...\"" tail out of the
// caption.
void TestMemoViewer::captions_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("expected");
    QTest::newRow("browsed") << false << QStringLiteral("Protected Sites")
                             << QStringLiteral("View field \"Notes\" in \"Protected Sites\"");
    QTest::newRow("edited") << true << QStringLiteral("Groups")
                            << QStringLiteral("Edit field \"Notes\" in \"Groups\"");
    QTest::newRow("no function") << true << QString() << QStringLiteral("Edit field \"Notes\"");
}

void TestMemoViewer::captions() {
    QFETCH(bool, editable);
    QFETCH(QString, plural);
    QTEST(memoViewerCaption(editable, QStringLiteral("Notes"), plural), "expected");
}

void TestMemoViewer::findInText_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("expected");
    // "Bank card\rbankruptcy bank_x bank. Ñandú": "bank" at 10, 21 and 28.
    QTest::newRow("any case, from the start") << QStringLiteral("bank") << 0 << false << false << 0;
    // Starting at 1 skips the capital "Bank" at 0, so the next hit, case-blind, is the start of
    // "bankruptcy".
    QTest::newRow("from after the first hit")
        << QStringLiteral("bank") << 1 << false << false << 10;
    // Matching case, "Bank" at 0 no longer counts, so the first hit is 10.
    QTest::newRow("matching case") << QStringLiteral("bank") << 0 << true << false << 10;
    // From 1, the hit at 10 runs on into "bankruptcy" and the one at 21 into "_x", so only 28,
    // followed by a full stop, is a whole word.
    QTest::newRow("whole words pass over parts of words")
        << QStringLiteral("bank") << 1 << false << true << 28;
    // Starting at 20 leaves only 21 and 28; the underscore after 21 counts as part of the word, so
    // 28 is returned.
    QTest::newRow("an underscore joins a word")
        << QStringLiteral("bank") << 20 << true << true << 28;
    // "ñANDÚ" only meets "Ñandú" at 34 if case folding covers letters outside ASCII too.
    QTest::newRow("accented letters fold with the case")
        << QStringLiteral("ñANDÚ") << 0 << false << false << 34;
    QTest::newRow("not there") << QStringLiteral("loan") << 0 << false << false << -1;
    // An empty needle finds nothing rather than matching at the start.
    QTest::newRow("empty text to find") << QStringLiteral("") << 0 << false << false << -1;
    // A start beyond the text's length gives -1 rather than failing.
    QTest::newRow("past the end") << QStringLiteral("bank") << 99 << false << false << -1;
}

void TestMemoViewer::findInText() {
    QFETCH(QString, needle);
    QFETCH(int, from);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    const QString text = QStringLiteral("Bank card\rbankruptcy bank_x bank. Ñandú");
    QFETCH(int, expected);
    QCOMPARE(findInMemo(text, needle, from, {matchCase, wholeWord}), qsizetype(expected));
}

// The option is set before the viewer exists; the checks below show the browsed memo takes size 15
// and bold from it.
void TestMemoViewer::browsedRecordIsOnlyShown() {
    FontRecord enlarged;
    enlarged.name = QStringLiteral("DejaVu Sans");
    enlarged.size = 15;
    enlarged.style = FontRecord::Bold;
    optionsRecord().set(opt::rFontEdicionMemo, enlarged);
    TFormVerMemo viewer(binding());
    viewer.show();
    QVERIFY(viewer.windowTitle().startsWith(QStringLiteral("View field \"Notes\"")));
    QVERIFY(viewer.windowTitle().endsWith(QStringLiteral(" in \"Protected Sites\"")));
    // The window carries its help context as a property that the test reads back.
    QCOMPARE(viewer.property("helpContext").toInt(), 2494);
    QCOMPARE(viewer.findChild<QLineEdit*>(QStringLiteral("edDescripcion"))->text(),
             QStringLiteral("Example Bank"));
    QPlainTextEdit* memo = memoOf(viewer);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Stored notes of the bank"));
    QVERIFY(memo->isReadOnly());
    // The enlarged-memo font, not the edit font the window gives its other edits.
    QCOMPARE(memo->font().pointSize(), 15);
    QVERIFY(memo->font().bold());
    // Typed keys and Delete reach the read-only memo yet change neither the text nor the viewer's
    // changed flag.
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("typed"));
    QTest::keyClick(memo, Qt::Key_Delete);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Stored notes of the bank"));
    QVERIFY(!viewer.textChanged());
    // Printing is off in this browsed view.
    QVERIFY(!command(viewer, "AccImprimir")->isEnabled());
    // Closing a browsed view hands nothing back: the control keeps its text and the dataset stays
    // in Browse.
    command(viewer, "AccCerrar")->trigger();
    QCOMPARE(m_control->toPlainText(), QStringLiteral("Stored notes of the bank"));
    QCOMPARE(records().state(), engine::DataSetState::Browse);
}

void TestMemoViewer::editedRecordHandsTheTextBackToTheControl_data() {
    QTest::addColumn<QString>("closeBy");
    QTest::newRow("close command") << QStringLiteral("command");
    QTest::newRow("Alt+Enter") << QStringLiteral("alt-enter");
    QTest::newRow("double click") << QStringLiteral("double-click");
    QTest::newRow("Esc") << QStringLiteral("escape");
}

void TestMemoViewer::editedRecordHandsTheTextBackToTheControl() {
    QFETCH(QString, closeBy);
    // The dataset in Edit is what makes the viewer editable below.
    QVERIFY(records().edit().ok());
    // The control holds a change not yet written to the field: the viewer starts from it.
    m_control->setPlainText(QStringLiteral("Typed in the editor"));
    // The caret at 5 sits just after "Typed"; the viewer must open with the same caret.
    QTextCursor caret = m_control->textCursor();
    caret.setPosition(5);
    m_control->setTextCursor(caret);
    TFormVerMemo viewer(binding());
    viewer.show();
    QVERIFY(viewer.isEditable());
    QVERIFY(viewer.windowTitle().startsWith(QStringLiteral("Edit field \"Notes\"")));
    QPlainTextEdit* memo = memoOf(viewer);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Typed in the editor"));
    QCOMPARE(memo->textCursor().position(), 5);
    memo->setFocus();
    // Typed at the carried-over caret, "-X-" goes in at 5, giving "Typed-X- in the editor" and a
    // caret at 8 (5 + 3).
    QTest::keyClicks(memo, QStringLiteral("-X-"));
    QVERIFY(viewer.textChanged());
    // Each row closes the changed text in another way, Esc included, and each must hand the text
    // back and hide the window.
    if (closeBy == QLatin1String("command"))
        command(viewer, "AccCerrar")->trigger();
    else if (closeBy == QLatin1String("alt-enter"))
        QTest::keyClick(memo, Qt::Key_Return, Qt::AltModifier);
    else if (closeBy == QLatin1String("double-click"))
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    else
        QTest::keyClick(memo, Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
    // The control gets the edited text and the caret where it stood in the viewer.
    QCOMPARE(m_control->toPlainText(), QStringLiteral("Typed-X- in the editor"));
    QCOMPARE(m_control->textCursor().position(), 8);
    // The record is the editor's to save: neither the field nor the table changed.
    QCOMPARE(records().state(), engine::DataSetState::Edit);
    QCOMPARE(records().value(u"mNotas").toString(), QStringLiteral("Stored notes of the bank"));
    QCOMPARE(storedNotes(), QStringLiteral("Stored notes of the bank"));
    // The hand-back is one edit of the control, which the user can undo there.
    m_control->undo();
    QCOMPARE(m_control->toPlainText(), QStringLiteral("Typed in the editor"));
}

// With nothing typed, closing leaves the control without any undo step, which shows the viewer
// wrote nothing into it, not even the same text.
void TestMemoViewer::closingWithoutChangesLeavesTheControl() {
    QVERIFY(records().edit().ok());
    m_control->setPlainText(QStringLiteral("Unchanged"));
    TFormVerMemo viewer(binding());
    viewer.show();
    command(viewer, "AccCerrar")->trigger();
    QCOMPARE(m_control->toPlainText(), QStringLiteral("Unchanged"));
    QVERIFY(!m_control->document()->isUndoAvailable());
}

// "Stored notes of the bank" holds "bank" once, at 20; a case-blind search selects it without a
// message, and repeating from there finds no other.
void TestMemoViewer::searchAgainAfterTheOnlyHitSaysNotFoundAgain() {
    TFormVerMemo viewer(binding());
    viewer.show();
    QPlainTextEdit* memo = memoOf(viewer);
    QVERIFY(viewer.findFirst({QStringLiteral("BANK"), {}}));
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("bank"));
    QCOMPARE(m_data->dialogs.count(), 0);
    QVERIFY(!viewer.findAgain());
    // A failed repeat returns false and records one message, worded with "again".
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("The text \"BANK\"\rhas not been found again "));
    // Matching case, a first search finds nothing and says so.
    QVERIFY(!viewer.findFirst({QStringLiteral("BANK"), {true, false}}));
    QCOMPARE(m_data->dialogs.last().text, QStringLiteral("The text \"BANK\"\rhas not been found "));
}

// askFindText takes the place of the find dialog: it counts calls and answers "notes" with default
// options.
void TestMemoViewer::repeatWithoutASearchAsksForTheText() {
    TFormVerMemo viewer(binding());
    viewer.show();
    int asked = 0;
    viewer.askFindText = [&asked](QWidget*,
                                  const MemoFindRequest&) -> std::optional<MemoFindRequest> {
        ++asked;
        return MemoFindRequest{QStringLiteral("notes"), {}};
    };
    command(viewer, "AccRepBuscar")->trigger();
    // With no earlier search, repeat asks once and selects "notes", which starts at 7 in the
    // stored text.
    QCOMPARE(asked, 1);
    QCOMPARE(memoOf(viewer)->textCursor().selectionStart(), 7);
    // Now there is a text: repeating searches again without asking.
    command(viewer, "AccRepBuscar")->trigger();
    QCOMPARE(asked, 1);
    // The second repeat reuses "notes" without asking and, with no later hit, reports it as not
    // found again.
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("The text \"notes\"\rhas not been found again "));
    // Find uses the platform's standard find key; repeat is bound to F3.
    QCOMPARE(command(viewer, "AccBuscar")->shortcut(), QKeySequence(QKeySequence::Find));
    QCOMPARE(command(viewer, "AccRepBuscar")->shortcut(), QKeySequence(Qt::Key_F3));
}

QTEST_MAIN(TestMemoViewer)
#include "tst_memo_viewer.moc"
