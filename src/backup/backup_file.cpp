#include "backup/backup_file.h"

namespace tovik {

QString Texto_Error_Backup(int code) {
    switch (code) {
    case kBackupNoLeeFichero:
        return QStringLiteral("Cannot read file");
    case kBackupNoSobrescribe:
        return QStringLiteral("Overwriting file failed");
    case kBackupNoLeeArchivo:
        return QStringLiteral("Cannot read archive");
    case kBackupNoEscribeArchivo:
        return QStringLiteral("Cannot write to archive");
    case kBackupTipoInvalido:
        return QStringLiteral("Invalid archive type");
    case kBackupErrorCompresion:
        return QStringLiteral("Compression error");
    case kBackupNoFicheroTemporal:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    default:
        return {};
    }
}

void TBackupFile::setBackupMode(BackupMode mode) {
    m_backupMode = mode;
    if (mode == BackupMode::bmIncremental)
        SetArchiveFlag = true;
}

} // namespace tovik
