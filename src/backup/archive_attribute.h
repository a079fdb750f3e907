#pragma once

#include <QString>

// The archive attribute of a file ("changed since the last backup"). Linux file systems have
// none; its stand-in is the extended attribute "user.tovik.archived", which holds the
// modification time the file had when it was archived. A file without it, or whose time has
// changed since, has its archive attribute set. Where the file system keeps no extended
// attributes every file stays marked, so an incremental backup takes it again.
namespace tovik::archive {

bool hasArchiveAttribute(const QString& path);
// Best effort: a file that keeps its mark is archived once more, nothing is lost.
void clearArchiveAttribute(const QString& path);

} // namespace tovik::archive
