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
QByteArray writeKeepassXml(const QList<TransferEntry>& entries);

} // namespace tovik::transfer
