#include "cli/cli_app.h"
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/session.h"
#include "security/password_generator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
    void initTablesAndList();
    void listFormats_data();
    void listFormats();
    void wrongTablePasswordIsExitCodeThree();
    void programPasswordGuardsTheData();
    void addShowEditDelete();
    void maintenanceOnTheInitialDatabase_data();
    void maintenanceOnTheInitialDatabase();
    void maintenanceAsksForTheProgramPassword_data();
    void maintenanceAsksForTheProgramPassword();
    void maintenanceWithoutADatabaseFolder();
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

using test::cliProcess;
using test::Run;

void TestCli::initTablesAndList() {
    QTemporaryDir dir;
    const Run init = cliProcess({"--data", dir.path(), "init"});
    QCOMPARE(init.code, 0);
    QVERIFY(QFile::exists(dir.path() + "/Datos/BdPpal.dat"));

    const Run again = cliProcess({"--data", dir.path(), "init"});
    QCOMPARE(again.code, 0);
    QVERIFY(again.out.contains("already holds"));

    const Run tables = cliProcess({"--data", dir.path(), "tables"});
    QCOMPARE(tables.code, 0);
    QVERIFY(tables.out.contains("BdPpal"));
    QVERIFY(tables.out.contains("4.00"));

    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.contains("Example Bank"));
    QVERIFY(list.out.contains("https://bank.example.com"));
    QVERIFY(!list.out.contains("Kq7!mZ2#pL")); // passwords are masked
    QVERIFY(list.out.contains("**********"));
}

void TestCli::listFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("csv") << "csv" << QByteArray("Id,Name,Group,Sites\n");
    QTest::newRow("json") << "json" << QByteArray("[");
}

void TestCli::listFormats() {
    QFETCH(QString, format);
    QFETCH(QByteArray, starts);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const Run list = cliProcess({"--data", dir.path(), "list", "--format", format});
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.startsWith(starts));
    QVERIFY(list.out.contains("Example Bank"));
    QCOMPARE(cliProcess({"--data", dir.path(), "list", "--format", "xml"}).code, 2);
}

void TestCli::wrongTablePasswordIsExitCodeThree() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // A main table locked under a password the command line does not know.
    const QString path = dir.path() + "/Datos/BdPpal.dat";
    QVERIFY(QFile::remove(path));
    QVERIFY(engine::Session::createTableFile(dir.path() + "/Datos", "BdPpal",
                                             Definicion_Tabla("BdPpal"), "someone else's")
                .ok());
    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 3);
    QVERIFY(list.out.isEmpty());
    QVERIFY(list.err.contains("password"));
    QCOMPARE(list.err.count('\n'), 1);
    QCOMPARE(cliProcess({"--data", dir.path(), "tables"}).code, 3);
}

void TestCli::programPasswordGuardsTheData() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const Run refused = cliProcess({"--data", dir.path(), "passwd"}, "abc\nabc\n");
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains("at least 4 characters"));
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret2\n").code, 1);

    const Run set = cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret1\n");
    QCOMPARE(set.code, 0);

    const Run wrong = cliProcess({"--data", dir.path(), "list"}, "wrong\nagain\n");
    QCOMPARE(wrong.code, 3);
    QVERIFY(wrong.out.isEmpty());
    const Run right = cliProcess({"--data", dir.path(), "list"}, "Secret1\n");
    QCOMPARE(right.code, 0);
    QVERIFY(right.out.contains("Example Bank"));

    // Neither a site password nor the program password is anywhere in the folder.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files) +
                              QDir(dir.path() + "/Datos").entryList(QDir::Files);
    QVERIFY(files.size() >= 6);
    for (const QString& name : files) {
        QFile file(QFile::exists(dir.path() + "/" + name) ? dir.path() + "/" + name
                                                          : dir.path() + "/Datos/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("Kq7!mZ2#pL"), qPrintable(name));
        QVERIFY2(!bytes.contains("Secret1"), qPrintable(name));
    }

    // Changing asks the current password first; removing it opens the data without one.
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nOther22\nOther22\n").code, 0);
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd", "--remove"}, "Other22\n").code, 0);
    const Run open = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(open.code, 0);
    QVERIFY(open.out.contains("Example Bank"));
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd", "Secret1"}).code, 2);
}

void TestCli::addShowEditDelete() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    const Run added =
        cliProcess(data + QStringList{"add", "--name", "Café O'Brien", "--group", "banks", "--site",
                                      "Web|https://x.example|ana|pw-one|pw-two"});
    QCOMPARE(added.code, 0);
    QCOMPARE(cliProcess(data + QStringList{"add", "--name", "x", "--site", "a|b|c|d|e|f"}).code, 1);
    QCOMPARE(cliProcess(data + QStringList{"add", "--group", "banks"}).code, 2);

    const Run shown = cliProcess(data + QStringList{"show", "café o'brien"});
    QCOMPARE(shown.code, 0);
    QVERIFY(shown.out.contains("Group:      Banks"));
    QVERIFY(shown.out.contains("Web - https://x.example - *** - ****** - ******"));
    QVERIFY(!shown.out.contains("pw-one"));
    QVERIFY(cliProcess(data + QStringList{"show", "Café O'Brien", "--reveal"})
                .out.contains("ana | pw-one | pw-two"));

    QCOMPARE(cliProcess(data + QStringList{"edit", "Café O'Brien", "--group", "Nope"}).code, 1);
    QCOMPARE(cliProcess(data + QStringList{"edit", "Café O'Brien", "--name", "Renamed"}).code, 0);
    QCOMPARE(cliProcess(data + QStringList{"show", "Café O'Brien"}).code, 1);
    QCOMPARE(cliProcess(data + QStringList{"delete", "Renamed"}).code, 1); // not confirmed
    QCOMPARE(cliProcess(data + QStringList{"delete", "Renamed", "--yes"}).code, 0);
    QCOMPARE(cliProcess(data + QStringList{"show", "Renamed"}).code, 1);
}

void TestCli::maintenanceOnTheInitialDatabase_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("compact") << "compact"
                             << QByteArray("The data compression has finished successfully.\n");
    QTest::newRow("repair") << "repair"
                            << QByteArray("The data repairing has finished successfully.\n");
}

void TestCli::maintenanceOnTheInitialDatabase() {
    QFETCH(QString, command);
    QFETCH(QByteArray, result);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const Run run = cliProcess({"--data", dir.path(), command});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(run.out, result);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.contains("Example Bank"));
}

void TestCli::maintenanceAsksForTheProgramPassword_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("compact") << "compact";
    QTest::newRow("repair") << "repair";
}

void TestCli::maintenanceAsksForTheProgramPassword() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret1\n").code, 0);
    const QByteArray before = [&] {
        QFile file(dir.path() + "/Datos/BdPpal.dat");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const Run wrong = cliProcess({"--data", dir.path(), command}, "wrong\nagain\n");
    QCOMPARE(wrong.code, 3);
    QVERIFY(wrong.out.isEmpty());
    QCOMPARE(wrong.err.count('\n'), 1);
    QFile file(dir.path() + "/Datos/BdPpal.dat");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    const Run right = cliProcess({"--data", dir.path(), command}, "Secret1\n");
    QVERIFY2(right.code == 0, right.err.constData());
    QCOMPARE(right.out.count('\n'), 1);
    const Run list = cliProcess({"--data", dir.path(), "list"}, "Secret1\n");
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.contains("Example Bank"));
}

void TestCli::maintenanceWithoutADatabaseFolder() {
    QTemporaryDir dir;
    for (const char* command : {"compact", "repair"}) {
        const Run run = cliProcess({"--data", dir.path(), command});
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.contains("init"));
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
