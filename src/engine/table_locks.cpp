#ifndef _GNU_SOURCE
#define _GNU_SOURCE // F_OFD_SETLK
#endif

#include "engine/table_locks.h"

#include "engine/engine_codes.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifndef F_OFD_SETLK
#error "Table locks need open-file-description locks (F_OFD_SETLK)."
#endif

namespace tovik::engine {

namespace {

// Byte map of a lock file. Byte 0: read lock while the table is open, write lock while it is open
// exclusively. Byte 1: write lock while the table is locked; read lock while the holder has at
// least one record locked, so table and record locks exclude each other. Record `id`: the byte
// 2^32 + id, far above the fixed bytes.
constexpr qint64 kOpenByte = 0;
constexpr qint64 kTableByte = 1;
constexpr qint64 kFirstRecordByte = qint64(1) << 32;
constexpr qint64 kLargestRecordId = std::numeric_limits<qint64>::max() - kFirstRecordByte;

// One non-blocking request on one byte; 0 or the errno. EAGAIN/EACCES mean another holder.
int setByteLock(int fd, qint64 offset, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    lock.l_pid = 0; // required by OFD locks
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool isConflict(int error) {
    return error == EAGAIN || error == EACCES;
}

// Lock file names come from table names; a name that could leave the lock folder is refused.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

Result<void> makeLockFolder(const QString& folder) {
    // Only the lock folder is made: a missing database folder is a failure, not created here.
    if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir())
        return fail(QStringLiteral("The lock folder \"%1\" could not be created: the database "
                                   "folder does not exist.")
                        .arg(QDir::toNativeSeparators(folder)),
                    kFolderError);
    if (auto made = makePrivateFolder(folder); !made)
        return fail(made.message(), kFolderError);
    return {};
}

} // namespace

Result<std::unique_ptr<TableLockFile>> TableLockFile::open(const QString& databaseFolder,
                                                           const QString& tableName,
                                                           LockSettings settings) {
    if (!isPlainName(tableName))
        return fail(QStringLiteral("\"%1\" is not a valid table name.").arg(tableName),
                    kTableNotFound);
    const QString folder = QDir(databaseFolder).filePath(QStringLiteral(".locks"));
    if (auto made = makeLockFolder(folder); !made)
        return made.failure();
    // Folded to lower case: two spellings of one name must share one lock file; a spurious
    // conflict between two tables whose names differ only in case is the safe side.
    const QString path = QDir(folder).filePath(tableName.toLower() + QStringLiteral(".lck"));
    // Close-on-exec: a child process sharing the open file would keep our locks alive.
    if (auto created = createPrivateFile(path); !created)
        return fail(created.message(), kFolderError);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return fail(QStringLiteral("The lock file \"%1\" could not be opened: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)),
                    kFolderError);
    }
    settings.retries = std::max(settings.retries, 0);
    return std::unique_ptr<TableLockFile>(new TableLockFile(fd, tableName, path, settings));
}

TableLockFile::TableLockFile(int fd, QString tableName, QString path, LockSettings settings)
    : m_fd(fd)
    , m_tableName(std::move(tableName))
    , m_path(std::move(path))
    , m_settings(settings) {}

TableLockFile::~TableLockFile() {
    ::close(m_fd); // drops every lock of this open file
}

// One try, then the configured retries while another holder has the byte.
int TableLockFile::takeWithRetries(qint64 offset, short type) const {
    for (int attempt = 0;; ++attempt) {
        const int error = setByteLock(m_fd, offset, type);
        if (!isConflict(error) || attempt >= m_settings.retries)
            return error;
        std::this_thread::sleep_for(m_settings.wait);
    }
}

Failure TableLockFile::systemFailure(int error) const {
    return fail(QStringLiteral("The lock file of table %1 could not be locked: %2.")
                    .arg(m_tableName, qt_error_string(error)),
                kFolderError);
}

Failure TableLockFile::tableLocked() const {
    return fail(QStringLiteral("Table %1 is locked by another user.").arg(m_tableName),
                kTableLocked);
}

Result<void> TableLockFile::acquireOpen(bool exclusive) {
    if (m_open == OpenMode::Exclusive || (m_open == OpenMode::Shared && !exclusive))
        return {};
    if (exclusive) {
        // Whoever has the table open usually keeps it so for long: waiting would gain nothing.
        const int error = setByteLock(m_fd, kOpenByte, F_WRLCK);
        if (isConflict(error))
            return fail(QStringLiteral("Table %1 cannot be opened exclusively because another "
                                       "user is using it.")
                            .arg(m_tableName),
                        kTableInUseExclusive);
        if (error != 0)
            return systemFailure(error);
        m_open = OpenMode::Exclusive;
        return {};
    }
    const int error = takeWithRetries(kOpenByte, F_RDLCK);
    if (isConflict(error))
        return fail(QStringLiteral("Table %1 cannot be opened because another user is using it "
                                   "exclusively.")
                        .arg(m_tableName),
                    kTableInUseExclusive);
    if (error != 0)
        return systemFailure(error);
    m_open = OpenMode::Shared;
    return {};
}

void TableLockFile::releaseOpen() {
    if (m_open == OpenMode::None)
        return;
    setByteLock(m_fd, kOpenByte, F_UNLCK);
    m_open = OpenMode::None;
}

Result<void> TableLockFile::lockTable() {
    if (m_tableLocked)
        return {};
    // Holding records, this turns our own read lock into the write lock; a refusal leaves the
    // read lock in place.
    const int error = takeWithRetries(kTableByte, F_WRLCK);
    if (isConflict(error))
        return tableLocked();
    if (error != 0)
        return systemFailure(error);
    m_tableLocked = true;
    return {};
}

void TableLockFile::unlockTable() {
    if (!m_tableLocked)
        return;
    // Records still held keep their share of byte 1.
    setByteLock(m_fd, kTableByte, m_records.empty() ? F_UNLCK : F_RDLCK);
    m_tableLocked = false;
}

Result<void> TableLockFile::lockRecord(qint64 id) {
    if (id < 0 || id > kLargestRecordId)
        return fail(
            QStringLiteral("Record %1 of table %2 does not exist.").arg(id).arg(m_tableName),
            kRecordNotFound);
    if (holdsRecord(id))
        return {};
    // Our own table lock already covers byte 1; a read lock now would weaken it.
    const bool needsShare = m_records.empty() && !m_tableLocked;
    if (needsShare) {
        const int error = takeWithRetries(kTableByte, F_RDLCK);
        if (isConflict(error))
            return tableLocked();
        if (error != 0)
            return systemFailure(error);
    }
    const int error = takeWithRetries(kFirstRecordByte + id, F_WRLCK);
    if (error != 0) {
        if (needsShare)
            setByteLock(m_fd, kTableByte, F_UNLCK);
        if (!isConflict(error))
            return systemFailure(error);
        return fail(QStringLiteral("Record %1 of table %2 is locked by another user.")
                        .arg(id)
                        .arg(m_tableName),
                    kRecordLocked);
    }
    m_records.insert(id);
    return {};
}

void TableLockFile::unlockRecord(qint64 id) {
    if (m_records.erase(id) == 0)
        return;
    setByteLock(m_fd, kFirstRecordByte + id, F_UNLCK);
    if (m_records.empty() && !m_tableLocked)
        setByteLock(m_fd, kTableByte, F_UNLCK);
}

} // namespace tovik::engine
