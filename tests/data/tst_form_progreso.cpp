/*
 * Tests the progress window and the ProgressScope and WidgetProgress that drive it. A
 * ProgressScope starts the installed ProgressReporter, reports steps through it and finishes it
 * when it goes out of scope; with nowhere to show progress its steps still succeed. WidgetProgress
 * opens a TFormProgreso, disables its owner while shown, keeps the bar within its maximum, and
 * lets a nested scope report into the window already open. ScriptedDialogs is the dialog service
 * for the whole test case, so the cancel question is recorded and answered from a script.
 */
#include "data/form_progreso.h"
#include "data/progress.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace tovik;

namespace {

template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// The bar checks below rely on the default maximum of 3.
ProgressRequest deletion(bool cancellable, int maximum = 3) {
    ProgressRequest request;
    request.caption = QStringLiteral("Deleting records");
    request.info = QStringLiteral("Deleting the sample records of every table");
    request.icon = ProgressIcon::Delete;
    request.maximum = maximum;
    request.cancellable = cancellable;
    return request;
}

} // namespace

class TestFormProgreso : public QObject {
    Q_OBJECT

private:
    // init clears it before each test, so each test sees only its own questions.
    test::ScriptedDialogs m_dialogs;

private Q_SLOTS:
    void initTestCase() { Service<DialogService>::install(&m_dialogs); }
    // Reset before m_dialogs is destroyed with the test object.
    void cleanupTestCase() { Service<DialogService>::install(nullptr); }
    void init() { m_dialogs.clear(); }

    // Logic runs the same with nowhere to show progress.
    void withoutAWindowNothingIsCancelled() {
        ProgressScope progress(deletion(true));
        // A true step means go on: nothing was cancelled.
        QVERIFY(progress.step(QStringLiteral("BdPpal")));
        QVERIFY(!progress.cancelled());
    }

    void windowFollowsTheSteps() {
        QWidget mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        WidgetProgress reporter(&mainWindow);
        // Installed only for this test, so the scopes below report into this window owned by
        // mainWindow.
        ScopedService<ProgressReporter> installed(reporter);
        {
            ProgressScope progress(deletion(false));
            // True only for the scope that opened the window.
            QVERIFY(progress.started());
            TFormProgreso* form = reporter.form();
            QVERIFY(form && form->isVisible());
            QCOMPARE(form->windowTitle(), QStringLiteral("Deleting records"));
            QCOMPARE(part<QLabel>(*form, "LblInfo")->text(),
                     QStringLiteral("Deleting the sample records of every table"));
            QVERIFY(part<QLabel>(*form, "ImgIcono")->isVisible());
            QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
            // The main window stays disabled while progress is shown; it is enabled again once the
            // scope ends.
            QVERIFY(!mainWindow.isEnabled());
            // Minimising is offered only when there is a main window; without one the button is
            // disabled.
            QVERIFY(part<QPushButton>(*form, "BtnMinimizar")->isEnabled());
            auto* bar = part<QProgressBar>(*form, "ProgressBar");
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 3);
            QCOMPARE(bar->value(), 0);

            // At most one window: a second progress reports into the first, closes nothing.
            {
                // The inner maximum of 50 is ignored: the bar keeps 3, and its step of 1 moves the
                // value from 0 to 1.
                ProgressScope inner(deletion(false, 50));
                QVERIFY(!inner.started());
                QVERIFY(inner.step(QStringLiteral("BdGrupos"), 1));
            }
            QCOMPARE(reporter.form(), form);
            QCOMPARE(bar->maximum(), 3);
            QCOMPARE(bar->value(), 1);

            // A step of 0 changes only the label; the value stays at 1.
            QVERIFY(progress.step(QStringLiteral("BdPaises"), 0));
            QCOMPARE(part<QLabel>(*form, "LblProgreso")->text(), QStringLiteral("BdPaises"));
            QCOMPARE(bar->value(), 1);
            // 1 plus 5 would be 6; the bar stops at 3.
            QVERIFY(progress.step(QStringLiteral("BdPpal"), 5));
            QCOMPARE(bar->value(), 3); // never beyond the maximum
        }
        // Leaving the outer scope closes the window and gives the main window back.
        QVERIFY(!reporter.form());
        QVERIFY(mainWindow.isEnabled());
    }

    void withoutCancelTheWindowStays() {
        WidgetProgress reporter;
        QVERIFY(reporter.start(deletion(false)));
        TFormProgreso* form = reporter.form();
        QVERIFY(!part<QPushButton>(*form, "BtnCancelar")->isEnabled());
        QVERIFY(!part<QPushButton>(*form, "BtnMinimizar")->isEnabled()); // no main window
        QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
        // Without cancel the window refuses to close and asks nothing.
        form->close();
        QVERIFY(form->isVisible());
        QCOMPARE(m_dialogs.count(), 0);
        QVERIFY(reporter.step(QStringLiteral("BdPpal"), 1));
        reporter.finish();
    }

    void cancelAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps going") << false;
        QTest::newRow("Yes stops the operation") << true;
    }

    void cancelAsksFirst() {
        QFETCH(bool, yes);

        QWidget owner;
        owner.show();
        WidgetProgress reporter(&owner);
        QVERIFY(reporter.start(deletion(true)));
        TFormProgreso* form = reporter.form();
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        // The scripted answer is used by the question the cancel button asks.
        m_dialogs.answer(yes);
        QTest::mouseClick(part<QPushButton>(*form, "BtnCancelar"), Qt::LeftButton);

        QCOMPARE(m_dialogs.texts(),
                 QStringList{QStringLiteral("Do you want to cancel this process?")});
        QCOMPARE(m_dialogs.last().buttons, ButtonSet::YesNo);
        // No is the default answer, so an accidental Return keeps the work going.
        QVERIFY(m_dialogs.last().defaultIsOther);
        // Yes closes the window and makes later steps return false; No keeps it open and steps go
        // on.
        QCOMPARE(form->isVisible(), !yes);
        QCOMPARE(reporter.step(QStringLiteral("BdPpal"), 1), !yes);
        QCOMPARE(reporter.cancelled(), yes);
        reporter.finish();
        // The cancelled state stays readable after finish.
        QCOMPARE(reporter.cancelled(), yes); // the caller may still ask after closing
        // The owner is enabled again after finish in both cases.
        QVERIFY(owner.isEnabled());
    }

    // What a person sees while records are deleted: the caption, what is being done and how far
    // it went, the delete icon, a cancel button that works and a minimise button that waits for
    // the main window. The picture is kept to look at.
    void picture() {
        WidgetProgress reporter;
        QVERIFY(reporter.start(deletion(true, 10)));
        reporter.step(QStringLiteral("Deleting records of \"BdPpal\""), 4);
        TFormProgreso* form = reporter.form();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("Deleting records"));
        QCOMPARE(part<QLabel>(*form, "LblInfo")->text(),
                 QStringLiteral("Deleting the sample records of every table"));
        QCOMPARE(part<QLabel>(*form, "LblProgreso")->text(),
                 QStringLiteral("Deleting records of \"BdPpal\""));
        auto* bar = part<QProgressBar>(*form, "ProgressBar");
        QCOMPARE(bar->value(), 4);
        QCOMPARE(bar->maximum(), 10);

        auto* icon = part<QLabel>(*form, "ImgIcono");
        QVERIFY(icon->isVisible());
        // The expected image comes from the current style's trash icon at 38 by 38, so the
        // comparison holds under any style.
        const QImage trash =
            form->style()->standardIcon(QStyle::SP_TrashIcon).pixmap(38, 38).toImage();
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->pixmap().toImage(), trash);

        auto* cancel = part<QPushButton>(*form, "BtnCancelar");
        auto* minimise = part<QPushButton>(*form, "BtnMinimizar");
        QCOMPARE(cancel->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(minimise->text(), QStringLiteral("&Minimizar"));
        QVERIFY(cancel->isVisible() && minimise->isVisible());
        QVERIFY(cancel->isEnabled());
        QVERIFY(!minimise->isEnabled());
        // The cancel button sits to the left of the minimise button.
        QVERIFY(cancel->mapTo(form, QPoint()).x() < minimise->mapTo(form, QPoint()).x());
        QVERIFY(form->grab().save(test::outputPath(QStringLiteral("form_progreso.png")), "PNG"));
        reporter.finish();
    }
};

QTEST_MAIN(TestFormProgreso)
#include "tst_form_progreso.moc"
