/*
 * Turns an errno value or an st_mode into the short phrases used in file-error sentences, with the
 * program's own wording for the common causes and the system's text for every other code.
 */
#include "util/file_errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace tovik {

// Some codes share one text (EACCES and EPERM both give the permission phrase), and any code not
// listed here is passed to qt_error_string for the system's own wording.
QString fileErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("The disk is full");
    case EDQUOT:
        return QStringLiteral("The disk space allowed to this user is used up");
    case EFBIG:
        return QStringLiteral("The file is larger than the allowed size");
    case EROFS:
        return QStringLiteral("The disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission is denied");
    case EIO:
        return QStringLiteral("The disk could not be read or written (input/output error)");
    case ENOENT:
        return QStringLiteral("The file or its folder does not exist");
    case ENOTDIR:
        return QStringLiteral("A part of the path is not a folder");
    case EISDIR:
        return QStringLiteral("It is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("The name is too long");
    case ELOOP:
        return QStringLiteral("The path is or passes through a symbolic link that is refused");
    case EXDEV:
        return QStringLiteral("The file and its new place are on different disks");
    case EPIPE:
        return QStringLiteral("The reader of the output has ended");
    // Zero means no errno was set, which is what a write that stopped short leaves behind, so the
    // text names the short write instead of giving an empty cause.
    case 0:
        return QStringLiteral("The file could not be written whole");
    default:
        return qt_error_string(error);
    }
}

// A mode matching none of the type macros below gives "not a file".
QString fileKindText(mode_t mode) {
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a file");
}

} // namespace tovik
