/*
 * Table-driven test of fitToMonitor, which returns a window's fitted size and its scale percent
 * for a given monitor. The rows show two regimes. On the 800×600 monitor, each side that is larger
 * than the monitor is cut to 90 % of that monitor side, the two sides independently, and the scale
 * stays 100. On the 640×480 monitor, a window that does not fit is scaled as a whole instead, and
 * the main window is left alone.
 */
#include "shell/window_fit.h"

#include <QTest>

using namespace tovik;

class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fit_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("monitor");
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scale");

        // A side equal to the monitor is not cut ("exactly the monitor"); only a strictly larger
        // side is.
        QTest::newRow("fits as it is")
            << QSize(400, 300) << QSize(800, 600) << false << QSize(400, 300) << 100;
        QTest::newRow("too wide: 90 % of the width")
            << QSize(900, 300) << QSize(800, 600) << false << QSize(720, 300) << 100;
        QTest::newRow("too tall: 90 % of the height")
            << QSize(400, 700) << QSize(800, 600) << false << QSize(400, 540) << 100;
        QTest::newRow("both, each on its own")
            << QSize(1000, 700) << QSize(800, 600) << false << QSize(720, 540) << 100;
        QTest::newRow("exactly the monitor")
            << QSize(800, 600) << QSize(800, 600) << false << QSize(800, 600) << 100;
        // On the larger monitor, mainWindow makes no difference: 900 is still cut to 720.
        QTest::newRow("main window on a wide monitor is cut too")
            << QSize(900, 300) << QSize(800, 600) << true << QSize(720, 300) << 100;
        // 260 pixels over 640 is 40.6 %, rounded to 41.
        QTest::newRow("narrow monitor scales by the excess")
            << QSize(900, 300) << QSize(640, 480) << false << QSize(531, 177) << 59;
        // Width over by 60 of 640 gives about 9 %, and height over by 120 of 480 gives 25 %. The
        // larger value, 25, gives scale 75, so 700×600 becomes 525×450.
        QTest::newRow("narrow monitor, the larger excess wins")
            << QSize(700, 600) << QSize(640, 480) << false << QSize(525, 450) << 75;
        QTest::newRow("narrow monitor leaves the main window alone")
            << QSize(900, 300) << QSize(640, 480) << true << QSize(900, 300) << 100;
        QTest::newRow("narrow monitor, a window that fits")
            << QSize(600, 400) << QSize(640, 480) << false << QSize(600, 400) << 100;
        // An empty monitor size leaves the window as it is, at 100.
        QTest::newRow("no monitor")
            << QSize(900, 300) << QSize() << false << QSize(900, 300) << 100;
    }

    void fit() {
        QFETCH(QSize, window);
        QFETCH(QSize, monitor);
        QFETCH(bool, mainWindow);
        QFETCH(QSize, size);
        QFETCH(int, scale);
        const WindowFit fit = fitToMonitor(window, monitor, mainWindow);
        QCOMPARE(fit.scalePercent, scale);
        QCOMPARE(fit.size, size);
    }
};

QTEST_GUILESS_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
