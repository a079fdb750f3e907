/*
 * Checks computeMessageLayout, which turns the measured message text and a button set into the
 * rectangles of a message window: label, icon, panel, inner shader, button strip and buttons. Each
 * data row builds its input through input(), whose design label height is one line of kLine
 * pixels, and the matching slot compares the result field by field. Panel, shader and button strip
 * are not listed per row but derived from the window size in labelWindowAndIcon, so every row also
 * checks the 48-pixel strip and the 4-pixel border.
 */
#include "errors/message_layout.h"

#include <QTest>

using namespace tovik;

Q_DECLARE_METATYPE(tovik::LabelAlignment)
Q_DECLARE_METATYPE(tovik::ButtonSet)

namespace {

// One line of the bold message font is 16 pixels high in these cases.
constexpr int kLine = 16;

// Fills every field the layout reads; wrappedHeight is the height of the text once wrapped, and
// rows that expect no wrapping pass 0. Buttons default to the accept button alone.
MessageLayoutInput input(QSize text, int wrappedHeight, bool lineBreak,
                         ButtonSet buttons = ButtonSet::AcceptOnly) {
    MessageLayoutInput in;
    in.textSize = text;
    in.wrappedTextHeight = wrappedHeight;
    in.designLabelHeight = kLine;
    in.textHasLineBreak = lineBreak;
    in.buttons = buttons;
    return in;
}

} // namespace

class TestMessageLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text size, wrapped height and line-break flag with the expected alignment,
    // wrapping and geometry. In the one-line rows the icon's left is 48 pixels before the label's
    // (38 wide plus a gap of 10), and its top of 28 is (94 - 38) / 2 within the shader height.
    void labelWindowAndIcon_data() {
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("wrappedHeight");
        QTest::addColumn<bool>("lineBreak");
        QTest::addColumn<LabelAlignment>("alignment");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("icon");

        // Narrow text: window 38 + 260 wide and at least 150 high; label centred in the
        // shader (panel 298 x 102 less the border of 4) and moved 20 to the right; the icon
        // 10 to its left, centred vertically in the shader (94 high).
        QTest::newRow("one short line is centred")
            << QSize(120, kLine) << 0 << false << LabelAlignment::Centre << false
            << QRect(105, 39, 120, kLine) << QSize(298, 150) << QRect(57, 28, 38, 38);
        // 70-wide text still gets the 298 x 150 minimum window, so the label's left moves only by
        // half the difference in width: 105 + (120 - 70) / 2 = 130.
        QTest::newRow("two words: at least 150 high, icon + 260 wide")
            << QSize(70, kLine) << 0 << false << LabelAlignment::Centre << false
            << QRect(130, 39, 70, kLine) << QSize(298, 150) << QRect(82, 28, 38, 38);
        // Taller than one line: the icon's top follows the label's top.
        QTest::newRow("short with a line break is left-aligned")
            << QSize(150, 2 * kLine) << 0 << true << LabelAlignment::Left << false
            << QRect(90, 36, 150, 2 * kLine) << QSize(298, 160) << QRect(42, 36, 38, 38);
        // A width of exactly 200 is the edge: the text is left-aligned but kept on one line, at
        // the same left of 65 as the wrapped row.
        QTest::newRow("exactly 200 wide: left, not wrapped")
            << QSize(200, kLine) << 0 << false << LabelAlignment::Left << false
            << QRect(65, 39, 200, kLine) << QSize(298, 150) << QRect(17, 28, 38, 38);
        // 900 pixels of text wrap into a 500-wide label whose height comes from wrappedHeight,
        // four lines; the window grows to 500 + 98 = 598 wide.
        QTest::newRow("long text wraps at 500")
            << QSize(900, kLine) << 4 * kLine << false << LabelAlignment::Left << true
            << QRect(65, 36, 500, 4 * kLine) << QSize(598, 192) << QRect(17, 36, 38, 38);
        QTest::newRow("many lines make the window taller")
            << QSize(180, 10 * kLine) << 0 << true << LabelAlignment::Left << false
            << QRect(75, 36, 180, 10 * kLine) << QSize(298, 288) << QRect(27, 36, 38, 38);
    }

    void labelWindowAndIcon() {
        QFETCH(QSize, text);
        QFETCH(int, wrappedHeight);
        QFETCH(bool, lineBreak);
        QFETCH(LabelAlignment, alignment);
        QFETCH(bool, wordWrap);
        QFETCH(QRect, label);
        QFETCH(QSize, window);
        QFETCH(QRect, icon);

        // input() is called without buttons here, so these layouts have the accept button alone.
        const MessageLayout layout = computeMessageLayout(input(text, wrappedHeight, lineBreak));
        QCOMPARE(layout.alignment, alignment);
        QCOMPARE(layout.wordWrap, wordWrap);
        QCOMPARE(layout.label, label);
        QCOMPARE(layout.window, window);
        QCOMPARE(layout.icon, icon);
        // The panel is the window less the 48-pixel button strip; the shader is the panel inset by
        // 4 on each side, so a 298 x 150 window has a 290 x 94 shader at (4, 4).
        QCOMPARE(layout.panel, QRect(0, 0, window.width(), window.height() - 48));
        QCOMPARE(layout.shader, QRect(4, 4, window.width() - 8, window.height() - 56));
        QCOMPARE(layout.buttonPanel, QRect(0, window.height() - 48, window.width(), 48));
    }

    void buttons_data() {
        QTest::addColumn<ButtonSet>("buttons");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<bool>("otherVisible");
        QTest::addColumn<int>("acceptLeft");
        QTest::addColumn<int>("otherLeft");

        // A pair: (panel width - 2 x 100 - 40) / 2, then 40 pixels between the two.
        QTest::newRow("yes/no on a narrow window") << ButtonSet::YesNo << 100 << true << 29 << 169;
        // Wide text makes the window 598 wide, so the pair starts at (598 - 200 - 40) / 2 = 179
        // and the second button at 179 + 100 + 40 = 319.
        QTest::newRow("accept/cancel on a wide window")
            << ButtonSet::AcceptCancel << 900 << true << 179 << 319;
        // A single button is centred: (298 - 100) / 2 = 99. The -1 is never compared because
        // otherVisible is false.
        QTest::newRow("accept only is centred alone")
            << ButtonSet::AcceptOnly << 100 << false << 99 << -1;
    }

    // Every button is 100 x 30 with a top of 9, which centres it in the 48-pixel strip: (48 - 30)
    // / 2 = 9.
    void buttons() {
        QFETCH(ButtonSet, buttons);
        QFETCH(int, textWidth);
        QFETCH(bool, otherVisible);
        QFETCH(int, acceptLeft);
        QFETCH(int, otherLeft);

        // The wrapped height of three lines matters only for the 900-wide row, which wraps; the
        // others fit on one line.
        const MessageLayout layout =
            computeMessageLayout(input(QSize(textWidth, kLine), 3 * kLine, false, buttons));
        QCOMPARE(layout.otherVisible, otherVisible);
        QCOMPARE(layout.acceptButton, QRect(acceptLeft, 9, 100, 30));
        // The second button's rectangle is compared only when the set has one.
        if (otherVisible)
            QCOMPARE(layout.otherButton, QRect(otherLeft, 9, 100, 30));
    }
};

QTEST_GUILESS_MAIN(TestMessageLayout)
#include "tst_message_layout.moc"
