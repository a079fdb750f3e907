/*
 * Turns an export file's bytes into TransferEntries. readEntries sends KeePass XML to its own
 * reader and everything else to readCsvEntries, which reads the CSV, finds or checks the format
 * from the header's column names through Columns, and converts each row with the function csvEntry
 * picks. kFormatNames is the one list of formats and their command-line names, used in both
 * directions. readTransferFile loads a file under the size limit and marks the failures that
 * refuse the file itself.
 */
#include "transfer/transfer_readers.h"

#include "transfer/csv_reader.h"
#include "transfer/keepass_xml.h"
#include "util/whole_file.h"

#include <QHash>
#include <array>

namespace tovik::transfer {

namespace {

struct FormatName {
    TransferFormat format;
    const char* name;
};

// formatNames lists the names in this order, Auto last.
constexpr std::array<FormatName, 6> kFormatNames = {{
    {TransferFormat::KeepassxcCsv, "keepassxc-csv"},
    {TransferFormat::BitwardenCsv, "bitwarden-csv"},
    {TransferFormat::ChromeCsv, "chrome-csv"},
    {TransferFormat::FirefoxCsv, "firefox-csv"},
    {TransferFormat::KeepassXml, "keepass-xml"},
    {TransferFormat::Auto, "auto"},
}};

// The columns a CSV format must have; any others are allowed and ignored, in any order.
QStringList requiredColumns(TransferFormat format) {
    // Auto and KeepassXml have no columns and give an empty list.
    switch (format) {
    case TransferFormat::KeepassxcCsv:
        return {"Group", "Title", "Username", "Password", "URL", "Notes"};
    case TransferFormat::BitwardenCsv:
        return {"folder", "type", "name", "notes", "login_uri", "login_username", "login_password"};
    case TransferFormat::ChromeCsv:
        return {"name", "url", "username", "password"};
    case TransferFormat::FirefoxCsv:
        return {"url", "username", "password", "guid"};
    default:
        return {};
    }
}

// The columns of a header by their names, compared without regard to case or spaces around.
class Columns {
public:
    // Names are trimmed and case folded; when two header columns share a name, the later index
    // replaces the earlier one.
    explicit Columns(const QStringList& header) {
        for (qsizetype i = 0; i < header.size(); ++i)
            m_index.insert(header.at(i).trimmed().toCaseFolded(), int(i));
    }
    // The name asked for is folded but not trimmed; the names used in this file have no spaces
    // around them.
    bool has(const QString& name) const { return m_index.contains(name.toCaseFolded()); }
    bool hasAll(const QStringList& names) const {
        return std::all_of(names.begin(), names.end(), [this](const QString& n) { return has(n); });
    }
    // The value of the column in the row; empty when the header has no such column.
    QString value(const QStringList& row, const QString& name) const {
        // row.value gives an empty string for an index beyond the row.
        const int index = m_index.value(name.toCaseFolded(), -1);
        return index >= 0 ? row.value(index) : QString();
    }

private:
    QHash<QString, int> m_index;
};

bool looksLikeXml(QByteArrayView bytes) {
    // A UTF-8 byte order mark is passed over, then white space; the first other byte decides, and
    // empty or all-white input gives false.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

QDateTime isoDate(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    // Blank text, or text that is not ISO 8601, gives an invalid time.
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

QDateTime epochMilliseconds(const QString& text) {
    bool ok = false;
    const qint64 ms = text.trimmed().toLongLong(&ok);
    // Zero, negative or non-numeric text gives an invalid time; e.g. "1500" is 1.5 seconds after
    // the epoch, in UTC.
    return ok && ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
}

void addExtra(TransferEntry& entry, const QString& label, const QString& value) {
    // Values of spaces alone are not kept.
    if (!value.trimmed().isEmpty())
        entry.extras.append({label, value});
}

TransferEntry keepassxcEntry(const Columns& c, const QStringList& row) {
    TransferEntry entry;
    // The first part of the path is the file's root group, which every entry shares.
    entry.groupPath = c.value(row, "Group").split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!entry.groupPath.isEmpty())
        entry.groupPath.removeFirst();
    entry.title = c.value(row, "Title");
    entry.user = c.value(row, "Username");
    entry.password = c.value(row, "Password");
    entry.url = c.value(row, "URL");
    entry.notes = c.value(row, "Notes");
    addExtra(entry, QStringLiteral("TOTP"), c.value(row, "TOTP"));
    entry.created = isoDate(c.value(row, "Created"));
    entry.modified = isoDate(c.value(row, "Last Modified"));
    return entry;
}

TransferEntry bitwardenEntry(const Columns& c, const QStringList& row) {
    TransferEntry entry;
    // The folder becomes one path part even if it holds slashes.
    if (const QString folder = c.value(row, "folder"); !folder.trimmed().isEmpty())
        entry.groupPath = QStringList{folder};
    entry.title = c.value(row, "name");
    entry.user = c.value(row, "login_username");
    entry.password = c.value(row, "login_password");
    entry.url = c.value(row, "login_uri");
    entry.notes = c.value(row, "notes");
    // Custom fields come as "name: value" lines already.
    addExtra(entry, QString(), c.value(row, "fields"));
    addExtra(entry, QStringLiteral("TOTP"), c.value(row, "login_totp"));
    return entry;
}

TransferEntry chromeEntry(const Columns& c, const QStringList& row) {
    TransferEntry entry;
    entry.title = c.value(row, "name");
    entry.url = c.value(row, "url");
    entry.user = c.value(row, "username");
    entry.password = c.value(row, "password");
    // The note column is not required; without it the notes stay empty.
    entry.notes = c.value(row, "note");
    return entry;
}

TransferEntry firefoxEntry(const Columns& c, const QStringList& row) {
    TransferEntry entry;
    // Firefox rows have no title, so the record's name later falls back to the address's host.
    entry.url = c.value(row, "url");
    entry.user = c.value(row, "username");
    entry.password = c.value(row, "password");
    addExtra(entry, QStringLiteral("Realm"), c.value(row, "httpRealm"));
    entry.created = epochMilliseconds(c.value(row, "timeCreated"));
    entry.modified = epochMilliseconds(c.value(row, "timePasswordChanged"));
    return entry;
}

TransferEntry csvEntry(TransferFormat format, const Columns& columns, const QStringList& row) {
    switch (format) {
    case TransferFormat::KeepassxcCsv:
        return keepassxcEntry(columns, row);
    case TransferFormat::BitwardenCsv:
        return bitwardenEntry(columns, row);
    case TransferFormat::ChromeCsv:
        return chromeEntry(columns, row);
    // Reached only by FirefoxCsv: readCsvEntries resolves Auto before calling here, and
    // readEntries sends KeepassXml elsewhere.
    default:
        return firefoxEntry(columns, row);
    }
}

// The CSV format whose columns the header has; the more specific formats are tried first.
std::optional<TransferFormat> csvFormatOf(const Columns& columns) {
    // The first format whose columns are all present wins; e.g. a header of name, url, username,
    // password and guid reads as Firefox, because Firefox is tried before Chrome.
    for (const TransferFormat format : {TransferFormat::BitwardenCsv, TransferFormat::KeepassxcCsv,
                                        TransferFormat::FirefoxCsv, TransferFormat::ChromeCsv}) {
        if (columns.hasAll(requiredColumns(format)))
            return format;
    }
    return std::nullopt;
}

Result<ReadEntries> readCsvEntries(QByteArrayView bytes, TransferFormat format) {
    Result<QList<CsvRow>> rows = readCsv(bytes);
    if (!rows)
        return rows.failure();
    // A CSV without any row is refused here; the header is always the first row.
    if (rows->isEmpty())
        return fail(QStringLiteral("The file is empty: it has no header line."));
    const CsvRow& header = rows->first();
    const Columns columns(header.fields);
    if (format == TransferFormat::Auto) {
        const std::optional<TransferFormat> found = csvFormatOf(columns);
        if (!found)
            return fail(QStringLiteral("line %1: the header is not one of a known format; give "
                                       "the format with --format.")
                            .arg(header.line));
        format = *found;
    }
    // Checked for a format given by name as well as for a detected one.
    if (!columns.hasAll(requiredColumns(format)))
        return fail(
            QStringLiteral("line %1: the header of a %2 file names the columns %3.")
                .arg(header.line)
                .arg(formatName(format), requiredColumns(format).join(QStringLiteral(", "))));
    ReadEntries read;
    read.format = format;
    for (qsizetype i = 1; i < rows->size(); ++i) {
        const CsvRow& row = rows->at(i);
        // A row with more or fewer values than the header is skipped with its line and a reason
        // instead of failing the file.
        if (row.fields.size() != header.fields.size()) {
            read.skipped.append({row.line, QStringLiteral("%1 values where the header has %2")
                                               .arg(row.fields.size())
                                               .arg(header.fields.size())});
            continue;
        }
        TransferEntry entry = csvEntry(format, columns, row.fields);
        // The entry takes the CSV row's own line.
        entry.line = row.line;
        read.entries.append(std::move(entry));
    }
    return read;
}

} // namespace

QString formatName(TransferFormat format) {
    // A format not in the table gives an empty string.
    for (const FormatName& known : kFormatNames) {
        if (known.format == format)
            return QString::fromLatin1(known.name);
    }
    return {};
}

std::optional<TransferFormat> formatFromName(const QString& name) {
    for (const FormatName& known : kFormatNames) {
        // Names match exactly, case included.
        if (name == QLatin1String(known.name))
            return known.format;
    }
    return std::nullopt;
}

QStringList formatNames() {
    QStringList names;
    for (const FormatName& known : kFormatNames)
        names.append(QString::fromLatin1(known.name));
    return names;
}

Result<ReadEntries> readEntries(QByteArrayView bytes, TransferFormat format) {
    // Only Auto is sniffed; a format given by name is used as given, even for XML bytes.
    if (format == TransferFormat::Auto && looksLikeXml(bytes))
        format = TransferFormat::KeepassXml;
    if (format == TransferFormat::KeepassXml)
        return readKeepassXml(bytes);
    return readCsvEntries(bytes, format);
}

Result<QByteArray> readTransferFile(const QString& path) {
    Result<QByteArray> bytes = readWholeFile(path, kMaxTransferFileBytes);
    // Only a file too large or not a regular file is re-coded as kFileRefused, keeping its
    // message; other failures pass through unchanged.
    if (!bytes &&
        (bytes.failure().code == kFileTooLarge || bytes.failure().code == kNotRegularFile))
        return Failure{bytes.message(), kFileRefused};
    return bytes;
}

} // namespace tovik::transfer
