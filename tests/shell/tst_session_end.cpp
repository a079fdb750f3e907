/*
 * Checks that SessionEndWatcher turns SIGTERM and SIGHUP into a single sessionEnding signal and
 * then hands each signal back to the handler that was installed before it. The helpers in the
 * anonymous namespace install a recording handler and read the current disposition through
 * sigaction, so each case can compare handler addresses before, during and after a watcher's
 * lifetime. The last case starts a separate child program on an offscreen display and waits until
 * it prints that a modal dialog is open. It then sends SIGTERM and checks the exit status and what
 * the shutdown left in the data folder.
 */
#include "data_folder_fixture.h"
#include "shell/session_end.h"
#include "util/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace tovik;

namespace {

// Set only from inside previousHandler; volatile and sig_atomic_t keep the write valid in a signal
// context and make the test reread the flag after each raise.
volatile std::sig_atomic_t previousHandlerRan = 0;

// Installed before each watcher is created; a set flag shows that a signal reached this earlier
// disposition rather than the watcher.
extern "C" void previousHandler(int) {
    previousHandlerRan = 1;
}

using Handler = void (*)(int);

// Reads the disposition without changing it: a null new action makes sigaction only fill in the
// old one, whose sa_handler is the pointer given to std::signal.
Handler currentHandler(int number) {
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TstSessionEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row runs the session-end case for one signal number.
    void signalEndsTheSessionOnceAndGivesTheSignalBack_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalEndsTheSessionOnceAndGivesTheSignalBack() {
        QFETCH(int, number);
        // Installed first so the watcher has a previous handler to save and later restore.
        std::signal(number, previousHandler);
        previousHandlerRan = 0;
        {
            SessionEndWatcher watcher;
            QVERIFY(watcher.watchingSignals());
            // Constructing the watcher must already have replaced the handler.
            QVERIFY(currentHandler(number) != previousHandler);
            QSignalSpy ending(&watcher, &SessionEndWatcher::sessionEnding);

            // raise returns 0 once the handler has run, but sessionEnding reaches the spy only
            // through the event loop, hence the wait.
            QCOMPARE(std::raise(number), 0);
            QVERIFY(ending.wait());
            QCOMPARE(ending.count(), 1);
            // The first signal is taken by the watcher alone; the earlier handler has not run.
            QCOMPARE(previousHandlerRan, 0);

            // Once the program closes, a second signal is no longer the program's to catch.
            QVERIFY(currentHandler(number) == &previousHandler);
            // The second raise now goes straight to the restored handler, which sets the flag.
            QCOMPARE(std::raise(number), 0);
            QCOMPARE(previousHandlerRan, 1);
            // Pumps pending events so a late second emission would be counted before the check
            // that the count stayed at one.
            QCoreApplication::processEvents();
            QCOMPARE(ending.count(), 1);
        }
        // Destroying the watcher after it already gave the signal back must leave previousHandler
        // in place.
        QVERIFY(currentHandler(number) == &previousHandler);
        // Back to the default so the next row and case start from a known disposition.
        std::signal(number, SIG_DFL);
    }

    // Without any signal, constructing the watcher replaces both handlers and destroying it
    // restores both.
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

    // The program ends on SIGTERM while a modal dialog waits in its loop: at once, with status
    // 0, and through the orderly shutdown (options written, working folders removed).
    void signalEndsTheProgramWhateverDialogIsOpen_data() {
        // The optional mode argument for the child, and the text the child prints once that dialog
        // is waiting.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("security warning at the first start")
            << QString() << QStringLiteral("modal FormAvisoOpcional");
        QTest::newRow("question of the dialog service")
            << QStringLiteral("question") << QStringLiteral("modal FormAvisos");
    }
    void signalEndsTheProgramWhateverDialogIsOpen() {
        QFETCH(QString, mode);
        QFETCH(QString, dialog);
        // The fixture supplies the data folder; the child receives its path as its first argument.
        test::DataFolderFixture data;
        QVERIFY(data.createInitialTables().ok());
        // The child names its options file after its own executable.
        const QStringList optionsFiles{QStringLiteral("*.opc")};
        // No options file exists yet, so one found after the signal was written during the child's
        // shutdown.
        QVERIFY(QDir(data.path()).entryList(optionsFiles, QDir::Files).isEmpty());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create its windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // Forwarding stderr keeps the child's diagnostics visible while stdout is read for the
        // dialog marker.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{data.path()};
        if (!mode.isEmpty())
            arguments.append(mode);
        child.start(QStringLiteral(TOVIK_SESSION_END_CHILD), arguments);
        QVERIFY(child.waitForStarted());
        QByteArray seen;
        // Collects stdout until the marker appears; each wait allows 20 seconds, and a timeout
        // ends the loop so the check below prints what was seen.
        while (!seen.contains(dialog.toUtf8()) && child.waitForReadyRead(20000))
            seen += child.readAllStandardOutput();
        QVERIFY2(seen.contains(dialog.toUtf8()), seen.constData());

        QCOMPARE(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
        // A child still running after 10 seconds is killed before the failure is reported, so it
        // does not outlive the test.
        const bool ended = child.waitForFinished(10000);
        if (!ended)
            child.kill();
        QVERIFY(ended);
        // A normal exit with code 0 means the signal led to an orderly return, not death by the
        // signal.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QDir(data.path()).entryList(optionsFiles, QDir::Files).isEmpty());
        QVERIFY(!QFileInfo::exists(Directorio_Datos_Temporales()));
    }
};

QTEST_MAIN(TstSessionEnd)
#include "tst_session_end.moc"
