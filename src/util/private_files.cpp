/*
 * Restricts the program's folders and files to their owner through POSIX calls. removeOthersAccess
 * is the shared path for entries that already exist: it judges the entry with lstat, skips links,
 * entries of other users and entries already closed to others, and keeps only the owner's bits.
 * New entries get an exact mode instead. Folders are made with mkdir and then setMode, so the
 * umask cannot leave them narrower than 0700. New files are made with O_EXCL and fchmod. Whole
 * contents are written through ReplacementFile by calling open, write and commit in that order.
 */
#include "util/private_files.h"

#include "util/replacement_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

Failure modeFailure(const QString& path, int error) {
    return fail(QStringLiteral("The permissions of %1 could not be restricted to its owner: %2.")
                    .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
}

// chmod follows links: a link is left alone, and only a wider mode is changed.
Result<void> setMode(const QString& path, mode_t mode) {
    // lstat sees a link itself; chmod on it would change its target, so links are skipped. An
    // unchanged mode saves the call.
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return modeFailure(path, errno);
    if (S_ISLNK(info.st_mode) || (info.st_mode & 07777) == mode)
        return {};
    // Example: mkdir(0700) under umask 0277 leaves 0500, which is then widened back to 0700.
    if (::chmod(native(path).constData(), mode) != 0)
        return modeFailure(path, errno);
    return {};
}

// Takes the group's and others' bits off, and nothing else: a file the user made read-only
// stays read-only. Another user's entry is theirs to set, even for root.
Result<void> removeOthersAccess(const QString& path) {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return modeFailure(path, errno);
    // The mask covers the set-id and sticky bits and every group and other bit. For example, 0644
    // becomes 0600 and 04755 becomes 0700, while 0400 gives 0 under the mask and is not touched,
    // so it stays read-only.
    if (S_ISLNK(info.st_mode) || (info.st_mode & 07077) == 0 || info.st_uid != ::geteuid())
        return {};
    if (::chmod(native(path).constData(), info.st_mode & 0700) != 0)
        return modeFailure(path, errno);
    return {};
}

Result<void> makeOneFolder(const QString& path) {
    if (::mkdir(native(path).constData(), kFolderMode) != 0) {
        const int error = errno;
        // A folder already in place, for instance made meanwhile, is success; a file in its place
        // fails with the mkdir error.
        if (error == EEXIST && QFileInfo(path).isDir())
            return {};
        return fail(QStringLiteral("The folder %1 could not be created: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
    }
    // The umask may have taken bits off the owner too.
    return setMode(path, kFolderMode);
}

// Keeps the first failure, goes on with the rest.
void keepFirst(Result<void>& first, Result<void> next) {
    if (first && !next)
        first = std::move(next);
}

} // namespace

Result<void> makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // An existing folder is returned without touching its mode.
    if (QFileInfo(clean).isDir())
        return {};
    QStringList missing;
    // The loop walks up to the first ancestor that exists, prepending each one, so creation runs
    // outermost first. Example: with /a present, /a/b/c gives [/a/b, /a/b/c]. The root, whose
    // parent is itself, ends the walk.
    for (QString at = clean; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    // Nothing is missing, yet the path is not a folder, so a non-folder occupies the path.
    if (missing.isEmpty())
        return fail(QStringLiteral("The folder %1 could not be created: a file is in its place.")
                        .arg(QDir::toNativeSeparators(clean)));
    // The loop stops at the first folder that cannot be made; folders made before it remain.
    for (const QString& folder : missing) {
        if (auto made = makeOneFolder(folder); !made)
            return made;
    }
    return {};
}

Result<void> makeFolderPrivate(const QString& path) {
    return removeOthersAccess(path);
}

Result<void> makeFilePrivate(const QString& path) {
    return removeOthersAccess(path);
}

Result<void> makeOpenFilePrivate(QFileDevice& file) {
    // Qt sets exactly owner read and write; the failure text is the device's own errorString.
    if (file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    return fail(QStringLiteral("The permissions of %1 could not be restricted to its owner: %2.")
                    .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

Result<void> writePrivateFile(const QString& path, const QByteArray& bytes) {
    // Each step returns at its first failure; ReplacementFile's destructor then removes the
    // temporary file that was never put in place.
    ReplacementFile file(path);
    if (auto opened = file.open(); !opened)
        return opened;
    if (auto written = file.write(bytes); !written)
        return written;
    return file.commit();
}

Result<void> createPrivateFile(const QString& path) {
    // O_CREAT with O_EXCL fails on any existing name, even a link, and that case is taken as
    // success without touching what is there.
    const int fd =
        ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            return {};
        return fail(QStringLiteral("The file %1 could not be created: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
    }
    // errno is captured before close, which could change it.
    const bool restricted = ::fchmod(fd, kFileMode) == 0;
    const int error = errno;
    ::close(fd);
    if (!restricted)
        return modeFailure(path, error);
    return {};
}

Result<void> makeTreePrivate(const QString& folder) {
    // The root is tightened first, then every entry below it. QDirIterator does not enter linked
    // folders, and links are skipped, so failures are collected without stopping the walk.
    Result<void> result = makeFolderPrivate(folder);
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isSymLink())
            continue;
        keepFirst(result, removeOthersAccess(entry.filePath()));
    }
    return result;
}

} // namespace tovik
