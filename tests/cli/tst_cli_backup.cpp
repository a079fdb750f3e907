/*
 * Exercises tovik-cli backup, restore and a few related commands by running the program as
 * separate processes through cliProcess, then judging each run by its exit code, its stdout and
 * stderr text, and folderSnapshot maps of the Datos folder taken before and after. Most tests
 * build their own temporary database with init and delete the "Example Bank" record, so that a
 * successful restore is visible in list output. The kill tests share one expensive fixture in
 * m_kill, which the first data row builds and each later row reuses. Each row then resets Datos
 * from a pristine copy before stopping a restore at a scaled delay.
 */
#include "../data/data_fixture.h"
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tovik;
using test::backupOf;
using test::cliProcess;
using test::copyTree;
using test::folderSnapshot;
using test::Run;

// tovik-cli backup and restore, as separate processes: a deleted record comes back, a backup made
// under a program password needs it, and a restore killed at any moment leaves the tables either
// as they were or wholly restored.
class TestCliBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupThenRestoreBringsBackADeletedRecord();
    void volumesRoundTrip();
    void backupUsage_data();
    void backupUsage();
    void backupMadeUnderAPasswordNeedsIt();
    void optionsThatCannotBeSavedFailTheCommand_data();
    void optionsThatCannotBeSavedFailTheCommand();
    void killedRestoreNeverMixesTables_data();
    void killedRestoreNeverMixesTables();

private:
    // Builds m_kill once. A QVERIFY failure here returns only from this helper, so the caller
    // checks that the archive path is set before it goes on.
    void prepareKillFixture();

    // One database folder for every kill: its state at the backup, before the restore, a copy
    // to start each kill from, and how long an uninterrupted restore takes.
    struct KillFixture {
        // As a member it lives across all rows of the kill test, and QTemporaryDir removes it when
        // the test object is destroyed.
        QTemporaryDir dir;
        QString archive;
        // Snapshot of Datos with the blobs added and the record still present. A fully restored
        // folder must equal it.
        QMap<QString, QByteArray> atBackup;
        // Snapshot after the deletion. An undone restore must equal it, and each row starts from
        // it.
        QMap<QString, QByteArray> before;
        // Wall-clock time of one uninterrupted restore. Each row scales it by its percent to
        // choose the kill delay.
        qint64 restoreMs = 0;
    } m_kill;
};

void TestCliBackup::backupThenRestoreBringsBackADeletedRecord() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    const QString archive = backupOf(dir.path());
    QVERIFY(QFile::exists(archive));
    // The default archive name ends with this fixed text.
    QVERIFY(archive.endsWith("Backup Tovik Passwords 1.60.bck"));

    QCOMPARE(cliProcess({"--data", dir.path(), "delete", "Example Bank", "--yes"}).code, 0);
    QVERIFY(!cliProcess({"--data", dir.path(), "list"}).out.contains("Example Bank"));
    // Taken after the deletion, so that an unconfirmed or refused restore can be shown to leave
    // Datos untouched.
    const auto before = folderSnapshot(dir.path() + "/Datos");

    // Without --yes and without a terminal to ask on, nothing happens.
    const Run unconfirmed = cliProcess({"--data", dir.path(), "restore", archive});
    QCOMPARE(unconfirmed.code, 1);
    QVERIFY2(unconfirmed.err.contains("--yes"), unconfirmed.err.constData());
    QCOMPARE(folderSnapshot(dir.path() + "/Datos"), before);

    const Run restore = cliProcess({"--data", dir.path(), "restore", archive, "--yes"});
    QVERIFY2(restore.code == 0, restore.err.constData());
    QVERIFY(cliProcess({"--data", dir.path(), "list"}).out.contains("Example Bank"));
}

void TestCliBackup::volumesRoundTrip() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    // With --no-date the backup prints only the archive path on stdout, which is read back below.
    const Run backup = cliProcess({"--data", dir.path(), "backup", "--to", dir.path() + "/b",
                                   "--no-date", "--volume-size", "65536"});
    QVERIFY2(backup.code == 0, backup.err.constData());
    const QString archive = QString::fromUtf8(backup.out).trimmed();
    // The first volume keeps the archive name, and later volumes swap its four-character
    // extension: "x.bck" gives the stem "x" and then "x.002" and "x.003".
    const QString stem = archive.chopped(4);
    QVERIFY(QFile::exists(stem + ".002"));
    QVERIFY(QFile::exists(stem + ".003"));
    // No volume may exceed the 65536 bytes asked for, the first one included.
    for (const QString& volume : {archive, stem + ".002", stem + ".003"})
        QVERIFY2(QFileInfo(volume).size() <= 65536, qPrintable(volume));
    // The archive command exits 0 when given the first volume of the set.
    QCOMPARE(cliProcess({"archive", archive}).code, 0);

    QCOMPARE(cliProcess({"--data", dir.path(), "delete", "Example Bank", "--yes"}).code, 0);
    const Run restore = cliProcess({"--data", dir.path(), "restore", archive, "--yes"});
    QVERIFY2(restore.code == 0, restore.err.constData());
    QVERIFY(cliProcess({"--data", dir.path(), "list"}).out.contains("Example Bank"));

    // Without its second volume the archive is refused and nothing changes.
    QCOMPARE(cliProcess({"--data", dir.path(), "delete", "Example Bank", "--yes"}).code, 0);
    // The third volume stays in place, so the refusal comes from the missing middle volume alone.
    QVERIFY(QFile::remove(stem + ".002"));
    const auto before = folderSnapshot(dir.path() + "/Datos");
    const Run refused = cliProcess({"--data", dir.path(), "restore", archive, "--yes"});
    QCOMPARE(refused.code, 1);
    QCOMPARE(folderSnapshot(dir.path() + "/Datos"), before);
}

// Each row's arguments follow --data, and "mentions" is text the error output must contain.
// 4294967296 is 2^32, one past the largest 32-bit unsigned value.
void TestCliBackup::backupUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("volume too small")
        << QStringList{"backup", "--volume-size", "100"} << "--volume-size";
    QTest::newRow("volume not a number")
        << QStringList{"backup", "--volume-size", "big"} << "--volume-size";
    QTest::newRow("volume beyond 32 bits")
        << QStringList{"backup", "--volume-size", "4294967296"} << "--volume-size";
    QTest::newRow("backup takes no argument") << QStringList{"backup", "extra"} << "no arguments";
    QTest::newRow("restore takes one archive")
        << QStringList{"restore", "a.bck", "b.bck"} << "one archive";
    QTest::newRow("restore without archive") << QStringList{"restore"} << "one archive";
}

void TestCliBackup::backupUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const Run run = cliProcess(QStringList{"--data", dir.path()} + arguments);
    // Usage errors exit with 2, apart from 1 for a refused operation and 3 for a password not
    // granted, as the other tests expect.
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(mentions.toUtf8()), run.err.constData());
}

// The backup is made while Secret1 is in force, and the password is then removed. Restoring must
// still ask for the archive's password, and the text given on stdin supplies the answers.
void TestCliBackup::backupMadeUnderAPasswordNeedsIt() {
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd"}, "Secret1\nSecret1\n").code, 0);
    const QString archive = backupOf(dir.path(), "Secret1\n");
    QVERIFY(QFile::exists(archive));
    QCOMPARE(cliProcess({"--data", dir.path(), "passwd", "--remove"}, "Secret1\n").code, 0);
    QCOMPARE(cliProcess({"--data", dir.path(), "delete", "Example Bank", "--yes"}).code, 0);
    const auto before = folderSnapshot(dir.path() + "/Datos");

    const Run refused =
        cliProcess({"--data", dir.path(), "restore", archive, "--yes"}, "wrong\nSecret2\n");
    QCOMPARE(refused.code, 3);
    QVERIFY2(refused.err.contains("not granted"), refused.err.constData());
    QCOMPARE(folderSnapshot(dir.path() + "/Datos"), before);

    const Run restored =
        cliProcess({"--data", dir.path(), "restore", archive, "--yes"}, "Secret1\n");
    QVERIFY2(restored.code == 0, restored.err.constData());
    // The restored data take the password in force now: none.
    const Run list = cliProcess({"--data", dir.path(), "list"});
    QCOMPARE(list.code, 0);
    QVERIFY(list.out.contains("Example Bank"));
}

void TestCliBackup::optionsThatCannotBeSavedFailTheCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("folderInPlace");
    // The end expected on stdout. An empty value puts no constraint on it.
    QTest::addColumn<QByteArray>("output");
    // A read-only options file is read, but the backup cannot record its date in it.
    QTest::newRow("backup, read-only options") << "backup" << false << QByteArray(".bck\n");
    // A folder where the options file belongs can be neither read nor written, as root too.
    QTest::newRow("backup, folder in place") << "backup" << true << QByteArray();
    QTest::newRow("compact, folder in place") << "compact" << true << QByteArray();
}

void TestCliBackup::optionsThatCannotBeSavedFailTheCommand() {
    QFETCH(QString, command);
    QFETCH(bool, folderInPlace);
    QFETCH(QByteArray, output);
    QTemporaryDir dir;
    QCOMPARE(cliProcess({"--data", dir.path(), "init"}).code, 0);
    QCOMPARE(cliProcess({"--data", dir.path(), "tables"}).code, 0); // writes the options file
    const QStringList found = QDir(dir.path()).entryList({"*.opc"}, QDir::Files);
    // Exactly one options file must exist, found by its .opc extension.
    QCOMPARE(found.size(), 1);
    const QString options = dir.filePath(found.first());
    if (folderInPlace) {
        QVERIFY(QFile::remove(options));
        // A directory takes the options file's name.
        QVERIFY(QDir().mkdir(options));
    } else {
        // Owner read only, with no write bit.
        QVERIFY(QFile::setPermissions(options, QFileDevice::ReadOwner));
    }

    QStringList arguments{"--data", dir.path(), command};
    // Only backup takes a destination, and --no-date keeps the printed name free of a date.
    if (command == QLatin1String("backup"))
        arguments << "--to" << dir.path() + "/backups"
                  << "--no-date";
    const Run run = cliProcess(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("options could not be"), run.err.constData());
    QVERIFY2(run.out.endsWith(output), run.out.constData());
}

// Makes a database big enough to interrupt and backs it up. It records both acceptable end states,
// keeps a pristine post-delete copy of Datos, and times a full restore.
void TestCliBackup::prepareKillFixture() {
    QVERIFY(m_kill.dir.isValid());
    const QString root = m_kill.dir.path();
    const QString data = root + "/Datos";
    QCOMPARE(cliProcess({"--data", root, "init"}).code, 0);
    // Some 24 MB of blobs, so that a restore takes long enough to be stopped half-way.
    QVERIFY(test::addRandomBlobs(data, 24));
    m_kill.archive = backupOf(root);
    QVERIFY(QFile::exists(m_kill.archive));
    m_kill.atBackup = folderSnapshot(data);
    QCOMPARE(cliProcess({"--data", root, "delete", "Example Bank", "--yes"}).code, 0);
    m_kill.before = folderSnapshot(data);
    // The two outcomes must differ, or the kill test could not tell an undone restore from a
    // finished one.
    QVERIFY(m_kill.before != m_kill.atBackup);
    QVERIFY(copyTree(data, root + "/pristine"));

    // How long a whole restore takes here, on a copy, so that the kills fall across all of it.
    QVERIFY(copyTree(root, root + "-timing"));
    QElapsedTimer timer;
    timer.start();
    const Run timing = cliProcess({"--data", root + "-timing", "restore", m_kill.archive, "--yes"});
    m_kill.restoreMs = timer.elapsed();
    // Removed before the check on the exit code, so that a failed timing run does not leave the
    // copy behind.
    QDir(root + "-timing").removeRecursively();
    QVERIFY2(timing.code == 0, timing.err.constData());
}

void TestCliBackup::killedRestoreNeverMixesTables_data() {
    QTest::addColumn<int>("percent");
    // 0% kills at once, and 95% kills close to the end, when the timing allows.
    for (int percent : {0, 10, 25, 40, 55, 70, 80, 90, 95})
        QTest::addRow("killed at %d%%", percent) << percent;
}

void TestCliBackup::killedRestoreNeverMixesTables() {
    QFETCH(int, percent);
    if (m_kill.archive.isEmpty())
        prepareKillFixture();
    QVERIFY(!m_kill.archive.isEmpty());
    const QString root = m_kill.dir.path();
    const QString data = root + "/Datos";
    // Resets Datos from the pristine copy, and the comparison below confirms that no trace of an
    // earlier row's restore remains.
    QVERIFY(copyTree(root + "/pristine", data));
    QCOMPARE(folderSnapshot(data), m_kill.before);

    const test::KilledRun restore = test::killedCliProcess(
        {"--data", root, "restore", m_kill.archive, "--yes"}, {}, m_kill.restoreMs * percent / 100);
    QVERIFY(restore.started);

    // The next start finishes or undoes what the killed process left.
    const Run list = cliProcess({"--data", root, "list"});
    QCOMPARE(list.code, 0);
    const auto after = folderSnapshot(data);
    QVERIFY2(after == m_kill.before || after == m_kill.atBackup, "the tables are mixed");
    // The .restore entry must be gone, whichever way the interrupted restore was settled.
    QVERIFY(!QFileInfo::exists(data + "/.restore"));
    qInfo("killed %s at %lld ms: the tables are %s",
          restore.wasRunning ? "while running" : "after the end", m_kill.restoreMs * percent / 100,
          after == m_kill.before ? "as before" : "restored");
}

// The tests run without a GUI application object, since every check is on files and child
// processes.
QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
