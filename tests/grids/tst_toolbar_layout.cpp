/*
 * Tests that capture and apply a QMainWindow's toolbar state as an ordered list of ToolbarState
 * entries. Each entry holds the bar's name, whether it is visible, its side as an int, and whether
 * it starts a new row. Applying a captured or stored list must reproduce it exactly. Bars the
 * window lacks are skipped and bars the list omits are left alone. An invalid list must change
 * nothing. A last case duplicates a popup menu into a submenu and checks the error reported
 * through the DialogService when the submenu was already hooked up.
 */
#include "grids/toolbar_layout.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>

using namespace tovik;
using namespace tovik::grids;

namespace {

// A window with three bars on top: "Records" and "Tools" on the first row, "Help" on a second.
struct Window {
    // Bars are added in row order, and the break puts Help on a second row. The window is shown
    // and exposed so that toolbar rows exist.
    Window() {
        for (const char* name : {"Records", "Tools"})
            window.addToolBar(bar(name));
        window.addToolBarBreak();
        window.addToolBar(bar("Help"));
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The title, the object name and the single action's text are all the given name; find and the
    // captured names rely on the object name.
    QToolBar* bar(const char* name) {
        auto* toolbar = new QToolBar(QString::fromLatin1(name), &window);
        toolbar->setObjectName(QString::fromLatin1(name));
        toolbar->addAction(QString::fromLatin1(name));
        return toolbar;
    }
    QToolBar* find(const char* name) {
        return window.findChild<QToolBar*>(QString::fromLatin1(name));
    }
    QMainWindow window;
};

// ToolbarState stores the side as an int, so the Qt enum values are kept as ints to build the
// expected lists.
constexpr int kTop = Qt::TopToolBarArea;
constexpr int kLeft = Qt::LeftToolBarArea;

} // namespace

class TestToolbarLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void capturesOrderRowsAndVisibility();
    void appliedStateComesBack();
    void badStateChangesNothing_data();
    void badStateChangesNothing();
    void popupMenuDuplicatedIntoASubMenu();
};

void TestToolbarLayout::capturesOrderRowsAndVisibility() {
    Window w;
    w.find("Tools")->hide();
    // A hidden bar keeps its place and row with visible false; only Help starts a new row.
    const QList<ToolbarState> expected = {
        {"Records", true, kTop, false}, {"Tools", false, kTop, false}, {"Help", true, kTop, true}};
    QCOMPARE(captureToolbars(w.window), expected);
}

void TestToolbarLayout::appliedStateComesBack() {
    Window w;
    // This order differs from the window's: Help moves to the first row, Records is hidden on a
    // new row, and Tools moves to the left side.
    const QList<ToolbarState> stored = {
        {"Help", true, kTop, false}, {"Records", false, kTop, true}, {"Tools", true, kLeft, false}};
    QVERIFY(applyToolbars(w.window, stored).ok());
    const QList<ToolbarState> applied = captureToolbars(w.window);
    // Capturing right after applying must give the stored list back, order and rows included.
    QCOMPARE(applied, stored);
    QCOMPARE(w.window.toolBarArea(w.find("Tools")), Qt::LeftToolBarArea);
    QVERIFY(w.find("Records")->isHidden());

    // A bar that the window no longer has is skipped; one the state does not know stays.
    const QList<ToolbarState> older = {{"Gone", true, kTop, false}, {"Tools", true, kTop, false}};
    QVERIFY(applyToolbars(w.window, older).ok());
    QCOMPARE(w.window.toolBarArea(w.find("Tools")), Qt::TopToolBarArea);
    // Applying neither creates a bar for Gone nor removes the Help and Records bars the list
    // omits.
    QCOMPARE(w.window.findChildren<QToolBar*>().size(), 3);
}

void TestToolbarLayout::badStateChangesNothing_data() {
    QTest::addColumn<QList<ToolbarState>>("state");
    QTest::newRow("a bar twice") << QList<ToolbarState>{{"Tools", true, kLeft, false},
                                                        {"Tools", false, kTop, false}};
    // 0x40 is not one of Qt's toolbar areas.
    QTest::newRow("no such side") << QList<ToolbarState>{{"Tools", true, 0x40, false}};
}

void TestToolbarLayout::badStateChangesNothing() {
    QFETCH(QList<ToolbarState>, state);
    Window w;
    const QList<ToolbarState> before = captureToolbars(w.window);
    QVERIFY(!applyToolbars(w.window, state).ok());
    // The whole state is compared, so a partial apply before the failure would show up here.
    QCOMPARE(captureToolbars(w.window), before);
}

void TestToolbarLayout::popupMenuDuplicatedIntoASubMenu() {
    test::ScriptedDialogs dialogs;
    // Installs the scripted dialogs as the DialogService for this scope, so reported errors land
    // in dialogs.texts().
    const ScopedService<DialogService> scope(dialogs);
    QMenu popup;
    popup.addAction(QStringLiteral("Copy"));
    QMenu sub;
    int filled = 0;
    // The popup fills itself only when about to show, adding Paste once.
    QObject::connect(&popup, &QMenu::aboutToShow, &popup, [&] {
        ++filled;
        if (popup.actions().size() < 2)
            popup.addAction(QStringLiteral("Paste"));
    });
    Duplicar_dxPopupMenu(popup, sub);
    // After duplication the submenu holds the popup's own action objects, not copies.
    QCOMPARE(sub.actions(), popup.actions());
    // Showing the submenu runs the popup's filler once, and the submenu then holds the added
    // action too.
    Q_EMIT sub.aboutToShow();
    QCOMPARE(filled, 1);
    QCOMPARE(sub.actions().size(), 2);

    QMenu other;
    // sub is already hooked to popup, so hooking it to another menu reports an error and leaves
    // its actions unchanged.
    Duplicar_dxPopupMenu(other, sub);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral(
                                  "ERROR Duplicar_dxPopupMenu: dxBarSubItem.OnPopup ya asignado")});
    QCOMPARE(sub.actions().size(), 2);
}

QTEST_MAIN(TestToolbarLayout)
#include "tst_toolbar_layout.moc"
