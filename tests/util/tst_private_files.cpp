/*
 * Checks that whatever the program creates ends up readable and writable by its owner only, even
 * when the umask grants everything. initTestCase sets umask 0 and cleanupTestCase restores the
 * saved mask, so each test creates with the widest default mode. The tests cover folders, new,
 * replaced and copied files, tightening a whole tree, SQLite table files, lock files, and
 * disabling core dumps. Modes are read back through modeOf from the test support code.
 */
#include "engine/session.h"
#include "engine/table_locks.h"
#include "test_support.h"
#include "util/file_copy.h"
#include "util/private_files.h"
#include "util/process_hardening.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tovik;
using test::modeOf;

namespace {

// Thin wrapper over chmod(2), with the path converted by QFile::encodeName; returns true on
// success.
bool setMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace

// Run under umask 000: whatever the program makes must still be its owner's alone.
class TstPrivateFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // umask(2) returns the previous mask, which is kept so cleanupTestCase can put it back.
    void initTestCase() { m_umask = ::umask(0); }
    void cleanupTestCase() { ::umask(m_umask); }

    void foldersAreMadePrivate();
    void filesAreMadePrivate_data();
    void filesAreMadePrivate();
    void treeIsTightenedWithoutFollowingLinks();
    void tableAndLockFilesArePrivate();
    void processIsNotDumpable();

private:
    mode_t m_umask = 022;
};

void TstPrivateFiles::foldersAreMadePrivate() {
    QTemporaryDir dir;
    // The parent is set to 0755 on purpose, so the check further down shows that folders which
    // already existed are not tightened.
    QVERIFY(setMode(dir.path(), 0755));
    const QString deep = dir.filePath("a/b/c");
    // Every missing level (a, a/b, a/b/c) is created with 0700.
    QVERIFY(makePrivateFolder(deep).ok());
    QCOMPARE(modeOf(dir.filePath("a")), 0700);
    QCOMPARE(modeOf(dir.filePath("a/b")), 0700);
    QCOMPARE(modeOf(deep), 0700);
    QCOMPARE(modeOf(dir.path()), 0755); // a folder the program did not make is left as it is
    // Calling it again on an existing private folder still succeeds.
    QVERIFY(makePrivateFolder(deep).ok());

    QVERIFY(test::writeFile(dir.filePath("file"), "x"));
    // A regular file sits where a folder is needed, so creation fails and the error message says
    // so.
    const Result<void> blocked = makePrivateFolder(dir.filePath("file/sub"));
    QVERIFY(!blocked.ok());
    QVERIFY(blocked.message().contains(QStringLiteral("could not be created")));
}

// Every way the program writes a file: a new empty file for SQLite, a replaced file, a copy of a
// file readable by all.
void TstPrivateFiles::filesAreMadePrivate_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("created empty") << "create";
    QTest::newRow("saved over a wide file") << "save";
    QTest::newRow("copied from a wide file") << "copy";
}

// Each branch produces the target in a different way; all three must end at mode 0600.
void TstPrivateFiles::filesAreMadePrivate() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    if (how == "create") {
        QVERIFY(createPrivateFile(target).ok());
        QCOMPARE(QFileInfo(target).size(), 0);
    } else if (how == "save") {
        QVERIFY(test::writeFile(target, "old"));
        // The existing file is world-writable, and the replacement must not inherit that.
        QVERIFY(setMode(target, 0666));
        QSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Tightened while still open, before anything is written or committed, so the saved file
        // is 0600 from the moment it replaces the old one.
        QVERIFY(makeOpenFilePrivate(file).ok());
        QCOMPARE(file.write("new"), 3);
        QVERIFY(file.commit());
        QCOMPARE(test::readFile(target), QByteArray("new"));
    } else {
        const QString source = dir.filePath("source");
        QVERIFY(test::writeFile(source, "secret"));
        QVERIFY(setMode(source, 0644));
        // The source is 0644, but the copy must not keep its read bits for group and others.
        QVERIFY(copyFileSafely(source, target).ok());
        QCOMPARE(test::readFile(target), QByteArray("secret"));
    }
    QCOMPARE(modeOf(target), 0600);
}

void TstPrivateFiles::treeIsTightenedWithoutFollowingLinks() {
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    QVERIFY(QDir().mkpath(tree + "/.locks"));
    QVERIFY(test::writeFile(tree + "/.locks/a.lck", ""));
    QVERIFY(test::writeFile(tree + "/BdPpal.dat", "x"));
    const QString outside = dir.filePath("outside");
    QVERIFY(test::writeFile(outside, "y"));
    // The link points outside the tree; the outside file keeping 0666 below shows the link was not
    // followed.
    QVERIFY(QFile::link(outside, tree + "/link"));
    QVERIFY(test::writeFile(tree + "/read-only", "z"));
    // A read-only file loses group and other bits (0444 to 0400) but gains no owner write bit.
    QVERIFY(setMode(tree + "/read-only", 0444));
    for (const QString& path : {tree, tree + "/.locks"})
        QVERIFY(setMode(path, 0777));
    for (const QString& path : {tree + "/.locks/a.lck", tree + "/BdPpal.dat", outside})
        QVERIFY(setMode(path, 0666));

    QVERIFY(makeTreePrivate(tree).ok());
    QCOMPARE(modeOf(tree), 0700);
    QCOMPARE(modeOf(tree + "/.locks"), 0700);
    QCOMPARE(modeOf(tree + "/.locks/a.lck"), 0600);
    QCOMPARE(modeOf(tree + "/BdPpal.dat"), 0600);
    QCOMPARE(modeOf(tree + "/read-only"), 0400); // the owner's choice stays
    QCOMPARE(modeOf(outside), 0666);
}

// The table file SQLite fills and the lock file with its folder: made owner-only from the start.
void TstPrivateFiles::tableAndLockFilesArePrivate() {
    QTemporaryDir dir;
    engine::TableSchema schema;
    schema.fields = {{"Id", engine::FieldType::AutoInc, 0, {}, false},
                     {"sNombre", engine::FieldType::String, 40, {}, false}};
    // Creating the table file must leave BdPpal.dat at 0600 without any later chmod by the test.
    QVERIFY(engine::Session::createTableFile(dir.path(), "BdPpal", schema, "a table key").ok());
    QCOMPARE(modeOf(dir.filePath("BdPpal.dat")), 0600);

    // The lock file name is lower-cased ("BdPpal" becomes bdppal.lck) and placed in a .locks
    // folder beside the tables.
    auto locks = engine::TableLockFile::open(dir.path(), "BdPpal", {});
    QVERIFY2(locks.ok(), qPrintable(locks.message()));
    QCOMPARE(modeOf(dir.filePath(".locks")), 0700);
    QCOMPARE(modeOf(dir.filePath(".locks/bdppal.lck")), 0600);
}

void TstPrivateFiles::processIsNotDumpable() {
    QVERIFY(preventCoreDumps().ok());
    // After preventCoreDumps, the process is marked not dumpable, and both the soft and hard core
    // size limits are 0.
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    QCOMPARE(core.rlim_max, rlim_t(0));
}

QTEST_GUILESS_MAIN(TstPrivateFiles)
#include "tst_private_files.moc"
