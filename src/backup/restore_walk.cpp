/*
 * Extracts archive entries into a target folder, deciding for each entry whether to write it. For
 * every entry the archive walk calls beginEntry, which maps the stored name to a target path,
 * applies the restore mode and the owner's OnRestoreFile hook, and opens a ReplacementFile.
 * writeBlock appends each block and reports progress, and endEntry sets the stored time and
 * commits. m_target is set only between a beginEntry that extracts and its endEntry.
 */
#include "backup/restore_walk.h"

#include "backup/archive_format.h"
#include "backup/archive_names.h"
#include "backup/dos_date_time.h"
#include "util/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace tovik::archive {

namespace {

// No folder between the target folder and the file may be a link: the file would land
// wherever the link points.
bool staysInside(const QString& folder, const QString& relativePath) {
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    QString path = folder;
    // Only the folders along the way are checked, not the last part: "a/b/f" checks folder+"a" and
    // folder+"a/b". This relies on folder ending in "/", which the constructor ensures.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += parts.at(i);
        if (QFileInfo(path).isSymLink())
            return false;
        path += QLatin1Char('/');
    }
    return true;
}

} // namespace

bool restoreModeAllows(RestoreMode mode, const QString& target, quint32 packedTime) {
    const QFileInfo info(target);
    const bool exists = info.exists();
    // Packed date-times order like the moments, at the two-second grain the archive keeps.
    const bool older = exists && toDosDateTime(info.lastModified()) < packedTime;
    switch (mode) {
    case RestoreMode::rmAll:
        return true;
    case RestoreMode::rmNoOverwrite:
        return !exists;
    case RestoreMode::rmNewer:
        return !exists || older;
    case RestoreMode::rmExisting:
        return exists;
    case RestoreMode::rmExistingNewer:
        // This mode needs both conditions; older is already false when the target is missing.
        return older;
    }
    // Reached only for a value outside the enumeration, and that value restores nothing.
    return false;
}

RestoreWalk::RestoreWalk(BackupOperation& operation, ArchiveInput& input,
                         const QString& targetFolder)
    : ArchiveWalk(operation, input)
    , m_folder(targetFolder.endsWith(QLatin1Char('/')) ? targetFolder
                                                       : targetFolder + QLatin1Char('/')) {}

std::optional<QString> RestoreWalk::targetFor(const QString& storedName) {
    // Without RestoreFullPath only the plain file name is kept, so every entry lands directly in
    // the target folder and stored folders are dropped.
    if (!operation().owner().RestoreFullPath) {
        const std::optional<QString> name = plainFileName(storedName);
        return name ? std::optional<QString>(m_folder + *name) : std::nullopt;
    }
    const std::optional<QString> relative = relativeStoredPath(storedName);
    if (!relative || !staysInside(m_folder, *relative))
        return std::nullopt;
    return m_folder + *relative;
}

int RestoreWalk::beginEntry(const QString& storedName, quint32 packedTime, bool& extract) {
    extract = false;
    // The archive's own file list is not restored as a file and is skipped without a note.
    if (storedName == kFileListName)
        return kBackupNoError;
    std::optional<QString> target = targetFor(storedName);
    if (!target) {
        // A name that would leave the target folder is refused; the other entries go on.
        operation().note(kBackupCannotReadArchive);
        return kBackupNoError;
    }
    const TBackupFile& owner = operation().owner();
    // The hook sees the mode's decision and may reverse it either way.
    bool doRestore = restoreModeAllows(owner.restoreMode, *target, packedTime);
    if (owner.OnRestoreFile)
        owner.OnRestoreFile(*target, packedTime, doRestore);
    if (!doRestore || target->isEmpty())
        return kBackupNoError;
    if (!makePrivateFolder(QFileInfo(*target).absolutePath()))
        return kBackupCannotReadFile;
    // m_target is set only once the file is open, so endEntry commits only files actually being
    // written.
    auto pending = std::make_unique<ReplacementFile>(*target);
    if (!pending->open())
        return kBackupCannotReadFile;
    m_target = std::move(pending);
    m_packedTime = packedTime;
    extract = true;
    return kBackupNoError;
}

int RestoreWalk::writeBlock(QByteArrayView bytes) {
    if (!m_target->write(bytes))
        return kBackupCannotReadFile;
    m_restored += bytes.size();
    // m_restored counts across all entries and is measured against the archive's total size. A
    // false answer from progress stops the walk with kStopped.
    return operation().progress(m_target->target(), m_restored, totalSize()) ? kBackupNoError
                                                                             : kStopped;
}

int RestoreWalk::endEntry() {
    // Taking m_target out first leaves the member empty whatever commit returns.
    const std::unique_ptr<ReplacementFile> target = std::move(m_target);
    if (!target)
        return kBackupNoError;
    // The stored time is kept as well as it can be; the contents are what counts.
    (void)target->setModificationTime(fromDosDateTime(m_packedTime));
    return target->commit() ? kBackupNoError : kBackupCannotReadFile;
}

} // namespace tovik::archive
