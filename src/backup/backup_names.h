#pragma once

#include <QDate>
#include <QString>

// The names and titles of the program's backups: the archive's file name, and the enciphered
// title stored inside it that tells a backup of this program from any other archive.
namespace tovik {

inline const QString kExtensionBackup = QStringLiteral(".bck");

// "Backup <program> <version key>[ yyyy-mm-dd].bck".
QString Nombre_Fichero_Backup(bool withoutDate, const QDate& date);

// The title written into an archive: its file name (without the folder) enciphered under the
// data key, as single-byte text.
QString archiveTitle(const QString& archivePath);

// The title deciphered; empty when it does not decipher to text.
QString decipherArchiveTitle(const QString& title);

// Whether a deciphered title is that of a backup of this program.
bool isProgramArchiveTitle(const QString& decipheredTitle);

// The name a table file has in the database folder ("BdPpal.dat"), for a stored name in any
// letter case; empty when the name is not one of the program's tables.
QString tableFileName(const QString& storedFileName);

} // namespace tovik
