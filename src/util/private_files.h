#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>

class QFileDevice;

// The program's folders and files are its owner's alone: tables, options, the error log,
// backups and temporary files hold secrets (and the built-in table key ships with the program),
// so every folder the program makes is 0700 and every file it writes 0600, whatever the umask.
namespace tovik {

// Creates the folder and any missing parent, each one it creates 0700. A folder that already
// exists is left as it is (it may be one the user chose, such as a backup destination).
Result<void> makePrivateFolder(const QString& path);

// Takes every bit of the group and others (and set-id bits) off an existing folder or file of
// this user; the owner's bits stay, so a file the user made read-only stays so. Another user's
// entry is left as it is.
Result<void> makeFolderPrivate(const QString& path);
Result<void> makeFilePrivate(const QString& path);

// Sets 0600 on an open file (a QFile, the temporary file behind a QSaveFile) before anything is
// written to it.
Result<void> makeOpenFilePrivate(QFileDevice& file);

// Writes the bytes as the whole new content of a 0600 file through a ReplacementFile
// (util/replacement_file.h): a failure leaves the old file as it was, and a target that is a
// link, a device or another user's file in a shared folder is refused. The failure names the
// path.
Result<void> writePrivateFile(const QString& path, const QByteArray& bytes);

// Creates an empty 0600 file where none exists, so that a library which then fills it (SQLite)
// keeps that mode; an existing file is left alone.
Result<void> createPrivateFile(const QString& path);

// Tightens a whole tree the same way: nothing in it is left to the group or others. Links are
// not followed, so nothing outside the tree changes.
Result<void> makeTreePrivate(const QString& folder);

} // namespace tovik
