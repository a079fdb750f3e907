#include "cli/cli_app.h"
#include "security/password_generator.h"

#include <QProcess>
#include <QTest>

using namespace tovik;

namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

Outcome runCli(QStringList arguments) {
    arguments.prepend(QStringLiteral("tovik-cli"));
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = cli::run(arguments, {outStream, errStream});
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void usageErrors_data();
    void usageErrors();
    void digitsOnlyPassword();
    void generateOptions_data();
    void generateOptions();
    void helpAndVersion();
    void executableExitCodes();
};

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no command") << QStringList() << "Usage";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "frobnicate";
    QTest::newRow("unknown global option") << QStringList{"--colour", "generate"} << "--colour";
    QTest::newRow("--data without folder") << QStringList{"--data"} << "--data";
    QTest::newRow("unknown generate option") << QStringList{"generate", "--bogus"} << "bogus";
    QTest::newRow("length not a number") << QStringList{"generate", "--length", "x"} << "--length";
    QTest::newRow("length too short") << QStringList{"generate", "--length", "5"} << "6 to 99";
    QTest::newRow("length too long") << QStringList{"generate", "--length", "100"} << "6 to 99";
    QTest::newRow("no class left")
        << QStringList{"generate", "--no-letters", "--no-digits", "--no-special"}
        << "no characters";
    QTest::newRow("stray argument") << QStringList{"generate", "extra"} << "extra";
}

void TestCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    const Outcome outcome = runCli(arguments);
    QCOMPARE(outcome.code, int(cli::ExitUsage));
    QVERIFY2(outcome.err.contains(mentions), qPrintable(outcome.err));
    QVERIFY(outcome.out.isEmpty());
}

void TestCli::digitsOnlyPassword() {
    for (int round = 0; round < 100; ++round) {
        const Outcome outcome =
            runCli({"generate", "--length", "6", "--no-letters", "--no-special"});
        QCOMPARE(outcome.code, int(cli::ExitOk));
        const QString password = outcome.out.trimmed();
        QCOMPARE(password.size(), 6);
        for (int i = 0; i < password.size(); ++i) {
            QVERIFY(password.at(i).isDigit());
            if (i > 0)
                QVERIFY2(password.at(i) != password.at(i - 1), qPrintable(password));
        }
    }
}

void TestCli::generateOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<bool>("capitalFirst");
    const QString letters = passwordLetters().toString();
    const QString digits = passwordDigits().toString();
    const QString specials = passwordSpecials().toString();
    QTest::newRow("defaults") << QStringList{"generate"} << 15 << letters + digits + specials
                              << false;
    QTest::newRow("specials only")
        << QStringList{"generate", "--no-letters", "--no-digits"} << 15 << specials << false;
    QTest::newRow("first capital")
        << QStringList{"generate", "--first-capital", "--no-letters", "--length=20"} << 20
        << digits + specials << true;
    QTest::newRow("with --data") << QStringList{"--data", QDir::tempPath(), "generate", "--length",
                                                "99"}
                                 << 99 << letters + digits + specials << false;
}

void TestCli::generateOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, length);
    QFETCH(QString, allowed);
    QFETCH(bool, capitalFirst);
    const Outcome outcome = runCli(arguments);
    QCOMPARE(outcome.code, int(cli::ExitOk));
    const QString password = outcome.out.trimmed();
    QCOMPARE(password.size(), length);
    const qsizetype from = capitalFirst ? 1 : 0;
    if (capitalFirst)
        QVERIFY(password.front().isUpper());
    for (qsizetype i = from; i < password.size(); ++i)
        QVERIFY2(allowed.contains(password.at(i)), qPrintable(password));
}

void TestCli::helpAndVersion() {
    const Outcome version = runCli({"--version"});
    QCOMPARE(version.code, int(cli::ExitOk));
    QVERIFY(version.out.contains(QStringLiteral("1.60")));

    const Outcome help = runCli({"--help"});
    QCOMPARE(help.code, int(cli::ExitOk));
    QVERIFY(help.out.contains(QStringLiteral("generate")));

    const Outcome commandHelp = runCli({"generate", "--help"});
    QCOMPARE(commandHelp.code, int(cli::ExitOk));
    QVERIFY(commandHelp.out.contains(QStringLiteral("--no-special")));
}

// The real executable, as a script would call it.
void TestCli::executableExitCodes() {
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH),
                  {"generate", "--length", "6", "--no-letters", "--no-special"});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput().trimmed().size(), 6);

    process.start(QStringLiteral(TOVIK_CLI_PATH),
                  {"generate", "--no-letters", "--no-digits", "--no-special"});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(!process.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
