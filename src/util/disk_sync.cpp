/*
 * Opens a path read-only, calls fsync on it and closes it again, returning a failure that names
 * the path and the system error.
 */
#include "util/disk_sync.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovik {

Result<void> syncToDisk(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) {
        // errno is saved at once, before the QString and QDir calls can change it.
        const int error = errno;
        return fail(QStringLiteral("%1 could not be opened to write it to disk: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
    }
    const int rc = ::fsync(fd);
    // errno is read before close, which may overwrite it; the result of close is not checked.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        return fail(QStringLiteral("%1 could not be written to disk: %2.")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
    return {};
}

} // namespace tovik
