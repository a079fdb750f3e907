/*
 * Checks that ApplicationCursorDisplay, once installed as the CursorDisplay behind Cursor_Ocupado,
 * Cursor_Anterior and Cursor_Reiniciar, puts a single entry of its own on Qt's override-cursor
 * stack however many cursors are saved. The entry goes once the saved cursors are used up, or when
 * the display is destroyed, and entries pushed by others are left in place. overrideDepth measures
 * the stack by popping it fully and pushing the same shapes back, which keeps only the shapes.
 */
#include "util/application_cursor_display.h"
#include "util/busy_cursor.h"

#include <QGuiApplication>
#include <QTest>

using namespace tovik;

namespace {

// Depth of Qt's override-cursor stack, found by popping a copy of it.
int overrideDepth() {
    QList<Qt::CursorShape> popped;
    while (QGuiApplication::overrideCursor()) {
        // Prepending puts the deepest cursor first, so pushing the list back in order rebuilds the
        // stack as it was.
        popped.prepend(QGuiApplication::overrideCursor()->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (const Qt::CursorShape shape : popped)
        QGuiApplication::setOverrideCursor(QCursor(shape));
    return static_cast<int>(popped.size());
}

Qt::CursorShape overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Reports ArrowCursor when no override is set.
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

class TstApplicationCursorDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsQtsOverrideStackBalanced() {
        ApplicationCursorDisplay display;
        ScopedService<CursorDisplay> installed(display);
        // Empties the saved stack so cursors saved by other code do not change the counts below.
        Cursor_Reiniciar();
        for (int i = 0; i < 25; ++i)
            Cursor_Ocupado();
        // After 25 pushes the depth is still 1, so the display replaces its own entry rather than
        // stacking one per push.
        QCOMPARE(overrideDepth(), 1);
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        // Only 20 of the 25 pushes were saved. After 19 pops one saved Busy is left, and the 20th
        // pop takes the entry away.
        for (int i = 0; i < 19; ++i)
            Cursor_Anterior();
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        Cursor_Anterior();
        QCOMPARE(overrideDepth(), 0);
        // Pops on an empty saved stack add no entry.
        for (int i = 0; i < 5; ++i)
            Cursor_Anterior();
        QCOMPARE(overrideDepth(), 0);
    }

    void leavesOtherOverridesAlone() {
        // An override set outside the display, which must survive it.
        QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        {
            ApplicationCursorDisplay display;
            display.show(CursorShape::Busy);
            QCOMPARE(overrideDepth(), 2);
            QCOMPARE(display.current(), CursorShape::Busy);
        } // destroyed while busy: its own entry goes
        QCOMPARE(overrideDepth(), 1);
        // Only the display's own entry was removed; the cross cursor under it is now on top again.
        QCOMPARE(overrideShape(), Qt::CrossCursor);
        QGuiApplication::restoreOverrideCursor();
    }
};

QTEST_MAIN(TstApplicationCursorDisplay)
#include "tst_application_cursor_display.moc"
