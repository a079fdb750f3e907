/*
 * Marks a file as archived by storing its modification time, in milliseconds since the epoch, as a
 * decimal string in an extended attribute. clearArchiveAttribute writes that stamp, and
 * hasArchiveAttribute reports the file as changed whenever the stored value differs from the
 * current one.
 */
#include "backup/archive_attribute.h"

#include <QFile>
#include <QFileInfo>
#include <sys/xattr.h>

namespace tovik::archive {

namespace {

constexpr const char* kAttributeName = "user.tovik.archived";

QByteArray modificationStamp(const QString& path) {
    return QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}

} // namespace

bool hasArchiveAttribute(const QString& path) {
    char stored[32] = {};
    const ssize_t length =
        ::getxattr(QFile::encodeName(path).constData(), kAttributeName, stored, sizeof stored);
    // A failed read counts as changed. That covers no attribute, no support for attributes, or a
    // value longer than 32 bytes.
    if (length <= 0)
        return true;
    return QByteArray(stored, length) != modificationStamp(path);
}

void clearArchiveAttribute(const QString& path) {
    const QByteArray stamp = modificationStamp(path);
    ::setxattr(QFile::encodeName(path).constData(), kAttributeName, stamp.constData(),
               static_cast<size_t>(stamp.size()), 0);
}

} // namespace tovik::archive
