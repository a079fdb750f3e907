/*
 * Runs the command-line program as a child process with --data, a data folder, the archive command
 * and an archive path. It checks the exit status, the exit code and what the program prints. Each
 * fuzz seed runs with and without --blocks-only. A real backup written by TBackupFile across
 * volumes is listed, then fully checked, then checked again with one volume removed. A call
 * without arguments must give the usage code.
 */
#include "archive_bytes.h"
#include "backup/backup_file.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

struct Run {
    QProcess::ExitStatus status;
    int code;
    QString out;
    QString err;
};

Run archiveCommand(const QString& dataFolder, const QString& archive,
                   const QStringList& options = {}) {
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH), QStringList{QStringLiteral("--data"), dataFolder,
                                                              QStringLiteral("archive"), archive} +
                                                      options);
    // Closing standard input at once means a child that reads it sees the end of input instead of
    // waiting.
    process.closeWriteChannel();
    // A child still running after 60 seconds is killed, which makes its exit status a crash, so
    // the status comparisons catch a hang.
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus(), process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TstBackupCli : public QObject {
    Q_OBJECT

private:
    // One temporary folder shared by every slot; the folder and its contents are removed when the
    // test object is destroyed.
    QTemporaryDir m_root;

private Q_SLOTS:
    void seeds_data() {
        QTest::addColumn<QString>("seed");
        for (const QString& folder :
             {QStringLiteral(TOVIK_FUZZ_CORPUS), QStringLiteral(TOVIK_FUZZ_CORPUS "_valid")}) {
            const QDir corpus(folder);
            const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
            QVERIFY(!seeds.isEmpty());
            for (const QString& seed : seeds)
                QTest::newRow(qPrintable(seed)) << corpus.filePath(seed);
        }
    }

    // Sound seeds pass the walk of their blocks and exit 0; every other one ends with exit 1 and
    // one line, never a signal. No seed holds a sound table of the program, so the whole check
    // refuses every one of them.
    void seeds() {
        QFETCH(QString, seed);
        // The hostile seeds are all refused; the sound ones start the fuzzer from valid input.
        const bool sound = QFileInfo(seed).absolutePath().endsWith(QLatin1String("_valid"));
        for (const bool blocksOnly : {true, false}) {
            const Run run = archiveCommand(m_root.path(), seed,
                                           blocksOnly ? QStringList{QStringLiteral("--blocks-only")}
                                                      : QStringList());
            QCOMPARE(run.status, QProcess::NormalExit);
            QCOMPARE(run.code, sound && blocksOnly ? 0 : 1);
            if (sound && blocksOnly) {
                QVERIFY2(run.out.startsWith(QLatin1String("Title: ")), qPrintable(run.out));
                QVERIFY2(run.out.contains(QLatin1String("every block is sound")),
                         qPrintable(run.out));
                QVERIFY2(run.out.contains(QLatin1String("not verified")), qPrintable(run.out));
                QVERIFY(run.err.isEmpty());
            } else {
                QVERIFY2(run.err.startsWith(QLatin1String("tovik-cli archive: ")),
                         qPrintable(run.err));
                // An error is one line on standard error: the program's prefix and exactly one
                // newline.
                QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
            }
        }
    }

    void volumesAreListedAndAMissingOneIsAnError() {
        const QString folder = m_root.filePath(QStringLiteral("volumes"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(test::writeFile(QDir(folder).filePath(QStringLiteral("BdPpal.dat")),
                                test::noise(50000, 1)));
        TBackupFile writer;
        writer.BackupTitle = QStringLiteral("twelve bytes");
        // A limit of 32984 bytes per volume forces the 50000 bytes of noise, which do not shrink,
        // onto more than one volume, so Backup.002 is there to be removed below.
        writer.MaxSize = 16484 + 16500;
        // A volume change is answered at once and leaves the flag as given, so the backup runs
        // unattended.
        writer.OnNeedDisk = [](quint16, bool&) {};
        const QString archive = m_root.filePath(QStringLiteral("Backup.bck"));
        QVERIFY(writer.Backup({QDir(folder).filePath(QStringLiteral("*.dat"))}, archive));

        // Noise is no table: only the walk of the blocks passes.
        const QStringList blocksOnly{QStringLiteral("--blocks-only")};
        Run run = archiveCommand(m_root.path(), archive, blocksOnly);
        QCOMPARE(run.code, 0);
        // The title line is expected to give the length of "twelve bytes", which is 12, not the
        // text itself.
        QVERIFY2(run.out.startsWith(QLatin1String("Title: 12 bytes\n")), qPrintable(run.out));
        // The listing line holds the date, the time, the 50000-byte size and the stored path,
        // whose file name is expected in lower case.
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral(
                     "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d +50000  /.*/bdppal.dat"))),
                 qPrintable(run.out));

        // The same archive fails the full check, because the noise holds no table.
        QCOMPARE(archiveCommand(m_root.path(), archive).code, 1);

        QVERIFY(QFile::remove(volumeFilePath(archive, 2)));
        run = archiveCommand(m_root.path(), archive, blocksOnly);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QLatin1String("Backup.002\" is missing")), qPrintable(run.err));
    }

    void usage() {
        QCOMPARE(archiveCommand(m_root.path(), m_root.filePath(QStringLiteral("none.bck"))).code,
                 1);
        QProcess process;
        process.start(QStringLiteral(TOVIK_CLI_PATH), {QStringLiteral("archive")});
        QVERIFY(process.waitForFinished(60000));
        // A call with no archive path is a usage error with exit code 2, apart from the exit code
        // 1 of an archive that cannot be read.
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TstBackupCli)
#include "tst_backup_cli.moc"
