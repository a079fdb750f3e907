#ifndef _GNU_SOURCE
#define _GNU_SOURCE // F_OFD_SETLK
#endif

#include "engine/table_file_lock.h"

#include "engine/engine_codes.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tovik::engine {

namespace {

// Where SQLite keeps its locks in every database file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// One non-blocking request; true when granted.
bool setRange(int fd, off_t start, off_t length, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    lock.l_pid = 0; // required by OFD locks
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// As SQLite takes a shared lock: the pending byte first, so that a writer waiting to commit
// goes before new readers, then the shared range, then the pending byte is let go.
bool takeShared(int fd) {
    if (!setRange(fd, kPendingByte, 1, F_RDLCK))
        return false;
    const bool shared = setRange(fd, kSharedFirst, kSharedSize, F_RDLCK);
    setRange(fd, kPendingByte, 1, F_UNLCK);
    return shared;
}

} // namespace

Result<std::unique_ptr<TableFileReadLock>> TableFileReadLock::acquire(const QString& path,
                                                                      LockSettings settings) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(QStringLiteral("The file %1 cannot be read: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)),
                    kFolderError);
    }
    for (int attempt = 0;; ++attempt) {
        if (takeShared(fd))
            return std::unique_ptr<TableFileReadLock>(new TableFileReadLock(fd));
        if (attempt >= settings.retries)
            break;
        std::this_thread::sleep_for(settings.wait);
    }
    ::close(fd);
    return fail(QStringLiteral("The file %1 is being written by another program.")
                    .arg(QDir::toNativeSeparators(path)),
                kTableLocked);
}

TableFileReadLock::~TableFileReadLock() {
    ::close(m_fd); // closing the description releases its locks
}

} // namespace tovik::engine
