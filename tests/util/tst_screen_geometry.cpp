/*
 * Tests the pure geometry and colour helpers, with rectangles and colours given directly and no
 * screens involved. The helpers size a window to a percentage of a monitor and test or correct a
 * window's placement. Others centre two buttons, darken a colour by a clamped percentage, look up
 * appearance colours, and split a rectangle into gradient bands.
 */
#include "util/colours.h"
#include "util/screen_geometry.h"

#include <QTest>

using namespace tovik;

class TstScreenGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitToMonitor_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<int>("percentage");
        QTest::addColumn<QRect>("expected");
        const QRect fullHd(0, 0, 1920, 1080);
        const QRect second(1920, 0, 1280, 1024);
        // Window ignored: 80% of 1920x1080 is 1536x864, centred at (1920-1536)/2 = 192 and
        // (1080-864)/2 = 108.
        QTest::newRow("80 percent")
            << QRect(5, 5, 100, 100) << fullHd << 80 << QRect(192, 108, 1536, 864);
        // 50% of 1280x1024 is 640x512, centred at 320 and 256 inside the monitor, so x also gains
        // the monitor's left of 1920.
        QTest::newRow("on a second monitor")
            << QRect(5, 5, 100, 100) << second << 50 << QRect(1920 + 320, 256, 640, 512);
        // Fractions are dropped: 1366*0.9 = 1229.4 gives 1229, 768*0.9 = 691.2 gives 691, and the
        // offsets 68.5 and 38.5 become 68 and 38.
        QTest::newRow("integer arithmetic")
            << QRect() << QRect(0, 0, 1366, 768) << 90 << QRect(68, 38, 1229, 691);
        QTest::newRow("100 takes the monitor") << QRect(5, 5, 100, 100) << second << 100 << second;
        QTest::newRow("above 100 too") << QRect(5, 5, 100, 100) << fullHd << 150 << fullHd;
        // Percentage 0 keeps the window's own size and centres it: (1920-800)/2 = 560,
        // (1080-600)/2 = 240.
        QTest::newRow("0 keeps a fitting size")
            << QRect(0, 0, 800, 600) << fullHd << 0 << QRect(560, 240, 800, 600);
        // A window wider than the monitor is cut to 1920 and placed at x 0, while the height is
        // still centred.
        QTest::newRow("0 cuts what is too wide")
            << QRect(-50, 0, 2500, 600) << fullHd << 0 << QRect(0, 240, 1920, 600);
        QTest::newRow("0 cuts what is too tall")
            << QRect(0, 0, 800, 2000) << fullHd << 0 << QRect(560, 0, 800, 1080);
    }
    void fitToMonitor() {
        QFETCH(QRect, window);
        QFETCH(QRect, monitor);
        QFETCH(int, percentage);
        QTEST(Ajustar_Ventana_Monitor(window, monitor, percentage), "expected");
    }

    void placement_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("onMonitor");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QRect>("moved");
        QTest::newRow("inside") << QRect(100, 100, 800, 600) << true << true
                                << QRect(100, 100, 800, 600);
        QTest::newRow("exactly the monitor")
            << QRect(0, 0, 1920, 1080) << true << true << QRect(0, 0, 1920, 1080);
        // A top edge above the monitor makes the window not visible even though only 10 pixels are
        // off; moving clamps y to 0.
        QTest::newRow("above the top")
            << QRect(100, -10, 800, 600) << false << false << QRect(100, 0, 800, 600);
        QTest::newRow("left of the left edge, mostly showing")
            << QRect(-700, 100, 800, 600) << false << true << QRect(0, 100, 800, 600);
        // At x -751 only 49 of 800 pixels remain, which no longer counts as visible, unlike the
        // 100 in the row above.
        QTest::newRow("only 49 pixels showing on the left")
            << QRect(-751, 100, 800, 600) << false << false << QRect(0, 100, 800, 600);
        // Moving shifts the window just enough: y becomes 1080-600 = 480. Likewise x becomes
        // 1920-800 = 1120 in the next row.
        QTest::newRow("beyond the bottom")
            << QRect(100, 1000, 800, 600) << false << true << QRect(100, 480, 800, 600);
        QTest::newRow("beyond the right edge")
            << QRect(1800, 100, 800, 600) << false << true << QRect(1120, 100, 800, 600);
        // A window larger than the monitor is fitted as with percentage 0: width 1920 at x 0, y
        // centred at 240.
        QTest::newRow("too big is fitted")
            << QRect(10, 10, 2000, 600) << false << true << QRect(0, 240, 1920, 600);
    }
    void placement() {
        QFETCH(QRect, window);
        const QRect monitor(0, 0, 1920, 1080);
        QTEST(En_Monitor(window, monitor), "onMonitor");
        QTEST(Visible_En_Monitor(window, monitor), "visible");
        QTEST(Mover_A_Monitor(window, monitor), "moved");
    }

    void centreButtons() {
        // 75 wide each, 10 apart: the pair spans 160 of 400.
        const ButtonLefts lefts = Centrar_Botones(400, QRect(8, 5, 75, 25), QRect(93, 5, 75, 25));
        // (400-160)/2 = 120. The second left keeps the original 10-pixel gap: 120+75+10 = 205.
        QCOMPARE(lefts.first, 120);
        QCOMPARE(lefts.second, 205);
        // (161-160)/2 drops the half pixel, giving 0.
        QCOMPARE(Centrar_Botones(161, QRect(0, 0, 75, 25), QRect(85, 0, 75, 25)).first, 0);
        // A pair wider than the space gets a negative left, (100-160)/2 = -30, without clamping.
        QCOMPARE(Centrar_Botones(100, QRect(0, 0, 75, 25), QRect(85, 0, 75, 25)).first, -30);
    }

    void darken_data() {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<int>("percentage");
        QTest::addColumn<quint32>("expected");
        // Percentage 0 takes a default darkening: each 0xF4 (244) channel becomes 0xC3 (195),
        // about 80% of it.
        QTest::newRow("toolbar gradient end") << 0xF4F4F4u << 0 << 0xC3C3C3u;
        // Channels are darkened separately and rounded: 0x80 (128) halves to 0x40, 0xFF (255) to
        // 127.5 and then 0x80.
        QTest::newRow("channels apart") << 0x0080FFu << 50 << 0x004080u;
        // 150 is clamped to 99, leaving 1%: 255*0.01 = 2.55 rounds to 3.
        QTest::newRow("kept within 99") << 0xFFFFFFu << 150 << 0x030303u;
        // -5 is clamped to 1: 100*0.99 = 99, 0x63.
        QTest::newRow("kept within 1") << 0x646464u << -5 << 0x636363u;
    }
    void darken() {
        QFETCH(quint32, colour);
        QFETCH(int, percentage);
        QTEST(Oscurecer_Color(colour, percentage), "expected");
    }

    void appearanceColours() {
        QCOMPARE(Color_Tipo(0), Colour(0xEEEEEE));
        QCOMPARE(Color_Tipo(1), Colour(0xFFFFFF));
        QCOMPARE(Color_Tipo(2), Colour(0xDDDDDD));
        QCOMPARE(Color_Tipo(7), Colour(0xFFFFFF));
    }

    void gradient() {
        const QList<GradientBand> stacked =
            gradientBands(0x000000, 0x0000FF, false, QRect(0, 10, 50, 10), 4);
        QCOMPARE(stacked.size(), 4);
        // 2.5 pixels a band: edges at 0, 2, 5, 8 (halves to even), each round(2.5)+1 = 3 long.
        const QList<int> tops{10, 12, 15, 18};
        const QList<quint32> reds{0, 64, 128, 191}; // 0 + round(n * 255 / 4)
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(stacked.at(n).rect, QRect(0, tops.at(n), 50, 3));
            QCOMPARE(stacked.at(n).colour, reds.at(n));
        }
        const QList<GradientBand> across =
            gradientBands(0xF4F4F4, 0xC3C3C3, true, QRect(5, 0, 3, 20), 3);
        // Three bands over a width of 3 are one pixel apart and each one pixel longer. Band 2's
        // colour is 244 + round(2*(195-244)/3) = 211, 0xD3.
        QCOMPARE(across.at(2).rect, QRect(7, 0, 2, 20));
        QCOMPARE(across.at(2).colour, Colour(0xD3D3D3));
        // Asking for 0 bands still yields one band.
        QCOMPARE(gradientBands(0, 0xFFFFFF, true, QRect(0, 0, 10, 10), 0).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstScreenGeometry)
#include "tst_screen_geometry.moc"
