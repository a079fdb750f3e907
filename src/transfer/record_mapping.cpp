/*
 * Turns TransferEntries into ImportedRecords sized for the program's tables. mapEntry builds one
 * record per entry, using NotesBuilder to gather the entry's notes, its extras and every value too
 * long for its field or holding a line break where none is allowed. mapEntries then merges records
 * of the same group and name through mergeInto. Field sizes come from the program's table schemas
 * and are read once per process.
 */
#include "transfer/record_mapping.h"

#include "data/catalogue.h"
#include "security/site_list.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace tovik::transfer {

namespace {

// Returns 0 when the table has no such field.
int fieldSize(const QString& table, QStringView field) {
    for (const engine::FieldDef& def : programTableSchema(table).fields) {
        if (def.name == field)
            return def.size;
    }
    return 0;
}

bool hasLineBreak(const QString& value) {
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
}

// The notes of one entry, built up with the values that go there.
class NotesBuilder {
public:
    // Blank text adds no line; each kept one has its line breaks turned into carriage returns.
    void addText(const QString& text) {
        if (!text.trimmed().isEmpty())
            m_lines.append(storedNotes(text));
    }
    void addLabelled(const QString& label, const QString& value) {
        addText(label.isEmpty() ? value : label + QStringLiteral(": ") + value);
    }
    // Keeps the value where it fits; else moves it whole here and gives an empty one.
    QString fitted(const QString& label, const QString& value, int maxLength, bool lineBreaks,
                   qsizetype& moved) {
        // E.g. with maxLength 250, a 300-character address, or any value with a line break when
        // lineBreaks is false, comes back empty and adds "Address: …" to the notes, counting one
        // more moved value.
        if (value.size() <= maxLength && (lineBreaks || !hasLineBreak(value)))
            return value;
        addLabelled(label, value);
        ++moved;
        return {};
    }
    QString text() const { return m_lines.join(QLatin1Char('\r')); }

private:
    QStringList m_lines;
};

// Falls back from the title to the address's host, then the user, then "Untitled"; a blank title
// is passed over, but a title with spaces around it is kept as it is.
QString recordName(const TransferEntry& entry) {
    if (!entry.title.trimmed().isEmpty())
        return entry.title;
    if (!entry.url.trimmed().isEmpty())
        return addressHost(entry.url);
    if (!entry.user.trimmed().isEmpty())
        return entry.user;
    return QStringLiteral("Untitled");
}

// Blank means whitespace only; any extra, even an attachment's name, keeps the entry.
bool isEmpty(const TransferEntry& entry) {
    for (const QString* value : {&entry.title, &entry.user, &entry.password, &entry.url,
                                 &entry.notes, &entry.siteName, &entry.password2}) {
        if (!value->trimmed().isEmpty())
            return false;
    }
    return entry.extras.isEmpty();
}

// Unlike isEmpty these checks do not trim, so a value of spaces alone still makes a site.
bool hasSite(const TransferEntry& entry) {
    return !entry.url.isEmpty() || !entry.user.isEmpty() || !entry.password.isEmpty() ||
           !entry.password2.isEmpty() || !entry.siteName.isEmpty();
}

ImportedRecord mapEntry(const TransferEntry& entry, const QString& group, qsizetype& moved) {
    // Static, so the schema is searched on the first call only.
    static const int nameSize = fieldSize(kBdPpal, u"sNombre");
    static const int groupSize = fieldSize(kBdGrupos, u"sNombre");
    ImportedRecord record;
    record.line = entry.line;
    record.created = entry.created;
    record.modified = entry.modified;
    NotesBuilder notes;
    notes.addText(entry.notes);
    for (const auto& [label, value] : entry.extras)
        notes.addLabelled(label, value);

    const QString name = recordName(entry);
    record.name = name.left(nameSize);
    // The name is cut to its field, and the whole title goes into the notes as well, so nothing is
    // lost.
    if (name.size() > nameSize) {
        notes.addLabelled(QStringLiteral("Title"), name);
        ++moved;
    }
    const QString groupName = group.isEmpty() ? entry.groupPath.join(QLatin1Char('/')) : group;
    // A group name with a line break or longer than its field is left empty and moved to the
    // notes.
    record.group = notes.fitted(QStringLiteral("Group"), groupName, groupSize, false, moved);
    if (hasSite(entry)) {
        // The site's name is the stored one, else the address's host, else the record's name.
        const QString siteName = !entry.siteName.isEmpty() ? entry.siteName
                                 : !entry.url.isEmpty()    ? addressHost(entry.url)
                                                           : name;
        const QStringList labels = {QStringLiteral("Site"), QStringLiteral("Address"),
                                    QStringLiteral("User"), QStringLiteral("Password"),
                                    QStringLiteral("Password 2")};
        const QStringList values = {siteName, entry.url, entry.user, entry.password,
                                    entry.password2};
        QStringList site;
        // Each of the five values is fitted on its own, so one that is too long empties only its
        // slot; the list always holds five items in the order ImportedRecord::sites gives.
        for (qsizetype i = 0; i < values.size(); ++i)
            site.append(
                notes.fitted(labels.at(i), values.at(i), kMaxSiteValueLength, false, moved));
        record.sites.append(site);
    }
    record.notes = notes.text();
    return record;
}

void mergeInto(ImportedRecord& into, ImportedRecord&& from) {
    // The record merged into keeps its name, group and line; it gains the other's sites, the
    // earlier creation time and the later modification time.
    into.sites.append(from.sites);
    // The export repeats a record's notes on each of its sites: the same text is kept once.
    if (into.notes.isEmpty())
        into.notes = from.notes;
    else if (!from.notes.isEmpty() && !into.notes.contains(from.notes))
        into.notes += QStringLiteral("\r\r") + from.notes;
    if (from.created.isValid() && (!into.created.isValid() || from.created < into.created))
        into.created = from.created;
    if (from.modified.isValid() && (!into.modified.isValid() || from.modified > into.modified))
        into.modified = from.modified;
}

} // namespace

// Counts sites over all records, after merging.
qsizetype RecordMapping::siteCount() const {
    qsizetype count = 0;
    for (const ImportedRecord& record : records)
        count += record.sites.size();
    return count;
}

QString storedNotes(const QString& text) {
    // \r\n is matched before \n, so a Windows break becomes one carriage return, not two; a lone
    // carriage return is already in the stored form.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n"));
    QString stored = text;
    stored.replace(lineBreak, QStringLiteral("\r"));
    return stored;
}

QString addressHost(const QString& address) {
    // QUrl::fromUserInput supplies a scheme for text such as a bare host with a path, so its host
    // can be found; text with no host comes back trimmed.
    const QString host = QUrl::fromUserInput(address.trimmed()).host();
    return host.isEmpty() ? address.trimmed() : host;
}

RecordMapping mapEntries(const QList<TransferEntry>& entries, const QString& group) {
    RecordMapping mapping;
    QHash<QString, qsizetype> byKey; // group (case folded) and name -> record
    for (const TransferEntry& entry : entries) {
        if (isEmpty(entry)) {
            mapping.skipped.append({entry.line, QStringLiteral("the entry is empty")});
            continue;
        }
        ImportedRecord record = mapEntry(entry, group, mapping.movedToNotes);
        // Groups compare without case and names exactly; the control character U+001F keeps group
        // "ab" with name "c" apart from group "a" with name "bc". E.g. "Work"/"Mail" and
        // "work"/"Mail" merge, "Mail" and "mail" do not.
        const QString key = record.group.toCaseFolded() + QChar(0x1F) + record.name;
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd()) {
            mergeInto(mapping.records[*found], std::move(record));
            continue;
        }
        // byKey holds an index, not a pointer, so it stays valid as records grows.
        byKey.insert(key, mapping.records.size());
        mapping.records.append(std::move(record));
    }
    return mapping;
}

} // namespace tovik::transfer
