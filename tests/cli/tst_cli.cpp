/*
 * Tests the command-line program in two ways. runCli calls cli::run inside this process and keeps
 * its two streams as text, while the helpers from cli_process.h start the built executable with
 * passwords on standard input and keep its exit code and raw bytes. Most tests start from a fresh
 * QTemporaryDir prepared by "init", whose initial data hold the "Example Bank" record that later
 * checks look for. Each later command is a separate run on that folder, so one step passes state
 * to the next only through the files on disk. The tests expect exit code 0 for success, 1 for a
 * failed operation, 2 for refused arguments and 3 for a wrong program password.
 */
#include "cli/cli_app.h"
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/session.h"
#include "options/options_store.h"
#include "security/password_generator.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tovik;

namespace {

// Result of an in-process run: the value cli::run returned and what it wrote to its output and
// error streams, decoded as text, unlike test::Run, which keeps bytes.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// Puts a program name first, in argv[0]'s place, so the arguments proper follow it as they would
// for the executable.
Outcome runCli(QStringList arguments) {
    arguments.prepend(QStringLiteral("tovik-cli"));
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = cli::run(arguments, {outStream, errStream});
    // Flushing moves any text the QTextStreams still buffer into the strings; without it, out and
    // err could lack the end of what the command wrote.
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

} // namespace

// One slot per scenario. Qt Test runs each slot named x_data first to build its rows, then runs x
// once per row, and QFETCH reads that row's columns.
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
    void foreignKeyWithoutDerivationFileIsNamed();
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
    void valuesThatCannotBeKeptAreRefused_data();
    void valuesThatCannotBeKeptAreRefused();
    void valuesAtTheLimitAreKeptWhole();
    void controlCharactersAreEscapedInListings();
    void listingsShowStoredTextUnambiguously_data();
    void listingsShowStoredTextUnambiguously();
    void masksDoNotTellTheLength_data();
    void masksDoNotTellTheLength();
    void damagedMainTableIsNotAWrongPassword_data();
    void damagedMainTableIsNotAWrongPassword();
};

// Each row pairs arguments with text the error message must contain; the lengths 5 and 100 lie
// just outside the range 6 to 99 that the message names.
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

// A usage error must be reported only on the error stream, with nothing on standard output, so a
// script reading the output never gets half a result.
void TestCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    const Outcome outcome = runCli(arguments);
    QCOMPARE(outcome.code, int(cli::ExitUsage));
    QVERIFY2(outcome.err.contains(mentions), qPrintable(outcome.err));
    QVERIFY(outcome.out.isEmpty());
}

// Generates a six-digit password a hundred times. Every character must be a digit and no two
// neighbours may be equal, so "112345" would fail at its second character; repeating makes it
// unlikely that a rule holding only by chance passes.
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

// allowed is the set every position may draw from, built from the same passwordLetters,
// passwordDigits and passwordSpecials the generator uses, so the test follows any change to those
// sets.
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
    // Even with --no-letters, the first position is checked only for being upper case, while
    // positions 1 to 19 must be digits or specials; "--length=20" also covers the joined option
    // form.
    QTest::newRow("first capital")
        << QStringList{"generate", "--first-capital", "--no-letters", "--length=20"} << 20
        << digits + specials << true;
    // --data before the command is accepted even by generate, which reads no data; 99 is the top
    // of the allowed length range.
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
    // from skips the first character when it was checked as a capital, because a capital need not
    // be in allowed.
    const qsizetype from = capitalFirst ? 1 : 0;
    if (capitalFirst)
        QVERIFY(password.front().isUpper());
    for (qsizetype i = from; i < password.size(); ++i)
        QVERIFY2(allowed.contains(password.at(i)), qPrintable(password));
}

// Top-level --version and --help must exit 0 and print on standard output; the version output must
// contain the fixed text "1.60".
void TestCli::helpAndVersion() {
    const Outcome version = runCli({"--version"});
    QCOMPARE(version.code, int(cli::ExitOk));
    QVERIFY(version.out.contains(QStringLiteral("1.60")));

    const Outcome help = runCli({"--help"});
    QCOMPARE(help.code, int(cli::ExitOk));
    QVERIFY(help.out.contains(QStringLiteral("generate")));

    // Help after a command name shows that command's own options, so it must name --no-special.
    const Outcome commandHelp = runCli({"generate", "--help"});
    QCOMPARE(commandHelp.code, int(cli::ExitOk));
    QVERIFY(commandHelp.out.contains(QStringLiteral("--no-special")));
}

// The real executable, as a script would call it.
void TestCli::executableExitCodes() {
    // A real process, so the exit code is what the executable returns and not only cli::run's
    // value. The second run repeats the "no class left" row that usageErrors expects ExitUsage
    // for, and here it must end with 2, an empty standard output and a message on standard error.
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH),
                  {"generate", "--length", "6", "--no-letters", "--no-special"});
    // The 10 s bound makes a hang fail the test instead of blocking it.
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
using test::runProcess;

// The same folder goes through init, a second init, tables and list, each in its own process, so
// each step sees only what the earlier ones left on disk.
void TestCli::initTablesAndList() {
    QTemporaryDir dir;
    const Run init = cliProcess({"--data", dir.path(), "init"});
    QCOMPARE(init.code, 0);
    QVERIFY(QFile::exists(dir.path() + "/Datos/BdPpal.dat"));

    // A second init on a prepared folder succeeds and reports that the folder already holds data,
    // rather than failing or starting over.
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
    // The initial record's password must be absent, and every mask must be exactly eight stars: "
    // - ******** - " shows the mask, and finding no run of nine stars shows that no mask grows
    // with a longer password.
    QVERIFY(!list.out.contains("Kq7!mZ2#pL")); // passwords are masked, whatever their length
    QVERIFY(list.out.contains(" - ******** - "));
    QVERIFY(!list.out.contains("*********"));
}

void TestCli::listFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("starts");
    // Only the start of the output is compared: the CSV header row, or the opening bracket of a
    // JSON array.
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
    // An unknown format is a usage error, exit 2, even when the data are present.
    QCOMPARE(cliProcess({"--data", dir.path(), "list", "--format", "xml"}).code, 2);
}

// Tables under a key that no key-derivation file beside them gives: no password can help, and
// the message says which file is missing instead of calling the password wrong (a wrong password
// with its file present is in the damaged-files suite).
void TestCli::foreignKeyWithoutDerivationFileIsNamed() {
    // The main table and the blobs are both rebuilt under the other password because they share
    // one key; replacing only one would leave the other opening with the current key.
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // The tables of a program password the command line does not know (the main table and the
    // blobs share its key).
    for (const QString& table : {kBdPpal, kBdBlobs}) {
        QVERIFY(QFile::remove(dir.path() + "/Datos/" + table + ".dat"));
        QVERIFY(engine::Session::createTableFile(dir.path() + "/Datos", table,
                                                 programTableSchema(table), "someone else's")
                    .ok());
    }
    // No input is given, so standard input is empty. The run must still fail with 1 and a single
    // error line naming the key-derivation file, not with 3 for a wrong password, and tables fails
    // the same way.
    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 1);
    QVERIFY(list.out.isEmpty());
    QVERIFY2(list.err.contains("key-derivation file"), list.err.constData());
    QCOMPARE(list.err.count('\n'), 1);
    QCOMPARE(cliProcess({"--data", dir.path(), "tables"}).code, 1);
}

void TestCli::programPasswordGuardsTheData() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // "abc" is under the 4-character minimum and is refused; the next run fails because the
    // confirmation differs from the new password.
    const Run refused = cliProcess({"--data", dir.path(), "passwd"}, "abc\nabc\n");
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains("at least 4 characters"));
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret2\n").code, 1);

    const Run set = cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret1\n");
    QCOMPARE(set.code, 0);

    // Both lines on standard input are wrong, so the run ends with 3 and prints nothing, while
    // "Secret1" alone opens the data.
    const Run wrong = cliProcess({"--data", dir.path(), "list"}, "wrong\nagain\n");
    QCOMPARE(wrong.code, 3);
    QVERIFY(wrong.out.isEmpty());
    const Run right = cliProcess({"--data", dir.path(), "list"}, "Secret1\n");
    QCOMPARE(right.code, 0);
    QVERIFY(right.out.contains("Example Bank"));

    // Neither a site password nor the program password is anywhere in the folder.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files) +
                              QDir(dir.path() + "/Datos").entryList(QDir::Files);
    // At least six files across the folder and its Datos subfolder, so the scan below checks real
    // data and not an empty list.
    QVERIFY(files.size() >= 6);
    for (const QString& name : files) {
        // entryList gives bare names, so each file is opened in the top folder when it exists
        // there and otherwise in Datos.
        QFile file(QFile::exists(dir.path() + "/" + name) ? dir.path() + "/" + name
                                                          : dir.path() + "/Datos/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("Kq7!mZ2#pL"), qPrintable(name));
        QVERIFY2(!bytes.contains("Secret1"), qPrintable(name));
    }

    // Changing asks the current password first; removing it opens the data without one.
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nOther22\nOther22\n").code, 0);
    // --remove reads only the current password, here the one set by the change just before;
    // afterwards list runs with empty standard input.
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd", "--remove"}, "Other22\n").code, 0);
    const Run open = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(open.code, 0);
    QVERIFY(open.out.contains("Example Bank"));
    // A password given as an argument is a usage error, exit 2, so the program password never has
    // to appear on a command line.
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd", "Secret1"}).code, 2);
}

void TestCli::addShowEditDelete() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    const Run added = cliProcess(data + QStringList{"add", "--name", "Café O'Brien", "--group",
                                                    "banks", "--site", "Web|https://x.example|ana"},
                                 "pw-one\npw-two\n");
    // The two input lines become password 1 and password 2 of the single site; the site argument
    // carries only name, address and user.
    QCOMPARE(added.code, 0);
    // add without --name is a usage error.
    QCOMPARE(cliProcess(data + QStringList{"add", "--group", "banks"}).code, 2);

    // The name typed in lower case still finds the record stored as "Café O'Brien".
    const Run shown = cliProcess(data + QStringList{"show", "café o'brien"});
    QCOMPARE(shown.code, 0);
    // The group given as "banks" shows as "Banks". The edit with the unknown group "Nope" below
    // fails, so the group must already exist and is matched without regard to case.
    QVERIFY(shown.out.contains("Group:      Banks"));
    // In the masked view the user and both passwords each show as eight stars; only --reveal
    // prints them, joined by " | ".
    QVERIFY(shown.out.contains("Web - https://x.example - ******** - ******** - ********"));
    QVERIFY(!shown.out.contains("pw-one"));
    QVERIFY(cliProcess(data + QStringList{"show", "Café O'Brien", "--reveal"})
                .out.contains("ana | pw-one | pw-two"));

    // An unknown group fails with 1, while a rename succeeds, after which the old name no longer
    // finds the record.
    QCOMPARE(cliProcess(data + QStringList{"edit", "Café O'Brien", "--group", "Nope"}).code, 1);
    QCOMPARE(cliProcess(data + QStringList{"edit", "Café O'Brien", "--name", "Renamed"}).code, 0);
    QCOMPARE(cliProcess(data + QStringList{"show", "Café O'Brien"}).code, 1);
    // Without --yes, delete refuses with 1 and keeps the record, as the later successful delete of
    // the same name shows.
    QCOMPARE(cliProcess(data + QStringList{"delete", "Renamed"}).code, 1); // not confirmed
    QCOMPARE(cliProcess(data + QStringList{"delete", "Renamed", "--yes"}).code, 0);
    QCOMPARE(cliProcess(data + QStringList{"show", "Renamed"}).code, 1);
}

void TestCli::maintenanceOnTheInitialDatabase_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("result");
    // The output is compared byte for byte, so it must be exactly this one line with its final
    // newline and nothing else.
    QTest::newRow("compact") << "compact"
                             << QByteArray("The data compression has finished successfully.\n");
    QTest::newRow("repair") << "repair"
                            << QByteArray("The data repairing has finished successfully.\n");
}

// Runs the maintenance command on a freshly prepared folder and then lists it, so compacting or
// repairing must leave the initial record readable.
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
    // Copies the main table's bytes before the failed attempt, so the comparison below proves that
    // a wrong password leaves the file byte-identical, not merely still readable.
    const QByteArray before = [&] {
        QFile file(dir.path() + "/Datos/BdPpal.dat");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const Run wrong = cliProcess({"--data", dir.path(), command}, "wrong\nagain\n");
    QCOMPARE(wrong.code, 3);
    QVERIFY(wrong.out.isEmpty());
    // Exactly one error line, though two wrong passwords were on standard input.
    QCOMPARE(wrong.err.count('\n'), 1);
    QFile file(dir.path() + "/Datos/BdPpal.dat");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    // With the right password the command prints exactly one line, and the data stay readable
    // under the same password.
    const Run right = cliProcess({"--data", dir.path(), command}, "Secret1\n");
    QVERIFY2(right.code == 0, right.err.constData());
    QCOMPARE(right.out.count('\n'), 1);
    const Run list = cliProcess({"--data", dir.path(), "list"}, "Secret1\n");
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.contains("Example Bank"));
}

// No init here, so the data folder holds no tables. Both commands fail with 1 and one error line
// that points to init.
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
    // Expected holds plain C strings so the table reads as literals; usage and description are
    // compared as whole lines, mentions only as a substring.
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
        {"import",
         {"Usage: tovik-cli import [options] FILE",
          "Imports the records of another password manager's export file.", "--dry-run"}},
        {"export",
         {"Usage: tovik-cli export [options] FILE",
          "Writes every record, passwords in clear, for another password manager to import.",
          "keepass-xml"}},
    };
    // Every command of the program has a row; one without an expectation fails.
    for (const QString& command : cli::commandNames()) {
        // A command missing from the map gets empty strings, which cannot equal a real usage line,
        // so its row fails instead of being skipped.
        const Expected found = expected.value(command, Expected{"", "", ""});
        QTest::newRow(qPrintable(command))
            << command << QString::fromUtf8(found.usage) << QString::fromUtf8(found.description)
            << QString::fromUtf8(found.mentions);
    }
    // Covers the other direction: a map entry for a name that cli::commandNames does not return
    // leaves the two sizes unequal.
    QCOMPARE(cli::commandNames().size(), expected.size());
}

void TestCli::commandHelp() {
    QFETCH(QString, command);
    QFETCH(QString, usage);
    QFETCH(QString, description);
    QFETCH(QString, mentions);
    // The in-process run passes "tovik-cli" as the program name. The checks below require the help
    // to name the program exactly once, in its usage line, and never by this test binary's path.
    const Outcome help = runCli({command, "--help"});
    QCOMPARE(help.code, int(cli::ExitOk));
    QVERIFY(help.err.isEmpty());
    const QStringList lines = help.out.split('\n');
    // More than three lines: the usage line, the description and at least some option text after
    // them.
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(0), usage);
    QCOMPARE(lines.at(1), description);
    QVERIFY2(help.out.contains(mentions), qPrintable(help.out));
    QVERIFY(!help.out.contains(QCoreApplication::applicationFilePath()));
    QCOMPARE(help.out.count(QStringLiteral("tovik-cli")), 1);
    // The executable names itself the same way, never by its path.
    const test::Run real = test::cliProcess({command, "--help"});
    // The executable's output, decoded from UTF-8, must equal the in-process text exactly, so both
    // ways of running print the same help.
    QCOMPARE(real.code, 0);
    QCOMPARE(QString::fromUtf8(real.out), help.out);
    QVERIFY(!real.out.contains(TOVIK_CLI_PATH));
    // The fuller help the option list offers is the same help, and runs nothing.
    const Outcome all = runCli({command, "--help-all"});
    // --help-all must exit 0 and print the same text as --help, without running the command.
    QCOMPARE(all.code, int(cli::ExitOk));
    QCOMPARE(all.out, help.out);
}

void TestCli::passwordInASiteArgumentIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    // Five values carry two passwords and four values carry one; both are refused, and the message
    // must name the option the row gives.
    QTest::newRow("add, two passwords")
        << QStringList{"add", "--name", "Mail", "--site", "Mail|https://m.example|ana|pw1|pw2"}
        << "--password-stdin";
    QTest::newRow("add, one password")
        << QStringList{"add", "--name", "Mail", "--site", "Mail|https://m.example|ana|pw1"}
        << "--sites-stdin";
    // The first site is well formed; the second has five values with an empty last one, and that
    // still counts as passwords in the argument.
    QTest::newRow("second site") << QStringList{"add",   "--name", "Mail",     "--site",
                                                "A|a|u", "--site", "B|b|u|pw|"}
                                 << "--password-stdin";
    QTest::newRow("edit") << QStringList{"edit", "Example Bank", "--site", "W|w|u|pw1|pw2"}
                          << "--password-stdin";
    // Six values are more than a site holds, so the message must show the form name|address|user.
    QTest::newRow("six values") << QStringList{"edit", "Example Bank", "--site", "a|b|c|d|e|f"}
                                << "name|address|user";
    // Sites given both as an argument and on standard input are refused with "not both".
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
    // The two input lines would satisfy the password prompts, so the refusal must come from the
    // arguments and not from input running out.
    const Run run = cliProcess(QStringList{"--data", dir.path()} + arguments, "pw\npw\n");
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
    // The folderSnapshot taken before and the one taken after must be equal, which shows the
    // command stopped before touching the data.
    QCOMPARE(test::folderSnapshot(dir.path()), before);
}

namespace {

// Reads /proc/<pid>/<name> for the child. On Linux, cmdline and environ hold NUL-separated
// strings; an empty array is returned when the file cannot be opened.
QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestCli::sitePasswordsNeverReachTheCommandLine_data() {
    QTest::addColumn<QByteArray>("programPassword");
    // With no program password, nothing comes before the site passwords on standard input.
    // Otherwise the program password is the first line, and passwd receives it twice, as the new
    // password and its confirmation.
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
    // Built by hand with --password-stdin because the child is started with QProcess directly, not
    // through cliProcess, so its pid can be read while it waits.
    const QStringList arguments =
        QStringList{"--password-stdin"} + data + QStringList{"add",
                                                             "--name",
                                                             "Mail",
                                                             "--site",
                                                             "Web|https://x.example|ana",
                                                             "--site",
                                                             "Imap|imap.example|ana"};
    // Checks the test's own arguments: a secret already present there would make the later /proc
    // checks meaningless. The empty secret is skipped because every array contains it.
    for (const QByteArray& secret : secrets) {
        if (!secret.isEmpty())
            QVERIFY(!arguments.join(' ').toUtf8().contains(secret));
    }

    QProcess add;
    add.start(QStringLiteral(TOVIK_CLI_PATH), arguments);
    QVERIFY(add.waitForStarted());
    // The child waits for its passwords on standard input: what anyone could read of it now.
    QByteArray cmdline;
    // Polls up to 100 times, 10 ms apart (about one second), until /proc shows the arguments; an
    // early read can come before the program's argument list is in place.
    for (int tries = 0; tries < 100 && !cmdline.contains("--site"); ++tries) {
        cmdline = procFile(add.processId(), "cmdline");
        if (!cmdline.contains("--site"))
            QThread::msleep(10);
    }
    QVERIFY2(cmdline.contains("Web|https://x.example|ana"), cmdline.constData());
    // No input has been written yet, so the child is still blocked reading and must be running;
    // its command line and environment at this moment are what another process could read.
    QCOMPARE(add.state(), QProcess::Running);
    const QByteArray environment = procFile(add.processId(), "environ");
    for (const QByteArray& secret : secrets) {
        if (secret.isEmpty())
            continue;
        QVERIFY(!cmdline.contains(secret));
        QVERIFY(!environment.contains(secret));
    }

    // Writes the program password (empty when none is set), then the four site passwords in order.
    // Web gets "p|w one" and "pw-two-Zq8", and Imap gets "" and "third pw-Xy5", as the revealed
    // lines below confirm.
    add.write(programPassword);
    for (const QByteArray& secret : secrets)
        add.write(secret + '\n');
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(120000));
    QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());

    const Run shown = cliProcess(data + QStringList{"show", "Mail", "--reveal"}, programPassword);
    QVERIFY2(shown.code == 0, shown.err.constData());
    // The separator inside a password and its spaces are kept, and the empty password shows as
    // nothing between two separators.
    QVERIFY2(shown.out.contains("  Web | https://x.example | ana | p|w one | pw-two-Zq8\n"),
             shown.out.constData());
    QVERIFY2(shown.out.contains("  Imap | imap.example | ana |  | third pw-Xy5\n"),
             shown.out.constData());

    // Too few lines: nothing is added.
    const Run cut = cliProcess(data + QStringList{"add", "--name", "Cut", "--site", "A|a|u"},
                               programPassword + "only one\n");
    // Two site passwords are needed but only one line follows the program password, so input ends
    // early; the run fails with 1, and show confirms that no "Cut" record was stored.
    QCOMPARE(cut.code, 1);
    QVERIFY2(cut.err.contains("standard input ended"), cut.err.constData());
    QCOMPARE(cliProcess(data + QStringList{"show", "Cut"}, programPassword).code, 1);
}

void TestCli::wholeSitesFromStandardInput() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    // Each line holds a whole site, name|address|user|password 1|password 2. The blank line
    // between sites is skipped, the last line needs no final newline, and "bob||pw 4" has an empty
    // password 1.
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
    // After the valid edit only the New site lies between "Sites:" and "Notes:", so the earlier
    // two sites were replaced, not added to.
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
    // After passwd the data folder holds exactly one file with the .opc suffix, and the test edits
    // it directly.
    const QStringList options = QDir(dir.path()).entryList({"*.opc"}, QDir::Files);
    QCOMPARE(options.size(), 1);
    {
        // The block ends the store's life before any program run. Leer_Opciones reads the file,
        // the row's flag and the value 10 are set, and Grabar_Opciones writes the file back.
        OptionsStore store(dir.filePath(options.first()));
        bool upgraded = false;
        bool obsolete = false;
        QVERIFY(store.Leer_Opciones(upgraded, obsolete).ok());
        store.record().set(opt::fClaveCampos, askForConfidentialFields);
        store.record().set(opt::iMinutosClaveCampos, 10);
        QVERIFY(store.Grabar_Opciones().ok());
    }

    // Only "Secret1" is on standard input; if a second password were asked for before revealing,
    // input would end and the run would fail.
    const Run shown =
        cliProcess(data + QStringList{"show", "Example Bank", "--reveal"}, "Secret1\n");
    QVERIFY2(shown.code == 0, shown.err.constData());
    QVERIFY2(shown.out.contains("Kq7!mZ2#pL"), shown.out.constData());
    // The edit reads the program password and then the two new site passwords, three lines in all,
    // so it too asks for the program password only once.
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

// Overwrites BdBlobs.dat with as many 'x' bytes as it had, so the size stays but none of the
// content does.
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
    // The single error line must tell the user to run repair and must contain no '?'.
    QVERIFY2(list.err.contains("run tovik-cli repair"), list.err.constData());
    QVERIFY2(!list.err.contains('?'), list.err.constData());
}

// Each row is a command that writes to standard output: a password, the text listing and the JSON
// listing.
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
    // On Linux every write to /dev/full fails, so the output cannot be written. The program must
    // notice, exit normally with 1 and say so on standard error.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TOVIK_CLI_PATH), QStringList{"--data", dir.path()} + arguments);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains("standard output could not be written"), err.constData());
}

namespace {

// Runs the executable with arguments given as raw bytes (which need not be UTF-8) through the
// shell: every byte is written as an octal escape of printf.
Run cliRawProcess(const QList<QByteArray>& arguments, const QByteArray& input) {
    // Runs through /bin/sh -c because QProcess takes arguments as QString. The script names the
    // executable as $0, the first argument after the script, and exec replaces the shell so the
    // exit code is the program's own.
    QString script = QStringLiteral("exec \"$0\" --password-stdin");
    for (const QByteArray& argument : arguments) {
        QString escaped;
        for (const char byte : argument)
            escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(escaped);
    }
    return runProcess(QStringLiteral("/bin/sh"), {"-c", script, QStringLiteral(TOVIK_CLI_PATH)},
                      input);
}

// Snapshot of the Datos folder only, where the tables are; the options file beside it is not
// compared.
QMap<QString, QByteArray> tablesOf(const QString& dataFolder) {
    return test::folderSnapshot(dataFolder + "/Datos");
}

} // namespace

void TestCli::valuesThatCannotBeKeptAreRefused_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("message");
    // One over each limit: 101 against 100 for a name, and 251 against 250 for addresses and
    // passwords.
    const QByteArray tooLongName(101, 'n');
    const QByteArray tooLongValue(251, 'v');
    QTest::newRow("name over 100")
        << QList<QByteArray>{"add", "--name", tooLongName} << QByteArray()
        << QByteArray("the name is longer than 100 characters");
    // 100 ASCII letters and one two-byte character make 101 characters in 102 bytes.
    // valuesAtTheLimitAreKeptWhole accepts 100 characters in 199 bytes, so the limit counts
    // characters, not bytes.
    QTest::newRow("name over 100 in edit")
        << QList<QByteArray>{"edit", "Example Bank", "--name=" + QByteArray(100, 'a') + "\xc3\xa9"}
        << QByteArray() << QByteArray("the name is longer than 100 characters");
    QTest::newRow("name not UTF-8")
        << QList<QByteArray>{"edit", "Example Bank", "--name", "Caf\xe9"} << QByteArray()
        << QByteArray("the name is not valid UTF-8");
    QTest::newRow("name cut in a sequence")
        << QList<QByteArray>{"add", "--name=Caf\xc3"} << QByteArray()
        << QByteArray("the name is not valid UTF-8");
    QTest::newRow("notes not UTF-8")
        << QList<QByteArray>{"add", "--name", "Mail", "--notes", "a\xff\xfe"} << QByteArray()
        << QByteArray("the text of the notes is not valid UTF-8");
    QTest::newRow("group not UTF-8")
        << QList<QByteArray>{"add", "--name", "Mail", "--group", "\x80"} << QByteArray()
        << QByteArray("the group is not valid UTF-8");
    // Rows about sites also give two input lines, so the password prompts would be satisfied and
    // the refusal is about the site text itself.
    QTest::newRow("site argument not UTF-8")
        << QList<QByteArray>{"edit", "Example Bank", "--site", "Mail|\xff|ana"}
        << QByteArray("p1\np2\n") << QByteArray("site 1 is not valid UTF-8");
    QTest::newRow("line break in a site argument")
        << QList<QByteArray>{"add", "--name", "Mail", "--site", "Mail|https://m.example|an\na"}
        << QByteArray("p1\np2\n") << QByteArray("the user of site Mail holds a line break");
    QTest::newRow("address over 250")
        << QList<QByteArray>{"add", "--name", "Mail", "--site", "Mail|" + tooLongValue + "|ana"}
        << QByteArray("p1\np2\n")
        << QByteArray("the address of site Mail is longer than 250 characters");
    // A password typed on standard input meets the same 250 limit; 300 bytes is well over it.
    QTest::newRow("typed password over 250")
        << QList<QByteArray>{"add", "--name", "Mail", "--site", "Mail|m.example|ana"}
        << QByteArray(300, 'p') + "\np2\n"
        << QByteArray("password 1 of site Mail is longer than 250 characters");
    // A carriage return inside a typed password is refused as a line break, just as a newline
    // would be.
    QTest::newRow("typed password with a carriage return")
        << QList<QByteArray>{"add", "--name", "Mail", "--site", "Mail|m.example|ana"}
        << QByteArray("p1\npass\rword\n")
        << QByteArray("password 2 of site Mail holds a line break");
    QTest::newRow("typed password not UTF-8")
        << QList<QByteArray>{"edit", "Example Bank", "--site", "Mail|m.example|ana"}
        << QByteArray("\xff\xfe\np2\n") << QByteArray("password 1 of site Mail is not valid UTF-8");
    QTest::newRow("sites line not UTF-8")
        << QList<QByteArray>{"add", "--name", "Mail", "--sites-stdin"}
        << QByteArray("Web|w|u|p1|p2\nMail|m|u|\xc3(|p2\n")
        << QByteArray("line 2 of standard input is not valid UTF-8");
    QTest::newRow("sites line with a carriage return")
        << QList<QByteArray>{"edit", "Example Bank", "--sites-stdin"}
        << QByteArray("Mail|m|u|p\rq|p2\n")
        << QByteArray("password 1 of site Mail holds a line break");
    QTest::newRow("sites line with a long password")
        << QList<QByteArray>{"add", "--name", "Mail", "--sites-stdin"}
        << QByteArray("Mail|m|u|p1|") + tooLongValue + "\n"
        << QByteArray("password 2 of site Mail is longer than 250 characters");
}

// Nothing is cut, joined or mended: the command stops with one line and the tables stay as they
// were.
void TestCli::valuesThatCannotBeKeptAreRefused() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const auto before = tablesOf(dir.path());
    // The data folder's path goes in as its UTF-8 bytes, next to the row's raw arguments.
    const Run run =
        cliRawProcess(QList<QByteArray>{"--data", dir.path().toUtf8()} + arguments, input);
    // Exit 2 with one error line and no output. The tables, compared byte for byte, and the
    // failing show of "Mail" then prove that nothing was written.
    QVERIFY2(run.code == 2, run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(tablesOf(dir.path()), before);
    QCOMPARE(cliProcess({"--data", dir.path(), "show", "Mail"}).code, 1);
}

void TestCli::valuesAtTheLimitAreKeptWhole() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    // 99 two-byte characters and one ASCII letter: 100 characters in 199 bytes, exactly the name
    // limit.
    const QString name = QString(99, QChar(u'é')) + QLatin1Char('Z');
    const QString address = QString(250, QLatin1Char('a'));
    // 250 two-byte characters, 500 bytes, must be kept as one password. The second password is 250
    // characters ending in '|', which on standard input is plain text and not a separator.
    const QByteArray password1 = QString(250, QChar(u'ñ')).toUtf8();
    const QByteArray password2 = QByteArray(249, 'q') + '|';
    const Run added =
        cliProcess(data + QStringList{"add", "--name", name, "--notes", "first line\nsecond line",
                                      "--site", "Mail|" + address + "|ana"},
                   password1 + '\n' + password2 + '\n');
    QVERIFY2(added.code == 0, added.err.constData());
    const Run shown = cliProcess(data + QStringList{"show", name, "--reveal"});
    QVERIFY2(shown.code == 0, shown.err.constData());
    const QString out = QString::fromUtf8(shown.out);
    QVERIFY(out.contains("Name:       " + name + '\n'));
    QVERIFY(out.contains("  Mail | " + address + " | ana | " + QString::fromUtf8(password1) +
                         " | " + QString::fromUtf8(password2) + '\n'));
    // The newline inside the notes argument stays a real line break in show's output.
    QVERIFY(out.contains("Notes:\nfirst line\nsecond line\n"));
}

void TestCli::controlCharactersAreEscapedInListings() {
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    // A name with an escape sequence, a double quote and a comma, so the text, CSV and JSON
    // listings each have something to escape.
    const QString name = QStringLiteral("Evil \"\x1b[31mRed\", x");
    const Run added =
        cliProcess(data + QStringList{"add", "--name", name, "--notes",
                                      "one\ntwo \x1b]0;title\x07 end", "--sites-stdin"},
                   "Web\x1b[2J|w.example|ana|pw1|pw2\n");
    QVERIFY2(added.code == 0, added.err.constData());

    const Run shown = cliProcess(data + QStringList{"show", name, "--reveal"});
    QVERIFY2(shown.code == 0, shown.err.constData());
    QVERIFY2(!shown.out.contains('\x1b') && !shown.out.contains('\x07'), shown.out.constData());
    // ESC appears as the four characters \x1B in upper-case hex, while the quote and the comma
    // stay as they are in the text listing.
    QVERIFY(shown.out.contains("Name:       Evil \"\\x1B[31mRed\", x\n"));
    QVERIFY(shown.out.contains("  Web\\x1B[2J | w.example | ana | pw1 | pw2\n"));
    // In the notes, real newlines stay line breaks while ESC and BEL are written as \x1B and \x07.
    QVERIFY(shown.out.contains("Notes:\none\ntwo \\x1B]0;title\\x07 end\n"));
    const Run masked = cliProcess(data + QStringList{"show", name});
    // The masked view escapes the site name the same way.
    QVERIFY(masked.out.contains("  Web\\x1B[2J - w.example - ******** - ******** - ********\n"));

    const Run list = cliProcess(data + QStringList{"list"});
    QCOMPARE(list.code, 0);
    QVERIFY(!list.out.contains('\x1b'));
    QVERIFY(list.out.contains("Evil \"\\x1B[31mRed\", x"));

    // JSON keeps the text whole, escaped its own way; CSV escapes like the text listing.
    const Run json = cliProcess(data + QStringList{"list", "--format", "json"});
    QCOMPARE(json.code, 0);
    QVERIFY(!json.out.contains('\x1b'));
    bool found = false;
    // Parses the JSON and looks for a record whose name decodes back to the exact original, ESC
    // included.
    for (const QJsonValue record : QJsonDocument::fromJson(json.out).array())
        found = found || record.toObject().value("name").toString() == name;
    QVERIFY2(found, json.out.constData());
    const Run csv = cliProcess(data + QStringList{"list", "--format", "csv"});
    QCOMPARE(csv.code, 0);
    // The CSV cell is quoted because it holds a comma and quotes; each inner quote is doubled, and
    // ESC is written as \x1B.
    QVERIFY2(csv.out.contains(",\"Evil \"\"\\x1B[31mRed\"\", x\","), csv.out.constData());
}

void TestCli::listingsShowStoredTextUnambiguously_data() {
    // A value goes into the record's name, or, where an argument cannot carry it (a NUL) or
    // where a formula would hide in the sites column, into the name of its site.
    QTest::addColumn<bool>("inSite");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("text"); // as the text listing shows it
    QTest::addColumn<QByteArray>("csv");  // as the CSV cell holds it
    // row adds one test row; text and csv are the exact bytes expected in each listing.
    const auto row = [](const char* name, bool inSite, const QString& value, const char* text,
                        const char* csv) {
        QTest::newRow(name) << inSite << value << QByteArray(text) << QByteArray(csv);
    };
    row("NUL", true, QStringLiteral("a") + QChar(0) + "b", "a\\x00b", "a\\x00b");
    // A stored backslash is doubled, so the literal text \x00 shows as a\\x00b and cannot be taken
    // for the escaped NUL of the row before it.
    row("the text \\x00", true, "a\\x00b", "a\\\\x00b", "a\\\\x00b");
    row("ESC", false, "E\x1b[2J", "E\\x1B[2J", "E\\x1B[2J");
    row("BEL", false, "B\x07", "B\\x07", "B\\x07");
    row("CR", false, "C\rD", "C\\rD", "C\\rD");
    row("DEL and a C1 control", false, QStringLiteral("D\x7f\u009b"), "D\\x7F\\x9B", "D\\x7F\\x9B");
    row("right-to-left override", false, QStringLiteral("R\u202Egpj.exe"), "R\\u202Egpj.exe",
        "R\\u202Egpj.exe");
    row("left-to-right mark and isolate", false, QStringLiteral("L\u200E\u2066x\u2069\u061C"),
        "L\\u200E\\u2066x\\u2069\\u061C", "L\\u200E\\u2066x\\u2069\\u061C");
    row("zero-width space", false, QStringLiteral("Z\u200Bw\u2060\uFEFF"),
        "Z\\u200Bw\\u2060\\uFEFF", "Z\\u200Bw\\u2060\\uFEFF");
    // Text starting with =, @, -, +, a tab or a carriage return gets a leading apostrophe in CSV
    // only; the text listing shows it unchanged apart from escapes.
    row("formula =1+1", false, "=1+1", "=1+1", "'=1+1");
    row("formula @SUM", false, "@SUM(A1:A9)", "@SUM(A1:A9)", "'@SUM(A1:A9)");
    row("minus -2", false, "-2", "-2", "'-2");
    row("plus +x", false, "+x", "+x", "'+x");
    row("leading tab", false, "\tT", "\\tT", "'\\tT");
    row("leading carriage return", false, "\rX", "\\rX", "'\\rX");
    // A sites cell starts with the site name, so the formula sits at the cell's start; the text
    // listing shows the site as "name - address".
    row("formula in the sites", true, "=HYPERLINK(\"x\")", "=HYPERLINK(\"x\") - w",
        "'=HYPERLINK(\"\"x\"\") - w");
    row("plain text stays", false, "Plain name", "Plain name", "Plain name");
}

void TestCli::listingsShowStoredTextUnambiguously() {
    QFETCH(bool, inSite);
    QFETCH(QString, value);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, csv);
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    // The value goes either into the record's name, with a plain "Web" site, or into the site name
    // of a record called "Holder"; the site line always has address w, user u and passwords p and
    // q.
    const QString name = inSite ? QStringLiteral("Holder") : value;
    const QByteArray site = (inSite ? value : QStringLiteral("Web")).toUtf8() + "|w|u|p|q\n";
    const Run added =
        cliProcess(data + QStringList{"add", "--name=" + name, "--sites-stdin"}, site);
    QVERIFY2(added.code == 0, added.err.constData());

    // Counts bytes below 0x20 other than newline, plus DEL; any such byte in a listing fails the
    // row.
    const auto controls = [](const QByteArray& out) {
        qsizetype count = 0;
        for (const char byte : out)
            count += (uchar(byte) < 0x20 && byte != '\n') || byte == 0x7f;
        return count;
    };
    // No byte a terminal acts on, nor the bidirectional and zero-width characters in UTF-8.
    const auto hidden = [](const QByteArray& out) {
        // Four fixed UTF-8 byte sequences, none of which may appear raw in any listing.
        return out.contains("\xe2\x80\xae") || out.contains("\xe2\x80\x8b") ||
               out.contains("\xc2\x9b") || out.contains("\xef\xbb\xbf");
    };
    const Run list = cliProcess(data + QStringList{"list"});
    QCOMPARE(list.code, 0);
    QCOMPARE(controls(list.out), 0);
    QVERIFY(!hidden(list.out));
    QVERIFY2(list.out.contains(text), list.out.constData());

    const Run table = cliProcess(data + QStringList{"list", "--format", "csv"});
    QCOMPARE(table.code, 0);
    QCOMPARE(controls(table.out), 0);
    QVERIFY(!hidden(table.out));
    // A sites cell goes on past the first site; one holding a quote is quoted.
    const QByteArray expected =
        inSite ? ",," + (csv.contains('"') ? '"' + csv : csv) : "," + csv + ",";
    QVERIFY2(table.out.contains(expected), table.out.constData());

    // JSON keeps the value whole behind its own escapes.
    const Run json = cliProcess(data + QStringList{"list", "--format", "json"});
    QCOMPARE(json.code, 0);
    QCOMPARE(controls(json.out), 0);
    QVERIFY(!hidden(json.out));
    bool found = false;
    for (const QJsonValue record : QJsonDocument::fromJson(json.out).array()) {
        const QJsonObject object = record.toObject();
        // For a site row, the first entry of "sites" must begin with the value followed by " - w -
        // "; for a name row, the name must equal the value exactly.
        found =
            found ||
            (inSite ? object.value("sites").toArray().at(0).toString().startsWith(value + " - w - ")
                    : object.value("name").toString() == value);
    }
    QVERIFY2(found, json.out.constData());
}

void TestCli::masksDoNotTellTheLength_data() {
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QByteArray>("masked");
    // An empty value shows as nothing between separators, while every non-empty one, users
    // included, shows exactly eight stars, so a four-digit PIN, a one-character user and a
    // 60-character passphrase all look alike.
    QTest::newRow("a PIN") << QByteArray("Web|w|u|1234|")
                           << QByteArray("Web - w - ******** - "
                                         "******** - \n");
    QTest::newRow("one character and a long passphrase")
        << QByteArray("Web|w|a|p|" + QByteArray(60, 'x'))
        << QByteArray("Web - w - ******** - ******** - ********\n");
    QTest::newRow("no user, no passwords")
        << QByteArray("Web|w|||") << QByteArray("Web - w -  -  - \n");
}

void TestCli::masksDoNotTellTheLength() {
    QFETCH(QByteArray, site);
    QFETCH(QByteArray, masked);
    QTemporaryDir dir;
    const QStringList data{"--data", dir.path()};
    QCOMPARE(cliProcess(data + QStringList{"init"}).code, 0);
    QCOMPARE(
        cliProcess(data + QStringList{"add", "--name", "Mask", "--sites-stdin"}, site + '\n').code,
        0);
    const Run shown = cliProcess(data + QStringList{"show", "Mask"});
    QVERIFY2(shown.out.contains("  " + masked), shown.out.constData());
    const Run list = cliProcess(data + QStringList{"list"});
    // In the list output the site text follows "]" and two spaces, and the same masked text must
    // appear there.
    QVERIFY2(list.out.contains("]  " + masked), list.out.constData());
}

void TestCli::damagedMainTableIsNotAWrongPassword_data() {
    // Columns: whether the whole main table becomes zeros or only its first 4096 bytes become
    // random, the program password set beforehand, the lines typed, and the expected exit code.
    QTest::addColumn<bool>("zeros");
    QTest::addColumn<QByteArray>("programPassword");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("code");
    QTest::newRow("first page, no password") << false << QByteArray() << QByteArray() << 1;
    QTest::newRow("zeros, no password") << true << QByteArray() << QByteArray() << 1;
    // The blob store opens with the built-in key: no password is asked for, none is taken.
    QTest::newRow("first page, no password, one typed")
        << false << QByteArray() << QByteArray("anything\nelse\n") << 1;
    // Even with the right password, the damage must be reported as damage, exit 1, and not as a
    // wrong password.
    QTest::newRow("first page, right password")
        << false << QByteArray("Secret1") << QByteArray("Secret1\n") << 1;
    QTest::newRow("zeros, right password")
        << true << QByteArray("Secret1") << QByteArray("Secret1\n") << 1;
    QTest::newRow("zeros, wrong password")
        << true << QByteArray("Secret1") << QByteArray("wrong\nagain\n") << 1;
    // Nothing shows the table damaged: a wrong password is what it looks like.
    QTest::newRow("first page, wrong password")
        << false << QByteArray("Secret1") << QByteArray("wrong\nagain\n") << 3;
}

void TestCli::damagedMainTableIsNotAWrongPassword() {
    QFETCH(bool, zeros);
    QFETCH(QByteArray, programPassword);
    QFETCH(QByteArray, typed);
    QFETCH(int, code);
    QTemporaryDir dir;
    // The main table is damaged only after init and passwd have finished, so every row starts from
    // a valid folder.
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    if (!programPassword.isEmpty())
        QCOMPARE(cliProcess({"--data", dir.path(), "passwd"},
                            programPassword + '\n' + programPassword + '\n')
                     .code,
                 0);
    const QString path = dir.path() + "/Datos/BdPpal.dat";
    // The file must be at least 4096 bytes so that the random overwrite stays inside it.
    QByteArray bytes = test::readFile(path);
    QVERIFY(bytes.size() >= 4096);
    if (zeros) {
        bytes.fill('\0');
    } else {
        // The bytes are drawn anew on each run, so the table's start differs from run to run.
        for (int i = 0; i < 4096; ++i)
            bytes[i] = char(QRandomGenerator::global()->bounded(256));
    }
    QVERIFY(test::writeFile(path, bytes));

    const Run list = cliProcess({"--data", dir.path(), "list"}, typed);
    QCOMPARE(list.code, code);
    QVERIFY(list.out.isEmpty());
    // A wrong attempt is told as it happens; the last line is the verdict.
    const QByteArray verdict = list.err.trimmed().split('\n').last();
    if (code == 1) {
        QVERIFY2(verdict.contains("BdPpal") && verdict.contains("is damaged; run tovik-cli repair"),
                 list.err.constData());
        // A damaged table must not be reported as a wrong password anywhere on standard error.
        QVERIFY2(!list.err.contains("not correct"), list.err.constData());
    } else {
        QVERIFY2(verdict.contains("password of the table BdPpal is not correct"),
                 list.err.constData());
    }
    // A file of zeros is no table under any key: nothing is asked.
    if (zeros)
        QCOMPARE(list.err.count('\n'), 1);
}

// Builds main for a test that needs no GUI; it creates a QCoreApplication and runs every slot of
// TestCli.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
