#pragma once

#include "engine/table_locks.h"
#include "util/result.h"

#include <QString>
#include <memory>

namespace tovik::engine {

// Holds a table file as a reading SQLite connection does (a read lock on the bytes SQLite uses
// for its shared lock), so that no writer in any process can commit to the file while it is
// copied whole. SQLite's own locks are POSIX record locks; an open-file-description lock
// conflicts with them, so this needs no connection and no key.
class TableFileReadLock {
public:
    // Waits as the table locks do while a writer is committing; then fails with kTableLocked.
    static Result<std::unique_ptr<TableFileReadLock>> acquire(const QString& path,
                                                              LockSettings settings = {});
    ~TableFileReadLock();
    TableFileReadLock(const TableFileReadLock&) = delete;
    TableFileReadLock& operator=(const TableFileReadLock&) = delete;

private:
    explicit TableFileReadLock(int fd)
        : m_fd(fd) {}
    int m_fd;
};

} // namespace tovik::engine
