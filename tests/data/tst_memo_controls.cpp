/*
 * Tests how a plain-text memo control behaves once Preparar_Memo has set it up. A double-click
 * goes to the installed MemoViewer, a context-menu event goes to the installed MemoMenu, and the
 * I-beam cursor shows only while the bound dataset is editing and the control is writable and
 * enabled. The recording viewer and menu are installed through ScopedService for the life of the
 * scope object. They keep the field name of every binding they receive, so each test compares that
 * list with the field it bound.
 */
#include "data/memo_controls.h"
#include "engine_fixture.h"
#include "options/options_store.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Viewer that appends the field name of each binding it is asked to open, in call order.
class RecordingViewer final : public MemoViewer {
public:
    void open(const MemoBinding& binding) override { opened.append(binding.fieldName); }
    QStringList opened;
};

// Menu that ignores the popup position and keeps only the field name of the binding.
class RecordingMenu final : public MemoMenu {
public:
    void popup(const MemoBinding& binding, const QPoint&) override {
        shown.append(binding.fieldName);
    }
    QStringList shown;
};

} // namespace

class TestMemoControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void doubleClickOpensTheViewerWhenAsked_data();
    void doubleClickOpensTheViewerWhenAsked();
    void cursorFollowsWhetherTheTextCanChange();
    void contextMenuIsTheMemoMenuOnceInstalled();
};

// Columns: whether Preparar_Memo runs, the maximise option, whether Memo_Doble_Click is called
// directly with true instead of a real double-click, and whether the viewer should open. The
// direct command opens the viewer even with the option off, while an unprepared control opens
// nothing even with both set.
void TestMemoControls::doubleClickOpensTheViewerWhenAsked_data() {
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("maximizeCommand");
    QTest::addColumn<bool>("opens");
    QTest::newRow("option on") << true << true << false << true;
    QTest::newRow("option off") << true << false << false << false;
    QTest::newRow("maximise command, option off") << true << false << true << true;
    QTest::newRow("control never prepared") << false << true << true << false;
}

void TestMemoControls::doubleClickOpensTheViewerWhenAsked() {
    QFETCH(bool, prepared);
    QFETCH(bool, option);
    QFETCH(bool, maximizeCommand);
    QFETCH(bool, opens);
    RecordingViewer viewer;
    // Installs the recording viewer as the MemoViewer service until the test function returns.
    const ScopedService<MemoViewer> scope(viewer);
    optionsRecord().set(opt::fMaximizarMemos, option);
    QPlainTextEdit memo;
    if (prepared)
        Preparar_Memo({&memo, nullptr, QStringLiteral("mNotas"), 1});

    if (maximizeCommand)
        Memo_Doble_Click(&memo, true);
    else
        QTest::mouseDClick(memo.viewport(), Qt::LeftButton);

    QCOMPARE(viewer.opened, opens ? QStringList{QStringLiteral("mNotas")} : QStringList());
}

void TestMemoControls::cursorFollowsWhetherTheTextCanChange() {
    QTemporaryDir folder;
    test::fillSampleTables(folder.path());
    test::SampleTable sample(folder.path());
    QVERIFY(sample.records.open().ok());
    QPlainTextEdit memo;
    Preparar_Memo({&memo, &sample.records, QStringLiteral("mNotas"), 1});
    // With the dataset open but not in edit mode, the text cannot change, so the arrow is shown.
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::ArrowCursor);

    // Edit mode brings the I-beam. Read-only or disabled each bring back the arrow, and cancel
    // leaves edit mode and restores it.
    QVERIFY(sample.records.edit().ok());
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::IBeamCursor);
    memo.setReadOnly(true);
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::ArrowCursor);
    memo.setReadOnly(false);
    memo.setEnabled(false);
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::ArrowCursor);
    memo.setEnabled(true);
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::IBeamCursor);
    sample.records.cancel();
    QCOMPARE(memo.viewport()->cursor().shape(), Qt::ArrowCursor);
    // memoBindingOf returns the binding that Preparar_Memo stored on the control.
    QCOMPARE(memoBindingOf(&memo).fieldName, QStringLiteral("mNotas"));
}

void TestMemoControls::contextMenuIsTheMemoMenuOnceInstalled() {
    QPlainTextEdit memo;
    memo.resize(200, 100);
    Preparar_Memo({&memo, nullptr, QStringLiteral("mNotas"), 1});
    RecordingMenu menu;
    {
        // The menu is installed only while the event is sent, so the recorded name is compared
        // after the scope has ended.
        const ScopedService<MemoMenu> scope(menu);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                memo.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(memo.viewport(), &event);
    }
    QCOMPARE(menu.shown, QStringList{QStringLiteral("mNotas")});
}

QTEST_MAIN(TestMemoControls)
#include "tst_memo_controls.moc"
