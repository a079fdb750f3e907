/*
 * Gives each archive error code its text, and builds a TBackupFile's full error text from its code
 * and its cause. Choosing incremental mode also switches on the archive flag.
 */
#include "backup/backup_file.h"

namespace tovik {

QString backupErrorText(int code) {
    switch (code) {
    case kBackupCannotReadFile:
        return QStringLiteral("Cannot read file");
    case kBackupOverwriteFailed:
        return QStringLiteral("Overwriting file failed");
    case kBackupCannotReadArchive:
        return QStringLiteral("Cannot read archive");
    case kBackupCannotWriteArchive:
        return QStringLiteral("Cannot write to archive");
    case kBackupInvalidType:
        return QStringLiteral("Invalid archive type");
    case kBackupCompressionError:
        return QStringLiteral("Compression error");
    case kBackupNoTemporaryFile:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    // Code 0 and any unknown code give empty text.
    default:
        return {};
    }
}

QString TBackupFile::errorText() const {
    QString text = backupErrorText(m_errorCode);
    if (m_errorCode == kBackupNoError || m_errorDetail.isEmpty())
        return text;
    QString detail = m_errorDetail;
    // Code 4 with the detail "The disk is full." gives "Cannot write to archive. The disk is
    // full".
    if (detail.endsWith(QLatin1Char('.')))
        detail.chop(1);
    return text + QStringLiteral(". ") + detail;
}

void TBackupFile::setBackupMode(BackupMode mode) {
    m_backupMode = mode;
    // Switching back to bmAll leaves SetArchiveFlag as it is.
    if (mode == BackupMode::bmIncremental)
        SetArchiveFlag = true;
}

} // namespace tovik
