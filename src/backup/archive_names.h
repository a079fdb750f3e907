#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Names inside an archive: the change record that leads to the next volume, and the rules that
// turn a stored name into a place inside the target folder. A stored name is outside input: it
// never chooses where a file goes beyond one plain name (or plain names, folder by folder).
namespace tovik::archive {

// "NEXT:DISK" + the three digits of the volume.
QByteArray changeRecord(int volume);
bool isChangeRecord(QByteArrayView name);
// The volume a change record names; nothing unless it is "NEXT:DISK" and exactly three digits.
std::optional<int> changeRecordVolume(QByteArrayView name);

// One name that can stand in a folder as it is: not empty, not "." or "..", no separator, no
// drive colon, no control character.
bool isPlainName(const QString& name);

// The stored name's last part (after the last "/" or "\"), when every part of the stored path
// is a plain name.
std::optional<QString> plainFileName(const QString& storedName);

// The stored path below its root or drive ("c:\datos\x.dat" and "/home/ana/x.dat" give
// "datos/x.dat" and "home/ana/x.dat"), when every part of it is a plain name.
std::optional<QString> relativeStoredPath(const QString& storedName);

} // namespace tovik::archive
