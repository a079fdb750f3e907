/*
 * Turns the records of the main table into export entries, then into CSV or KeePass XML bytes, and
 * hands them to a file or a descriptor. exportEntries reads each row with its group name and
 * splits its site list into one entry per site. exportBytes either builds CSV, folding values that
 * have no column into the notes, or refuses XML when a value holds characters XML cannot carry.
 * exportWith runs these steps in order for both outputs and zeroes the byte buffer once the writer
 * has run.
 */
#include "transfer/export_service.h"

#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "security/site_list.h"
#include "transfer/csv_reader.h"
#include "transfer/keepass_xml.h"
#include "transfer/record_mapping.h"
#include "transfer/stored_groups.h"
#include "util/replacement_file.h"
#include "util/shown_text.h"

#include <QFileInfo>
#include <QHash>
#include <functional>

namespace tovik::transfer {

namespace {

// Top of every group path in the CSV: an entry in group "Mail" gets "Root/Mail", and one without a
// group gets "Root".
const QString kRootGroup = QStringLiteral("Root");

// Maps each group Id to its name for the export's lookups; should an Id come twice, QHash::insert
// keeps the later name.
Result<QHash<qint64, QString>> groupNames(sqlite3* db) {
    const auto groups = readRecordGroups(db);
    if (!groups)
        return groups.failure();
    QHash<qint64, QString> names;
    for (const auto& [id, name] : *groups)
        names.insert(id, name);
    return names;
}

// Every carriage return becomes a line feed, so a stored "a\r\nb" is exported with two line feeds
// between a and b.
QString exportedNotes(const QString& stored) {
    QString notes = stored;
    notes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return notes;
}

// The fixed text form is tried first, and QVariant's own conversion only when that text does not
// match; a value neither can read stays an invalid QDateTime.
QDateTime storedDate(const QVariant& value) {
    QDateTime time = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = value.toDateTime();
    return time;
}

// The site name an import would give the entry by itself.
QString derivedSiteName(const TransferEntry& entry) {
    return entry.url.isEmpty() ? entry.title : addressHost(entry.url);
}

// Writes the header, then one row per entry. A site name goes into the notes only when it differs
// from what an import would derive by itself, and each moved value adds one to moved: notes "pin"
// with site "Work" and a second password become "pin", "Site: Work" and "Password 2: …" on three
// lines, and add 2.
QByteArray keepassxcCsv(QList<TransferEntry>& entries, qsizetype& moved) {
    QByteArray bytes = csvLine({"Group", "Title", "Username", "Password", "URL", "Notes", "TOTP",
                                "Icon", "Last Modified", "Created"});
    for (TransferEntry& entry : entries) {
        QStringList extra;
        if (!entry.siteName.isEmpty() && entry.siteName != derivedSiteName(entry)) {
            extra.append(QStringLiteral("Site: ") + entry.siteName);
            ++moved;
        }
        if (!entry.password2.isEmpty()) {
            extra.append(QStringLiteral("Password 2: ") + entry.password2);
            ++moved;
        }
        QString notes = entry.notes;
        // The line feed between the old notes and the moved values is added only when there were
        // notes.
        if (!extra.isEmpty())
            notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) + extra.join('\n');
        const QString group = (QStringList{kRootGroup} + entry.groupPath).join(QLatin1Char('/'));
        // Columns follow the header: TOTP is left empty, Icon is always "0", and both times are
        // written in UTC as ISO text.
        bytes +=
            csvLine({group, entry.title, entry.user, entry.password, entry.url, notes, QString(),
                     QStringLiteral("0"), entry.modified.toUTC().toString(Qt::ISODate),
                     entry.created.toUTC().toString(Qt::ISODate)});
    }
    return bytes;
}

// The records with values that an XML file cannot carry, each as its name and the values
// concerned: "\"Bank\" (password 1, the notes)". Names are shown with their escapes.
QStringList valuesXmlCannotHold(const QList<TransferEntry>& entries) {
    // records and valuesOf are parallel lists, index i of one naming the record and of the other
    // its values. Entries are grouped by their quoted title, so the several entries of one record
    // (one per site) give one line, each value named once in the order it was first found.
    QStringList records;
    QList<QStringList> valuesOf;
    for (const TransferEntry& entry : entries) {
        const QString group = entry.groupPath.join(u'/');
        // The pairs hold references, so no value is copied; the group is checked as the one joined
        // path.
        const std::pair<const char*, const QString&> values[] = {
            {"the name", entry.title},         {"the group", group},
            {"the site name", entry.siteName}, {"the address", entry.url},
            {"the user", entry.user},          {"password 1", entry.password},
            {"password 2", entry.password2},   {"the notes", entry.notes},
        };
        QStringList found;
        for (const auto& [what, value] : values) {
            if (!fitsXml(value))
                found.append(QLatin1String(what));
        }
        if (found.isEmpty())
            continue;
        const QString record = QLatin1Char('"') + visibleText(entry.title) + QLatin1Char('"');
        qsizetype at = records.indexOf(record);
        if (at < 0) {
            records.append(record);
            valuesOf.append(QStringList());
            at = records.size() - 1;
        }
        for (const QString& what : found) {
            if (!valuesOf[at].contains(what))
                valuesOf[at].append(what);
        }
    }
    // The values are appended only now, because a later entry with the same title can still add to
    // them.
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i] += QStringLiteral(" (%1)").arg(valuesOf.at(i).join(QStringLiteral(", ")));
    return records;
}

} // namespace

// Only these two formats; exportWith refuses any other before reading a record.
bool canExport(TransferFormat format) {
    return format == TransferFormat::KeepassxcCsv || format == TransferFormat::KeepassXml;
}

// Both tables are attached, the group names loaded, then the rows read in Id order. records counts
// rows and the result counts entries: a row with three sites adds 1 to one and 3 to the other.
Result<QList<TransferEntry>> exportEntries(engine::Database& database, qsizetype* records) {
    for (const QString& table : {kBdPpal, kBdGrupos}) {
        if (auto attached = database.attach(table); !attached)
            return attached.failure();
    }
    Result<sqlite3*> db = database.session().connection();
    if (!db)
        return db.failure();
    Result<QHash<qint64, QString>> groups = groupNames(*db);
    if (!groups)
        return groups.failure();
    Result<engine::Statement> select = engine::Statement::prepare(
        *db, QStringLiteral("SELECT sNombre, pGrupo, mPasswords, mNotas, FechaCreacion, "
                            "FechaModif FROM %1 ORDER BY Id")
                 .arg(engine::attachedTable(kBdPpal)));
    if (!select)
        return select.failure();
    QList<TransferEntry> entries;
    int rc = SQLITE_ROW;
    while ((rc = select->step()) == SQLITE_ROW) {
        if (records)
            ++*records;
        TransferEntry record;
        record.title = select->column(0).toString();
        const QVariant group = select->column(1);
        // A null group, or an Id not among the groups, leaves the path empty, which the CSV writes
        // as "Root" alone.
        if (!group.isNull() && groups->contains(group.toLongLong()))
            record.groupPath = QStringList{groups->value(group.toLongLong())};
        record.notes = exportedNotes(select->column(3).toString());
        record.created = storedDate(select->column(4));
        record.modified = storedDate(select->column(5));
        const QList<QStringList> sites = siteEntries(select->column(2).toString());
        // A record without sites still gives one entry, with its name, group, notes and dates but
        // no site values.
        if (sites.isEmpty())
            entries.append(record);
        for (const QStringList& site : sites) {
            TransferEntry entry = record;
            // The five site values are read by position, so each list siteEntries returns has to
            // hold at least five.
            entry.siteName = site.at(0);
            entry.url = site.at(1);
            entry.user = site.at(2);
            entry.password = site.at(3);
            entry.password2 = site.at(4);
            entries.append(entry);
        }
    }
    // The loop stops at the first code that is not a row; only SQLITE_DONE means every row was
    // read.
    if (rc != SQLITE_DONE)
        return engine::sqliteFailure(*db, rc, QStringLiteral("The records could not be read:"));
    return entries;
}

Result<QByteArray> exportBytes(QList<TransferEntry> entries, TransferFormat format,
                               qsizetype& moved) {
    // moved is reset here, so it counts this call alone.
    moved = 0;
    // Any format but KeepassXml takes the CSV path; other formats are refused by canExport, in
    // exportWith.
    if (format != TransferFormat::KeepassXml)
        return keepassxcCsv(entries, moved);
    // Dropping what XML cannot hold would change passwords without a word; the reader's own
    // format has no escape for them either.
    if (const QStringList records = valuesXmlCannotHold(entries); !records.isEmpty())
        return fail(QStringLiteral("An XML file cannot hold control characters such as NUL or "
                                   "ESC, and %1 one: %2. Remove those characters from the values, "
                                   "or export as keepassxc-csv; nothing was written.")
                        .arg(records.size() == 1 ? QStringLiteral("this record holds")
                                                 : QStringLiteral("these records hold"),
                             records.join(QStringLiteral("; "))));
    return writeKeepassXml(entries);
}

namespace {

// The entries of every record in the format's bytes, handed to the writer, then wiped.
Result<ExportSummary> exportWith(engine::Database& database, TransferFormat format,
                                 const std::function<Result<void>(QByteArrayView)>& writer) {
    if (!canExport(format))
        return fail(QStringLiteral("Records are exported as keepassxc-csv or keepass-xml only."));
    ExportSummary summary;
    Result<QList<TransferEntry>> entries = exportEntries(database, &summary.records);
    if (!entries)
        return entries.failure();
    // entries can exceed records, since a record gives one entry per site.
    summary.entries = entries->size();
    Result<QByteArray> exported = exportBytes(*entries, format, summary.movedToNotes);
    if (!exported)
        return exported.failure();
    QByteArray bytes = std::move(*exported);
    const Result<void> written = writer(bytes);
    // The buffer is zeroed right after the writer returns, whether or not the write succeeded.
    bytes.fill('\0');
    if (!written)
        return written.failure();
    return summary;
}

} // namespace

Result<ExportSummary> exportFile(engine::Database& database, const QString& path,
                                 TransferFormat format) {
    // The file is opened here, ahead of exportWith, so a refused target costs no database read.
    ReplacementFile file(path);
    // The target is refused before the records are read.
    if (auto opened = file.open(); !opened)
        return opened.failure();
    // The lambda holds the file by reference, which is sound since exportWith calls it before
    // returning; commit is reached only once the whole buffer was written.
    return exportWith(database, format, [&file](QByteArrayView bytes) -> Result<void> {
        if (auto written = file.write(bytes); !written)
            return written;
        return file.commit();
    });
}

Result<ExportSummary> exportToStream(engine::Database& database, int fd, TransferFormat format) {
    // The descriptor is captured by value; a failed write is reworded to name the standard output,
    // keeping the writer's own message.
    return exportWith(database, format, [fd](QByteArrayView bytes) -> Result<void> {
        if (auto written = writeAll(fd, bytes); !written)
            return fail(QStringLiteral("The standard output could not be written: %1.")
                            .arg(written.message()));
        return {};
    });
}

} // namespace tovik::transfer
