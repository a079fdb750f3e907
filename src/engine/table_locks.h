#pragma once

#include "util/result.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <set>

namespace tovik::engine {

// How long a lock request waits for another holder: one try, then `retries` more tries `wait`
// apart. A request that still conflicts after that fails with the conflict's code.
struct LockSettings {
    int retries = 15;
    std::chrono::milliseconds wait{100};
};

// The locks one session holds on one table, between processes and between sessions of one
// process. Every table has a lock file `<database folder>/.locks/<table>.lck` that is never
// written, only locked by byte ranges with open-file-description locks: those belong to the open
// file, so two objects of one process conflict exactly as two processes do, and every lock
// disappears when the object is destroyed or the process ends, however it ends.
//
// Failures carry the engine codes: kTableInUseExclusive (11013) for the open locks,
// kTableLocked (10241) and kRecordLocked (10258) for the others, kFolderError (9219) when the
// lock file cannot be made or locked at all. Not thread-safe: one object serves one session.
class TableLockFile {
public:
    static Result<std::unique_ptr<TableLockFile>>
    open(const QString& databaseFolder, const QString& tableName, LockSettings settings = {});
    ~TableLockFile();
    TableLockFile(const TableLockFile&) = delete;
    TableLockFile& operator=(const TableLockFile&) = delete;

    // Marks the table as open by this session: shared, or exclusive (only while nobody else has
    // it open). A shared request while this session holds it exclusively keeps it exclusive; an
    // exclusive request while it holds it shared upgrades it, and keeps it shared when that fails.
    Result<void> acquireOpen(bool exclusive);
    void releaseOpen();
    bool isOpen() const { return m_open != OpenMode::None; }
    bool isExclusive() const { return m_open == OpenMode::Exclusive; }

    // Fails with 10241 while another holder has the table locked or holds any record lock.
    Result<void> lockTable();
    void unlockTable();
    bool holdsTable() const { return m_tableLocked; }

    // Fails with 10258 while another holder has the record, with 10241 while another holder has
    // the table locked. Locking a record already held succeeds; unlocking one not held is harmless.
    Result<void> lockRecord(qint64 id);
    void unlockRecord(qint64 id);
    bool holdsRecord(qint64 id) const { return m_records.count(id) != 0; }

    const QString& tableName() const { return m_tableName; }
    const QString& lockFilePath() const { return m_path; }

private:
    enum class OpenMode { None, Shared, Exclusive };

    TableLockFile(int fd, QString tableName, QString path, LockSettings settings);
    int takeWithRetries(qint64 offset, short type) const;
    Failure systemFailure(int error) const;
    Failure tableLocked() const;

    int m_fd = -1;
    QString m_tableName;
    QString m_path;
    LockSettings m_settings;
    OpenMode m_open = OpenMode::None;
    bool m_tableLocked = false;
    std::set<qint64> m_records;
};

} // namespace tovik::engine
