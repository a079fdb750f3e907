/*
 * Checks TableLockFile, the per-table lock file kept under a ".locks" folder, both between
 * sessions in one process and between processes. Sessions come from session(). Locks are named by
 * words that take() and release() map onto acquireOpen, lockTable and lockRecord and their
 * releases, so each data row lists a conflict as two words and an expected code. For the cases
 * across processes, main() runs this same executable again with kHolderSwitch. The child runs
 * holdLock(), takes one lock and answers "ready" on stdout. LockHolder starts that child, tells it
 * to quit over stdin, or kills it. The tests cover conflicts, release by destruction, retry
 * timing, locks vanishing with their process, and locks not passing to child processes.
 */
#include "engine/engine_codes.h"
#include "engine/table_locks.h"
#include "write_failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>

using namespace tovik;
using namespace tovik::engine;
using namespace std::chrono_literals;

namespace {

// Settings for sessions whose refusals the tests expect, so conflicts come back quickly. The tests
// that time the default LockSettings{} use those instead, which give up only after about one and a
// half seconds.
const LockSettings kQuick{3, 10ms};
const QString kTable = QStringLiteral("BdPpal");
// When this switch is the first argument, followed by folder, table and lock word, main() runs
// holdLock instead of the test suite.
constexpr char kHolderSwitch[] = "--hold-lock";

// A lock named by a word: "open", "exclusive", "table" or "record:<id>".
Result<void> take(TableLockFile& locks, const QString& what) {
    // "exclusive" shares the open branch and only turns on the flag to acquireOpen.
    if (what == QLatin1String("open") || what == QLatin1String("exclusive"))
        return locks.acquireOpen(what == QLatin1String("exclusive"));
    if (what == QLatin1String("table"))
        return locks.lockTable();
    // For "record:7" the part after the first colon is "7", giving record 7. A word with no colon
    // gives an empty section, which converts to 0.
    return locks.lockRecord(what.section(QLatin1Char(':'), 1).toLongLong());
}

// Mirrors take(). "open" and "exclusive" both release the open lock, because they differ only in
// the flag given to acquireOpen.
void release(TableLockFile& locks, const QString& what) {
    if (what == QLatin1String("open") || what == QLatin1String("exclusive"))
        locks.releaseOpen();
    else if (what == QLatin1String("table"))
        locks.unlockTable();
    else
        locks.unlockRecord(what.section(QLatin1Char(':'), 1).toLongLong());
}

// Success maps to 0, so a data row can use 0 to mean that the second request is granted.
int codeOf(const Result<void>& result) {
    return result.ok() ? 0 : result.failure().code;
}

// Logs the failure and returns null. Every test checks the pointer with QVERIFY before using it.
std::unique_ptr<TableLockFile> session(const QString& folder, LockSettings settings = kQuick,
                                       const QString& table = kTable) {
    auto opened = TableLockFile::open(folder, table, settings);
    if (!opened) {
        qWarning() << opened.message();
        return nullptr;
    }
    return std::move(opened).value();
}

// The child side: takes one lock, says "ready", and keeps it until stdin ends or says "quit".
int holdLock(const QString& folder, const QString& table, const QString& what) {
    auto locks = TableLockFile::open(folder, table, LockSettings{0, 0ms});
    // A failure to open is carried into the same result as a failure to lock, so one path reports
    // both.
    const Result<void> taken = locks ? take(**locks, what) : Result<void>(locks.failure());
    if (!taken) {
        // The parent reads only the first line, so this message reaches LockHolder::start in place
        // of "ready". std::endl flushes the line before the child returns.
        std::cout << "failed: " << taken.message().toStdString() << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks on stdin until the parent closes it or sends "quit". Returning then ends the process,
    // and its locks with it.
    while (std::getline(std::cin, line) && line != "quit") {
    }
    return 0;
}

// Another process holding one lock: this executable run in holder mode.
class LockHolder {
public:
    // Forwards the child's stderr to the test's own stderr, so stdout carries only the one answer
    // line.
    LockHolder() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    // Closing stdin lets the child leave its loop. It is killed only if it has not finished within
    // 5 seconds, so a test that fails midway does not leave a child holding locks.
    ~LockHolder() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            kill();
    }

    // "ready" once the lock is held; otherwise what went wrong.
    QString start(const QString& folder, const QString& what) {
        // The child runs this same test executable in holder mode; main() recognises it by the
        // switch and the argument count.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kHolderSwitch), folder, kTable, what});
        if (!m_process.waitForStarted(5000))
            return m_process.errorString();
        // Output can arrive in pieces, so this waits until a whole line is buffered. Each wait is
        // bounded by 5 seconds.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return QStringLiteral("no answer from the holder");
        }
        return QString::fromUtf8(m_process.readLine().trimmed());
    }
    bool quit() {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        // True only when the child exits within 5 seconds with code 0, which it returns only after
        // it took its lock and left its loop.
        return m_process.waitForFinished(5000) && m_process.exitCode() == 0;
    }
    void kill() {
        // The child is killed without releasing anything, so the test sees what is left of a dead
        // process's locks.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace

class TestTableLocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lockFileIsMadeAndNeverWritten();
    void unusableFolderOrName_data();
    void unusableFolderOrName();
    void twoSessions_data();
    void twoSessions();
    void tableLockKeepsOwnRecordLocks();
    void recordLocksKeepOwnTableLock();
    void recordsHoldTheTableUntilTheLastIsReleased();
    void refusedUpgradesKeepWhatWasHeld();
    void outOfRangeRecordIdIsRefused();
    void waitsForALockReleasedDuringRetries();
    void realSettingsGiveUpAfterAboutOneAndAHalfSeconds();
    void otherProcess_data();
    void otherProcess();
    void killedProcessLeavesNoLock_data();
    void killedProcessLeavesNoLock();
    void locksAreNotInheritedByChildProcesses();

private:
    // A new temporary folder is made for each test in init(). Replacing the pointer destroys the
    // previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->path(); }
};

void TestTableLocks::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The lock file is named after the table in lower case under ".locks". Taking all three kinds of
// lock leaves the file empty.
void TestTableLocks::lockFileIsMadeAndNeverWritten() {
    auto a = session(folder());
    QVERIFY(a);
    const QString path = folder() + QStringLiteral("/.locks/bdppal.lck");
    QCOMPARE(a->lockFilePath(), path);
    QVERIFY(a->acquireOpen(true));
    QVERIFY(a->lockTable());
    QVERIFY(a->lockRecord(123456));
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);

    // Another spelling of the table name meets the same locks.
    auto b = session(folder(), kQuick, QStringLiteral("BDPPAL"));
    QVERIFY(b);
    // Session b reaches a's locks through the same lower-cased file: a's table lock refuses b's
    // record 123456.
    QCOMPARE(codeOf(b->lockRecord(123456)), kTableLocked);
}

void TestTableLocks::unusableFolderOrName_data() {
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("code");
    QTest::newRow("missing database folder") << "missing" << kTable << kFolderError;
    QTest::newRow("database folder is a file") << "file" << kTable << kFolderError;
    QTest::newRow(".locks is a file") << "locksfile" << kTable << kFolderError;
    QTest::newRow("read-only folder") << "readonly" << kTable << kFolderError;
    QTest::newRow("empty name") << ""
                                << "" << kTableNotFound;
    QTest::newRow("name leaving the folder") << ""
                                             << "../BdPpal" << kTableNotFound;
    QTest::newRow("name with a separator") << ""
                                           << "a/BdPpal" << kTableNotFound;
    QTest::newRow("dot dot") << ""
                             << ".." << kTableNotFound;
}

// Each row sets up one broken case. An empty subFolder means the temporary folder itself, with a
// bad table name.
void TestTableLocks::unusableFolderOrName() {
    QFETCH(QString, subFolder);
    QFETCH(QString, table);
    QFETCH(int, code);
    const QString base = folder() + QLatin1Char('/') + subFolder;
    if (subFolder == QLatin1String("file"))
        QVERIFY(QFile(base).open(QIODevice::WriteOnly));
    if (subFolder == QLatin1String("locksfile")) {
        QVERIFY(QDir().mkpath(base));
        QVERIFY(QFile(base + QStringLiteral("/.locks")).open(QIODevice::WriteOnly));
    }
    std::optional<test::ReadOnlyPath> readOnly;
    if (subFolder == QLatin1String("readonly")) {
        QVERIFY(QDir().mkpath(base));
        readOnly.emplace(base);
        // If the folder cannot be made read-only, the row is skipped with the reason instead of
        // passing for the wrong reason.
        if (!readOnly->active())
            QSKIP(qPrintable(readOnly->failure()));
    }
    const auto opened = TableLockFile::open(base, table, kQuick);
    QVERIFY(!opened);
    QCOMPARE(opened.failure().code, code);
    QVERIFY(!opened.message().isEmpty());
    // A refused open must not leave a lock file behind.
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/bdppal.lck")));
}

// In each row, "first" is taken by session a and "second" is then requested by session b. A code
// of 0 means b's request is granted.
void TestTableLocks::twoSessions_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("code");
    QTest::newRow("same record") << "record:7"
                                 << "record:7" << kRecordLocked;
    QTest::newRow("other record") << "record:7"
                                  << "record:8" << 0;
    QTest::newRow("record 0 and 1") << "record:0"
                                    << "record:1" << 0;
    QTest::newRow("table, then record") << "table"
                                        << "record:7" << kTableLocked;
    QTest::newRow("record, then table") << "record:7"
                                        << "table" << kTableLocked;
    QTest::newRow("table, then table") << "table"
                                       << "table" << kTableLocked;
    QTest::newRow("open, then open") << "open"
                                     << "open" << 0;
    QTest::newRow("open, then exclusive") << "open"
                                          << "exclusive" << kTableInUseExclusive;
    QTest::newRow("exclusive, then open") << "exclusive"
                                          << "open" << kTableInUseExclusive;
    QTest::newRow("exclusive, then exclusive") << "exclusive"
                                               << "exclusive" << kTableInUseExclusive;
    QTest::newRow("open, then table") << "open"
                                      << "table" << 0;
    QTest::newRow("exclusive, then record") << "exclusive"
                                            << "record:7" << 0;
}

// The conflict, then release and re-acquire, then release by destruction.
void TestTableLocks::twoSessions() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, code);
    auto a = session(folder());
    auto b = session(folder());
    QVERIFY(a && b);
    QVERIFY(take(*a, first));
    const Result<void> refused = take(*b, second);
    QCOMPARE(codeOf(refused), code);
    // Rows without a conflict end here; the rest check that the refusal carries a message.
    if (code == 0)
        return;
    QVERIFY(!refused.message().isEmpty());

    release(*a, first);
    QVERIFY2(take(*b, second), qPrintable(take(*b, second).message()));
    // Re-taking a's lock while b holds its lock gives the same code in the other direction.
    QCOMPARE(codeOf(take(*a, first)), code); // the same conflict the other way round
    release(*b, second);
    QVERIFY(take(*a, first));
    QCOMPARE(codeOf(take(*b, second)), code);

    // Destroying a's session must free a's locks with no explicit release.
    a.reset();
    QVERIFY(take(*b, second));
}

// After unlocking its table lock, a still holds record 7. That record refuses b's record 7 and b's
// table lock, but not b's record 8.
void TestTableLocks::tableLockKeepsOwnRecordLocks() {
    auto a = session(folder());
    auto b = session(folder());
    QVERIFY(a && b);
    QVERIFY(a->lockRecord(7));
    QVERIFY(a->lockTable());
    QCOMPARE(codeOf(b->lockRecord(8)), kTableLocked);
    a->unlockTable();
    QVERIFY(a->holdsRecord(7));
    QCOMPARE(codeOf(b->lockRecord(7)), kRecordLocked);
    QCOMPARE(codeOf(b->lockTable()), kTableLocked);
    QVERIFY(b->lockRecord(8));
}

// Releasing a record does not release the table lock taken before it; only unlockTable lets b lock
// record 8.
void TestTableLocks::recordLocksKeepOwnTableLock() {
    auto a = session(folder());
    auto b = session(folder());
    QVERIFY(a && b);
    QVERIFY(a->lockTable());
    QVERIFY(a->lockRecord(7));
    QCOMPARE(codeOf(b->lockRecord(8)), kTableLocked);
    a->unlockRecord(7);
    QCOMPARE(codeOf(b->lockRecord(8)), kTableLocked);
    a->unlockTable();
    QVERIFY(b->lockRecord(8));
}

// Locking a record that is already held succeeds, and unlocking one never held does nothing.
// Record 8 keeps the table from b until a releases it.
void TestTableLocks::recordsHoldTheTableUntilTheLastIsReleased() {
    auto a = session(folder());
    auto b = session(folder());
    QVERIFY(a && b);
    QVERIFY(a->lockRecord(7));
    QVERIFY(a->lockRecord(8));
    QVERIFY(a->lockRecord(7)); // held already
    a->unlockRecord(99);       // never held
    a->unlockRecord(7);
    QVERIFY(!a->holdsRecord(7));
    QVERIFY(a->holdsRecord(8));
    QCOMPARE(codeOf(b->lockTable()), kTableLocked);
    QVERIFY(b->lockRecord(7));
    b->unlockRecord(7);
    a->unlockRecord(8);
    QVERIFY(b->lockTable());
}

// A refused upgrade keeps what the session held. After a's failed table lock, a's record 7 still
// refuses c. After a's failed exclusive open, a still has a shared open, and that refuses c's
// exclusive open. Once a is the only session open, its exclusive open succeeds.
void TestTableLocks::refusedUpgradesKeepWhatWasHeld() {
    auto a = session(folder());
    auto b = session(folder());
    auto c = session(folder());
    QVERIFY(a && b && c);

    QVERIFY(a->lockRecord(7));
    QVERIFY(b->lockRecord(8));
    QCOMPARE(codeOf(a->lockTable()), kTableLocked);
    QVERIFY(!a->holdsTable());
    b->unlockRecord(8);
    QCOMPARE(codeOf(c->lockTable()), kTableLocked);
    QCOMPARE(codeOf(c->lockRecord(7)), kRecordLocked);

    QVERIFY(a->acquireOpen(false));
    QVERIFY(b->acquireOpen(false));
    QCOMPARE(codeOf(a->acquireOpen(true)), kTableInUseExclusive);
    QVERIFY(a->isOpen() && !a->isExclusive());
    b->releaseOpen();
    QCOMPARE(codeOf(c->acquireOpen(true)), kTableInUseExclusive);
    QVERIFY(a->acquireOpen(true));
    QVERIFY(a->acquireOpen(false)); // a shared request keeps it exclusive
    QVERIFY(a->isExclusive());
    QCOMPARE(codeOf(b->acquireOpen(false)), kTableInUseExclusive);
}

// Both ids are refused as not found. Because the refusals leave nothing held, a's table lock is
// granted afterwards.
void TestTableLocks::outOfRangeRecordIdIsRefused() {
    auto a = session(folder());
    QVERIFY(a);
    QCOMPARE(codeOf(a->lockRecord(-1)), kRecordNotFound);
    QCOMPARE(codeOf(a->lockRecord(std::numeric_limits<qint64>::max())), kRecordNotFound);
    QVERIFY(!a->holdsRecord(-1));
    QVERIFY(a->lockTable()); // the refused requests left nothing behind
}

// Session b uses the default settings, which keep retrying. A thread releases record 7 after 250
// ms, so b must succeed after at least about 200 ms. That shows b waited rather than failing or
// succeeding at once. The 5 second bound leaves room for slow machines.
void TestTableLocks::waitsForALockReleasedDuringRetries() {
    auto a = session(folder());
    auto b = session(folder(), LockSettings{});
    QVERIFY(a && b);
    QVERIFY(a->lockRecord(7));
    // The lambda uses a's session from a second thread. The join comes before the checks, so a is
    // still alive while the thread runs.
    std::thread releaser([&a] {
        std::this_thread::sleep_for(250ms);
        a->unlockRecord(7);
    });
    QElapsedTimer timer;
    timer.start();
    const Result<void> taken = b->lockRecord(7);
    const qint64 elapsed = timer.elapsed();
    releaser.join();
    QVERIFY2(taken, qPrintable(taken.message()));
    QVERIFY2(elapsed >= 200 && elapsed < 5000, qPrintable(QString::number(elapsed)));
}

void TestTableLocks::realSettingsGiveUpAfterAboutOneAndAHalfSeconds() {
    auto a = session(folder(), LockSettings{});
    auto b = session(folder(), LockSettings{});
    QVERIFY(a && b);
    QVERIFY(a->lockRecord(7));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(codeOf(b->lockRecord(7)), kRecordLocked);
    const qint64 elapsed = timer.elapsed();
    // A failing request under the default settings must wait at least 1450 ms. The 10 second bound
    // only catches a wait that never ends.
    QVERIFY2(elapsed >= 1450 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(!b->holdsRecord(7));
    QVERIFY(a->lockTable()); // the refused request left no share of the table behind
}

void TestTableLocks::otherProcess_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("code");
    QTest::newRow("record vs same record") << "record:7"
                                           << "record:7" << kRecordLocked;
    QTest::newRow("record vs other record") << "record:7"
                                            << "record:8" << 0;
    QTest::newRow("table vs record") << "table"
                                     << "record:7" << kTableLocked;
    QTest::newRow("record vs table") << "record:7"
                                     << "table" << kTableLocked;
    QTest::newRow("open vs exclusive") << "open"
                                       << "exclusive" << kTableInUseExclusive;
    QTest::newRow("exclusive vs open") << "exclusive"
                                       << "open" << kTableInUseExclusive;
}

void TestTableLocks::otherProcess() {
    QFETCH(QString, held);
    QFETCH(QString, wanted);
    QFETCH(int, code);
    LockHolder holder;
    QCOMPARE(holder.start(folder(), held), QStringLiteral("ready"));
    auto a = session(folder());
    QVERIFY(a);
    // The other process holds the lock, so the expected code tests locking between processes
    // rather than between sessions.
    QCOMPARE(codeOf(take(*a, wanted)), code);
    // After the child exits cleanly, its locks are gone and the same request succeeds.
    QVERIFY(holder.quit());
    QVERIFY(take(*a, wanted));
}

void TestTableLocks::killedProcessLeavesNoLock_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("wanted");
    QTest::newRow("record") << "record:7"
                            << "record:7";
    QTest::newRow("table") << "table"
                           << "table";
    QTest::newRow("exclusive open") << "exclusive"
                                    << "open";
}

void TestTableLocks::killedProcessLeavesNoLock() {
    QFETCH(QString, held);
    QFETCH(QString, wanted);
    LockHolder holder;
    QCOMPARE(holder.start(folder(), held), QStringLiteral("ready"));
    auto a = session(folder());
    QVERIFY(a);
    QVERIFY(!take(*a, wanted));
    // The kill gives the child no chance to release its lock, so the grant that follows shows the
    // lock went away with the process.
    holder.kill();
    QVERIFY(take(*a, wanted));
}

// A child sharing our open lock file would keep its locks after we drop them.
void TestTableLocks::locksAreNotInheritedByChildProcesses() {
    // Session a holds record 7 while the child starts, so the child could inherit a's open lock
    // file.
    auto a = session(folder());
    QVERIFY(a);
    QVERIFY(a->lockRecord(7));
    LockHolder holder;
    QCOMPARE(holder.start(folder(), QStringLiteral("record:8")), QStringLiteral("ready"));
    a.reset();
    auto b = session(folder());
    QVERIFY(b);
    // Record 7 is granted to b after a is gone, so the child did not keep a's lock.
    QVERIFY(b->lockRecord(7));
    QCOMPARE(codeOf(b->lockTable()), kTableLocked); // the child's record 8 still counts
    QVERIFY(holder.quit());
}

int main(int argc, char** argv) {
    // Runs in holder mode only when there are exactly four arguments and the switch comes first.
    // QCoreApplication and the suite are then never created.
    if (argc == 5 && qstrcmp(argv[1], kHolderSwitch) == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    QCoreApplication app(argc, argv);
    TestTableLocks suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_table_locks.moc"
