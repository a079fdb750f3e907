#include "shell/session_end.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace tovik;

namespace {

volatile std::sig_atomic_t previousHandlerRan = 0;

extern "C" void previousHandler(int) {
    previousHandlerRan = 1;
}

using Handler = void (*)(int);

Handler currentHandler(int number) {
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TstSessionEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalEndsTheSessionOnceAndGivesTheSignalBack_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalEndsTheSessionOnceAndGivesTheSignalBack() {
        QFETCH(int, number);
        std::signal(number, previousHandler);
        previousHandlerRan = 0;
        {
            SessionEndWatcher watcher;
            QVERIFY(watcher.watchingSignals());
            QVERIFY(currentHandler(number) != previousHandler);
            QSignalSpy ending(&watcher, &SessionEndWatcher::sessionEnding);

            QCOMPARE(std::raise(number), 0);
            QVERIFY(ending.wait());
            QCOMPARE(ending.count(), 1);
            QCOMPARE(previousHandlerRan, 0);

            // Once the program closes, a second signal is no longer the program's to catch.
            QVERIFY(currentHandler(number) == &previousHandler);
            QCOMPARE(std::raise(number), 0);
            QCOMPARE(previousHandlerRan, 1);
            QCoreApplication::processEvents();
            QCOMPARE(ending.count(), 1);
        }
        QVERIFY(currentHandler(number) == &previousHandler);
        std::signal(number, SIG_DFL);
    }

    void handlersGoBackWhenTheWatcherEnds() {
        std::signal(SIGTERM, previousHandler);
        std::signal(SIGHUP, previousHandler);
        {
            const SessionEndWatcher watcher;
            QVERIFY(currentHandler(SIGTERM) != previousHandler);
            QVERIFY(currentHandler(SIGHUP) != previousHandler);
        }
        QVERIFY(currentHandler(SIGTERM) == &previousHandler);
        QVERIFY(currentHandler(SIGHUP) == &previousHandler);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
};

QTEST_MAIN(TstSessionEnd)
#include "tst_session_end.moc"
