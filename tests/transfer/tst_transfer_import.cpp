/*
 * Tests the import and export services against a fresh data folder whose BdPpal and BdGrupos
 * tables are attached to the module's database. init builds the fixture and cleanup drops it, so
 * no rows carry over from one test to the next. The checks read the tables back with SQL through
 * the module's connection: row counts, single values, and a text dump of a whole table that turns
 * "nothing changed" into one string comparison. The export test reads the written file back
 * through the same readers the import uses.
 */
#include "data/catalogue.h"
#include "data_folder_fixture.h"
#include "engine/sqlite_handle.h"
#include "security/site_list.h"
#include "transfer/export_service.h"
#include "transfer/import_service.h"
#include "transfer/transfer_readers.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::transfer;

// The import into the tables: one transaction that writes the records, sites and groups, or
// nothing at all; and the export that reads them back.
class TestTransferImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importWritesRecordsSitesAndGroups();
    void existingGroupIsUsed();
    void nothingChanges_data();
    void nothingChanges();
    void exportGivesTheRecordsBack_data();
    void exportGivesTheRecordsBack();

private:
    // DbBds is the module's database, so the fixture must have opened the module, as init does,
    // before any helper below runs.
    engine::Database& database() { return m_data->module()->DbBds; }
    sqlite3* connection() { return *database().session().connection(); }
    QVariant value(const QString& sql, const QVariantList& arguments = {}) {
        // A failed query becomes an error string rather than a null, so any comparison against it
        // fails and shows the message.
        const Result<QVariant> found = engine::queryValue(connection(), sql, arguments, "test");
        return found ? *found : QVariant(QStringLiteral("error: ") + found.message());
    }
    qint64 count(const QString& table) {
        // The table name serves as both schema and table, as in BdPpal.BdPpal in the queries
        // below.
        return value(QStringLiteral("SELECT count(*) FROM %1.%1").arg(table)).toLongLong();
    }
    // Every row of a table as text, to tell that nothing changed.
    QString contents(const QString& table);

    std::unique_ptr<test::DataFolderFixture> m_data;
};

namespace {

// Reads the named file from the fixtures folder fixed at build time. A missing file stops the
// whole run with qFatal, not just the current test.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TOVIK_TRANSFER_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Each entry as one line of its values, sorted. What keepassxc-csv has no column for (a site's
// own name, its second password) goes into the notes, so those are compared for XML only.
QStringList entryLines(const QList<TransferEntry>& entries, bool everything) {
    QStringList lines;
    for (const TransferEntry& e : entries) {
        // The dates go through UTC ISO text, so the same instant gives the same text whatever time
        // zone each side carries.
        QStringList values{e.groupPath.join('/'),
                           e.title,
                           e.url,
                           e.user,
                           e.password,
                           e.created.toUTC().toString(Qt::ISODate),
                           e.modified.toUTC().toString(Qt::ISODate)};
        if (everything)
            values += QStringList{e.notes, e.siteName, e.password2};
        lines.append(values.join(QLatin1Char('|')));
    }
    // Sorting makes the comparison ignore entry order.
    lines.sort();
    return lines;
}

} // namespace

QString TestTransferImport::contents(const QString& table) {
    Result<engine::Statement> select =
        engine::Statement::prepare(connection(), QStringLiteral("SELECT * FROM %1.%1").arg(table));
    // A failed prepare returns its message as the contents, so the comparison with the real rows
    // fails visibly.
    if (!select)
        return select.message();
    QStringList rows;
    // Columns are joined with '|' and rows with newlines, in the order the SELECT returns them. A
    // dump is only comparable with another dump of the same table.
    while (select->step() == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < select->columnCount(); ++c)
            values.append(select->column(c).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

void TestTransferImport::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    // Both tables must be attached before any query names them as BdPpal.BdPpal or
    // BdGrupos.BdGrupos.
    QVERIFY(m_data->openModule());
    for (const QString& table : {kBdPpal, kBdGrupos})
        QVERIFY(database().attach(table).ok());
}

void TestTransferImport::cleanup() {
    m_data.reset();
}

void TestTransferImport::importWritesRecordsSitesAndGroups() {
    const qint64 recordsBefore = count(kBdPpal);
    const qint64 groupsBefore = count(kBdGrupos);
    QList<qsizetype> progress;
    ImportOptions options;
    // Each progress call is packed as written*100+total. A single call reporting 4 of 4 records
    // gives 404, which is what the check below expects; returning true lets the import go on.
    options.progress = [&progress](qsizetype written, qsizetype total) {
        progress.append(written * 100 + total);
        return true;
    };
    const Result<ImportSummary> summary =
        importBytes(database(), fixture("keepassxc.csv"), options);
    QVERIFY2(summary.ok(), qPrintable(summary.message()));
    QCOMPARE(summary->format, TransferFormat::KeepassxcCsv);
    // Five entries make four records carrying five sites, because two entries merge into one
    // record that holds two sites.
    QCOMPARE(summary->entries, 5);
    QCOMPARE(summary->records, 4);
    QCOMPARE(summary->sites, 5);
    QCOMPARE(summary->movedToNotes, 1);
    QCOMPARE(summary->groupsCreated, (QStringList{"Email", "Работа"}));
    QCOMPARE(summary->skipped.size(), 1);
    // The skipped row is identified by its line in the file, 10.
    QCOMPARE(summary->skipped.first().line, 10);
    QCOMPARE(progress, (QList<qsizetype>{404}));
    QCOMPARE(count(kBdPpal), recordsBefore + 4);
    QCOMPARE(count(kBdGrupos), groupsBefore + 2);

    // The merged record: its group by Id, both sites, its notes and the file's dates.
    const QString name = QStringLiteral("Mail \"Main\"");
    const QVariant group =
        value("SELECT Id FROM BdGrupos.BdGrupos WHERE sNombre = ? AND pFuncion = 12", {"Email"});
    // The merged record's pGrupo must equal the Id of the Email group row that this import
    // created.
    QCOMPARE(value("SELECT pGrupo FROM BdPpal.BdPpal WHERE sNombre = ?", {name}).toLongLong(),
             group.toLongLong());
    const QList<QStringList> sites = siteEntries(
        value("SELECT mPasswords FROM BdPpal.BdPpal WHERE sNombre = ?", {name}).toString());
    QCOMPARE(sites.size(), 2);
    // The first site keeps the password with its comma and quote as one value, followed by an
    // empty fifth value.
    QCOMPARE(sites.at(0), (QStringList{"mail.example.com", "https://mail.example.com/login",
                                       "ana@example.com", "p,a\"ss", ""}));
    // Note lines are joined with \r, and the TOTP value moved out of its column becomes one more
    // line.
    QCOMPARE(value("SELECT mNotas FROM BdPpal.BdPpal WHERE sNombre = ?", {name}).toString(),
             QStringLiteral("line one\rline two\rTOTP: otpauth://totp/ana"));
    const QDateTime created = QDateTime::fromString("2019-01-01T00:00:00Z", Qt::ISODate);
    // FechaCreacion is stored as local wall-time text, so the expected value converts the file's
    // UTC instant the same way.
    QCOMPARE(value("SELECT FechaCreacion FROM BdPpal.BdPpal WHERE sNombre = ?", {name}).toString(),
             created.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(value("SELECT sCreadoPor FROM BdPpal.BdPpal WHERE sNombre = ?", {name}).toString(),
             QStringLiteral("ana"));
    // A record without a group in the file has none.
    QVERIFY(
        value("SELECT pGrupo FROM BdPpal.BdPpal WHERE sNombre = ?", {"www.example.org"}).isNull());
}

void TestTransferImport::existingGroupIsUsed() {
    const qint64 groupsBefore = count(kBdGrupos);
    const QVariant work =
        value("SELECT Id FROM BdGrupos.BdGrupos WHERE sNombre = 'Work' AND pFuncion = 12");
    QVERIFY(!work.isNull());
    ImportOptions options;
    options.group = QStringLiteral("WORK");
    const Result<ImportSummary> summary = importBytes(database(), fixture("chrome.csv"), options);
    QVERIFY2(summary.ok(), qPrintable(summary.message()));
    QVERIFY(summary->groupsCreated.isEmpty());
    QCOMPARE(count(kBdGrupos), groupsBefore);
    // Every imported record goes into that group, and comparing the QVariants checks the Id
    // exactly.
    QCOMPARE(value("SELECT pGrupo FROM BdPpal.BdPpal WHERE sNombre = 'nameless.example'"), work);
}

void TestTransferImport::nothingChanges_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("dry run") << fixture("keepassxc.csv") << true << false << true;
    // Stopped after the last record, before the commit: the new groups go too.
    QTest::newRow("stopped") << fixture("keepassxc.csv") << false << true << false;
    // Cut to 900 bytes, the XML is refused, so the import fails before it writes anything.
    QTest::newRow("refused file") << fixture("keepass.xml").left(900) << false << false << false;
}

void TestTransferImport::nothingChanges() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dryRun);
    QFETCH(bool, stop);
    QFETCH(bool, succeeds);
    // The tables are dumped before the import so they can be compared with the dumps taken after
    // it.
    const QString records = contents(kBdPpal);
    const QString groups = contents(kBdGrupos);
    ImportOptions options;
    options.dryRun = dryRun;
    // A progress callback that returns false stops the import, and the result is then a failure.
    if (stop)
        options.progress = [](qsizetype, qsizetype) { return false; };
    const Result<ImportSummary> summary = importBytes(database(), bytes, options);
    QCOMPARE(summary.ok(), succeeds);
    // Only the dry run reaches this point: it reports the same counts as a real import of the file
    // while changing nothing.
    if (summary) {
        QCOMPARE(summary->records, 4);
        QCOMPARE(summary->groupsCreated, (QStringList{"Email", "Работа"}));
    }
    QCOMPARE(contents(kBdPpal), records);
    QCOMPARE(contents(kBdGrupos), groups);
    // The tables take writes again afterwards: no transaction or lock was left behind.
    QVERIFY(importBytes(database(), fixture("chrome.csv"), {}).ok());
}

void TestTransferImport::exportGivesTheRecordsBack_data() {
    QTest::addColumn<TransferFormat>("format");
    QTest::newRow("keepass-xml") << TransferFormat::KeepassXml;
    QTest::newRow("keepassxc-csv") << TransferFormat::KeepassxcCsv;
}

void TestTransferImport::exportGivesTheRecordsBack() {
    QFETCH(TransferFormat, format);
    // The two imports fill the tables with records from two formats before exporting.
    QVERIFY(importBytes(database(), fixture("keepass.xml"), {}).ok());
    QVERIFY(importBytes(database(), fixture("firefox.csv"), {}).ok());
    const QString path = m_data->path("export");
    const Result<ExportSummary> exported = exportFile(database(), path, format);
    QVERIFY2(exported.ok(), qPrintable(exported.message()));
    QCOMPARE(exported->records, count(kBdPpal));
    // The exported file is readable and writable by its owner only.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The entries read back are the entries written, field by field.
    const Result<QList<TransferEntry>> written = exportEntries(database());
    QVERIFY(written.ok());
    const Result<QByteArray> bytes = readTransferFile(path);
    QVERIFY(bytes.ok());
    // Auto must recognise the exported format from the file alone, which the next line checks.
    const Result<ReadEntries> read = readEntries(*bytes, TransferFormat::Auto);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->format, format);
    // In any order: the XML file gathers the entries by group.
    const bool everything = format == TransferFormat::KeepassXml;
    QCOMPARE(entryLines(read->entries, everything), entryLines(*written, everything));
}

QTEST_GUILESS_MAIN(TestTransferImport)
#include "tst_transfer_import.moc"
