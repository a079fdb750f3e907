#pragma once

#include "util/result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The one way the programs write a file whole or not at all: a new file made beside the target
// with O_EXCL (owner-only, 0600), filled, synced and renamed over the target, then the folder
// synced. Until the rename the target stays as it was; a file that is dropped takes its
// temporary file with it.
//
// A file written at a person's request may be named anywhere, so the target is checked first:
// it is a regular file or nothing, never a symbolic link, a folder, a device, a FIFO or a
// socket; in a shared folder (sticky and writable by all) it is not another user's file, and the
// path does not pass through another user's link there (as the kernel's protected-links rules
// say, whether or not they are on).
namespace tovik {

// Why the file cannot be written in place of what the path names now; success when it can.
Result<void> checkWriteTarget(const QString& path);

// Writes every byte to the descriptor, through short writes and interruptions; the failure says
// what happened ("The disk is full").
Result<void> writeAll(int fd, QByteArrayView bytes);

class ReplacementFile {
public:
    explicit ReplacementFile(QString target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Checks the target and makes the temporary file. The failures name the target.
    Result<void> open();
    Result<void> write(QByteArrayView bytes);
    Result<void> setModificationTime(const QDateTime& time);
    // Syncs the contents to the disk and closes the file.
    Result<void> sync();
    // Checks the target again and renames the synced file over it.
    Result<void> putInPlace();
    // sync() and putInPlace().
    Result<void> commit();

    const QString& target() const { return m_target; }

private:
    Failure failure(const QString& reason) const;
    Result<void> failWith(int error);
    void closeFile();

    QString m_target;
    QString m_name; // the target's name in its folder
    QString m_temporary;
    int m_folder = -1;
    int m_fd = -1;
    bool m_placed = false;
};

} // namespace tovik
