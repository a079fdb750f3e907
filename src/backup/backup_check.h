#pragma once

#include "backup/backup_file.h"
#include "util/result.h"

#include <QString>
#include <QStringList>

// Getting the program's tables out of a backup archive, and checking them there. A stored
// (uncompressed) block of the archive carries no checksum, so only the tables themselves tell
// whether what comes out is sound: every page of each is read through the engine.
namespace tovik {

struct TableUnpacking {
    // Only the main table; otherwise every table not already in the folder.
    bool mainTableOnly = false;
    TBackupFile::ProgressHandler progress;
    TBackupFile::NeedDiskHandler needDisk;
    TBackupFile::ErrorHandler onError; // the archive's own errors; without one, shown as errors
};

// Unpacks the program's tables of the archive into the folder under their real names (other
// entries are passed over). Fails when the archive cannot be read (with an empty message: the
// archive has told of its error through onError), when two entries name one table (stored names
// are lower-cased, so neither is trusted) and when the archive holds no main table.
Result<void> unpackProgramTables(const QString& archive, const QString& folder,
                                 const TableUnpacking& how);

enum class BackupCheckOutcome {
    Sound,
    NotABackup,   // no main table in the archive
    Damaged,      // the archive or one of its tables could not be read whole
    AccessDenied, // the backup's password was not given
};

struct BackupCheck {
    BackupCheckOutcome outcome = BackupCheckOutcome::Damaged;
    QString message;    // why, when not sound
    QStringList tables; // the tables that passed their check, by name
};

// Unpacks the program's tables into a private temporary folder (removed again) and runs the
// engine's check of every page on each. The main table and the blob store of a backup made under
// a program password open only with it: it is asked for through the PasswordEntry service, at
// most kPasswordAttempts times.
BackupCheck checkBackupTables(const QString& archive, const TBackupFile::NeedDiskHandler& needDisk);

} // namespace tovik
