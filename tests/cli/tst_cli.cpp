#include "cli/cli_app.h"
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/session.h"
#include "options/options_store.h"
#include "security/password_generator.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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
    void commandHelp_data();
    void commandHelp();
    void passwordInASiteArgumentIsRefused_data();
    void passwordInASiteArgumentIsRefused();
    void sitePasswordsNeverReachTheCommandLine_data();
    void sitePasswordsNeverReachTheCommandLine();
    void wholeSitesFromStandardInput();
    void revealAfterOpeningReadsOnePassword_data();
    void revealAfterOpeningReadsOnePassword();
    void tablesThatDoNotOpenNameTheRepair();
    void failedWriteOfStandardOutputFails_data();
    void failedWriteOfStandardOutputFails();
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
                                             programTableSchema("BdPpal"), "someone else's")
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
    const Run added = cliProcess(data + QStringList{"add", "--name", "Café O'Brien", "--group",
                                                    "banks", "--site", "Web|https://x.example|ana"},
                                 "pw-one\npw-two\n");
    QCOMPARE(added.code, 0);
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

void TestCli::commandHelp_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("mentions");
    struct Expected {
        const char* usage;
        const char* description;
        const char* mentions;
    };
    const QMap<QString, Expected> expected{
        {"init",
         {"Usage: tovik-cli init [options]",
          "Prepares the database folder from the initial database.", "--help"}},
        {"tables",
         {"Usage: tovik-cli tables [options]", "Lists the tables of the database folder.",
          "--help"}},
        {"list",
         {"Usage: tovik-cli list [options]", "Lists the records, with their sites masked.",
          "--format <FORMAT>"}},
        {"show", {"Usage: tovik-cli show [options] NAME", "Shows one record.", "--reveal"}},
        {"add", {"Usage: tovik-cli add [options]", "Adds a record.", "\"name|address|user\""}},
        {"edit",
         {"Usage: tovik-cli edit [options] NAME", "Changes a record.",
          "password 1 then password 2"}},
        {"delete", {"Usage: tovik-cli delete [options] NAME", "Deletes a record.", "--yes"}},
        {"passwd",
         {"Usage: tovik-cli passwd [options]",
          "Sets, changes or removes the program password. The current password is asked first "
          "when one is set, then the new one and its confirmation.",
          "--remove"}},
        {"generate",
         {"Usage: tovik-cli generate [options]", "Prints one random password.", "--first-capital"}},
        {"compact",
         {"Usage: tovik-cli compact [options]",
          "Compresses every table of the database folder, releasing the space left by deleted "
          "records.",
          "--help"}},
        {"repair",
         {"Usage: tovik-cli repair [options]",
          "Checks every table of the database folder and rebuilds the damaged ones with every "
          "record that can still be read.",
          "--help"}},
        {"archive",
         {"Usage: tovik-cli archive [options] ARCHIVE",
          "Lists the entries of a backup archive, checks every block and checks every page of its "
          "tables.",
          "--blocks-only"}},
        {"backup",
         {"Usage: tovik-cli backup [options]",
          "Writes a backup archive of every table of the database folder.",
          "--volume-size <BYTES>"}},
        {"restore",
         {"Usage: tovik-cli restore [options] ARCHIVE",
          "Puts the tables of a backup archive in place of the current ones.", "--yes"}},
    };
    // Every command of the program has a row; one without an expectation fails.
    for (const QString& command : cli::commandNames()) {
        const Expected found = expected.value(command, Expected{"", "", ""});
        QTest::newRow(qPrintable(command))
            << command << QString::fromUtf8(found.usage) << QString::fromUtf8(found.description)
            << QString::fromUtf8(found.mentions);
    }
    QCOMPARE(cli::commandNames().size(), expected.size());
}

void TestCli::commandHelp() {
    QFETCH(QString, command);
    QFETCH(QString, usage);
    QFETCH(QString, description);
    QFETCH(QString, mentions);
    const Outcome help = runCli({command, "--help"});
    QCOMPARE(help.code, int(cli::ExitOk));
    QVERIFY(help.err.isEmpty());
    const QStringList lines = help.out.split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(0), usage);
    QCOMPARE(lines.at(1), description);
    QVERIFY2(help.out.contains(mentions), qPrintable(help.out));
    QVERIFY(!help.out.contains(QCoreApplication::applicationFilePath()));
    QCOMPARE(help.out.count(QStringLiteral("tovik-cli")), 1);
}

void TestCli::passwordInASiteArgumentIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("add, two passwords")
        << QStringList{"add", "--name", "Mail", "--site", "Mail|https://m.example|ana|pw1|pw2"}
        << "--password-stdin";
    QTest::newRow("add, one password")
        << QStringList{"add", "--name", "Mail", "--site", "Mail|https://m.example|ana|pw1"}
        << "--sites-stdin";
    QTest::newRow("second site") << QStringList{"add",   "--name", "Mail",     "--site",
                                                "A|a|u", "--site", "B|b|u|pw|"}
                                 << "--password-stdin";
    QTest::newRow("edit") << QStringList{"edit", "Example Bank", "--site", "W|w|u|pw1|pw2"}
                          << "--password-stdin";
    QTest::newRow("six values") << QStringList{"edit", "Example Bank", "--site", "a|b|c|d|e|f"}
                                << "name|address|user";
    QTest::newRow("both ways") << QStringList{"add",    "--name", "Mail",
                                              "--site", "A|a|u",  "--sites-stdin"}
                               << "not both";
}

// Refused before the data are opened: the folder is left exactly as it was.
void TestCli::passwordInASiteArgumentIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const auto before = test::folderSnapshot(dir.path());
    const Run run = cliProcess(QStringList{"--data", dir.path()} + arguments, "pw\npw\n");
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
    QCOMPARE(test::folderSnapshot(dir.path()), before);
}

namespace {

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestCli::sitePasswordsNeverReachTheCommandLine_data() {
    QTest::addColumn<QByteArray>("programPassword");
    QTest::newRow("no program password") << QByteArray();
    QTest::newRow("program password first") << QByteArray("Secret1\n");
}

void TestCli::sitePasswordsNeverReachTheCommandLine() {
    QFETCH(QByteArray, programPassword);
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    if (!programPassword.isEmpty())
        QCOMPARE(cliProcess(data + QStringList{"passwd"}, programPassword + programPassword).code,
                 0);

    // Passwords with the separator, spaces and an empty one, each on its own line.
    const QList<QByteArray> secrets{"p|w one", "pw-two-Zq8", "", "third pw-Xy5"};
    const QStringList arguments =
        QStringList{"--password-stdin"} + data + QStringList{"add",
                                                             "--name",
                                                             "Mail",
                                                             "--site",
                                                             "Web|https://x.example|ana",
                                                             "--site",
                                                             "Imap|imap.example|ana"};
    for (const QByteArray& secret : secrets) {
        if (!secret.isEmpty())
            QVERIFY(!arguments.join(' ').toUtf8().contains(secret));
    }

    QProcess add;
    add.start(QStringLiteral(TOVIK_CLI_PATH), arguments);
    QVERIFY(add.waitForStarted());
    // The child waits for its passwords on standard input: what anyone could read of it now.
    QByteArray cmdline;
    for (int tries = 0; tries < 100 && !cmdline.contains("--site"); ++tries) {
        cmdline = procFile(add.processId(), "cmdline");
        if (!cmdline.contains("--site"))
            QThread::msleep(10);
    }
    QVERIFY2(cmdline.contains("Web|https://x.example|ana"), cmdline.constData());
    QCOMPARE(add.state(), QProcess::Running);
    const QByteArray environment = procFile(add.processId(), "environ");
    for (const QByteArray& secret : secrets) {
        if (secret.isEmpty())
            continue;
        QVERIFY(!cmdline.contains(secret));
        QVERIFY(!environment.contains(secret));
    }

    add.write(programPassword);
    for (const QByteArray& secret : secrets)
        add.write(secret + '\n');
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(120000));
    QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());

    const Run shown = cliProcess(data + QStringList{"show", "Mail", "--reveal"}, programPassword);
    QVERIFY2(shown.code == 0, shown.err.constData());
    QVERIFY2(shown.out.contains("  Web | https://x.example | ana | p|w one | pw-two-Zq8\n"),
             shown.out.constData());
    QVERIFY2(shown.out.contains("  Imap | imap.example | ana |  | third pw-Xy5\n"),
             shown.out.constData());

    // Too few lines: nothing is added.
    const Run cut = cliProcess(data + QStringList{"add", "--name", "Cut", "--site", "A|a|u"},
                               programPassword + "only one\n");
    QCOMPARE(cut.code, 1);
    QVERIFY2(cut.err.contains("standard input ended"), cut.err.constData());
    QCOMPARE(cliProcess(data + QStringList{"show", "Cut"}, programPassword).code, 1);
}

void TestCli::wholeSitesFromStandardInput() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    const Run added = cliProcess(data + QStringList{"add", "--name", "Mail", "--sites-stdin"},
                                 "Web|https://x.example|ana|pw one|pw-two\n"
                                 "\n"
                                 "Imap|imap.example|bob||pw 4");
    QVERIFY2(added.code == 0, added.err.constData());
    const Run shown = cliProcess(data + QStringList{"show", "Mail", "--reveal"});
    QVERIFY2(shown.out.contains("  Web | https://x.example | ana | pw one | pw-two\n"
                                "  Imap | imap.example | bob |  | pw 4\n"),
             shown.out.constData());

    // The list is replaced whole; a line with more than five values changes nothing.
    const Run wrong = cliProcess(data + QStringList{"edit", "Mail", "--sites-stdin"},
                                 "New|n|u|p1|p2\nBad|b|u|p1|p2|extra\n");
    QCOMPARE(wrong.code, 1);
    QVERIFY2(wrong.err.contains("line 2"), wrong.err.constData());
    const Run edited =
        cliProcess(data + QStringList{"edit", "Mail", "--sites-stdin"}, "New|n|u|p1|p2\n");
    QVERIFY2(edited.code == 0, edited.err.constData());
    const Run after = cliProcess(data + QStringList{"show", "Mail", "--reveal"});
    QVERIFY(after.out.contains("Sites:\n  New | n | u | p1 | p2\nNotes:"));
}

void TestCli::revealAfterOpeningReadsOnePassword_data() {
    QTest::addColumn<bool>("askForConfidentialFields");
    QTest::newRow("confidential fields not guarded") << false;
    QTest::newRow("confidential fields guarded for 10 minutes") << true;
}

// The program password that opened the data is the last access to the confidential fields.
void TestCli::revealAfterOpeningReadsOnePassword() {
    QFETCH(bool, askForConfidentialFields);
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    QCOMPARE(cliProcess(data + QStringList{"passwd"}, "Secret1\nSecret1\n").code, 0);
    const QStringList options = QDir(dir.path()).entryList({"*.opc"}, QDir::Files);
    QCOMPARE(options.size(), 1);
    {
        OptionsStore store(dir.filePath(options.first()));
        bool upgraded = false;
        bool obsolete = false;
        QVERIFY(store.Leer_Opciones(upgraded, obsolete).ok());
        store.record().set(opt::fClaveCampos, askForConfidentialFields);
        store.record().set(opt::iMinutosClaveCampos, 10);
        QVERIFY(store.Grabar_Opciones().ok());
    }

    const Run shown =
        cliProcess(data + QStringList{"show", "Example Bank", "--reveal"}, "Secret1\n");
    QVERIFY2(shown.code == 0, shown.err.constData());
    QVERIFY2(shown.out.contains("Kq7!mZ2#pL"), shown.out.constData());
    const Run edited =
        cliProcess(data + QStringList{"edit", "Example Bank", "--site", "Web|w.example|ana"},
                   "Secret1\nnew-pw-1\nnew-pw-2\n");
    QVERIFY2(edited.code == 0, edited.err.constData());
    QVERIFY(cliProcess(data + QStringList{"show", "Example Bank", "--reveal"}, "Secret1\n")
                .out.contains("Web | w.example | ana | new-pw-1 | new-pw-2"));
    // A wrong program password still opens nothing.
    QCOMPARE(
        cliProcess(data + QStringList{"show", "Example Bank", "--reveal"}, "wrong\nwrong\n").code,
        3);
}

void TestCli::tablesThatDoNotOpenNameTheRepair() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    QFile blobs(dir.path() + "/Datos/BdBlobs.dat");
    QVERIFY(blobs.open(QIODevice::ReadWrite));
    const QByteArray junk(blobs.size(), 'x');
    QCOMPARE(blobs.write(junk), junk.size());
    blobs.close();

    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 1);
    QVERIFY(list.out.isEmpty());
    QCOMPARE(list.err.count('\n'), 1);
    QVERIFY2(list.err.contains("run tovik-cli repair"), list.err.constData());
    QVERIFY2(!list.err.contains('?'), list.err.constData());
}

void TestCli::failedWriteOfStandardOutputFails_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("generate") << QStringList{"generate"};
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("list as json") << QStringList{"list", "--format", "json"};
}

void TestCli::failedWriteOfStandardOutputFails() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TOVIK_CLI_PATH), QStringList{"--data", dir.path()} + arguments);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains("standard output could not be written"), err.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
