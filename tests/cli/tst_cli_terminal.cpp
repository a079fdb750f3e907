#include "cli_process.h"
#include "terminal_process.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::cliProcess;

// tovik-cli asking for a password at a terminal: whatever signal ends it while the echo is off,
// the terminal gets its echo back.
class TestCliTerminal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalAtThePromptRestoresEcho_data();
    void signalAtThePromptRestoresEcho();
};

void TestCliTerminal::signalAtThePromptRestoresEcho_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("hang-up (SIGHUP)") << int(SIGHUP);
    QTest::newRow("Ctrl+\\ (SIGQUIT)") << int(SIGQUIT);
}

void TestCliTerminal::signalAtThePromptRestoresEcho() {
    QFETCH(int, number);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);

    test::TerminalProcess terminal;
    QVERIFY(terminal.start(QStringLiteral(TOVIK_CLI_PATH),
                           {"--data", dir.path(), "add", "--name", "Mail", "--site", "Web|w|ana"}));
    QVERIFY2(terminal.waitFor("Password 1 of site Web: "), terminal.output().constData());
    QVERIFY(terminal.echoOn() == false); // asking: nothing typed is shown
    terminal.signal(number);
    // The signal still ends the program as it would have, and the echo is back.
    QCOMPARE(terminal.endingSignal(), std::optional<int>(number));
    QVERIFY(terminal.echoOn());
    // Nothing was added.
    QCOMPARE(cliProcess({"--data", dir.path(), "show", "Mail"}).code, 1);
}

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "tst_cli_terminal.moc"
