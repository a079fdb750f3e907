/*
 * Reads and writes the KeePass 2 XML export in the shared TransferEntry shape. Reading is one
 * forward pass of a QXmlStreamReader. Each recursive XmlReader method consumes one element through
 * nextChild, which stops at that element's end, and any element it does not handle is skipped
 * whole. A refusal (a document type, too deep a nesting, a protected value) is kept in m_refused,
 * which makes every later nextChild answer false so the recursion unwinds, and finished turns it
 * or a parser error into a one-line failure. Writing builds the whole document with a
 * QXmlStreamWriter into a byte array, one group per distinct path nested under the root group.
 */
#include "transfer/keepass_xml.h"

#include <QMap>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

namespace tovik::transfer {

namespace {

// Depth counts from 0 at the file's root group; a group at depth 65 is refused instead of recursed
// into, which bounds how deep readGroup calls itself.
constexpr int kMaxGroupDepth = 64;
const QString kSiteKey = QStringLiteral("Site");
const QString kPassword2Key = QStringLiteral("Password 2");
// Seconds from 0001-01-01 to 1970-01-01, for the binary times of newer files.
constexpr qint64 kSecondsBeforeEpoch = 62135596800LL;

// A time written as ISO 8601 text, or as the base64 of eight little-endian bytes counting the
// seconds since the year 1.
QDateTime keepassTime(const QString& text) {
    // Text is tried as ISO 8601 first and read as base64 only when that fails; blank text, or
    // base64 that does not decode to exactly eight bytes, gives an invalid time.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs); iso.isValid())
        return iso;
    const QByteArray bytes = QByteArray::fromBase64(trimmed.toLatin1());
    if (bytes.size() != 8)
        return {};
    const qint64 seconds = qFromLittleEndian<qint64>(bytes.constData());
    // Only counts from 1970 to about 400 years after it are accepted, so the subtraction below is
    // never negative; e.g. kSecondsBeforeEpoch + 86400 gives 1970-01-02T00:00:00 UTC.
    if (seconds < kSecondsBeforeEpoch || seconds > kSecondsBeforeEpoch + 400LL * 366 * 86400)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds - kSecondsBeforeEpoch, Qt::UTC);
}

class XmlReader {
public:
    // The bytes are copied into the stream reader, so the view need not outlive the constructor.
    explicit XmlReader(QByteArrayView bytes)
        : m_xml(bytes.toByteArray()) {}

    // Meant to be called once: the entries gathered during the parse are moved out at the end, and
    // on any failure they are dropped and only the failure returns.
    Result<ReadEntries> run() {
        m_read.format = TransferFormat::KeepassXml;
        if (auto root = readDocument(); !root)
            return root.failure();
        return std::move(m_read);
    }

private:
    // One line however the file is made: the parser's messages quote parts of the input.
    Failure failure(QString text) const {
        constexpr qsizetype kMaxMessage = 300;
        for (QChar& c : text) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        if (text.size() > kMaxMessage)
            text = text.left(kMaxMessage) + QStringLiteral("…");
        while (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return fail(QStringLiteral("line %1: %2.").arg(m_xml.lineNumber()).arg(text));
    }

    // The next start element within the current one; false at its end or on an error.
    bool nextChild() {
        // Once a refusal is set every call answers false, so each reading loop ends at once and
        // control returns up to readDocument.
        if (!m_refused.isEmpty())
            return false;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // A document type can only come before the root element, so the read stops there
            // before any entity could be expanded.
            if (token == QXmlStreamReader::DTD) {
                m_refused = QStringLiteral("the file declares a document type; its entities are "
                                           "not read");
                return false;
            }
            if (token == QXmlStreamReader::StartElement)
                return true;
            // Text, comments and processing instructions between children are passed over; an end
            // element means the current element is done, and on a parse error atEnd turns true so
            // the loop ends with false.
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }

    // The refusal is reported before any parser error, as it is the reason reading stopped.
    Result<void> finished() const {
        if (!m_refused.isEmpty())
            return failure(m_refused);
        if (m_xml.hasError())
            return failure(m_xml.errorString());
        return {};
    }

    Result<void> readDocument() {
        // No start element at all: the parser's own error is reported when it has one, otherwise
        // an empty or comment-only document gets its own message.
        if (!nextChild())
            return finished().ok()
                       ? Result<void>(failure(QStringLiteral("there is no XML element")))
                       : finished();
        if (m_xml.name() != QLatin1String("KeePassFile"))
            return failure(QStringLiteral("the root element is <%1>, not <KeePassFile> of a "
                                          "KeePass XML file")
                               .arg(m_xml.name()));
        // Children of KeePassFile other than Root are skipped whole.
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("Root"))
                readRoot();
            else
                m_xml.skipCurrentElement();
        }
        // A failure inside Root is returned before reading further, so its line number is where it
        // happened.
        if (auto done = finished(); !done)
            return done;
        // Nothing may follow the root element but comments and white space.
        while (!m_xml.atEnd())
            m_xml.readNext();
        return finished();
    }

    void readRoot() {
        // The first group is the file's own root: its name is not part of the paths.
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("Group"))
                readGroup({}, 0, true);
            else
                m_xml.skipCurrentElement();
        }
    }

    void readGroup(const QStringList& parent, int depth, bool isRoot) {
        // Checked on entry, so the refusal carries the line of the group that is too deep.
        if (depth > kMaxGroupDepth) {
            m_refused = QStringLiteral("groups are nested more than %1 deep").arg(kMaxGroupDepth);
            return;
        }
        QStringList path = parent;
        while (nextChild()) {
            const QStringView name = m_xml.name();
            // The path is rebuilt from the parent instead of appended to, so the group's name adds
            // exactly one part.
            if (name == QLatin1String("Name") && !isRoot) {
                path = parent;
                path.append(m_xml.readElementText());
            } else if (name == QLatin1String("Entry")) {
                readEntry(path);
            } else if (name == QLatin1String("Group")) {
                readGroup(path, depth + 1, false);
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readEntry(const QStringList& path) {
        TransferEntry entry;
        // The line of the Entry start tag, taken before its children move the reader on.
        entry.line = int(m_xml.lineNumber());
        entry.groupPath = path;
        while (nextChild()) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("String"))
                readString(entry);
            else if (name == QLatin1String("Times"))
                readTimes(entry);
            else if (name == QLatin1String("Binary"))
                readAttachment(entry);
            else
                m_xml.skipCurrentElement(); // History among them: only the current version counts
        }
        // An entry cut short by a refusal or a parse error is not kept.
        if (m_refused.isEmpty() && !m_xml.hasError())
            m_read.entries.append(std::move(entry));
    }

    void readString(TransferEntry& entry) {
        QString key;
        QString value;
        while (nextChild()) {
            // Key and Value may come in either order; both are held until the String element ends,
            // then setString stores the pair.
            if (m_xml.name() == QLatin1String("Key")) {
                key = m_xml.readElementText();
            } else if (m_xml.name() == QLatin1String("Value")) {
                // Values encrypted with the inner stream of a database file cannot be read here.
                if (m_xml.attributes()
                        .value(QLatin1String("Protected"))
                        .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                    m_refused =
                        QStringLiteral("the value of \"%1\" is encrypted (Protected=\"True\"); "
                                       "export the database as unencrypted XML")
                            .arg(key);
                    // Returning here skips setString, and the refusal ends every loop above.
                    return;
                }
                value = m_xml.readElementText();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        setString(entry, key, value);
    }

    // Keys are compared with case; the five standard ones and the two this program writes fill
    // fields, any other key with a non-empty value becomes an extra labelled by the key, and one
    // with an empty value is dropped.
    static void setString(TransferEntry& entry, const QString& key, const QString& value) {
        if (key == QLatin1String("Title"))
            entry.title = value;
        else if (key == QLatin1String("UserName"))
            entry.user = value;
        else if (key == QLatin1String("Password"))
            entry.password = value;
        else if (key == QLatin1String("URL"))
            entry.url = value;
        else if (key == QLatin1String("Notes"))
            entry.notes = value;
        else if (key == kSiteKey)
            entry.siteName = value;
        else if (key == kPassword2Key)
            entry.password2 = value;
        else if (!value.isEmpty())
            entry.extras.append({key, value});
    }

    // Other children of Times are skipped; a time keepassTime cannot read leaves the field
    // invalid.
    void readTimes(TransferEntry& entry) {
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("CreationTime"))
                entry.created = keepassTime(m_xml.readElementText());
            else if (m_xml.name() == QLatin1String("LastModificationTime"))
                entry.modified = keepassTime(m_xml.readElementText());
            else
                m_xml.skipCurrentElement();
        }
    }

    // Attachments are not imported; the notes say which ones the entry had.
    void readAttachment(TransferEntry& entry) {
        // Only the Key child's text is kept, as an extra labelled "Attachment not imported"; every
        // other child is skipped.
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("Key"))
                entry.extras.append(
                    {QStringLiteral("Attachment not imported"), m_xml.readElementText()});
            else
                m_xml.skipCurrentElement();
        }
    }

    // The one reader over the whole input; every read method advances it.
    QXmlStreamReader m_xml;
    QString m_refused; // why the file is refused, when the XML itself is sound
    // Filled entry by entry during the parse and moved out by run.
    ReadEntries m_read;
};

// Written in UTC as ISO 8601 without milliseconds, a form keepassTime reads back.
QString utcText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

// secret only adds the ProtectInMemory attribute; the value itself is still written as plain text.
void writeString(QXmlStreamWriter& xml, const QString& key, const QString& value,
                 bool secret = false) {
    xml.writeStartElement(QStringLiteral("String"));
    xml.writeTextElement(QStringLiteral("Key"), key);
    xml.writeStartElement(QStringLiteral("Value"));
    if (secret)
        xml.writeAttribute(QStringLiteral("ProtectInMemory"), QStringLiteral("True"));
    // A carriage return written as itself would be read back as a line feed.
    const QStringList pieces = value.split(QLatin1Char('\r'));
    // E.g. "a\rb" splits into "a" and "b" and is written as a, the reference &#13;, then b; a
    // value without a carriage return is one piece written unchanged.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(pieces.at(i));
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

// Every write gives the entry a fresh random UUID, so writing the same entries twice yields
// different identifiers.
void writeEntry(QXmlStreamWriter& xml, const TransferEntry& entry) {
    xml.writeStartElement(QStringLiteral("Entry"));
    xml.writeTextElement(QStringLiteral("UUID"),
                         QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64()));
    xml.writeStartElement(QStringLiteral("Times"));
    // Invalid times are left out rather than written empty.
    if (entry.created.isValid())
        xml.writeTextElement(QStringLiteral("CreationTime"), utcText(entry.created));
    if (entry.modified.isValid())
        xml.writeTextElement(QStringLiteral("LastModificationTime"), utcText(entry.modified));
    xml.writeEndElement();
    // The five standard strings are always written, even when empty; the two custom ones only when
    // set, matching the keys setString reads back.
    writeString(xml, QStringLiteral("Title"), entry.title);
    writeString(xml, QStringLiteral("UserName"), entry.user);
    writeString(xml, QStringLiteral("Password"), entry.password, true);
    writeString(xml, QStringLiteral("URL"), entry.url);
    writeString(xml, QStringLiteral("Notes"), entry.notes);
    if (!entry.siteName.isEmpty())
        writeString(xml, kSiteKey, entry.siteName);
    if (!entry.password2.isEmpty())
        writeString(xml, kPassword2Key, entry.password2, true);
    xml.writeEndElement();
}

// Leaves the Group element open so that the root group can hold the other groups; the caller
// closes it.
void writeGroup(QXmlStreamWriter& xml, const QString& name, const QList<TransferEntry>& entries) {
    xml.writeStartElement(QStringLiteral("Group"));
    xml.writeTextElement(QStringLiteral("UUID"),
                         QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64()));
    xml.writeTextElement(QStringLiteral("Name"), name);
    for (const TransferEntry& entry : entries)
        writeEntry(xml, entry);
}

} // namespace

// Each call parses with a fresh reader.
Result<ReadEntries> readKeepassXml(QByteArrayView bytes) {
    return XmlReader(bytes).run();
}

// A high surrogate followed by a low one is a valid pair and both are stepped over; any surrogate
// left is unpaired. E.g. U+0001 or a lone U+D800 gives false, while tab, line feed and carriage
// return pass.
bool fitsXml(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowedControl = unit == u'\t' || unit == u'\n' || unit == u'\r';
        if ((unit < 0x20 && !allowedControl) || QChar::isSurrogate(unit) || unit == 0xFFFE ||
            unit == 0xFFFF)
            return false;
    }
    return true;
}

QByteArray writeKeepassXml(const QList<TransferEntry>& entries) {
    // Entries are grouped by their path joined with "/", so {"Work", "Mail"} becomes one group
    // named "Work/Mail"; QMap keeps the groups sorted by that name, and entries keep their input
    // order within each.
    QList<TransferEntry> atRoot;
    QMap<QString, QList<TransferEntry>> byGroup;
    for (const TransferEntry& entry : entries) {
        if (entry.groupPath.isEmpty())
            atRoot.append(entry);
        else
            byGroup[entry.groupPath.join(QLatin1Char('/'))].append(entry);
    }
    // The writer appends straight into bytes, which is complete once writeEndDocument returns.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("KeePassFile"));
    xml.writeStartElement(QStringLiteral("Meta"));
    xml.writeTextElement(QStringLiteral("Generator"), QStringLiteral("Tovik Passwords"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Root"));
    // The root group stays open here: every named group is written inside it, one level deep, and
    // closed at once.
    writeGroup(xml, QStringLiteral("Root"), atRoot);
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it) {
        writeGroup(xml, it.key(), it.value());
        xml.writeEndElement();
    }
    xml.writeEndElement(); // the root group
    xml.writeEndElement(); // Root
    xml.writeEndElement(); // KeePassFile
    // Closes anything still open and ends the document; autoformatting only adds indentation and
    // line breaks between elements.
    xml.writeEndDocument();
    return bytes;
}

} // namespace tovik::transfer
