#pragma once

#include "transfer/transfer_entry.h"
#include "util/result.h"

#include <QByteArrayView>

// The readers of the formats other password managers export. Each takes the whole file; a row
// that cannot be an entry (a wrong number of values) is skipped and counted, anything that makes
// the file unreadable fails with one line naming where.
namespace tovik::transfer {

// The largest file read: the readers hold it whole in memory.
inline constexpr qint64 kMaxTransferFileBytes = 64 * 1024 * 1024;

// Reads the bytes in the format given; Auto chooses it from the header line or the root element.
Result<ReadEntries> readEntries(QByteArrayView bytes, TransferFormat format);

// Reads a regular file of at most kMaxTransferFileBytes whole (util/whole_file.h); a file that is
// too large or not a regular file is refused with kFileRefused.
Result<QByteArray> readTransferFile(const QString& path);

} // namespace tovik::transfer
