/*
 * Runs tovik-cli as a separate process on fresh data folders made by init, spoils the folder or
 * its backup in a set way, and checks the exit code and the text of repair and archive. Each test
 * slot is data-driven: its _data slot adds rows of a fault with the expected code and message, and
 * the slot reads them by QFETCH, builds a folder in a QTemporaryDir, applies the fault, runs the
 * command and matches the output. Repair rows also compare folder snapshots and the copy kept
 * under .damaged. Archive rows check which stream carries the verdict.
 */
#include "../data/data_fixture.h"
#include "cli_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::backupOf;
using test::cliProcess;
using test::folderSnapshot;
using test::Run;

namespace {

// Which way repairSaysWhatItSalvaged spoils BdPpal.dat before repair runs; None leaves the folder
// exactly as init made it.
enum class Fault { None, HalfTruncated, FolderInPlace, Missing };

// QFileInfo also reports the current-user bits, so masking them out leaves only the mode bits of
// owner, group and others to compare.
const QFileDevice::Permissions kModeBits(0x7077); // owner, group and others

// Used as the whole content of the fake archive in the zeros row.
QByteArray zeros(qsizetype size) {
    return QByteArray(size, '\0');
}

} // namespace

// The checks that must never claim a success that was not: repair of the database folder and
// the check of a backup archive, as separate processes.
class TestCliChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repairSaysWhatItSalvaged_data();
    void repairSaysWhatItSalvaged();
    void archiveChecksTheTablePages_data();
    void archiveChecksTheTablePages();
    void archiveOfABackupUnderAPassword_data();
    void archiveOfABackupUnderAPassword();
};

void TestCliChecks::repairSaysWhatItSalvaged_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says"); // a pattern on standard output for 0, on error otherwise
    // Only the untouched folder exits 0, and the success line must be the entire standard output,
    // anchored at both ends.
    QTest::newRow("sound folder") << Fault::None << 0
                                  << "^The data repairing has finished successfully\\.\\n$";
    // The three groups capture the salvaged count, the total count and the path of the kept copy,
    // read back later by captured(1), captured(2) and captured(3).
    QTest::newRow("half its pages")
        << Fault::HalfTruncated << 1
        << "BdPpal: (\\d+) of (\\d+) rows salvaged; the damaged file is kept as (.*/\\.damaged/"
           "BdPpal [^/]*\\.dat)\\.\\n";
    QTest::newRow("a folder in its place")
        << Fault::FolderInPlace << 1 << "BdPpal: a folder stands in place of the table file";
    QTest::newRow("missing") << Fault::Missing << 1 << "BdPpal: the table file .* is missing";
}

void TestCliChecks::repairSaysWhatItSalvaged() {
    QFETCH(Fault, fault);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    // Every row starts from a folder freshly laid out by init, with the tables under Datos.
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const QString folder = dir.path() + "/Datos";
    const QString main = folder + "/BdPpal.dat";
    switch (fault) {
    case Fault::None:
        break;
    case Fault::HalfTruncated: {
        // A failed halving stops the row with its message, rather than testing repair on a file
        // that is still whole.
        const Result<void> halved = test::halveMainTable(main, 60);
        QVERIFY2(halved.ok(), qPrintable(halved.message()));
        break;
    }
    case Fault::FolderInPlace:
        // A directory takes the table file's name, so repair meets a folder where it expects a
        // regular file.
        QVERIFY(QFile::remove(main));
        QVERIFY(QDir().mkdir(main));
        break;
    case Fault::Missing:
        QVERIFY(QFile::remove(main));
        break;
    }
    // The damaged bytes as repair will find them, compared later with the kept copy; empty for the
    // folder and missing rows, where no regular file exists.
    const QByteArray damaged = QFileInfo(main).isFile() ? test::readFile(main) : QByteArray();
    const auto before = folderSnapshot(folder);

    const Run run = cliProcess({"--data", dir.path(), "repair"});
    QCOMPARE(run.code, code);
    // Success text is looked for on standard output, failure text on standard error, as the says
    // column states.
    const QString text = QString::fromUtf8(code == 0 ? run.out : run.err);
    const QRegularExpressionMatch match = QRegularExpression(says).match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    if (code == 0) {
        // Nothing needed mending: nothing changed, nothing kept aside.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(folderSnapshot(folder), before);
        QVERIFY(!QFileInfo::exists(folder + "/.damaged"));
        QCOMPARE(cliProcess({"--data", dir.path(), "list"}).code, 0);
        return;
    }
    // A failing repair must never print the success line, not even beside its error.
    QVERIFY(!run.out.contains("successfully"));
    // Only the halved row prints counts and a copy path to check further.
    if (fault != Fault::HalfTruncated)
        return;
    const qint64 salvaged = match.captured(1).toLongLong();
    const qint64 total = match.captured(2).toLongLong();
    // Strictly fewer rows than the total, so a repair that claims to have kept every row of a
    // halved table fails here.
    QVERIFY2(salvaged < total, qPrintable(text));
    const QFileInfo copy(match.captured(3));
    // Compared as absolute paths, so the copy must lie directly in Datos/.damaged whatever form
    // the message gives the path in.
    QCOMPARE(copy.absolutePath(), QFileInfo(folder + "/.damaged").absoluteFilePath());
    QCOMPARE(test::readFile(copy.absoluteFilePath()), damaged);
    // The copy is readable and writable by its owner only, that is mode 0600, and the .damaged
    // folder below is 0700.
    QCOMPARE(copy.permissions() & kModeBits,
             QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QFileInfo(copy.absolutePath()).permissions() & kModeBits,
             QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    // What was salvaged opens again.
    QCOMPARE(cliProcess({"--data", dir.path(), "list"}).code, 0);
}

void TestCliChecks::archiveChecksTheTablePages_data() {
    QTest::addColumn<QString>("damage"); // "", "flip" or "zeros"
    QTest::addColumn<bool>("blocksOnly");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    // A sound archive passes and says it checked every page of its tables.
    QTest::newRow("sound") << "" << false << 0 << "every page of its tables";
    QTest::newRow("byte flipped in a stored block") << "flip" << false << 1 << "damaged";
    // With --blocks-only the flipped byte is not looked for: the command still exits 0, and says
    // the pages were not verified.
    QTest::newRow("byte flipped, blocks only") << "flip" << true << 0 << "not verified";
    // A file of zeros under a new name is rejected as not a backup, not as a damaged one.
    QTest::newRow("zeros") << "zeros" << false << 1 << "not a backup";
}

void TestCliChecks::archiveChecksTheTablePages() {
    QFETCH(QString, damage);
    QFETCH(bool, blocksOnly);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // The archive path comes from backupOf and must exist before any damage is done to it.
    QString archive = backupOf(dir.path());
    QVERIFY(QFile::exists(archive));
    if (damage == "flip") {
        // The tables are enciphered, so their chunks do not compress and are stored as they are,
        // each after its length negated: a byte in the middle of the first such block.
        QByteArray bytes = test::readFile(archive);
        // First occurrence of the four-byte pattern; the flipped byte sits 4 + 8000 bytes on, past
        // the pattern and 8000 bytes into the block.
        const qsizetype stored = bytes.indexOf(QByteArray::fromHex("00c0ffff"));
        QVERIFY(stored > 0);
        // XOR with the nonzero mask 0x5A always changes the byte.
        bytes[stored + 4 + 8000] = static_cast<char>(bytes.at(stored + 4 + 8000) ^ 0x5A);
        QVERIFY(test::writeFile(archive, bytes));
    } else if (damage == "zeros") {
        // The zeros row checks a separate file, leaving the real backup beside it untouched.
        archive = dir.filePath("zeros.bck");
        QVERIFY(test::writeFile(archive, zeros(483 * 1024)));
    }

    QStringList arguments{"--data", dir.path(), "archive", archive};
    if (blocksOnly)
        arguments.append("--blocks-only");
    const Run run = cliProcess(arguments);
    QCOMPARE(run.code, code);
    // On success standard error stays empty and standard output carries both the block verdict and
    // the row's own text.
    if (code == 0) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY2(run.out.contains("every block is sound"), run.out.constData());
        QVERIFY2(run.out.contains(says.toUtf8()), run.out.constData());
    } else {
        // A failure is exactly one line on standard error, prefixed by the program and command
        // name.
        QVERIFY2(run.err.startsWith("tovik-cli archive: "), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    }
    // The check unpacks nowhere near the data.
    QVERIFY(!QFileInfo::exists(dir.path() + "/Datos/.damaged"));
}

void TestCliChecks::archiveOfABackupUnderAPassword_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::newRow("its password") << QByteArray("Secret1\n") << 0;
    // A wrong password and no input at all both exit 3, and the error says access is not granted.
    QTest::newRow("a wrong one") << QByteArray("wrong\n") << 3;
    QTest::newRow("none") << QByteArray() << 3;
}

void TestCliChecks::archiveOfABackupUnderAPassword() {
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // passwd takes the new password twice on standard input; the backup is then made under it.
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret1\n").code, 0);
    const QString archive = backupOf(dir.path(), "Secret1\n");
    QVERIFY(QFile::exists(archive));

    // The row's input is fed as the password; only the right one lets the archive listing name its
    // BdPpal table.
    const Run run = cliProcess({"--data", dir.path(), "archive", archive}, input);
    QVERIFY2(run.code == code, run.err.constData());
    if (code == 0)
        QVERIFY2(run.out.contains("BdPpal"), run.out.constData());
    else
        QVERIFY2(run.err.contains("not granted"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliChecks)
#include "tst_cli_checks.moc"
