#pragma once

#include "transfer/transfer_entry.h"
#include "util/result.h"

namespace tovik::engine {
class Database;
}

// Writes every record for another password manager: one entry per site (a record without sites
// gives one entry of its name and notes), in its group.
namespace tovik::transfer {

struct ExportSummary {
    qsizetype records = 0;
    qsizetype entries = 0;
    // Site names and second passwords the format has no column for, written into the notes.
    qsizetype movedToNotes = 0;
};

// The formats an export can write.
bool canExport(TransferFormat format);

// The records of the main table as entries; `records` counts the records read.
Result<QList<TransferEntry>> exportEntries(engine::Database& database,
                                           qsizetype* records = nullptr);

// The file's bytes: KeepassXml carries every value; KeepassxcCsv has no column for a site's
// name (when it is not the address's host) or its second password, so these go into the notes.
// XML cannot carry most control characters: entries holding one are refused, naming the records
// and their values, rather than written without them.
Result<QByteArray> exportBytes(QList<TransferEntry> entries, TransferFormat format,
                               qsizetype& moved);

// Writes the file whole or not at all, readable by its owner alone (0600), through a temporary
// file renamed over the destination (util/replacement_file.h): a destination that is a link, a
// device, a pipe or another user's file in a shared folder is refused before anything is read.
Result<ExportSummary> exportFile(engine::Database& database, const QString& path,
                                 TransferFormat format);
// Writes the same bytes to an open descriptor (standard output), the way to stream an export.
Result<ExportSummary> exportToStream(engine::Database& database, int fd, TransferFormat format);

} // namespace tovik::transfer
