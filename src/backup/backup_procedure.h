#pragma once

#include "backup/backup_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Making a backup of the database folder: the archive's name and place, the questions before
// writing it, and the backup itself with the tables closed around it. The backup window and the
// command line both run these; every question goes through the dialog service.
namespace tovik {

class TFormModuloDatos;

// The files a backup of the database folder holds: the program's tables that exist.
QStringList filesToBackUp(const QString& databaseFolder);

// The archive path in the folder for the naming choice (with today's date unless withoutDate).
QString backupArchivePath(const QString& folder, bool withoutDate, const QDate& today);

// The questions before a backup: creates a missing folder when the user agrees and asks before
// replacing an archive of the same name. The path to write, or nothing when the user declined
// or the folder could not be made (the user has been told).
std::optional<QString> confirmBackupTarget(const QString& folder, bool withoutDate,
                                           const QDate& today);

struct BackupRun {
    TBackupFile::ProgressHandler progress;
    qint32 volumeSize = 0; // bytes per volume; 0 = one file
    // The backup dialog keeps the folder it wrote to as the folder of backups, so that the
    // restore dialog proposes that archive and its chooser opens there.
    bool rememberFolder = false;
};

// Writes the archive of the tables of the database folder, with the permanent tables
// closed (and reopened afterwards when they were in use). On success tells the user, records the
// date of the latest backup (and the folder, when asked) and writes the options; on failure offers
// to try again. True when an archive was written.
bool performBackup(TFormModuloDatos* module, const QString& archivePath, const BackupRun& run);

// The text of the latest backup: its date and how long ago, or "No backup available".
QString lastBackupText(double dayNumber, const QDate& today);

} // namespace tovik
