/*
 * Tests the splash window's look and what a failed start does to the main window. The splash cases
 * find labels by object name and compare their font, colour, window flags and title. The
 * failed-start case runs a local event loop and expects the main window to end it with code 1 at
 * its first show.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "security/builtin_values.h"
#include "shell/form_principal.h"
#include "shell/splash_window.h"

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace tovik;

class TstStartupWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names a splash label and the point size its font must have.
    void splashLooksAsDesigned_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("points");
        QTest::newRow("title") << "LblTitle" << 15;
        QTest::newRow("rights") << "LblRights" << 9;
        QTest::newRow("maker") << "LblMaker" << 13;
        QTest::newRow("web") << "LblWeb" << 12;
    }
    void splashLooksAsDesigned() {
        QFETCH(QString, label);
        QFETCH(int, points);
        const SplashWindow splash;
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(splash.windowTitle(), Titulo_Programa());
        const auto* shown = splash.findChild<QLabel*>(label);
        QVERIFY(shown);
        QCOMPARE(shown->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(shown->font().pointSize(), points);
        QCOMPARE(shown->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    }

    void rightsNoticeEndsInTheCurrentYear() {
        const SplashWindow splash;
        const QString year = QString::number(QDate::currentDate().year());
        const QString notice = splash.findChild<QLabel*>(QStringLiteral("LblRights"))->text();
        // The rights notice holds the current year followed by a space and the vendor name.
        QVERIFY2(notice.contains(year + QStringLiteral(" ") + vendorName()), qPrintable(notice));
    }

    void failedStartEndsTheProgramAtTheFirstShow() {
        test::DataFolderFixture data;
        TFormModuloDatos module;
        TFormPrincipal window(module);
        window.markStartFailed();
        window.show();
        QEventLoop loop;
        // Guard timer: if nothing else ends the loop within 20 seconds it returns 99, failing the
        // comparison instead of hanging.
        QTimer::singleShot(20000, &loop, [&loop] { loop.exit(99); });
        // A result of 1 shows the window itself ended the loop at its first show, and it is hidden
        // by then.
        QCOMPARE(loop.exec(), 1);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TstStartupWindows)
#include "tst_startup_windows.moc"
