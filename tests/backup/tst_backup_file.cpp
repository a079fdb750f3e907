/*
 * Exercises TBackupFile end to end under QtTest. Each test makes source files in a fresh temporary
 * folder, runs Backup, Verify, Restore, GetArchiveInfo or readInfo, and checks the archive bytes,
 * the restored tree, the error code and what was reported. ArchiveBuilder and VolumeParser pin the
 * byte format down from both sides: a header with title, total size and file count; entries with a
 * name, a time and sections of blocks; a final zero; and NEXT:DISK records that chain volumes. The
 * fixture installs a scripted dialog service before every test and collects OnError reports per
 * archive, so tests can tell whether a failure went to the handler or to a dialog. Other tests
 * feed hostile bytes, cancel through OnProgress or OnNeedDisk, or break a backup midway, and check
 * that earlier archives and targets stay as they were.
 */
#include "archive_bytes.h"
#include "backup/backup_file.h"
#include "backup/dos_date_time.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/paths.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sys/xattr.h>

using namespace tovik;
using namespace tovik::test;

namespace {

// Every file and folder under the folder (hidden ones too), as sorted relative paths.
QStringList treeOf(const QString& folder) {
    QStringList found;
    // QDir::System also lists special entries such as sockets, and NoDotAndDotDot keeps the . and
    // .. entries out of the result.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the comparisons independent of the order in which the iterator walks the disk.
    found.sort();
    return found;
}

struct ProgressEvent {
    QString fileName;
    int percent;
};

// Answers the insert-disk question; the given answer brings the missing volume back first.
class VolumeDialogs final : public DialogService {
public:
    // Every request is kept in arrival order, and the list's size after appending gives the
    // 1-based number of the current request.
    QList<MessageRequest> requests;
    int restoreOnRequest = 0; // 0: never
    int cancelOnRequest = 0;  // 0: never
    // hiddenVolume is where a test has moved a volume out of the way, and volume is the name it
    // must have again for the reader to find it.
    QString hiddenVolume;
    QString volume;

    // Returning false stands for a Cancel answer and true for OK. The cancel check runs first, so
    // a request number set in both counters cancels without bringing the volume back.
    bool show(const MessageRequest& request) override {
        requests.append(request);
        const int number = int(requests.size());
        if (number == cancelOnRequest)
            return false;
        if (number == restoreOnRequest)
            QFile::rename(hiddenVolume, volume);
        return true;
    }
};

} // namespace

// Each test gets a new temporary root, an empty scripted dialog service installed for its whole
// run, and an empty error list; the archive, its later volumes and the restore target all live in
// that root.
class TstBackupFile : public QObject {
    Q_OBJECT

private:
    // Replaced in init and dropped in cleanup, which deletes everything the test wrote under it.
    std::unique_ptr<QTemporaryDir> m_root;
    // Collects every dialog request made while it is installed; tests count its requests to see
    // whether a failure was shown to the user or went to a handler.
    test::ScriptedDialogs m_dialogs;
    // Keeps m_dialogs installed as the DialogService for the test; it is reset before m_root in
    // cleanup.
    std::unique_ptr<ScopedService<DialogService>> m_installed;
    // Pairs of error code and text gathered by recordErrors, cleared in init.
    QList<QPair<int, QString>> m_errors;

    QString path(const QString& name) const { return m_root->filePath(name); }
    // Later volumes are named from this path by volumeFilePath, for example Backup.002 for disk 2.
    QString archivePath() const { return path(QStringLiteral("Backup.bck")); }
    QString target() const { return path(QStringLiteral("target")); }

    // Writes a file under the root, creating its folders, and returns the full path, or an empty
    // string if the write fails. A valid time becomes the file's modification time.
    QString makeFile(const QString& name, const QByteArray& bytes,
                     const QDateTime& time = QDateTime()) {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        if (!writeFile(file, bytes))
            return {};
        if (time.isValid()) {
            QFile handle(file);
            // setFileTime needs an open file, and ReadWrite opens it without truncating the bytes
            // just written, which WriteOnly would do.
            if (handle.open(QIODevice::ReadWrite))
                handle.setFileTime(time, QFileDevice::FileModificationTime);
        }
        return file;
    }

    // With OnError set, failures land in m_errors instead of a dialog, which hostileArchives
    // checks by expecting no dialog requests.
    void recordErrors(TBackupFile& archive) {
        archive.OnError = [this](int code, const QString& text) { m_errors.append({code, text}); };
    }

    // Reads the first volume unless another file is named.
    QByteArray archiveBytes(const QString& name = QString()) const {
        return readFile(name.isEmpty() ? archivePath() : name);
    }

    // The name an entry carries in the archive: the expanded path in lower case.
    static QString storedNameOf(const QString& file) { return expandPath(file).toLower(); }

private Q_SLOTS:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_dialogs.clear();
        m_errors.clear();
        // Installed after the clears, so each test starts with no recorded requests.
        m_installed = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    }
    void cleanup() {
        // The dialog installation is undone before the folder is deleted.
        m_installed.reset();
        m_root.reset();
    }

    // --- The byte format ---------------------------------------------------------------------

    void emptyListIsHeaderAndFinalZero() {
        TBackupFile archive;
        archive.BackupTitle = QStringLiteral("Título");
        QVERIFY(archive.Backup({}, archivePath()));
        // The title is a four-byte length followed by single bytes, 6 for Título since í takes one
        // byte. Then come total size 0, file count 0, and the final zero that ends the empty entry
        // list.
        QCOMPARE(archiveBytes(), le32(6) + QByteArray("T\xEDtulo") + le32(0) + le32(0) + le32(0));
    }

    void emptyFileIsEntrySignatureAndZero() {
        const QDateTime time(QDate(2024, 3, 5), QTime(10, 30, 14));
        const QString file = makeFile(QStringLiteral("Datos/Empty.DAT"), {}, time);
        TBackupFile archive;
        archive.BackupTitle = QStringLiteral("T");
        QVERIFY(archive.Backup({file}, archivePath()));
        const QByteArray name = storedNameOf(file).toLatin1();
        QVERIFY(name.endsWith("/datos/empty.dat"));
        // An empty file yields one entry carrying kSampleTime as its time, the EC2 signature and a
        // section end with no blocks, under a header counting one file of total size 0. The
        // comparison holds only while kSampleTime encodes the time set on the file above.
        const QByteArray expected =
            ArchiveBuilder().header("T", 0, 1).entry(name, kSampleTime).ec2().endSection().end();
        QCOMPARE(archiveBytes(), expected);
    }

    void chunksAreWholeBlocksAndTheRest() {
        const QByteArray data = prose(40000);
        const QString file = makeFile(QStringLiteral("big.txt"), data);
        TBackupFile archive;
        QVERIFY(archive.Backup({file}, archivePath()));
        const ParsedVolume volume = VolumeParser(archiveBytes()).parse(true);
        QVERIFY(volume.ok && volume.endsArchive);
        QCOMPARE(volume.totalSize, 40000);
        QCOMPARE(volume.fileCount, 1);
        QCOMPARE(volume.entries.size(), 1);
        QCOMPARE(volume.entries[0].sections.size(), 1);
        const QList<ParsedBlock>& blocks = volume.entries[0].sections[0];
        // Chunks are 16384 bytes, and 40000 = 16384 + 16384 + 7232, so there are two full blocks
        // and one for the rest.
        QCOMPARE(blocks.size(), 3);
        QList<qsizetype> sizes;
        QByteArray joined;
        for (const ParsedBlock& block : blocks) {
            QVERIFY(block.n > 0);
            sizes.append(block.source.size());
            joined += block.source;
        }
        // The parser hands back each block's decoded bytes as source; joined together they must
        // give the file back unchanged.
        QCOMPARE(sizes, (QList<qsizetype>{16384, 16384, 7232}));
        QCOMPARE(joined, data);
    }

    void levelNoneStoresFullChunksRaw() {
        const QByteArray data = prose(40000);
        const QString file = makeFile(QStringLiteral("big.txt"), data);
        TBackupFile archive;
        archive.compressionLevel = CompressionLevel::clNone;
        QVERIFY(archive.Backup({file}, archivePath()));
        const ParsedVolume volume = VolumeParser(archiveBytes()).parse(true);
        QVERIFY(volume.ok);
        const QList<ParsedBlock>& blocks = volume.entries[0].sections[0];
        QCOMPARE(blocks.size(), 3);
        // A negative length marks a chunk kept raw: -16384 means 16384 bytes copied as they are.
        QCOMPARE(blocks[0].n, -16384);
        QCOMPARE(blocks[1].n, -16384);
        // The short chunk fits as a zlib stream of stored deflate blocks: a little longer.
        QVERIFY(blocks[2].n > 7232 && blocks[2].n < 7300);
        QCOMPARE(blocks[0].source + blocks[1].source + blocks[2].source, data);
    }

    void compressionLevels_data() {
        QTest::addColumn<CompressionLevel>("level");
        QTest::addColumn<char>("zlibFlags"); // second header byte: it carries the level class
        QTest::addColumn<bool>("shrinks");
        // Every zlib stream here starts with 0x78 and the flag byte differs by level. clFastest
        // and clNone share 0x01, so only the shrinks column separates them.
        QTest::newRow("clFastest") << CompressionLevel::clFastest << char(0x01) << true;
        QTest::newRow("clNone") << CompressionLevel::clNone << char(0x01) << false;
        QTest::newRow("clDefault") << CompressionLevel::clDefault << char(0x9C) << true;
        QTest::newRow("clMax") << CompressionLevel::clMax << char(0xDA) << true;
    }

    void compressionLevels() {
        QFETCH(CompressionLevel, level);
        QFETCH(char, zlibFlags);
        QFETCH(bool, shrinks);
        const QString file = makeFile(QStringLiteral("short.txt"), prose(5000));
        TBackupFile archive;
        archive.compressionLevel = level;
        QVERIFY(archive.Backup({file}, archivePath()));
        const ParsedVolume volume = VolumeParser(archiveBytes()).parse(true);
        QVERIFY(volume.ok);
        const ParsedBlock& block = volume.entries[0].sections[0][0];
        QCOMPARE(block.source, prose(5000));
        const QByteArray bytes = archiveBytes();
        // indexOf finds the first section's signature. Adding 8 steps over its four bytes and the
        // first block's four-byte length, landing on the first byte of the zlib stream.
        const qsizetype at = bytes.indexOf(QByteArray("EC2\0", 4)) + 8;
        QCOMPARE(bytes.at(at), char(0x78));
        QCOMPARE(bytes.at(at + 1), zlibFlags);
        // The 5000-byte prose sample comes out shorter at every compressing level, while clNone
        // keeps it at 5000 bytes or more.
        QCOMPARE(block.n < 5000, shrinks);
    }

    // --- Round trips and volumes -------------------------------------------------------------

    void roundTrip_data() {
        QTest::addColumn<qint32>("maxSize");
        QTest::addColumn<CompressionLevel>("level");
        QTest::addColumn<int>("minVolumes");
        QTest::newRow("one volume") << 0 << CompressionLevel::clDefault << 1;
        // A limit of 32984 bytes spreads the four sources over at least three volumes, and every
        // volume must stay within it.
        QTest::newRow("volumes just above one block")
            << qint32(16484 + 16500) << CompressionLevel::clDefault << 3;
        QTest::newRow("volumes of 65536, stored") << 65536 << CompressionLevel::clNone << 3;
        // A 1-byte limit is below any block, yet each volume still takes some content, so the
        // archive runs to at least ten volumes and the size check below is skipped.
        QTest::newRow("limit below one block") << 1 << CompressionLevel::clFastest << 10;
    }

    void roundTrip() {
        QFETCH(qint32, maxSize);
        QFETCH(CompressionLevel, level);
        QFETCH(int, minVolumes);
        const QMap<QString, QByteArray> files = {
            {QStringLiteral("Datos/BdPpal.dat"), noise(90000, 1)},
            {QStringLiteral("Datos/BdBlobs.dat"), noise(50000, 2)},
            {QStringLiteral("Datos/empty.dat"), {}},
            {QStringLiteral("Datos/notes.txt"), prose(70000)},
        };
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(!makeFile(it.key(), it.value()).isEmpty());

        TBackupFile writer;
        writer.MaxSize = maxSize;
        writer.compressionLevel = level;
        QList<quint16> askedWhileWriting;
        writer.OnNeedDisk = [&](quint16 disk, bool&) { askedWhileWriting.append(disk); };
        recordErrors(writer);
        // The *.* mask takes all four files in Datos, including the empty one.
        QVERIFY(writer.Backup({path(QStringLiteral("Datos/*.*"))}, archivePath()));
        QVERIFY(m_errors.isEmpty());

        // The volumes: the first with the header, each later one from a new section on, every
        // one but the last closed by the record that names the next.
        int volumes = 1;
        // Counting stops at the first volume number with no file. For example, Backup.002 and
        // Backup.003 present and Backup.004 absent gives 3.
        while (QFileInfo::exists(volumeFilePath(archivePath(), volumes + 1)))
            ++volumes;
        QVERIFY2(volumes >= minVolumes, qPrintable(QString::number(volumes)));
        for (int v = 1; v <= volumes; ++v) {
            const QString name = v == 1 ? archivePath() : volumeFilePath(archivePath(), v);
            // Only the first volume carries the header, so only it is parsed with true.
            const ParsedVolume volume = VolumeParser(archiveBytes(name)).parse(v == 1);
            QVERIFY2(volume.ok, qPrintable(name));
            QCOMPARE(volume.endsArchive, v == volumes);
            if (v < volumes)
                QCOMPARE(volume.changeRecord, QByteArray("NEXT:DISK") +
                                                  QByteArray::number(v + 1).rightJustified(3, '0'));
            // Sizes are checked only for the rows with a limit of at least 32984 bytes: row 0 has
            // no limit, and row 1's limit cannot hold a single block.
            if (maxSize >= 16484 + 16500)
                QVERIFY(QFileInfo(name).size() <= maxSize);
        }
        QList<quint16> expectedDisks;
        for (int v = 2; v <= volumes; ++v)
            expectedDisks.append(quint16(v));
        // Backup calls OnNeedDisk once for each volume from 2 on, in order. With a handler set, no
        // dialog is raised.
        QCOMPARE(askedWhileWriting, expectedDisks);
        QCOMPARE(m_dialogs.count(), 0);

        QList<BackupEntry> entries;
        TBackupFile reader;
        QList<quint16> askedWhileVerifying;
        reader.OnNeedDisk = [&](quint16 disk, bool&) { askedWhileVerifying.append(disk); };
        recordErrors(reader);
        QVERIFY(reader.Verify(archivePath(), &entries));
        QCOMPARE(askedWhileVerifying, expectedDisks);
        QCOMPARE(entries.size(), files.size());
        QMap<QString, qint64> sizes;
        for (auto it = files.begin(); it != files.end(); ++it)
            sizes.insert(QFileInfo(it.key()).fileName().toLower(), it.value().size());
        for (const BackupEntry& entry : entries)
            QCOMPARE(entry.size, sizes.value(QFileInfo(entry.storedName).fileName(), -1));

        QList<quint16> askedWhileRestoring;
        reader.OnNeedDisk = [&](quint16 disk, bool&) { askedWhileRestoring.append(disk); };
        // Without RestoreFullPath set, each entry lands under its bare file name in the target, so
        // the tree holds just the four lower-case names and no folders.
        QVERIFY(reader.Restore(archivePath(), target()));
        QCOMPARE(askedWhileRestoring, expectedDisks);
        QVERIFY(m_errors.isEmpty());
        QStringList expectedTree;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString name = QFileInfo(it.key()).fileName().toLower();
            expectedTree.append(name);
            QCOMPARE(readFile(QDir(target()).filePath(name)), it.value());
        }
        expectedTree.sort();
        QCOMPARE(treeOf(target()), expectedTree);
    }

    void streamsHoldOneVolume() {
        const QByteArray data = noise(60000, 3);
        const QString file = makeFile(QStringLiteral("data.bin"), data);
        QByteArray bytes;
        QBuffer out(&bytes);
        QVERIFY(out.open(QIODevice::WriteOnly));
        TBackupFile writer;
        // Writing to a QIODevice ignores the limit that would otherwise split 60000 bytes into
        // many volumes.
        writer.MaxSize = 1; // does not apply to a stream
        QVERIFY(writer.Backup({file}, out));
        // Backup leaves the caller's device open.
        QVERIFY(out.isOpen());
        QVERIFY(!bytes.contains("NEXT:DISK"));
        // Nothing is written at the default archive path when a device is given.
        QVERIFY(!QFileInfo::exists(archivePath()));

        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        TBackupFile reader;
        QVERIFY(reader.Restore(in, target()));
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("data.bin"))), data);

        // A stream has no next volume to go to.
        QByteArray chained =
            ArchiveBuilder().header().entry("a.dat").ec2().zlibBlock("abc").endSection().text(
                "NEXT:DISK002");
        QBuffer chainedIn(&chained);
        QVERIFY(chainedIn.open(QIODevice::ReadOnly));
        recordErrors(reader);
        // Restoring this chained stream into a separate folder must fail with
        // kBackupCannotReadArchive, because the record asks for volume 2.
        QVERIFY(!reader.Restore(chainedIn, path(QStringLiteral("other"))));
        QCOMPARE(reader.errorCode(), int(kBackupCannotReadArchive));
    }

    // --- Restore decisions -------------------------------------------------------------------

    void restoreModes_data() {
        QTest::addColumn<RestoreMode>("mode");
        QTest::addColumn<QString>("existing"); // "", "older" or "newer" than the stored time
        QTest::addColumn<bool>("restoresIt");
        QTest::addColumn<bool>("restoresMissing");
        // Each row gives, per mode, whether first.dat is restored when there is no target, an
        // older target or a newer one.
        const struct {
            const char* name;
            RestoreMode mode;
            bool missing, older, newer;
        } modes[] = {
            {"rmAll", RestoreMode::rmAll, true, true, true},
            {"rmNoOverwrite", RestoreMode::rmNoOverwrite, true, false, false},
            {"rmNewer", RestoreMode::rmNewer, true, true, false},
            {"rmExisting", RestoreMode::rmExisting, false, true, true},
            {"rmExistingNewer", RestoreMode::rmExistingNewer, false, true, false},
        };
        for (const auto& m : modes) {
            // The fourth column always takes the no-target answer, because second.dat never has a
            // target before the restore.
            QTest::addRow("%s, no target", m.name) << m.mode << QString() << m.missing << m.missing;
            QTest::addRow("%s, older target", m.name) << m.mode << "older" << m.older << m.missing;
            QTest::addRow("%s, newer target", m.name) << m.mode << "newer" << m.newer << m.missing;
        }
    }

    void restoreModes() {
        QFETCH(RestoreMode, mode);
        QFETCH(QString, existing);
        QFETCH(bool, restoresIt);
        QFETCH(bool, restoresMissing);
        // Both sources carry the time decoded from kSampleTime, so the time stored for each entry
        // is known exactly.
        const QDateTime stored = archive::fromDosDateTime(kSampleTime);
        const QByteArray first = noise(30000, 4);
        const QByteArray second = prose(20000);
        makeFile(QStringLiteral("src/first.dat"), first, stored);
        makeFile(QStringLiteral("src/second.dat"), second, stored);
        TBackupFile archive;
        QVERIFY(archive.Backup({path(QStringLiteral("src/*.dat"))}, archivePath()));

        const QString firstTarget = QDir(target()).filePath(QStringLiteral("first.dat"));
        if (!existing.isEmpty()) {
            // 400 days either way puts the existing target plainly before or after the stored
            // time.
            const QDateTime when = stored.addDays(existing == QLatin1String("older") ? -400 : 400);
            makeFile(QStringLiteral("target/first.dat"), "old contents", when);
        }
        archive.restoreMode = mode;
        QVERIFY(archive.Restore(archivePath(), target()));
        // For example, rmNewer with a newer target gives restoresIt false, so first.dat must still
        // read "old contents". rmExisting with no target writes nothing, so readFile returns empty
        // bytes and the file must not exist.
        const QByteArray expectedFirst =
            restoresIt ? first : (existing.isEmpty() ? QByteArray() : "old contents");
        QCOMPARE(readFile(firstTarget), expectedFirst);
        QCOMPARE(QFileInfo::exists(firstTarget), restoresIt || !existing.isEmpty());
        // The entry after a skipped one is read from the right place.
        const QString secondTarget = QDir(target()).filePath(QStringLiteral("second.dat"));
        QCOMPARE(readFile(secondTarget), restoresMissing ? second : QByteArray());
        // A restored file takes the stored time as its modification time.
        if (restoresIt)
            QCOMPARE(QFileInfo(firstTarget).lastModified(), stored);
        // No file whose name contains ".tovik-" may remain in the target after a restore.
        QVERIFY(!treeOf(target()).join(' ').contains(QLatin1String(".tovik-")));
    }

    void restoreFileHandlerRenamesAndRefuses() {
        makeFile(QStringLiteral("src/keep.dat"), "keep");
        makeFile(QStringLiteral("src/skip.dat"), "skip");
        TBackupFile archive;
        QVERIFY(archive.Backup({path(QStringLiteral("src/*.*"))}, archivePath()));
        QStringList seen;
        // The handler gets the target name by reference: rewriting it sends the entry elsewhere,
        // and clearing doRestore skips the entry.
        archive.OnRestoreFile = [&](QString& name, quint32, bool& doRestore) {
            seen.append(QFileInfo(name).fileName());
            if (name.endsWith(QLatin1String("skip.dat")))
                doRestore = false;
            else
                name = QDir(target()).filePath(QStringLiteral("Renamed.dat"));
        };
        QVERIFY(archive.Restore(archivePath(), target()));
        // The handler is called for each entry in archive order, whether it is then skipped or
        // not. Only the renamed file reaches the target.
        QCOMPARE(seen, (QStringList{"keep.dat", "skip.dat"}));
        QCOMPARE(treeOf(target()), QStringList{"Renamed.dat"});
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("Renamed.dat"))),
                 QByteArray("keep"));
    }

    void storedNames_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<QString>("restoredAs"); // empty: refused
        // Each row pairs a stored name with whether RestoreFullPath is on and the relative path
        // the file should land at; an empty third column means the name must be refused.
        QTest::newRow("windows path")
            << QByteArray("c:\\datos\\bdppal.dat") << false << "bdppal.dat";
        QTest::newRow("linux path")
            << QByteArray("/home/ana/datos/bdppal.dat") << false << "bdppal.dat";
        QTest::newRow("dot-dots before a name") << QByteArray("..\\..\\x") << false << QString();
        QTest::newRow("mixed separators") << QByteArray("a\\../../x") << false << QString();
        QTest::newRow("dot inside") << QByteArray("/d/./x") << false << QString();
        QTest::newRow("colon in a folder")
            << QByteArray("/home/ana/a:b/bdppal.dat") << false << "bdppal.dat";
        // Without full paths only the last part of the name counts, so even an absolute name lands
        // inside the target.
        QTest::newRow("absolute") << QByteArray("/etc/x") << false << "x";
        QTest::newRow("cp1252 name") << QByteArray("/d/ma\xF1"
                                                   "ana.dat")
                                     << false << QString::fromUtf8("mañana.dat");
        // A last part that is . or .., a bare folder or drive, a colon in the last part, or a
        // control character gets the name refused even without full paths.
        QTest::newRow("dot-dot") << QByteArray("..") << false << QString();
        QTest::newRow("ending in dot-dot") << QByteArray("a/..") << false << QString();
        QTest::newRow("dot") << QByteArray("/x/.") << false << QString();
        QTest::newRow("folder only") << QByteArray("c:\\datos\\") << false << QString();
        QTest::newRow("drive") << QByteArray("c:") << false << QString();
        QTest::newRow("colon") << QByteArray("/d/name:stream") << false << QString();
        QTest::newRow("control character") << QByteArray("/d/x\x01y") << false << QString();
        QTest::newRow("delete character") << QByteArray("/d/x\x7Fy") << false << QString();
        QTest::newRow("C1 control") << QByteArray("/d/\x81x") << false << QString();
        // With full paths the drive letter or leading slash is dropped and the folders are kept;
        // any .. anywhere is refused.
        QTest::newRow("full windows path")
            << QByteArray("c:\\datos\\bdppal.dat") << true << "datos/bdppal.dat";
        QTest::newRow("full linux path")
            << QByteArray("/home/ana/bdppal.dat") << true << "home/ana/bdppal.dat";
        QTest::newRow("full path climbing") << QByteArray("a/../x") << true << QString();
        QTest::newRow("full path from drive climbing")
            << QByteArray("c:\\..\\x") << true << QString();
        QTest::newRow("full path of dot-dots") << QByteArray("..\\..\\x") << true << QString();
    }

    void storedNames() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, fullPath);
        QFETCH(QString, restoredAs);
        // The suspect entry comes first and a plain ok.dat after it, so each row also shows
        // whether a later entry still restores.
        writeFile(archivePath(),
                  ArchiveBuilder().header().file(stored, "hostile").file("ok.dat", "fine").end());
        TBackupFile archive;
        archive.RestoreFullPath = fullPath;
        recordErrors(archive);
        // Restore returns false when the name is refused, yet ok.dat is in the expected tree
        // either way, so the following entry is still written.
        QCOMPARE(archive.Restore(archivePath(), target()), !restoredAs.isEmpty());
        QStringList expected{QStringLiteral("ok.dat")};
        if (!restoredAs.isEmpty()) {
            QCOMPARE(archive.errorCode(), 0);
            QString partial;
            // Every folder on the way is expected in the tree: "datos/bdppal.dat" adds "datos" and
            // "datos/bdppal.dat".
            for (const QString& part : restoredAs.split('/')) {
                partial += part;
                expected.append(partial);
                partial += '/';
            }
            QCOMPARE(readFile(QDir(target()).filePath(restoredAs)), QByteArray("hostile"));
        } else {
            // A refused name is one reported error, with kBackupCannotReadArchive as the code.
            QCOMPARE(archive.errorCode(), int(kBackupCannotReadArchive));
            QCOMPARE(m_errors.size(), 1);
        }
        expected.sort();
        expected.removeDuplicates();
        QCOMPARE(treeOf(target()), expected);
        // Only Backup.bck and target may stand at the top of the temporary root, so nothing was
        // written beside the target.
        QCOMPARE(treeOf(m_root->path()).filter(QRegularExpression("^[^/]*$")),
                 (QStringList{"Backup.bck", "target"}));
        // Verify holds the archive to the same rule.
        m_errors.clear();
        // Verify returns false for exactly the names Restore refused.
        QCOMPARE(archive.Verify(archivePath()), !restoredAs.isEmpty());
    }

    void fullPathDoesNotFollowLinks() {
        QDir().mkpath(target());
        QDir().mkpath(path(QStringLiteral("outside")));
        // target/home is a symbolic link to a folder outside the target, so restoring /home/x.dat
        // with full paths would pass through it.
        QVERIFY(QFile::link(path(QStringLiteral("outside")), QDir(target()).filePath("home")));
        writeFile(archivePath(), ArchiveBuilder().header().file("/home/x.dat", "data").end());
        TBackupFile archive;
        archive.RestoreFullPath = true;
        recordErrors(archive);
        // Restore fails with kBackupCannotReadArchive, and the folder outside stays empty.
        QVERIFY(!archive.Restore(archivePath(), target()));
        QCOMPARE(archive.errorCode(), int(kBackupCannotReadArchive));
        QVERIFY(treeOf(path(QStringLiteral("outside"))).isEmpty());
    }

    void emptyTargetFolderIsRefused() {
        writeFile(archivePath(), ArchiveBuilder().header().file("/tmp/x.dat", "data").end());
        TBackupFile archive;
        recordErrors(archive);
        // An empty target folder is refused with kBackupCannotReadFile and one reported error.
        QVERIFY(!archive.Restore(archivePath(), QString()));
        QCOMPARE(archive.errorCode(), int(kBackupCannotReadFile));
        QCOMPARE(m_errors.size(), 1);
        // The entry's own absolute path either does not exist or does not hold the archived data.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/x.dat")) ||
                readFile(QStringLiteral("/tmp/x.dat")) != "data");
    }

    // --- Hostile and damaged archives --------------------------------------------------------

    void hostileArchives_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        // head is a valid header and inBlocks goes on into one entry's EC2 section, so each row's
        // bytes break the archive at one point after them.
        const ArchiveBuilder head = ArchiveBuilder().header();
        const ArchiveBuilder inBlocks = ArchiveBuilder(head).entry("/d/a.dat").ec2();
        const QByteArray stream = zlibStream(prose(3000));
        const qint32 intMin = std::numeric_limits<qint32>::min();

        // Each row is a byte sequence and the error code that Restore and Verify must both report
        // for it.
        QTest::newRow("empty file") << QByteArray() << 3;
        QTest::newRow("header cut short") << (le32(5) + "ab") << 3;
        QTest::newRow("title too long") << ArchiveBuilder().int32(40000).raw("x").bytes() << 3;
        QTest::newRow("negative title length") << ArchiveBuilder().int32(-1).bytes() << 3;
        QTest::newRow("no final zero") << head.bytes() << 3;
        QTest::newRow("negative name length") << ArchiveBuilder(head).int32(-5).bytes() << 3;
        QTest::newRow("INT_MIN name length") << ArchiveBuilder(head).int32(intMin).bytes() << 3;
        // A name length of 1 << 30 is far beyond what the file holds and must fail like a name cut
        // short.
        QTest::newRow("huge name length") << ArchiveBuilder(head).int32(1 << 30).bytes() << 3;
        QTest::newRow("name cut short") << ArchiveBuilder(head).int32(10).raw("abc").bytes() << 3;
        QTest::newRow("date cut short") << ArchiveBuilder(head).text("a").raw("xy").bytes() << 3;
        QTest::newRow("wrong signature")
            << ArchiveBuilder(head).entry("a").raw(QByteArray("EC3\0", 4)).bytes() << 5;
        QTest::newRow("entry without end")
            << ArchiveBuilder(head).file("a.dat", "abc").bytes() << 3;
        QTest::newRow("INT_MIN block") << ArchiveBuilder(inBlocks).int32(intMin).bytes() << 3;
        QTest::newRow("block longer than any stream")
            << ArchiveBuilder(inBlocks).int32(16403).raw(QByteArray(16403, 'x')).bytes() << 3;
        // -16385 asks for a raw block one byte longer than a 16384-byte chunk.
        QTest::newRow("stored block longer than a chunk")
            << ArchiveBuilder(inBlocks).int32(-16385).raw(QByteArray(16385, 'x')).bytes() << 3;
        QTest::newRow("block cut short")
            << ArchiveBuilder(inBlocks).int32(100).raw("x").bytes() << 3;
        QTest::newRow("broken zlib stream")
            << ArchiveBuilder(inBlocks).text("not a zlib stream").endSection().end().bytes() << 6;
        // 16385 bytes of 'a' compress small but inflate to one byte more than a chunk.
        QTest::newRow("stream inflating too far")
            << ArchiveBuilder(inBlocks).zlibBlock(QByteArray(16385, 'a')).endSection().end().bytes()
            << 6;
        // Bytes after a complete zlib stream make the block invalid, as does a stream cut in half
        // in the next row.
        QTest::newRow("stream with bytes after its end")
            << ArchiveBuilder(inBlocks).text(stream + "zz").endSection().end().bytes() << 6;
        QTest::newRow("stream cut short") << ArchiveBuilder(inBlocks)
                                                 .text(stream.left(stream.size() / 2))
                                                 .endSection()
                                                 .end()
                                                 .bytes()
                                          << 6;
        // A NEXT:DISK record must follow an entry and name exactly the next volume in three
        // digits. 001 in volume 1, 003, a letter or four digits are each rejected.
        QTest::newRow("change record before any entry")
            << ArchiveBuilder(head).text("NEXT:DISK002").bytes() << 3;
        QTest::newRow("change record naming its own volume")
            << ArchiveBuilder(inBlocks).endSection().text("NEXT:DISK001").bytes() << 3;
        QTest::newRow("change record skipping a volume")
            << ArchiveBuilder(inBlocks).endSection().text("NEXT:DISK003").bytes() << 3;
        QTest::newRow("change record with letters")
            << ArchiveBuilder(inBlocks).endSection().text("NEXT:DISK0a2").bytes() << 3;
        QTest::newRow("change record with four digits")
            << ArchiveBuilder(inBlocks).endSection().text("NEXT:DISK0002").bytes() << 3;
        // ECS sections hold a 32-bit section size followed by length-prefixed blocks, as
        // oldSectionsAreRead builds them.
        const ArchiveBuilder old = ArchiveBuilder(head).entry("a").raw(QByteArray("ECS\0", 4));
        QTest::newRow("old section of negative size") << ArchiveBuilder(old).int32(-1).bytes() << 3;
        // The block claims 100 bytes inside a section of only 10.
        QTest::newRow("old block beyond its section")
            << ArchiveBuilder(old).int32(10).int32(100).raw(QByteArray(100, 'x')).bytes() << 3;
        QTest::newRow("old block of no bytes")
            << ArchiveBuilder(old).int32(4).int32(0).end().bytes() << 3;
        // A section size of 2 ends halfway through a four-byte block length.
        QTest::newRow("old section count ending inside a length")
            << ArchiveBuilder(old).int32(2).raw("xx").end().bytes() << 3;
        const QByteArray copyBeforeStart("\x40\x80\x00\x00\x13", 5);
        QTest::newRow("old block copying from before its start")
            << ArchiveBuilder(old).int32(4 + 5).int32(5).raw(copyBeforeStart).end().bytes() << 6;
        // Sixteen runs of 4111 bytes, then two more after the middle bytes, give 18 × 4111 = 73998
        // bytes, past the 64 KiB the row name sets as the limit.
        QByteArray runs("\x40\xFF\xFF", 3);
        for (int i = 0; i < 16; ++i)
            runs += QByteArray("\x00\x0F\xFF", 3) + "r"; // 4111 bytes each
        runs += QByteArray("\xFF\xFF", 2);
        for (int i = 0; i < 2; ++i)
            runs += QByteArray("\x00\x0F\xFF", 3) + "r";
        QTest::newRow("old block expanding beyond 64 KiB") << ArchiveBuilder(old)
                                                                  .int32(qint32(4 + runs.size()))
                                                                  .int32(qint32(runs.size()))
                                                                  .raw(runs)
                                                                  .end()
                                                                  .bytes()
                                                           << 6;
    }

    void hostileArchives() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QVERIFY(writeFile(archivePath(), bytes));
        TBackupFile archive;
        recordErrors(archive);
        // Each hostile archive gives false, the row's code, and exactly one report whose text is
        // backupErrorText(code).
        QVERIFY(!archive.Restore(archivePath(), target()));
        QCOMPARE(archive.errorCode(), code);
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_errors[0].second, backupErrorText(code));
        // Nothing half-written is left: no target, no temporary file.
        QVERIFY(treeOf(target()).isEmpty());
        // With an OnError handler set, no dialog is shown.
        QCOMPARE(m_dialogs.count(), 0);

        m_errors.clear();
        // Verify must reach the same code for the same bytes.
        QVERIFY(!archive.Verify(archivePath()));
        QCOMPARE(archive.errorCode(), code);
        QCOMPARE(m_errors.size(), 1);
    }

    void unreadableHeaderIsReportedOneWay_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("too short") << "short";
        QTest::newRow("title only") << "title";
    }

    void unreadableHeaderIsReportedOneWay() {
        QFETCH(QString, kind);
        // Three ways to have no readable header: a folder in the archive's place, two bytes only,
        // and a title with nothing after it.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(archivePath()));
        else
            writeFile(archivePath(),
                      kind == QLatin1String("short") ? QByteArray("\x02\x00", 2) : le32(1) + "T");
        TBackupFile archive;
        QVERIFY(!archive.Restore(archivePath(), target()));
        QCOMPARE(archive.errorCode(), int(kBackupCannotReadArchive));
        // No OnError handler is set here, so the failure shows as a single error dialog.
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().kind, MessageKind::Error);
        QCOMPARE(m_dialogs.last().text, QStringLiteral("Cannot read archive"));

        m_dialogs.clear();
        QString title;
        // GetArchiveInfo accepts a null list and shows the same single message.
        QVERIFY(!archive.GetArchiveInfo(archivePath(), nullptr, title));
        QCOMPARE(m_dialogs.texts(), QStringList{"Cannot read archive"});
    }

    void missingArchiveIsFalseWithoutMessage() {
        TBackupFile archive;
        // A missing archive fails quietly: error code 0, no dialog, and no target folder is
        // created.
        QVERIFY(!archive.Restore(path(QStringLiteral("none.bck")), target()));
        QCOMPARE(archive.errorCode(), 0);
        QCOMPARE(m_dialogs.count(), 0);
        QVERIFY(!QFileInfo::exists(target()));
    }

    void errorWithoutHandlerIsShownAsError() {
        // XXXX where the section signature belongs gives "Invalid archive type", shown as an error
        // dialog with only an accept button.
        writeFile(archivePath(), ArchiveBuilder().header().entry("a").raw("XXXX").bytes());
        TBackupFile archive;
        QVERIFY(!archive.Restore(archivePath(), target()));
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().kind, MessageKind::Error);
        QCOMPARE(m_dialogs.last().buttons, ButtonSet::AcceptOnly);
        QCOMPARE(m_dialogs.last().text, QStringLiteral("Invalid archive type"));
    }

    void totalSizeIsOnlyForProgress_data() {
        QTest::addColumn<qint32>("total");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -7;
        QTest::newRow("too small") << 3;
        QTest::newRow("huge") << std::numeric_limits<qint32>::max();
    }

    void totalSizeIsOnlyForProgress() {
        QFETCH(qint32, total);
        // The header's total size and its count of 99 do not match the one 20000-byte entry, yet
        // the restore must succeed and keep every percentage within 0 to 100.
        writeFile(archivePath(), ArchiveBuilder()
                                     .header("T", total, 99)
                                     .entry("a.dat")
                                     .ec2()
                                     .zlibBlock(prose(16384))
                                     .storedBlock(prose(20000).mid(16384))
                                     .endSection()
                                     .end());
        TBackupFile archive;
        QList<int> percents;
        archive.OnProgress = [&](const QString&, int percent, bool&) { percents.append(percent); };
        QVERIFY(archive.Restore(archivePath(), target()));
        // One zlib block of 16384 bytes and one stored block of the remaining 3616 give an event
        // each, plus the closing event at 100.
        QCOMPARE(percents.size(), 3);
        for (const int percent : percents)
            QVERIFY(percent >= 0 && percent <= 100);
        QCOMPARE(percents.last(), 100);
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("a.dat"))), prose(20000));
    }

    void oldSectionsAreRead() {
        // Two blocks: one stored as it is, one with literals, a copy and a run.
        const QByteArray stored = QByteArray("\x80", 1) + "stored ";
        const QByteArray coded = QByteArray("\x40\x18\x00", 3) + "ab" + "c" +
                                 QByteArray("\x00\x35", 2) + QByteArray("\x00\x00\x01", 3) + "!" +
                                 "z";
        // The section size counts each block's four-byte length as well as its bytes.
        const qint32 total = qint32(4 + stored.size() + 4 + coded.size());
        writeFile(archivePath(), ArchiveBuilder()
                                     .header()
                                     .entry("c:\\datos\\old.dat")
                                     .raw(QByteArray("ECS\0", 4))
                                     .int32(total)
                                     .text(stored)
                                     .text(coded)
                                     .file("new.dat", "current")
                                     .end());
        TBackupFile archive;
        QList<BackupEntry> entries;
        QVERIFY(archive.Verify(archivePath(), &entries));
        QCOMPARE(entries.size(), 2);
        QVERIFY(archive.Restore(archivePath(), target()));
        // The expected 35 bytes plus the final z make up old.dat.
        const QByteArray expected = "stored abc" + QByteArray("abcabcab") + QByteArray(17, '!');
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("old.dat"))), expected + "z");
        // Verify reports 36 as the old entry's size, the sum over both blocks.
        QCOMPARE(entries[0].size, qint64(expected.size() + 1));
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("new.dat"))),
                 QByteArray("current"));
    }

    // --- Volumes that are not there ----------------------------------------------------------

    void missingVolumeIsAskedForUntilItExists() {
        makeFile(QStringLiteral("src/data.bin"), noise(60000, 5));
        TBackupFile writer;
        // 32984 bytes per volume splits 60000 bytes over at least two volumes, Backup.002 among
        // them.
        writer.MaxSize = 16484 + 16500;
        // An empty OnNeedDisk keeps the writer from asking through a dialog.
        writer.OnNeedDisk = [](quint16, bool&) {};
        QVERIFY(writer.Backup({path(QStringLiteral("src/data.bin"))}, archivePath()));
        const QString second = volumeFilePath(archivePath(), 2);
        QVERIFY(second.endsWith(QLatin1String("Backup.002")));
        VolumeDialogs dialogs;
        dialogs.volume = second;
        dialogs.hiddenVolume = path(QStringLiteral("hidden"));
        // Moving volume 2 away makes the reader ask for it; setting restoreOnRequest to 3 brings
        // it back only at the third question.
        QVERIFY(QFile::rename(second, dialogs.hiddenVolume));
        dialogs.restoreOnRequest = 3;
        ScopedService<DialogService> installed(dialogs);

        // This reader has no OnNeedDisk handler, so each missing-volume question goes to the
        // installed VolumeDialogs.
        TBackupFile reader;
        QVERIFY(reader.Restore(archivePath(), target()));
        // Two OK answers with the file still missing lead to asking again, and the third answer
        // finds it.
        QCOMPARE(dialogs.requests.size(), 3);
        for (const MessageRequest& request : dialogs.requests) {
            QCOMPARE(request.text,
                     QStringLiteral("Please insert disk 2 and click OK to continue."));
            QCOMPARE(request.buttons, ButtonSet::AcceptCancel);
        }
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("data.bin"))), noise(60000, 5));
    }

    void missingVolumeCancelled() {
        makeFile(QStringLiteral("src/data.bin"), noise(60000, 6));
        makeFile(QStringLiteral("target/data.bin"), "previous");
        TBackupFile writer;
        writer.MaxSize = 16484 + 16500;
        writer.OnNeedDisk = [](quint16, bool&) {};
        QVERIFY(writer.Backup({path(QStringLiteral("src/data.bin"))}, archivePath()));
        // Volume 2 is deleted outright, so only a cancel can end the questions.
        QVERIFY(QFile::remove(volumeFilePath(archivePath(), 2)));
        VolumeDialogs dialogs;
        dialogs.cancelOnRequest = 2;
        ScopedService<DialogService> installed(dialogs);

        TBackupFile reader;
        QVERIFY(!reader.Restore(archivePath(), target()));
        QCOMPARE(dialogs.requests.size(), 2);
        // A cancel at the second question is not an error: the code stays 0 and cancelled() is
        // set.
        QCOMPARE(reader.errorCode(), 0);
        QVERIFY(reader.cancelled());
        // The interrupted file never replaced what was there, and no temporary file is left.
        QCOMPARE(treeOf(target()), QStringList{"data.bin"});
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("data.bin"))), "previous");

        // Verify asks the same way and is not sound without the volume.
        dialogs.requests.clear();
        dialogs.cancelOnRequest = 1;
        // Verify asks through the same dialog and fails at the first cancel.
        QVERIFY(!reader.Verify(archivePath()));
        QCOMPARE(dialogs.requests.size(), 1);
    }

    // --- Progress and cancelling -------------------------------------------------------------

    void progressEvents() {
        const QString file = makeFile(QStringLiteral("big.txt"), prose(40000));
        QList<QPair<QString, int>> events;
        TBackupFile archive;
        archive.OnProgress = [&](const QString& name, int percent, bool&) {
            events.append({name, percent});
        };
        QVERIFY(archive.Backup({file}, archivePath()));
        // Percentages are of the 40000 bytes, rounded down: 16384 gives 40, 32768 gives 81 and
        // 40000 gives 100. Backup adds an empty-name event at 0 before the file and at 100 after
        // it.
        QCOMPARE(events, (QList<QPair<QString, int>>{
                             {"", 0}, {file, 40}, {file, 81}, {file, 100}, {"", 100}}));
        events.clear();
        QVERIFY(archive.Restore(archivePath(), target()));
        const QString restored = QDir(target()).filePath(QStringLiteral("big.txt"));
        // Restore names the restored path instead of the source and sends no opening event at 0.
        QCOMPARE(events, (QList<QPair<QString, int>>{
                             {restored, 40}, {restored, 81}, {restored, 100}, {"", 100}}));
    }

    void cancelledBackupLeavesNothing() {
        makeFile(QStringLiteral("src/data.bin"), noise(60000, 7));
        const QByteArray previous = "previous archive";
        writeFile(archivePath(), previous);
        const QStringList before = treeOf(m_root->path());
        TBackupFile archive;
        // Clearing cont at the first event that names a file cancels the backup.
        archive.OnProgress = [](const QString& name, int, bool& cont) {
            if (!name.isEmpty())
                cont = false;
        };
        QVERIFY(!archive.Backup({path(QStringLiteral("src/*.*"))}, archivePath()));
        QVERIFY(archive.cancelled());
        QCOMPARE(archive.errorCode(), 0);
        QCOMPARE(m_dialogs.count(), 0);
        // The earlier archive keeps its bytes, and no file is added or removed under the root.
        QCOMPARE(archiveBytes(), previous);
        QCOMPARE(treeOf(m_root->path()), before);
    }

    void failedBackupKeepsTheExistingArchive_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        QTest::newRow("source replaced by a folder") << "folder" << int(kBackupCannotReadFile);
        QTest::newRow("negative volume size") << "maxsize" << int(kBackupCannotWriteArchive);
        QTest::newRow("title outside the code page") << "title" << int(kBackupCannotWriteArchive);
        QTest::newRow("cancelled at the next volume") << "disk" << 0;
    }

    void failedBackupKeepsTheExistingArchive() {
        QFETCH(QString, failure);
        QFETCH(int, code);
        makeFile(QStringLiteral("src/a.bin"), noise(60000, 8));
        makeFile(QStringLiteral("src/b.bin"), noise(60000, 9));
        // An earlier archive in two volumes.
        TBackupFile earlier;
        // 60000 bytes of a.bin with 60000-byte volumes make two volumes, whose bytes are kept for
        // comparison.
        earlier.MaxSize = 60000;
        earlier.OnNeedDisk = [](quint16, bool&) {};
        QVERIFY(earlier.Backup({path(QStringLiteral("src/a.bin"))}, archivePath()));
        const QByteArray first = archiveBytes();
        const QByteArray second = archiveBytes(volumeFilePath(archivePath(), 2));
        QVERIFY(!second.isEmpty());
        const QStringList before = treeOf(m_root->path());

        TBackupFile archive;
        archive.MaxSize = 70000;
        // Only the disk row answers a volume request with cancel.
        archive.OnNeedDisk = [&](quint16, bool& cont) { cont = failure != QLatin1String("disk"); };
        recordErrors(archive);
        // The -1 limit and the Ω title make writing fail with kBackupCannotWriteArchive; Ω has no
        // single-byte form in the title's code page.
        if (failure == QLatin1String("maxsize"))
            archive.MaxSize = -1;
        if (failure == QLatin1String("title"))
            archive.BackupTitle = QStringLiteral("Ω");
        if (failure == QLatin1String("folder")) {
            // While a.bin is being read, b.bin turns into a folder, so reading b.bin fails with
            // kBackupCannotReadFile.
            archive.OnProgress = [&](const QString& name, int, bool&) {
                const QString b = path(QStringLiteral("src/b.bin"));
                if (name.endsWith(QLatin1String("a.bin")) && QFile::exists(b)) {
                    QFile::remove(b);
                    QDir().mkpath(b);
                }
            };
        }
        QVERIFY(!archive.Backup({path(QStringLiteral("src/*.bin"))}, archivePath()));
        QCOMPARE(archive.errorCode(), code);
        // A cancel (code 0) reports nothing; each other failure reports once.
        QCOMPARE(m_errors.size(), code ? 1 : 0);
        // Both earlier volumes keep their bytes and the tree is as before, so no part of the old
        // archive was replaced.
        QCOMPARE(archiveBytes(), first);
        QCOMPARE(archiveBytes(volumeFilePath(archivePath(), 2)), second);
        QCOMPARE(treeOf(m_root->path()), before);
    }

    // When the first volume cannot take its place, the later ones already renamed are put back:
    // an old first volume never stands beside new later ones.
    void failedRenameOfTheFirstVolumePutsTheOthersBack() {
        makeFile(QStringLiteral("src/a.bin"), noise(60000, 8));
        TBackupFile earlier;
        earlier.MaxSize = 40000;
        earlier.OnNeedDisk = [](quint16, bool&) {};
        QVERIFY(earlier.Backup({path(QStringLiteral("src/a.bin"))}, archivePath()));
        const QByteArray second = archiveBytes(volumeFilePath(archivePath(), 2));
        QVERIFY(!second.isEmpty());
        // A folder now holds the archive's own name, so the first volume cannot be renamed.
        QVERIFY(QFile::remove(archivePath()));
        QVERIFY(QDir().mkpath(archivePath() + QStringLiteral("/inside")));
        // New contents make the new volume 2 differ from the one already on disk.
        makeFile(QStringLiteral("src/a.bin"), noise(60000, 9));

        TBackupFile archive;
        archive.MaxSize = 40000;
        archive.OnNeedDisk = [](quint16, bool&) {};
        recordErrors(archive);
        QVERIFY(!archive.Backup({path(QStringLiteral("src/a.bin"))}, archivePath()));
        // Volume 2 still holds the earlier bytes, and no name containing .tovik is left anywhere
        // under the root.
        QCOMPARE(archiveBytes(volumeFilePath(archivePath(), 2)), second);
        QVERIFY(treeOf(m_root->path()).filter(QStringLiteral(".tovik")).isEmpty());
    }

    void vanishedSourceIsCountedWithoutEntry() {
        makeFile(QStringLiteral("src/a.txt"), prose(20000));
        makeFile(QStringLiteral("src/b.txt"), prose(100));
        TBackupFile archive;
        archive.OnProgress = [&](const QString& name, int, bool&) {
            // b.txt is deleted once a.txt is being read, after the header has already counted it.
            if (name.endsWith(QLatin1String("a.txt")))
                QFile::remove(path(QStringLiteral("src/b.txt")));
        };
        QVERIFY(archive.Backup({path(QStringLiteral("src/*.txt"))}, archivePath()));
        const ParsedVolume volume = VolumeParser(archiveBytes()).parse(true);
        QVERIFY(volume.ok);
        // The header keeps both files and 20000 + 100 bytes, but only a.txt has an entry.
        QCOMPARE(volume.fileCount, 2);
        QCOMPARE(volume.totalSize, 20100);
        QCOMPARE(volume.entries.size(), 1);
    }

    void cancelledRestoreLeavesTargetsUntouched() {
        makeFile(QStringLiteral("src/data.bin"), noise(60000, 10));
        TBackupFile archive;
        QVERIFY(archive.Backup({path(QStringLiteral("src/data.bin"))}, archivePath()));
        makeFile(QStringLiteral("target/data.bin"), "previous");
        // cont stays true only for empty-name events, so the first event that names a file cancels
        // the restore.
        archive.OnProgress = [](const QString& name, int, bool& cont) { cont = name.isEmpty(); };
        QVERIFY(!archive.Restore(archivePath(), target()));
        QVERIFY(archive.cancelled());
        QCOMPARE(m_dialogs.count(), 0);
        QCOMPARE(treeOf(target()), QStringList{"data.bin"});
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("data.bin"))), "previous");
    }

    void brokenBlockLeavesTheExistingTarget() {
        // The second block is not a zlib stream, so restoring fails after a good first block.
        writeFile(archivePath(), ArchiveBuilder()
                                     .header()
                                     .entry("/d/data.bin")
                                     .ec2()
                                     .zlibBlock(prose(16384))
                                     .text("broken")
                                     .endSection()
                                     .end());
        makeFile(QStringLiteral("target/data.bin"), "previous");
        TBackupFile archive;
        recordErrors(archive);
        QVERIFY(!archive.Restore(archivePath(), target()));
        // The code is kBackupCompressionError, and the earlier data.bin keeps its contents with
        // nothing else left beside it.
        QCOMPARE(archive.errorCode(), int(kBackupCompressionError));
        QCOMPARE(treeOf(target()), QStringList{"data.bin"});
        QCOMPARE(readFile(QDir(target()).filePath(QStringLiteral("data.bin"))), "previous");
    }

    // --- What a backup takes -----------------------------------------------------------------

    void fileMasks() {
        makeFile(QStringLiteral("src/BdPpal.dat"), "main");
        makeFile(QStringLiteral("src/notes.txt"), "notes");
        // The content strings state the expected outcome for each file.
        makeFile(QStringLiteral("src/sub/BdGrupos.dat"), "not descended: no match");
        makeFile(QStringLiteral("src/BdSub/BdX.dat"), "descended");
        makeFile(QStringLiteral("src/s/BdS.dat"), "in a folder named s");
        makeFile(QStringLiteral("src/Bd.bck"), "the archive itself");
        TBackupFile archive;
        const QString archiveName = path(QStringLiteral("src/Bd.bck"));
        // /S on the first mask descends into BdSub but not into sub. The archive itself is skipped
        // though it matches Bd*.*, and BdPpal.dat, reached by two masks, is stored once.
        QVERIFY(archive.Backup({path(QStringLiteral("src/Bd*.* /S")),
                                path(QStringLiteral("src/s/Bd*.*")),
                                path(QStringLiteral("src/BdPpal.dat"))},
                               archiveName));
        QList<BackupEntry> entries;
        QVERIFY(archive.Verify(archiveName, &entries));
        QStringList names;
        for (const BackupEntry& entry : entries)
            names.append(entry.storedName);
        QCOMPARE(names, (QStringList{storedNameOf(path("src/BdPpal.dat")),
                                     storedNameOf(path("src/BdSub/BdX.dat")),
                                     storedNameOf(path("src/s/BdS.dat"))}));
    }

    void fileIdList() {
        const QDateTime time = archive::fromDosDateTime(kSampleTime);
        makeFile(QStringLiteral("src/a.dat"), "12345", time);
        makeFile(QStringLiteral("src/b.dat"), "xy", time);
        TBackupFile archive;
        // SaveFileID makes Backup write a FILE:LIST entry first, with one line per file.
        archive.SaveFileID = true;
        QVERIFY(archive.Backup({path(QStringLiteral("src/*.dat"))}, archivePath()));
        // Each line is the stored name, a tab, the DOS time as a signed 32-bit number, =, and the
        // size in bytes.
        const QStringList expected = {
            QStringLiteral("%1\t%2=5")
                .arg(storedNameOf(path("src/a.dat")))
                .arg(qint32(kSampleTime)),
            QStringLiteral("%1\t%2=2")
                .arg(storedNameOf(path("src/b.dat")))
                .arg(qint32(kSampleTime)),
        };
        QStringList list;
        QString title;
        QVERIFY(archive.GetArchiveInfo(archivePath(), &list, title));
        QCOMPARE(list, expected);
        const ParsedVolume volume = VolumeParser(archiveBytes()).parse(true);
        QVERIFY(volume.ok);
        QCOMPARE(volume.entries.size(), 3);
        QCOMPARE(volume.entries[0].name, QByteArray("FILE:LIST"));
        QCOMPARE(volume.fileCount, 2);
        // totalSize counts the 5 + 2 source bytes plus the list text, with a CRLF after every
        // line.
        QCOMPARE(volume.totalSize, qint32(7 + (expected.join("\r\n") + "\r\n").size()));
        QVERIFY(archive.Restore(archivePath(), target()));
        // Restore writes the two files but not the list entry.
        QCOMPARE(treeOf(target()), (QStringList{"a.dat", "b.dat"}));
    }

    void archiveInfo() {
        // The title byte 0x80 must read back as €, so titles are read in code page 1252.
        writeFile(archivePath(), ArchiveBuilder().header("Tovik \x80", 123, 4).end());
        TBackupFile archive;
        QString title;
        // The list is filled beforehand to show that GetArchiveInfo empties it when the archive
        // has no FILE:LIST entry.
        QStringList list{"stale"};
        QVERIFY(archive.GetArchiveInfo(archivePath(), &list, title));
        QCOMPARE(title, QString::fromUtf8("Tovik €"));
        QVERIFY(list.isEmpty());
        BackupArchiveInfo info;
        // readInfo returns the header's total size and file count as written.
        QVERIFY(archive.readInfo(archivePath(), info));
        QCOMPARE(info.totalSize, 123);
        QCOMPARE(info.fileCount, 4);
    }

    void incrementalBackupTakesChangedFiles() {
        const QString a = makeFile(QStringLiteral("src/a.dat"), "a");
        makeFile(QStringLiteral("src/b.dat"), "b");
        // The test runs only where a user extended attribute can be set on the source file.
        if (::setxattr(QFile::encodeName(a).constData(), "user.tovik.probe", "1", 1, 0) != 0)
            QSKIP("This file system keeps no extended attributes.");
        TBackupFile archive;
        // Switching to incremental mode turns SetArchiveFlag on.
        archive.setBackupMode(BackupMode::bmIncremental);
        QVERIFY(archive.SetArchiveFlag);
        // Runs a fresh backup and returns the number of entries Verify finds, or -1 if either call
        // fails.
        const auto entriesAfterBackup = [&]() {
            QList<BackupEntry> entries;
            if (!archive.Backup({path(QStringLiteral("src/*.dat"))}, archivePath()) ||
                !archive.Verify(archivePath(), &entries))
                return -1;
            return int(entries.size());
        };
        QCOMPARE(entriesAfterBackup(), 2);
        // Right after the first run nothing has changed, so the new archive holds no entries.
        QCOMPARE(entriesAfterBackup(), 0);
        // Rewriting b.dat with a time 5 seconds ahead makes it the only file taken.
        makeFile(QStringLiteral("src/b.dat"), "changed", QDateTime::currentDateTime().addSecs(5));
        QCOMPARE(entriesAfterBackup(), 1);
    }

    void volumeNames_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("disk");
        QTest::addColumn<QString>("volume");
        // The extension after the last dot of the file name gives way to the disk number in three
        // digits.
        QTest::newRow("second") << "/b/Backup 2024-03-05.bck" << 2 << "/b/Backup 2024-03-05.002";
        QTest::newRow("tenth") << "/b/a.bck" << 10 << "/b/a.010";
        QTest::newRow("hundredth") << "/b/a.bck" << 123 << "/b/a.123";
        // A dot in a folder name, or a leading dot in the file name, is not an extension, so the
        // number is appended instead.
        QTest::newRow("no extension") << "/b.d/archive" << 2 << "/b.d/archive.002";
        QTest::newRow("hidden name") << "/b/.archive" << 3 << "/b/.archive.003";
    }

    void volumeNames() {
        QFETCH(QString, archive);
        QFETCH(int, disk);
        QFETCH(QString, volume);
        QCOMPARE(volumeFilePath(archive, disk), volume);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the included moc file supplies
// the Q_OBJECT code for the test class.
QTEST_GUILESS_MAIN(TstBackupFile)
#include "tst_backup_file.moc"
