#pragma once

#include "transfer/transfer_entry.h"
#include "util/result.h"

#include <QByteArrayView>

// The XML export of KeePass 2: groups within groups under one root group, entries with their
// strings (Title, UserName, Password, URL, Notes and custom ones) and times. History entries are
// left out. The file may declare no document type, so no entity, internal or external, is ever
// expanded or fetched.
namespace tovik::transfer {

Result<ReadEntries> readKeepassXml(QByteArrayView bytes);

// The entries as a KeePass 2 XML file: one group a name below the root group, an entry per
// entry, the passwords marked for protection in memory. The site name and the second password
// are written as the custom strings "Site" and "Password 2" when they are not empty.
// Carriage returns are written as character references, so that a reader gets them back instead
// of the line feeds that XML makes of them.
QByteArray writeKeepassXml(const QList<TransferEntry>& entries);

// Whether XML 1.0 can carry the text at all: it has no way, not even a character reference, to
// write a control character other than tab, line feed and carriage return (a NUL, an ESC), nor
// U+FFFE, U+FFFF or an unpaired surrogate.
bool fitsXml(QStringView text);

} // namespace tovik::transfer
