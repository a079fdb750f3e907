/*
 * Tests the swap of restored tables and the recovery of an interrupted swap. makeFolders() builds,
 * for each test, a fresh numbered database folder in a shared temporary folder, takes the
 * RestoreLock on it, and fills the staging folder with new versions of two tables plus one new
 * table. Tests then call swapRestoredTables or recoverInterruptedRestore and compare folder
 * snapshots taken before and after. The lock held in m_lock stands for a living restoring process:
 * recovery leaves the work alone while it is held, and tests reset it to simulate that process
 * ending. The permission and link tests rely on POSIX umask, modes and symbolic links.
 */
#include "backup/restore_swap.h"
#include "engine/engine_codes.h"
#include "engine/table_locks.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>

using namespace tovik;
using tovik::test::folderSnapshot;
using tovik::test::modeOf;
using tovik::test::readFile;
using tovik::test::writeFile;

// The swap of restored tables, and putting the old ones back after a swap that stopped anywhere.
class TestRestoreSwap : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole suite; every test works in its own numbered subfolder
    // within it.
    QTemporaryDir m_dir;
    QString m_folder;

    // A database folder with two tables and a file that is not a table, and a staging folder
    // with new versions of both tables and a table the folder did not have.
    void makeFolders() {
        m_folder = QDir(m_dir.path()).filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(writeFile(m_folder + "/BdPpal.dat", "old main"));
        QVERIFY(writeFile(m_folder + "/BdGrupos.dat", "old groups"));
        QVERIFY(writeFile(m_folder + "/notes.txt", "not a table"));
        // The lock is taken before the staging folder is prepared, because prepareStagingFolder
        // works from the lock.
        auto lock = RestoreLock::acquire(m_folder);
        QVERIFY2(lock, qPrintable(lock.message()));
        m_lock = std::move(*lock);
        auto staging = prepareStagingFolder(*m_lock);
        QVERIFY2(staging, qPrintable(staging.message()));
        QVERIFY(writeFile(*staging + "/BdPpal.dat", "new main"));
        QVERIFY(writeFile(*staging + "/BdGrupos.dat", "new groups"));
        QVERIFY(writeFile(*staging + "/BdBlobs.dat", "new blobs"));
    }

    int m_count = 0;
    std::unique_ptr<RestoreLock> m_lock;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void swapPutsTheStagedTablesInPlace() {
        makeFolders();
        // A stray non-table file in the staging folder must not be moved into the database folder.
        QVERIFY(writeFile(restoreStagingFolder(m_folder) + "/stray.txt", "stray"));
        const auto swapped = swapRestoredTables(*m_lock);
        QVERIFY2(swapped, qPrintable(swapped.message()));
        QVERIFY(!QFileInfo::exists(m_folder + "/stray.txt")); // only tables are swapped
        QCOMPARE(readFile(m_folder + "/BdPpal.dat"), QByteArray("new main"));
        QCOMPARE(readFile(m_folder + "/BdGrupos.dat"), QByteArray("new groups"));
        QCOMPARE(readFile(m_folder + "/BdBlobs.dat"), QByteArray("new blobs"));
        QCOMPARE(readFile(m_folder + "/notes.txt"), QByteArray("not a table"));
        QVERIFY(!QFileInfo::exists(restoreWorkFolder(m_folder)));
    }

    // A process that ends after any number of moves leaves a journal; the recovery must bring
    // back exactly the folder as it was.
    void recoveryUndoesASwapStoppedAnywhere_data() {
        QTest::addColumn<int>("moves");
        // Two tables existed (two moves each) and one is new (one move): five moves in all.
        for (int moves = 0; moves <= 5; ++moves)
            QTest::addRow("after %d moves", moves) << moves;
    }
    void recoveryUndoesASwapStoppedAnywhere() {
        QFETCH(int, moves);
        makeFolders();
        const auto before = folderSnapshot(m_folder);
        // Three entries: two tables that existed and one that is new.
        const QList<TableSwap> plan = swapPlan(m_folder);
        QCOMPARE(plan.size(), 3);
        QVERIFY(QDir().mkpath(restoreSafetyFolder(m_folder)));
        // The journal is written before any move, so that every stopping point leaves a journal
        // behind.
        QVERIFY(writeRestoreJournal(m_folder, plan));

        const QString staging = restoreStagingFolder(m_folder);
        const QString safety = restoreSafetyFolder(m_folder);
        int done = 0;
        // Counts every call and performs only the first moves renames in plan order; with moves =
        // 0 nothing is moved, and with moves = 5 the whole swap is done.
        auto move = [&](const QString& from, const QString& to) {
            if (done++ < moves)
                QCOMPARE(std::rename(QFile::encodeName(from), QFile::encodeName(to)), 0);
        };
        for (const TableSwap& swap : plan) {
            if (swap.existed)
                move(m_folder + "/" + swap.name, safety + "/" + swap.name);
            move(staging + "/" + swap.name, m_folder + "/" + swap.name);
        }

        // While the restoring process lives, nobody else touches its work.
        const auto midway = folderSnapshot(m_folder);
        QVERIFY(recoverInterruptedRestore(m_folder));
        QCOMPARE(folderSnapshot(m_folder), midway);
        QVERIFY(QFileInfo::exists(restoreJournalPath(m_folder)));

        m_lock.reset(); // the restoring process ends
        const auto recovered = recoverInterruptedRestore(m_folder);
        QVERIFY2(recovered, qPrintable(recovered.message()));
        QCOMPARE(folderSnapshot(m_folder), before);
        QVERIFY(!QFileInfo::exists(restoreWorkFolder(m_folder)));
        // A second run finds nothing to do.
        QVERIFY(recoverInterruptedRestore(m_folder));
    }

    // A staging folder with no journal: while locked it is kept, and once the lock is gone
    // recovery removes it and the folder is back to its snapshot.
    void recoveryRemovesAnUnpackThatNeverSwapped() {
        makeFolders();
        const auto before = folderSnapshot(m_folder);
        QVERIFY(recoverInterruptedRestore(m_folder));
        QVERIFY(QFileInfo::exists(restoreStagingFolder(m_folder) + "/BdPpal.dat"));
        m_lock.reset();
        QVERIFY(recoverInterruptedRestore(m_folder));
        QCOMPARE(folderSnapshot(m_folder), before);
        QVERIFY(!QFileInfo::exists(restoreWorkFolder(m_folder)));
    }

    // The journal entry names a path outside the database folder; recovery then fails and changes
    // nothing, the staging folder included.
    void aDamagedJournalIsRefusedAndNothingIsTouched() {
        makeFolders();
        QVERIFY(writeFile(restoreJournalPath(m_folder), "../../etc/passwd\t1\n"));
        const auto before = folderSnapshot(m_folder);
        m_lock.reset();
        QVERIFY(!recoverInterruptedRestore(m_folder));
        QCOMPARE(folderSnapshot(m_folder), before);
        QVERIFY(QFileInfo::exists(restoreStagingFolder(m_folder) + "/BdPpal.dat"));
    }

    // A second lock file holds BdGrupos open, so the swap must fail with kTableInUseExclusive
    // before writing a journal or moving anything.
    void aTableInUseElsewhereStopsTheSwapBeforeAnyMove() {
        makeFolders();
        const auto before = folderSnapshot(m_folder);
        auto other = engine::TableLockFile::open(m_folder, QStringLiteral("BdGrupos"),
                                                 engine::LockSettings{0, {}});
        QVERIFY(other);
        QVERIFY((*other)->acquireOpen(false));
        const auto swapped = swapRestoredTables(*m_lock);
        QVERIFY(!swapped);
        QCOMPARE(swapped.failure().code, engine::kTableInUseExclusive);
        QCOMPARE(folderSnapshot(m_folder), before);
        QVERIFY(!QFileInfo::exists(restoreJournalPath(m_folder)));
    }

    // The staging folder is emptied and recreated; a swap with no tables must fail and leave the
    // folder as it was.
    void anEmptyStagingFolderIsNotARestore() {
        makeFolders();
        QDir(restoreStagingFolder(m_folder)).removeRecursively();
        QVERIFY(QDir().mkpath(restoreStagingFolder(m_folder)));
        const auto before = folderSnapshot(m_folder);
        QVERIFY(!swapRestoredTables(*m_lock));
        QCOMPARE(folderSnapshot(m_folder), before);
    }

    // A second lock on the same folder fails with the same code while the first is held, and
    // succeeds once it is released.
    void aSecondRestoreWaitsForTheFirst() {
        makeFolders();
        const auto second = RestoreLock::acquire(m_folder);
        QVERIFY(!second);
        QCOMPARE(second.failure().code, engine::kTableInUseExclusive);
        m_lock.reset();
        QVERIFY(RestoreLock::acquire(m_folder));
    }

    // The work folders hold every table of a backup: the owner's alone whatever the umask, and
    // the journal too.
    void workFoldersAndJournalAreTheOwnersAlone() {
        // With umask 0, restrictive modes can only come from the code under test; the umask is put
        // back at once, before any check can return early.
        const mode_t umaskBefore = ::umask(0);
        makeFolders();
        const bool written = writeRestoreJournal(m_folder, swapPlan(m_folder)).ok();
        ::umask(umaskBefore);
        QVERIFY(written);
        QCOMPARE(modeOf(restoreWorkFolder(m_folder)), 0700);
        QCOMPARE(modeOf(restoreStagingFolder(m_folder)), 0700);
        QCOMPARE(modeOf(restoreJournalPath(m_folder)), 0600);
    }

    // A work folder that is a link leads nowhere: the link goes, what it points at stays.
    void aLinkInPlaceOfTheWorkFolderIsNotFollowed() {
        // The lock is released so that recovery acts; the work folder is then replaced by a link
        // to a folder outside.
        makeFolders();
        m_lock.reset();
        const QString outside = QDir(m_dir.path()).filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + "/keep.txt", "keep"));
        QDir(restoreWorkFolder(m_folder)).removeRecursively();
        QVERIFY(QFile::link(outside, restoreWorkFolder(m_folder)));
        QVERIFY(recoverInterruptedRestore(m_folder));
        QCOMPARE(readFile(outside + "/keep.txt"), QByteArray("keep"));
        QVERIFY(!QFileInfo(restoreWorkFolder(m_folder)).isSymLink());

        // Taking the lock and preparing staging with a link in place also replaces the link, and
        // writes nothing into the folder it points at.
        QVERIFY(QFile::link(outside, restoreWorkFolder(m_folder)));
        auto lock = RestoreLock::acquire(m_folder);
        QVERIFY(lock);
        auto staging = prepareStagingFolder(**lock);
        QVERIFY(staging);
        QVERIFY(!QFileInfo(restoreWorkFolder(m_folder)).isSymLink());
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"keep.txt"});
    }
};

QTEST_GUILESS_MAIN(TestRestoreSwap)
#include "tst_restore_swap.moc"
