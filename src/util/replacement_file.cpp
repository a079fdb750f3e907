#include "util/replacement_file.h"

#include "util/file_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr int kNameAttempts = 100;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Sticky and writable by everyone, as /tmp: other users may plant names in it.
bool isSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// An entry of a shared folder that belongs neither to this user nor to the folder's owner was
// planted by someone else (the kernel's protected_symlinks and protected_regular rules).
bool plantedInSharedFolder(const struct stat& entry, const struct stat& folder) {
    return isSharedFolder(folder) && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// The folders of the path, outermost first, each checked before it is followed: a link of
// another user in a shared folder is refused. A link is followed to where it leads, so the
// folders after it are checked where they really are.
Result<void> checkFolderPath(const QString& folder) {
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString next = QDir(at).filePath(part);
        struct stat entry {};
        if (::lstat(native(next).constData(), &entry) != 0)
            return {}; // opening the folder says what is missing
        if (S_ISLNK(entry.st_mode)) {
            struct stat holder {};
            if (::stat(native(at).constData(), &holder) == 0 &&
                plantedInSharedFolder(entry, holder))
                return fail(QStringLiteral("The path %1 passes through %2, a symbolic link of "
                                           "another user in a shared folder; it is not followed.")
                                .arg(shown(folder), shown(next)));
            const QString real = QFileInfo(next).canonicalFilePath();
            if (real.isEmpty())
                return {};
            at = real;
            continue;
        }
        at = next;
    }
    return {};
}

// The target as the folder holds it now (a link is not followed): refused unless it is absent
// or a regular file this user may replace. `existed` tells which.
Result<void> checkEntry(const QString& path, const struct stat* entry, const struct stat& folder) {
    if (!entry)
        return {};
    if (S_ISLNK(entry->st_mode))
        return fail(QStringLiteral("%1 is a symbolic link; files are not written through links. "
                                   "Name the file itself.")
                        .arg(shown(path)));
    if (!S_ISREG(entry->st_mode))
        return fail(QStringLiteral("%1 is %2, not a regular file; it is not replaced.")
                        .arg(shown(path), fileKindText(entry->st_mode)));
    if (plantedInSharedFolder(*entry, folder))
        return fail(QStringLiteral("%1 belongs to another user in a shared folder; it is not "
                                   "replaced.")
                        .arg(shown(path)));
    return {};
}

Result<void> checkTarget(const QString& path, int folderFd, const QString& name, bool& existed) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return fail(fileErrorText(errno));
    struct stat entry {};
    if (::fstatat(folderFd, native(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return fail(QStringLiteral("%1 cannot be examined: %2.")
                            .arg(shown(path), fileErrorText(error)));
        existed = false;
        return {};
    }
    existed = true;
    return checkEntry(path, &entry, folder);
}

// The folder and the name in it that a path names; the name is empty for a folder ("dir/").
std::pair<QString, QString> splitPath(const QString& path) {
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('/')) || info.fileName() == QLatin1String(".") ||
        info.fileName() == QLatin1String(".."))
        return {info.absoluteFilePath(), QString()};
    return {info.absolutePath(), info.fileName()};
}

int openFolder(const QString& folder) {
    return ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

Result<void> writeAll(int fd, QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(fileErrorText(errno));
        }
        if (written == 0)
            return fail(fileErrorText(0));
        at += written;
        left -= written;
    }
    return {};
}

Result<void> checkWriteTarget(const QString& path) {
    const auto [folder, name] = splitPath(path);
    if (name.isEmpty())
        return fail(QStringLiteral("%1 is a folder; name a file.").arg(shown(path)));
    if (auto through = checkFolderPath(folder); !through)
        return through;
    const int folderFd = openFolder(folder);
    if (folderFd < 0)
        return fail(QStringLiteral("The folder %1 cannot be opened: %2.")
                        .arg(shown(folder), fileErrorText(errno)));
    bool existed = false;
    Result<void> checked = checkTarget(path, folderFd, name, existed);
    ::close(folderFd);
    return checked;
}

ReplacementFile::ReplacementFile(QString target)
    : m_target(std::move(target)) {}

ReplacementFile::~ReplacementFile() {
    closeFile();
    if (!m_placed && !m_temporary.isEmpty())
        ::unlinkat(m_folder, native(m_temporary).constData(), 0);
    if (m_folder >= 0)
        ::close(m_folder);
}

Failure ReplacementFile::failure(const QString& reason) const {
    return fail(QStringLiteral("%1 could not be written: %2.").arg(shown(m_target), reason));
}

Result<void> ReplacementFile::failWith(int error) {
    return failure(fileErrorText(error));
}

void ReplacementFile::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

Result<void> ReplacementFile::open() {
    const auto [folder, name] = splitPath(m_target);
    if (name.isEmpty())
        return fail(QStringLiteral("%1 is a folder; name a file.").arg(shown(m_target)));
    if (auto through = checkFolderPath(folder); !through)
        return through;
    m_name = name;
    m_folder = openFolder(folder);
    if (m_folder < 0)
        return fail(QStringLiteral("The folder %1 cannot be opened: %2.")
                        .arg(shown(folder), fileErrorText(errno)));
    bool existed = false;
    if (auto checked = checkTarget(m_target, m_folder, m_name, existed); !checked)
        return checked;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate =
            QStringLiteral(".tovik-%1")
                .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 10, 36,
                     QLatin1Char('0'));
        m_fd = ::openat(m_folder, native(candidate).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (m_fd >= 0) {
            m_temporary = candidate;
            break;
        }
        if (errno != EEXIST)
            return failWith(errno);
    }
    if (m_fd < 0)
        return failWith(EEXIST);
    // The umask may have taken the owner's bits too.
    if (::fchmod(m_fd, kFileMode) != 0)
        return failWith(errno);
    return {};
}

Result<void> ReplacementFile::write(QByteArrayView bytes) {
    if (m_fd < 0)
        return failure(QStringLiteral("the file is not open"));
    if (auto written = writeAll(m_fd, bytes); !written)
        return failure(written.message());
    return {};
}

Result<void> ReplacementFile::setModificationTime(const QDateTime& time) {
    if (m_fd < 0 || !time.isValid())
        return {};
    const qint64 ms = time.toMSecsSinceEpoch();
    const timespec times[2] = {{0, UTIME_OMIT}, {ms / 1000, (ms % 1000) * 1000000}};
    if (::futimens(m_fd, times) != 0)
        return failWith(errno);
    return {};
}

Result<void> ReplacementFile::sync() {
    if (m_fd < 0)
        return m_temporary.isEmpty() ? failure(QStringLiteral("the file is not open"))
                                     : Result<void>{};
    const int synced = ::fsync(m_fd);
    const int syncError = errno;
    // Some file systems say only at close that the data did not fit.
    const int closed = ::close(m_fd);
    const int closeError = errno;
    m_fd = -1;
    if (synced != 0)
        return failWith(syncError);
    if (closed != 0)
        return failWith(closeError);
    return {};
}

Result<void> ReplacementFile::putInPlace() {
    if (m_temporary.isEmpty() || m_fd >= 0)
        return failure(QStringLiteral("the file is not complete"));
    // What the name holds may have changed while the file was written.
    bool existsNow = false;
    if (auto checked = checkTarget(m_target, m_folder, m_name, existsNow); !checked)
        return checked;
    const QByteArray from = native(m_temporary);
    const QByteArray to = native(m_name);
    // A name that was free must still be free: something put there meanwhile is not replaced.
    int renamed = -1;
    if (!existsNow) {
        renamed =
            ::renameat2(m_folder, from.constData(), m_folder, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EEXIST)
            return failure(QStringLiteral("a file appeared under its name while it was written"));
    }
    if (renamed != 0)
        renamed = ::renameat(m_folder, from.constData(), m_folder, to.constData());
    if (renamed != 0)
        return failWith(errno);
    m_placed = true;
    // The rename is durable only once the folder that holds it is synced.
    if (::fsync(m_folder) != 0)
        return failWith(errno);
    return {};
}

Result<void> ReplacementFile::commit() {
    if (auto synced = sync(); !synced)
        return synced;
    return putInPlace();
}

} // namespace tovik
