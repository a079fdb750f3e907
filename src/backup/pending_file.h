#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written under a temporary name in its final folder and renamed over its final name
// only when whole. Until then the final name, and a file already there, stay as they are; a
// pending file that is dropped takes its temporary file with it.
namespace tovik::archive {

class PendingFile {
public:
    explicit PendingFile(QString finalPath);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file (readable and writable by the owner only).
    bool open();
    QFileDevice& device() { return m_file; }
    const QString& finalPath() const { return m_finalPath; }

    // Flushes the contents, syncs them to the disk and closes the file (a closed file is
    // synced already).
    bool sync();
    // Renames the synced file over the final name (taking the permissions of a file already
    // there) and syncs the folder.
    bool putInPlace();

private:
    QString m_finalPath;
    QTemporaryFile m_file;
};

} // namespace tovik::archive
