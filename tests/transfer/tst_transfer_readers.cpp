/*
 * Tests the format readers and the mapping of their entries into records, using the fixture files
 * and raw byte inputs that each reader must refuse with a one-line message. dump flattens a record
 * into text, so one QStringList comparison covers its name, group, every site value and its notes.
 * Rows skipped by the reader and rows skipped by the mapping are merged into one sorted list of
 * file lines. csvLinesReadBack checks that readCsv reads csvLine's output back unchanged, line
 * numbers included.
 */
#include "transfer/csv_reader.h"
#include "transfer/record_mapping.h"
#include "transfer/transfer_readers.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::transfer;

// The declaration lets TransferFormat serve as a column of the data-driven tests and as a QFETCH
// type.
Q_DECLARE_METATYPE(tovik::transfer::TransferFormat)

// The readers of each format and the mapping into records, over small hand-written files with
// the awkward cases; and the files each reader must refuse.
class TestTransferReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesMapToRecords_data();
    void fixturesMapToRecords();
    void datesAreKept_data();
    void datesAreKept();
    void groupOptionReplacesTheFileGroups();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void csvLinesReadBack();
};

namespace {

// Reads the named file from the fixtures folder fixed at build time; a missing file ends the whole
// run.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TOVIK_TRANSFER_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// One record as one line: name [group] {site values joined by "|", sites by " / "} notes.
QString dump(const ImportedRecord& record) {
    // Empty site values still leave their separators, so each value keeps its position. For
    // example, a site of name "Long note", an empty address, user "u", an empty password and an
    // empty fifth value dumps as "Long note||u||".
    QStringList sites;
    for (const QStringList& site : record.sites)
        sites.append(site.join(QLatin1Char('|')));
    return QStringLiteral("%1 [%2] {%3} %4")
        .arg(record.name, record.group, sites.join(QStringLiteral(" / ")), record.notes);
}

QStringList dumps(const RecordMapping& mapping) {
    QStringList lines;
    for (const ImportedRecord& record : mapping.records)
        lines.append(dump(record));
    return lines;
}

QList<int> skippedLines(const ReadEntries& read, const RecordMapping& mapping) {
    QList<int> lines;
    // Skipped rows from reading and from mapping are joined and then sorted, so the expectation
    // does not depend on which stage dropped a row.
    for (const SkippedRow& row : read.skipped + mapping.skipped)
        lines.append(row.line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The note is 40 copies of one sentence plus a second line after \r; the keepassxc expectation
// below builds on it.
const QString kLongNote = [] {
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words.append(QStringLiteral("This note is long on purpose."));
    return words.join(QLatin1Char(' ')) + QStringLiteral("\rIt has a second line, too.");
}();

// The address has 50 "path/" segments. In the bitwarden expectation, the site keeps only the host,
// its address value is empty, and the whole address goes into the notes after "Address: ".
const QString kLongAddress = QStringLiteral("https://login.example.com/") +
                             QStringLiteral("path/").repeated(50) + QStringLiteral("end");

// Parses ISO text; every string passed in here ends in Z, so each result is a UTC instant.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

void TestTransferReaders::fixturesMapToRecords_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TransferFormat>("format");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("skipped");
    QTest::addColumn<int>("moved");

    QTest::newRow("keepassxc-csv")
        << QByteArray("keepassxc.csv") << TransferFormat::KeepassxcCsv
        << QStringList{"Mail \"Main\" [Email] {mail.example.com|https://mail.example.com/login|"
                       "ana@example.com|p,a\"ss| / mail.example.com|https://mail.example.com|"
                       "ana.work@example.com|second|} line one\rline two\rTOTP: otpauth://totp/ana",
                       "www.example.org [] {www.example.org|https://www.example.org/path|bob|pw|} ",
                       "Пароль 日本 [Работа] {пример.рф|https://пример.рф/вход|юзер|пароль|} "
                       "Заметка",
                       "Long note [Email] {Long note||u||} " + kLongNote + "\rPassword: two\rlines"}
        << QList<int>{10} << 1;
    // The secure note has no site, so its braces are empty, while its extra fields become note
    // lines such as "PIN: 1234".
    QTest::newRow("bitwarden-csv")
        << QByteArray("bitwarden.csv") << TransferFormat::BitwardenCsv
        << QStringList{"Forum [Social] {forum.example.net|https://forum.example.net|user1|pa\"ss|"
                       " / forum.example.net|https://forum.example.net/alt|user2|pw2|} "
                       "note, with comma\rTOTP: JBSWY3DPEHPK3PXP",
                       "Secure note [] {} Just a note\rsecond line\rPIN: 1234",
                       "Long address [] {login.example.com||user3|pw3|} Address: " + kLongAddress}
        << QList<int>{7} << 1;
    QTest::newRow("chrome-csv")
        << QByteArray("chrome.csv") << TransferFormat::ChromeCsv
        << QStringList{"example.com [] {example.com|https://example.com/|a|x,y|} ",
                       "nameless.example [] {nameless.example|https://nameless.example/|b|pw|} ",
                       "multi, line [] {m.example|https://m.example/|c|p|} note\rline2",
                       "Ünïcödé [] {u.example|https://u.example/|ü|密码|} "}
        << QList<int>{6} << 0;
    // The two Firefox entries for the same host merge into one record with two sites, and the
    // realm becomes a "Realm:" line in the notes.
    QTest::newRow("firefox-csv")
        << QByteArray("firefox.csv") << TransferFormat::FirefoxCsv
        << QStringList{"www.mozilla.example [] {www.mozilla.example|https://www.mozilla.example|"
                       "fox|s3cr\"et| / www.mozilla.example|https://www.mozilla.example|fox2|"
                       "other|} ",
                       "auth.example [] {auth.example|https://auth.example|realmuser|pw|} "
                       "Realm: Realm Name"}
        << QList<int>{} << 0;
    // Nested groups come out as a path joined with '/', as in Banking/Cards, and a record with no
    // address keeps its title as the site name.
    QTest::newRow("keepass-xml")
        << QByteArray("keepass.xml") << TransferFormat::KeepassXml
        << QStringList{"Router & modem [] {192.168.1.1|http://192.168.1.1|admin|a<b>\"c\"|} "
                       "Model X, \"quoted\"\rsecond line\rSerial: SN-42",
                       "Bank [Banking] {bank.example|https://bank.example|client 7|current|} ",
                       "Карта [Banking/Cards] {Карта|||1234|} "}
        << QList<int>{} << 0;
}

void TestTransferReaders::fixturesMapToRecords() {
    QFETCH(QByteArray, file);
    QFETCH(TransferFormat, format);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, skipped);
    QFETCH(int, moved);
    const QByteArray bytes = fixture(file.constData());
    // Named and chosen from the header or the root element alike.
    for (const TransferFormat asked : {format, TransferFormat::Auto}) {
        const Result<ReadEntries> read = readEntries(bytes, asked);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read->format, format);
        const RecordMapping mapping = mapEntries(read->entries);
        QCOMPARE(dumps(mapping), records);
        QCOMPARE(skippedLines(*read, mapping), skipped);
        QCOMPARE(mapping.movedToNotes, qsizetype(moved));
    }
}

void TestTransferReaders::datesAreKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("record");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QDateTime>("modified");
    // Merged entries keep the earliest creation and the latest change.
    QTest::newRow("keepassxc merged") << QByteArray("keepassxc.csv") << 0
                                      << utc("2019-01-01T00:00:00Z") << utc("2022-05-06T07:08:09Z");
    // An entry without dates maps to invalid QDateTime values rather than to some default time.
    QTest::newRow("keepassxc none")
        << QByteArray("keepassxc.csv") << 1 << QDateTime() << QDateTime();
    // The row name marks the Firefox times as milliseconds, and they must convert to the exact UTC
    // instants below.
    QTest::newRow("firefox milliseconds")
        << QByteArray("firefox.csv") << 0 << utc("2021-01-01T00:00:00Z")
        << utc("2021-02-01T00:00:00Z");
    QTest::newRow("keepass xml") << QByteArray("keepass.xml") << 0 << utc("2020-06-07T08:09:10Z")
                                 << utc("2021-06-07T08:09:10Z");
}

void TestTransferReaders::datesAreKept() {
    QFETCH(QByteArray, file);
    QFETCH(int, record);
    QFETCH(QDateTime, created);
    QFETCH(QDateTime, modified);
    const Result<ReadEntries> read = readEntries(fixture(file.constData()), TransferFormat::Auto);
    QVERIFY(read.ok());
    // record indexes the mapped records in the same order as the expectations of
    // fixturesMapToRecords.
    const ImportedRecord mapped = mapEntries(read->entries).records.at(record);
    QCOMPARE(mapped.created, created);
    QCOMPARE(mapped.modified, modified);
}

void TestTransferReaders::groupOptionReplacesTheFileGroups() {
    const Result<ReadEntries> read = readEntries(fixture("keepassxc.csv"), TransferFormat::Auto);
    QVERIFY(read.ok());
    // A group name given to mapEntries replaces every group from the file. Merging still happens,
    // so the first record keeps its two sites.
    const RecordMapping mapping = mapEntries(read->entries, QStringLiteral("Imported"));
    QCOMPARE(mapping.records.size(), 4);
    for (const ImportedRecord& record : mapping.records)
        QCOMPARE(record.group, QStringLiteral("Imported"));
    QCOMPARE(mapping.records.first().sites.size(), 2);
}

void TestTransferReaders::badInputIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TransferFormat>("format");
    QTest::addColumn<QString>("error");

    const QByteArray chromeHeader = "name,url,username,password\n";
    // The invalid byte is on the third line of the input.
    QTest::newRow("invalid UTF-8")
        << chromeHeader + "ok,https://a.example,b,c\nbad\xff,https://x.example,y,z\n"
        << TransferFormat::ChromeCsv << "line 3: the text is not valid UTF-8.";
    QTest::newRow("quote never closed")
        << chromeHeader + "a,\"https://a.example\nb,c\n"
        << TransferFormat::ChromeCsv << "line 2: a quoted value is never closed";
    QTest::newRow("text after a closing quote")
        << chromeHeader + "\"a\"b,u,v,w\n"
        << TransferFormat::ChromeCsv << "line 2: text follows the closing quote";
    // One byte over kMaxCsvFieldBytes is enough for the value to be refused.
    QTest::newRow("value beyond the bound")
        << chromeHeader + QByteArray(kMaxCsvFieldBytes + 1, 'x') + ",a,b,c\n"
        << TransferFormat::ChromeCsv << "line 2: a value is longer than";
    // kMaxCsvColumns copies of "a," plus a final "a" make kMaxCsvColumns+1 fields, one more than
    // the bound.
    QTest::newRow("row beyond the bound")
        << QByteArray("a,").repeated(kMaxCsvColumns) + "a\n"
        << TransferFormat::Auto << "line 1: the row has more than";
    QTest::newRow("empty file") << QByteArray() << TransferFormat::Auto << "The file is empty";
    QTest::newRow("unknown header") << QByteArray("a,b,c\n1,2,3\n") << TransferFormat::Auto
                                    << "line 1: the header is not one of a known format";
    // The Firefox header read as Chrome is refused, and the message names the columns a Chrome
    // file should have.
    QTest::newRow("header of another format")
        << fixture("firefox.csv") << TransferFormat::ChromeCsv
        << "line 1: the header of a chrome-csv file names the columns name, url";

    const QByteArray xml = fixture("keepass.xml");
    QTest::newRow("truncated XML")
        << xml.left(xml.indexOf("<Group>", 300)) << TransferFormat::KeepassXml
        << "line 25: Premature end of document.";
    const QByteArray body = "<KeePassFile><Root><Group><Name>R</Name><Entry><String><Key>Title"
                            "</Key><Value>&x;</Value></String></Entry></Group></Root>"
                            "</KeePassFile>";
    // A DOCTYPE is refused whether its entity is internal, as here, or external, as in the next
    // row.
    QTest::newRow("internal entity")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE KeePassFile [<!ENTITY x \"boom\">]>\n" + body
        << TransferFormat::Auto << "line 2: the file declares a document type";
    QTest::newRow("external entity")
        << "<!DOCTYPE KeePassFile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + body
        << TransferFormat::KeepassXml << "line 1: the file declares a document type";
    // Without a DOCTYPE, &x; is an undeclared entity that the parser itself reports, so only the
    // line prefix is checked.
    QTest::newRow("undeclared entity") << body << TransferFormat::KeepassXml << "line 1: ";
    // A Protected value is refused rather than imported as its stored text.
    QTest::newRow("encrypted value")
        << QByteArray("<KeePassFile><Root><Group><Entry><String><Key>Password</Key>"
                      "<Value Protected=\"True\">AbCd</Value></String></Entry></Group></Root>"
                      "</KeePassFile>")
        << TransferFormat::Auto << "the value of \"Password\" is encrypted";
    QTest::newRow("another root") << QByteArray("<Database/>") << TransferFormat::Auto
                                  << "line 1: the root element is <Database>";
    // 70 nested groups go past the 64-deep limit before the document even ends.
    QTest::newRow("groups too deep")
        << "<KeePassFile><Root>" + QByteArray("<Group>").repeated(70) << TransferFormat::KeepassXml
        << "groups are nested more than 64 deep";
    // The parser's message quotes the input: it still comes out as one line.
    QTest::newRow("line break in the encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ut\nf-8\"?>\n<KeePassFile/>")
        << TransferFormat::Auto << "line ";
    QTest::newRow("not XML at all")
        << QByteArray("<<<") << TransferFormat::KeepassXml << "line 1: ";
}

void TestTransferReaders::badInputIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(TransferFormat, format);
    QFETCH(QString, error);
    const Result<ReadEntries> read = readEntries(bytes, format);
    QVERIFY(!read.ok());
    // The expected text may be a prefix or may appear anywhere, so a parser's message needs to
    // match only its known part.
    QVERIFY2(read.message().startsWith(error) || read.message().contains(error),
             qPrintable(read.message()));
    // Every message must be a single line, including those that quote the input.
    QVERIFY(!read.message().contains(QLatin1Char('\n')));
}

void TestTransferReaders::csvLinesReadBack() {
    // A mark first in the text would otherwise be taken for the file's own.
    const QList<QStringList> rows = {
        {QStringLiteral("\uFEFFmark first"), "", "", "", "", ""},
        {"plain", "", "with, comma", "with \"quotes\"", "two\nlines", " spaced "},
        {"crlf\r\ninside", "日本語", "\"", ",", "x", ""},
    };
    // csvLine quotes commas, quotes and line breaks, so readCsv must return the exact values,
    // surrounding spaces included.
    QByteArray bytes;
    for (const QStringList& row : rows)
        bytes += csvLine(row);
    const Result<QList<CsvRow>> read = readCsv(bytes);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(read->at(i).fields, rows.at(i));
    QCOMPARE(read->at(2).line, 4);
}

QTEST_GUILESS_MAIN(TestTransferReaders)
#include "tst_transfer_readers.moc"
