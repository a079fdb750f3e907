#pragma once

#include "transfer/transfer_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// How the entries of another password manager become records: one record per title and group,
// its sites, its notes and its dates.
namespace tovik::transfer {

struct ImportedRecord {
    int line = 0; // the line of the record's first entry
    QString name;
    QString group;            // empty for none
    QList<QStringList> sites; // name, address, user, password 1, password 2
    QString notes;            // lines separated by "\r", as the program keeps them
    QDateTime created;        // invalid when the file has none
    QDateTime modified;
};

struct RecordMapping {
    QList<ImportedRecord> records;
    QList<SkippedRow> skipped;
    qsizetype movedToNotes = 0; // values that did not fit their field, kept whole in the notes
    qsizetype siteCount() const;
};

// Maps every entry. Entries of one title in one group merge into one record with a site for
// each: this program keeps a person's several accounts of one place as the sites of a record,
// and its own export writes one entry per site, so the round trip gives the same records back.
// Only entries of the same file merge; records already in the tables are never changed. A
// value that does not fit its field (a name beyond 100 characters, a site value beyond 250 or
// holding a line break) goes whole into the notes, labelled, and is counted. A non-empty
// `group` puts every record in that group instead of the file's groups.
RecordMapping mapEntries(const QList<TransferEntry>& entries, const QString& group = {});

// The text of notes as the program keeps them: every line break a carriage return.
QString storedNotes(const QString& text);

// The host of an address, or the address itself when it has none.
QString addressHost(const QString& address);

} // namespace tovik::transfer
