/*
 * Reads a named file in one pass, with checks on both sides of the read. The path is stat'ed and
 * refused unless it is a regular file. The opened descriptor is then fstat'ed and checked again,
 * since the name may point elsewhere by then. readToEnd reads at most one byte past the limit. A
 * second fstat and the byte count must both match the first fstat, or the bytes are thrown away.
 * The descriptor is closed on every path because every check after open runs inside one lambda.
 */
#include "util/whole_file.h"

#include "util/file_errors.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

namespace {

constexpr qint64 kChunk = 1024 * 1024;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

Failure readFailure(const QString& path, int error) {
    return fail(QStringLiteral("%1 cannot be read: %2.").arg(shown(path), fileErrorText(error)));
}

Result<void> checkRegular(const QString& path, const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return {};
    return fail(QStringLiteral("%1 is %2; only a regular file is read.")
                    .arg(shown(path), fileKindText(info.st_mode)),
                kNotRegularFile);
}

// Device and inode tell whether it is still the same file; size and modification time, down to the
// nanosecond, tell whether it was written meanwhile.
bool sameVersion(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

Failure changedFailure(const QString& path) {
    return fail(QStringLiteral("%1 changed while it was read (it is being written or was cut); "
                               "nothing was taken from it. Try again once the file is complete.")
                    .arg(shown(path)));
}

// Reads to the end of the file, at most limit bytes.
Result<QByteArray> readToEnd(int fd, const QString& path, qint64 limit) {
    QByteArray bytes;
    for (;;) {
        // Each pass asks for at most 1 MiB. room falls to zero once limit bytes are held, which
        // ends the read without asking for more.
        const qint64 room = std::min<qint64>(kChunk, limit - bytes.size());
        if (room <= 0)
            return bytes;
        const qsizetype at = bytes.size();
        // The array grows before the read and is cut back to what arrived, so a short read or a
        // failure leaves no unfilled bytes behind.
        bytes.resize(at + room);
        const ssize_t got = ::read(fd, bytes.data() + at, static_cast<size_t>(room));
        if (got < 0) {
            const int error = errno;
            bytes.resize(at);
            // An interrupted read is retried with the same room.
            if (error == EINTR)
                continue;
            return readFailure(path, error);
        }
        bytes.resize(at + got);
        if (got == 0)
            return bytes;
    }
}

} // namespace

Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::stat(name.constData(), &named) != 0)
        return readFailure(path, errno);
    if (auto regular = checkRegular(path, named); !regular)
        return regular.failure();
    // Without O_NONBLOCK a pipe put in the file's place meanwhile would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return readFailure(path, errno);
    struct stat before {};
    const bool examined = ::fstat(fd, &before) == 0;
    // errno is kept at once, before later calls can overwrite it.
    const int examineError = errno;
    const auto result = [&]() -> Result<QByteArray> {
        if (!examined)
            return readFailure(path, examineError);
        if (auto regular = checkRegular(path, before); !regular)
            return regular.failure();
        if (before.st_size > maxBytes)
            return fail(QStringLiteral("%1 is larger than %2 MiB; split it into smaller files.")
                            .arg(shown(path))
                            .arg(maxBytes / (1024 * 1024)),
                        kFileTooLarge);
        // One byte more than allowed tells a file that grew past the limit apart.
        Result<QByteArray> bytes = readToEnd(fd, path, maxBytes + 1);
        if (!bytes)
            return bytes;
        struct stat after {};
        if (::fstat(fd, &after) != 0)
            return readFailure(path, errno);
        // With maxBytes at 10 MiB, a 4 MiB file that grows to 12 MiB during the read yields 10 MiB
        // plus one byte. That count differs from the 4 MiB seen before, so the read is refused.
        if (!sameVersion(before, after) || bytes->size() != before.st_size)
            return changedFailure(path);
        return bytes;
    }();
    ::close(fd);
    return result;
}

} // namespace tovik
