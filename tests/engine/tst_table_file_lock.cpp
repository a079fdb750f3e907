/*
 * Checks TableFileReadLock against a real SQLite file, using a fresh file with one empty table for
 * each test. The lock is refused with kTableLocked while another connection holds an open write
 * transaction. While the lock is held, a writer gets SQLITE_BUSY and a reader still succeeds. A
 * missing file is reported as kFolderError.
 */
#include "engine/engine_codes.h"
#include "engine/table_file_lock.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace tovik;
using namespace tovik::engine;

namespace {

// Runs the SQL with no row callback and no error text, so the tests compare only the SQLite result
// code.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

// The read lock that keeps writers from committing while a table file is copied: it waits for a
// commit under way, and a writer cannot commit while it is held.
class TestTableFileLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("BdPpal.dat"));
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &m_db), SQLITE_OK);
        QCOMPARE(exec(m_db, "create table t (x integer)"), SQLITE_OK);
    }
    void cleanup() {
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile::remove(m_path);
    }

    void aCommitUnderWayIsWaitedFor() {
        // "begin exclusive" takes the write lock at once, and the insert then stays uncommitted,
        // so the lock request below meets a commit that is still under way.
        QCOMPARE(exec(m_db, "begin exclusive; insert into t values (1)"), SQLITE_OK);
        const auto refused = TableFileReadLock::acquire(m_path, LockSettings{0, {}});
        QVERIFY(!refused);
        QCOMPARE(refused.failure().code, kTableLocked);
        QCOMPARE(exec(m_db, "commit"), SQLITE_OK);
        // The same request succeeds once the commit is done. The returned lock is a temporary, so
        // it is released again at the end of this statement.
        QVERIFY(TableFileReadLock::acquire(m_path, LockSettings{0, {}}));
    }

    void noWriterCommitsWhileItIsHeld() {
        {
            // The lock lives only inside this block. Leaving the block releases it, which is why
            // the same insert succeeds after the block.
            const auto held = TableFileReadLock::acquire(m_path, LockSettings{0, {}});
            QVERIFY(held);
            // No busy handler is set on this connection, so the insert does not wait and fails
            // with SQLITE_BUSY straight away.
            QCOMPARE(exec(m_db, "insert into t values (2)"), SQLITE_BUSY);
            // Readers go on reading.
            QCOMPARE(exec(m_db, "select count(*) from t"), SQLITE_OK);
        }
        QCOMPARE(exec(m_db, "insert into t values (2)"), SQLITE_OK);
    }

    void aMissingFileIsAFailure() {
        // The file is never created in the temporary folder. Its absence is reported as a folder
        // error, not as a lock conflict.
        const auto missing = TableFileReadLock::acquire(m_dir.filePath(QStringLiteral("none")));
        QVERIFY(!missing);
        QCOMPARE(missing.failure().code, kFolderError);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
};

QTEST_GUILESS_MAIN(TestTableFileLock)
#include "tst_table_file_lock.moc"
