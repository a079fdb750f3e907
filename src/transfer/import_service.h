#pragma once

#include "transfer/record_mapping.h"
#include "transfer/transfer_entry.h"
#include "util/result.h"

#include <QByteArrayView>
#include <functional>

namespace tovik::engine {
class Database;
}

// Imports the file of another password manager into the main table: read, mapped into records
// (see record_mapping.h) and written as one transaction, so that a failure or a stop half-way
// leaves every table as it was.
namespace tovik::transfer {

// Told how many records are written out of how many; false stops the import, and nothing
// changes.
using ImportProgress = std::function<bool(qsizetype written, qsizetype total)>;

struct ImportOptions {
    TransferFormat format = TransferFormat::Auto;
    QString group;       // every record into this group (created when missing); empty: the file's
    bool dryRun = false; // read, map and count, without writing
    ImportProgress progress;
};

struct ImportSummary {
    TransferFormat format = TransferFormat::Auto; // the format the file was read as
    qsizetype entries = 0;                        // entries read
    qsizetype records = 0;
    qsizetype sites = 0;
    QStringList groupsCreated;
    qsizetype movedToNotes = 0;
    QList<SkippedRow> skipped; // rows of the file and entries that were left out, in file order
    bool dryRun = false;
};

// The database must be open on the program's folder, with the passwords of its tables known.
// The rows are written straight into the tables, under their table locks: data sets already
// open on them see the new records once they are refreshed.
Result<ImportSummary> importFile(engine::Database& database, const QString& path,
                                 const ImportOptions& options);
Result<ImportSummary> importBytes(engine::Database& database, QByteArrayView bytes,
                                  const ImportOptions& options);

} // namespace tovik::transfer
