#include "backup/pending_file.h"

#include "util/disk_sync.h"
#include "util/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <unistd.h>

namespace tovik::archive {

namespace {

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

PendingFile::PendingFile(QString finalPath)
    : m_finalPath(std::move(finalPath))
    , m_file(QFileInfo(m_finalPath).absoluteDir().filePath(QStringLiteral(".tovik-XXXXXX"))) {}

bool PendingFile::open() {
    return m_file.open() && makeOpenFilePrivate(m_file).ok();
}

bool PendingFile::sync() {
    if (!m_file.isOpen())
        return !m_file.fileName().isEmpty();
    const bool synced = m_file.flush() && ::fsync(m_file.handle()) == 0;
    m_file.close();
    return synced;
}

bool PendingFile::putInPlace() {
    // The file keeps the owner-only mode it was made with, whatever the replaced file had.
    const QFileInfo existing(m_finalPath);
    std::error_code error;
    std::filesystem::rename(nativePath(m_file.fileName()), nativePath(m_finalPath), error);
    if (error)
        return false;
    m_file.setAutoRemove(false);
    // The rename is only durable once the folder that holds it is synced.
    return syncToDisk(existing.absolutePath(), true).ok();
}

} // namespace tovik::archive
