/*
 * Creates, empties and removes the program's working folders, and each function returns the first
 * failure as a Result. createOrEmptyFolder refuses a link or a non-folder, creates a missing
 * folder privately, or removes every entry, hidden and system ones included, and then makes the
 * folder private. Removing a path that does not exist counts as success.
 */
#include "shell/working_folders.h"

#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik {

namespace {

// Removes one entry: a link or a file as itself, a folder with its contents. Links are never
// followed, so nothing outside the folder is touched.
Result<void> removeEntry(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    // A link, even to a folder, is removed as a file, so its target stays.
    if (entry.isSymLink() || !entry.isDir()) {
        if (QFile::remove(path))
            return {};
        return fail(QStringLiteral("The working file %1 could not be removed.").arg(path));
    }
    if (QDir(path).removeRecursively())
        return {};
    return fail(QStringLiteral("The working folder %1 could not be removed.").arg(path));
}

} // namespace

Result<void> createOrEmptyFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A link is refused even when it points to a folder.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return fail(QStringLiteral("%1 is not a folder the program can use for its working "
                                   "files.")
                        .arg(folder));
    if (!info.exists())
        return makePrivateFolder(folder);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Stops at the first entry that cannot be removed; the entries before it are already gone.
        if (Result<void> removed = removeEntry(entry); !removed)
            return removed;
    }
    return makeFolderPrivate(folder);
}

Result<void> removeWorkingFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A dangling link does not exist but is a link, so it is still removed.
    if (!info.exists() && !info.isSymLink())
        return {};
    return removeEntry(info);
}

Result<void> prepareTemporaryDataFolder() {
    return createOrEmptyFolder(Directorio_Datos_Temporales());
}

Result<void> removeTemporaryFolder() {
    return removeWorkingFolder(Directorio_Temporal());
}

Result<void> removeTemporaryDataFolder() {
    return removeWorkingFolder(Directorio_Datos_Temporales());
}

} // namespace tovik
