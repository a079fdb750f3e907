/*
 * Tests the saved-cursor stack through a RecordingDisplay installed with ScopedService as the
 * CursorDisplay. The recorder holds the shape current() reports and logs every shape shown, so
 * each test can check what was saved and what was shown. init runs before each test, empties the
 * stack and resets the recorder, so no test inherits another's saved cursors.
 */
#include "util/busy_cursor.h"

#include <QTest>
#include <stdexcept>

using namespace tovik;

namespace {

class RecordingDisplay final : public CursorDisplay {
public:
    // What current() reports. The first push in the first test shows that a push saves this shape
    // before showing the new one.
    CursorShape shape = CursorShape::Default;
    // Every shape passed to show, in call order.
    QList<CursorShape> shown;
    CursorShape current() const override { return shape; }
    void show(CursorShape next) override {
        shape = next;
        shown.append(next);
    }
};

} // namespace

class TstBusyCursor : public QObject {
    Q_OBJECT

private:
    RecordingDisplay m_display;

private Q_SLOTS:
    void init() {
        Cursor_Reiniciar();
        // Reset in place rather than replaced, because each test installs the member m_display
        // itself.
        m_display = RecordingDisplay();
    }

    void pushesBeyondTwentyAreIgnored() {
        ScopedService<CursorDisplay> installed(m_display);
        // Starting from a busy cursor and pushing the default one tells the first saved cursor
        // apart from the ones saved later.
        m_display.shape = CursorShape::Busy;
        for (int i = 0; i < 25; ++i)
            Cursor_Ocupado(CursorShape::Default);
        QCOMPARE(savedCursorCount(), kMaxSavedCursors);
        QCOMPARE(m_display.shown.size(), kMaxSavedCursors); // the last five pushes showed nothing

        m_display.shown.clear();
        for (int i = 0; i < 25; ++i)
            Cursor_Anterior();
        // Every pop shows a shape, including the five pops made on an empty stack.
        QCOMPARE(m_display.shown.size(), 25);
        for (int i = 0; i < 19; ++i)
            QCOMPARE(m_display.shown.at(i), CursorShape::Default);
        QCOMPARE(m_display.shown.at(19), CursorShape::Busy); // the cursor before the first push
        for (int i = 20; i < 25; ++i)
            QCOMPARE(m_display.shown.at(i), CursorShape::Default); // empty stack: default cursor
        QCOMPARE(savedCursorCount(), 0);
    }

    void resetForgetsEverySavedCursor() {
        ScopedService<CursorDisplay> installed(m_display);
        Cursor_Ocupado();
        Cursor_Ocupado();
        // Reset empties the stack and shows the given shape. The next pop then has nothing saved
        // and shows Default.
        Cursor_Reiniciar(CursorShape::Busy);
        QCOMPARE(savedCursorCount(), 0);
        QCOMPARE(m_display.shape, CursorShape::Busy);
        Cursor_Anterior();
        QCOMPARE(m_display.shape, CursorShape::Default);
    }

    void guardPairsOnEveryPath() {
        ScopedService<CursorDisplay> installed(m_display);
        {
            // BusyCursor pushes Busy when built and pops when destroyed. Unwinding from the throw
            // destroys inner, so the count falls back to 1 for outer.
            const BusyCursor outer;
            QCOMPARE(m_display.shape, CursorShape::Busy);
            try {
                const BusyCursor inner;
                throw std::runtime_error("failed");
            } catch (const std::runtime_error&) {
            }
            QCOMPARE(savedCursorCount(), 1);
            QCOMPARE(m_display.shape, CursorShape::Busy);
        }
        QCOMPARE(savedCursorCount(), 0);
        QCOMPARE(m_display.shape, CursorShape::Default);
    }
};

QTEST_GUILESS_MAIN(TstBusyCursor)
#include "tst_busy_cursor.moc"
