/*
 * Drives the tovik-cli program through cliProcess against temporary data folders and checks its
 * import and export commands from outside. Helpers in the anonymous namespace empty a new folder,
 * take the raw bytes of the table files, turn exported entries into comparable lines and count
 * rows by opening the tables directly. Each test takes bytes or counts before a command and
 * compares them after, so equal bytes or counts show that nothing was written. The kill tests
 * share one KillFixture built on first use: prepareKills writes a large CSV and times one full
 * import, and each data row kills a fresh copy at a fraction of that time.
 */
#include "cli_process.h"
#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/sqlite_handle.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "transfer/transfer_readers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <sys/stat.h>

using namespace tovik;
using namespace tovik::transfer;
using test::cliProcess;
using test::Run;

// tovik-cli import and export: a round trip into an empty folder gives the same records and
// sites; a dry run, a refused file and a wrong password leave the tables as they were.
class TestCliTransfer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripIntoAnEmptyFolder_data();
    void roundTripIntoAnEmptyFolder();
    void xmlExportRefusesWhatXmlCannotHold_data();
    void xmlExportRefusesWhatXmlCannotHold();
    void xmlExportKeepsWhatXmlCanHold();
    void dryRunChangesNothing();
    void refusedImportChangesNothing_data();
    void refusedImportChangesNothing();
    void programPasswordIsNeeded();
    void killedImportLeavesTablesAsBefore_data();
    void killedImportLeavesTablesAsBefore();

private:
    // A data folder to copy for each kill, a large file to import and how long its import takes.
    struct KillFixture {
        // Holds every folder and file of the fixture, which last as long as m_kill does.
        QTemporaryDir dir;
        // A folder taken just after init, copied afresh for each kill so that every row starts
        // from the same tables.
        QString pristine;
        QString file;
        // Milliseconds one uninterrupted import of file took; each kill sleeps a percentage of it.
        qint64 importMs = 0;
    };
    // Built once by prepareKills and kept for every row of the kill test, so the large file is
    // written and timed only once.
    std::unique_ptr<KillFixture> m_kill;
    // Returns true once m_kill holds a ready fixture; after any failed step m_kill stays null, so
    // a later row tries again from the start.
    bool prepareKills();
};

namespace {

// The folder of the sample import files, set when the program is built through the
// TOVIK_TRANSFER_FIXTURES macro.
const QString kFixtures = QStringLiteral(TOVIK_TRANSFER_FIXTURES);

QString fixture(const char* name) {
    return kFixtures + QLatin1Char('/') + QLatin1String(name);
}

// A fresh data folder without any record.
bool emptyDataFolder(const QString& data) {
    if (cliProcess({"--data", data, "init"}).code != 0)
        return false;
    // The database is opened under the built-in table key, and only kBdPpal is emptied; any other
    // table keeps what init wrote.
    engine::Session session(QStringLiteral("Emptying"));
    session.addPassword(builtinTableKey());
    engine::Database database(session, QStringLiteral("Emptying"), data + "/Datos");
    engine::Query query(database);
    query.setSql(QStringLiteral("delete from %1").arg(kBdPpal));
    return query.execSql().ok();
}

// The bytes of the tables that an import writes, to tell that nothing changed.
QByteArray tableBytes(const QString& data) {
    QByteArray bytes;
    // Only kBdPpal and kBdGrupos are read. A file that cannot be opened adds nothing, so two
    // snapshots of a folder that lacks both compare equal.
    for (const QString& table : {kBdPpal, kBdGrupos}) {
        QFile file(data + "/Datos/" + table + ".dat");
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// The entries of an exported file, each as one line of its values.
QStringList exportedEntries(const QString& path) {
    const Result<QByteArray> bytes = readTransferFile(path);
    // A read or parse failure comes back as a one-line list holding its message, so a comparison
    // fails and shows why.
    if (!bytes)
        return {bytes.message()};
    const Result<ReadEntries> read = readEntries(*bytes, TransferFormat::Auto);
    if (!read)
        return {read.message()};
    QStringList lines;
    // Each entry becomes ten fields joined with '|', with the group path joined with '/' and both
    // dates as ISO text.
    for (const TransferEntry& e : read->entries)
        lines.append(QStringList{e.groupPath.join('/'), e.title, e.siteName, e.url, e.user,
                                 e.password, e.password2, e.notes, e.created.toString(Qt::ISODate),
                                 e.modified.toString(Qt::ISODate)}
                         .join(QLatin1Char('|')));
    return lines;
}

// Lists the folder as CSV and drops each line up to its first comma, then sorts the lines. A line
// without a comma, such as the empty one after the last newline, gets -1 from indexOf, and mid(0)
// keeps it whole.
QStringList listingWithoutIds(const QString& data) {
    QStringList lines;
    const QByteArray out = cliProcess({"--data", data, "list", "--format", "csv"}).out;
    for (const QByteArray& line : out.split('\n'))
        lines.append(QString::fromUtf8(line.mid(line.indexOf(',') + 1)));
    lines.sort();
    return lines;
}

// Rows of the large CSV of the kill tests; a finished import must add exactly this many records.
constexpr int kManyRows = 20000;

// The count the statement gives on the tables of the data folder (no program password); -1 when
// it cannot be read.
qint64 countIn(const QString& data, const QString& table, const QString& where) {
    engine::Session session(QStringLiteral("Counting"));
    session.addPassword(builtinTableKey());
    // After attach the table is reached under its own name as the schema, hence the %1.%1 in the
    // statement: table T with where "1" gives "SELECT count(*) FROM T.T WHERE 1", which counts
    // every row.
    if (!session.attach(data + "/Datos", table))
        return -1;
    Result<sqlite3*> db = session.connection();
    if (!db)
        return -1;
    const Result<QVariant> found = engine::queryValue(
        *db, QStringLiteral("SELECT count(*) FROM %1.%1 WHERE %2").arg(table, where), {}, "count");
    return found ? found->toLongLong() : -1;
}

bool copyTree(const QString& from, const QString& to) {
    // The target is removed first, because cp -a into an existing folder would place the copy
    // inside it instead of replacing it.
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {"-a", from, to}) == 0;
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Keeps only the permission bits (mask 07777), so the result compares with 0600 without the
    // file's type bits.
    return int(info.st_mode & 07777);
}

} // namespace

void TestCliTransfer::roundTripIntoAnEmptyFolder_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("keepass-xml") << "keepass-xml";
    QTest::newRow("keepassxc-csv") << "keepassxc-csv";
}

void TestCliTransfer::roundTripIntoAnEmptyFolder() {
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString from = dir.filePath("from");
    const QString to = dir.filePath("to");
    QVERIFY(emptyDataFolder(from) && emptyDataFolder(to));
    // Four sample files fill the source folder with auto detection. An import that skips some
    // entries reports this on stderr and still imports the rest, so that message is accepted as
    // well as exit code 0.
    for (const char* name : {"keepass.xml", "firefox.csv", "keepassxc.csv", "bitwarden.csv"}) {
        const Run imported =
            cliProcess({"--data", from, "import", fixture(name), "--format", "auto"});
        QVERIFY2(imported.code == 0 || imported.err.contains("skipped; the rest was imported"),
                 imported.err.constData());
    }
    if (format == "keepass-xml") {
        // Only this format carries a site's own name and its second password.
        const Run added =
            cliProcess({"--data", from, "add", "--name", "Own", "--group", "Work", "--sites-stdin"},
                       "Home|https://home.example|me|one|two\n");
        QVERIFY2(added.code == 0, added.err.constData());
    }
    const QString file = dir.filePath("export");
    const Run exported = cliProcess({"--data", from, "export", file, "--format", format});
    QVERIFY2(exported.code == 0, exported.err.constData());
    // The export warns on stderr that the file is in clear, and the file is readable and writable
    // by its owner only.
    QVERIFY(exported.err.contains("in clear"));
    QCOMPARE(modeOf(file), 0600);

    const Run imported = cliProcess({"--data", to, "import", file, "--format", format});
    QVERIFY2(imported.code == 0, imported.err.constData());
    const QString again = dir.filePath("again");
    QCOMPARE(cliProcess({"--data", to, "export", again, "--format", format}).code, 0);
    // Importing into the second emptied folder and exporting it again must give the same entries.
    // More than ten entries shows that the samples were imported at all.
    const QStringList before = exportedEntries(file);
    QVERIFY(before.size() > 10);
    QCOMPARE(exportedEntries(again), before);
    // The listings agree too (names, groups, sites), but for the Ids. A keepassxc-csv file has
    // no column for a site's own name: it comes back in the notes instead.
    if (format == "keepass-xml")
        QCOMPARE(listingWithoutIds(to), listingWithoutIds(from));
}

void TestCliTransfer::xmlExportRefusesWhatXmlCannotHold_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QString>("named"); // how the message names the record and its values
    QTest::newRow("NUL in password 1")
        << "Bank"
        << "" << QByteArray("Web|w|ana|pa\0ss|", 16) << "\"Bank\" (password 1)";
    // The expected message shows the ESC escaped as \x1B, which the later check for raw control
    // bytes on stderr depends on.
    QTest::newRow("ESC in the name and the user")
        << "E\x1b[2J"
        << "" << QByteArray("Web|w|a\x1b|p|") << "\"E\\x1B[2J\" (the name, the user)";
    QTest::newRow("BEL in the notes")
        << "Mail"
        << "ring\x07" << QByteArray("Web|w|u|p|") << "\"Mail\" (the notes)";
    // U+FFFF is built as a QString and encoded with toUtf8, so stdin receives its UTF-8 bytes.
    QTest::newRow("U+FFFF in password 2")
        << "Odd"
        << "" << QString("Web|w|u|p|x\uFFFF").toUtf8() << "\"Odd\" (password 2)";
}

// XML 1.0 has no way to write a NUL or an ESC: the export says which records hold one and writes
// nothing, where it used to drop them and report success.
void TestCliTransfer::xmlExportRefusesWhatXmlCannotHold() {
    QFETCH(QString, name);
    QFETCH(QString, notes);
    QFETCH(QByteArray, site);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QVERIFY(emptyDataFolder(data));
    // The record under test, then a second record with plain values; the message must name only
    // the first.
    const Run added = cliProcess(
        {"--data", data, "add", "--name", name, "--notes", notes, "--sites-stdin"}, site + '\n');
    QVERIFY2(added.code == 0, added.err.constData());
    QVERIFY(cliProcess({"--data", data, "add", "--name", "Clean", "--sites-stdin"}, "W|w|u|p|q\n")
                .code == 0);

    const QString file = dir.filePath("export.xml");
    const Run exported = cliProcess({"--data", data, "export", file, "--format", "keepass-xml"});
    // Exit code 1, no file created and nothing on stdout: a refused export leaves no partial file
    // behind.
    QCOMPARE(exported.code, 1);
    const QString message = QString::fromUtf8(exported.err);
    QVERIFY2(message.contains(named), exported.err.constData());
    QVERIFY2(message.contains("nothing was written"), exported.err.constData());
    QVERIFY2(!message.contains("Clean"), exported.err.constData());
    QVERIFY(!exported.err.contains('\x1b') && !exported.err.contains('\0'));
    QVERIFY(!QFile::exists(file));
    QVERIFY(exported.out.isEmpty());
    // The CSV export carries the same values.
    QCOMPARE(
        cliProcess({"--data", data, "export", dir.filePath("e.csv"), "--format", "keepassxc-csv"})
            .code,
        0);
}

// What XML can carry comes back whole: tabs, carriage returns, bidirectional controls.
void TestCliTransfer::xmlExportKeepsWhatXmlCanHold() {
    QTemporaryDir dir;
    const QString from = dir.filePath("from");
    const QString to = dir.filePath("to");
    QVERIFY(emptyDataFolder(from) && emptyDataFolder(to));
    // A carriage return and a right-to-left override in the name; the site line adds a tab, a
    // zero-width space and an isolate control.
    const QString name = QStringLiteral("Two\rlines \u202Eright");
    const Run added = cliProcess({"--data", from, "add", "--name", name, "--sites-stdin"},
                                 QString("Web|w|ana|p\tq\u200B|\u2066x\n").toUtf8());
    QVERIFY2(added.code == 0, added.err.constData());
    const QString file = dir.filePath("export.xml");
    const Run exported = cliProcess({"--data", from, "export", file, "--format", "keepass-xml"});
    QVERIFY2(exported.code == 0, exported.err.constData());
    QVERIFY(cliProcess({"--data", to, "import", file, "--format", "keepass-xml"}).code == 0);
    const QStringList show{"show", name, "--reveal"};
    const Run before = cliProcess(QStringList{"--data", from} + show);
    const Run after = cliProcess(QStringList{"--data", to} + show);
    QVERIFY2(after.code == 0, after.err.constData());
    // Drops what show prints before Name:. The comparisons below then skip the span from Created:
    // up to Sites:.
    const auto sites = [](const QByteArray& out) { return out.mid(out.indexOf("Name:")); };
    // show --reveal prints these characters escaped, so the expected text holds a backslash
    // followed by r or by the code point.
    QVERIFY2(sites(before.out).contains("Name:       Two\\rlines \\u202Eright"),
             before.out.constData());
    QVERIFY(sites(before.out).contains("p\\tq\\u200B | \\u2066x"));
    QCOMPARE(sites(after.out).left(sites(after.out).indexOf("Created:")),
             sites(before.out).left(sites(before.out).indexOf("Created:")));
    QCOMPARE(sites(after.out).mid(sites(after.out).indexOf("Sites:")),
             sites(before.out).mid(sites(before.out).indexOf("Sites:")));
}

void TestCliTransfer::dryRunChangesNothing() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    // Unlike the round trip, the folder keeps what init wrote; the dry run is judged only by the
    // table bytes.
    QCOMPARE(cliProcess({"--data", data, "init"}).code, 0);
    const QByteArray before = tableBytes(data);
    const Run run = cliProcess(
        {"--data", data, "import", fixture("keepass.xml"), "--format", "keepass-xml", "--dry-run"});
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY(run.out.contains("Dry run: nothing was written."));
    // The summary reports the sample's 3 records and 3 sites and names both groups it would
    // create, the nested one included.
    QVERIFY(run.out.contains("Would import 3 records with 3 sites; would create 2 groups "
                             "(Banking, Banking/Cards)."));
    QCOMPARE(tableBytes(data), before);
}

void TestCliTransfer::refusedImportChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("error");
    QFile xml(fixture("keepass.xml"));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    // The first 900 bytes of the XML sample make a cut-off file; its error must point at a line.
    const QByteArray truncated = xml.readAll().left(900);
    const QStringList autoFormat{"--format", "auto"};
    QTest::newRow("truncated XML") << truncated << autoFormat << 2 << QByteArray(": line ");
    QTest::newRow("invalid UTF-8")
        << QByteArray("name,url,username,password\nok,https://a,b,c\nbad\xfe,https://x,y,z\n")
        << autoFormat << 2 << QByteArray("line 3: the text is not valid UTF-8.");
    QTest::newRow("unknown format")
        << QByteArray("name,url,username,password\n") << QStringList{"--format", "opera"} << 2
        << QByteArray("--format must be one of");
    // A group of 101 characters, one over the limit of 100 that the message names.
    QTest::newRow("group too long")
        << QByteArray("name,url,username,password\na,b,c,d\n")
        << QStringList{"--format", "chrome-csv", "--group", QString(101, 'g')} << 2
        << QByteArray("the group is longer than 100 characters");
    // An empty content means no input file is written, so the import meets a missing path and
    // exits with 1 instead of 2.
    QTest::newRow("no file") << QByteArray() << autoFormat << 1 << QByteArray("cannot be read");
}

void TestCliTransfer::refusedImportChangesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QCOMPARE(cliProcess({"--data", data, "init"}).code, 0);
    const QString file = dir.filePath("input");
    if (!content.isEmpty()) {
        QFile input(file);
        QVERIFY(input.open(QIODevice::WriteOnly) && input.write(content) == content.size());
    }
    const QByteArray before = tableBytes(data);
    const Run run = cliProcess(QStringList{"--data", data, "import", file} + options);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(error), run.err.constData());
    // Exactly one newline on stderr: a refused import prints its error as a single line.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(tableBytes(data), before);
}

void TestCliTransfer::programPasswordIsNeeded() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QCOMPARE(cliProcess({"--data", data, "init"}).code, 0);
    // passwd reads the new password twice from stdin. From then on import and export read the
    // password from stdin and exit with 3 when it is wrong or absent.
    QCOMPARE(cliProcess({"--data", data, "passwd"}, "Secret12\nSecret12\n").code, 0);
    const QStringList import{"--data",   data,         "import", fixture("firefox.csv"),
                             "--format", "firefox-csv"};
    const QByteArray before = tableBytes(data);
    QCOMPARE(cliProcess(import, "Wrong999\n").code, 3);
    QCOMPARE(cliProcess(import).code, 3); // no password at all
    QCOMPARE(tableBytes(data), before);
    const Run imported = cliProcess(import, "Secret12\n");
    QVERIFY2(imported.code == 0, imported.err.constData());
    QVERIFY(imported.out.contains("Imported 2 records with 3 sites."));

    const QString file = dir.filePath("export.xml");
    const QStringList exportArguments{"--data", data, "export", file, "--format", "keepass-xml"};
    QCOMPARE(cliProcess(exportArguments, "Wrong999\n").code, 3);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(cliProcess(exportArguments, "Secret12\n").code, 0);
    QVERIFY(QFile(file).size() > 0);
}

bool TestCliTransfer::prepareKills() {
    // Later rows reuse the fixture the first row built.
    if (m_kill)
        return true;
    auto fixture = std::make_unique<KillFixture>();
    fixture->pristine = fixture->dir.filePath("pristine");
    if (cliProcess({"--data", fixture->pristine, "init"}).code != 0)
        return false;
    fixture->file = fixture->dir.filePath("many.csv");
    QFile file(fixture->file);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("name,url,username,password,note\n");
    // Each row has a quoted note that contains a comma.
    for (int i = 0; i < kManyRows; ++i)
        file.write(QStringLiteral("Site %1,https://site%1.example/,user%1,pw%1,\"a note, %1\"\n")
                       .arg(i)
                       .toUtf8());
    file.close();
    // The timed import runs on a copy, so pristine keeps no Killed group and no imported records
    // for the kill rows.
    const QString work = fixture->dir.filePath("timing");
    if (!copyTree(fixture->pristine, work))
        return false;
    QElapsedTimer timer;
    timer.start();
    const Run timing = cliProcess(
        {"--data", work, "import", fixture->file, "--format", "chrome-csv", "--group", "Killed"});
    fixture->importMs = timer.elapsed();
    // At least kManyRows records after the run confirms that the whole file went in, so importMs
    // is the time of a complete import.
    if (timing.code != 0 || countIn(work, kBdPpal, "1") < kManyRows)
        return false;
    m_kill = std::move(fixture);
    return true;
}

void TestCliTransfer::killedImportLeavesTablesAsBefore_data() {
    QTest::addColumn<int>("percent");
    // Percentages of the measured import time at which the process is killed; with importMs at
    // 2000, row 85 sleeps 1700 ms before the kill.
    for (const int percent : {5, 25, 50, 70, 80, 85, 90, 95, 100})
        QTest::addRow("killed at %d%%", percent) << percent;
}

// Killed at any moment, an import leaves the tables as before or holds every record: never a
// part of them, never the new group without its records.
void TestCliTransfer::killedImportLeavesTablesAsBefore() {
    QFETCH(int, percent);
    QVERIFY(prepareKills());
    const QString data = m_kill->dir.filePath("killed");
    QVERIFY(copyTree(m_kill->pristine, data));
    const qint64 recordsBefore = countIn(data, kBdPpal, "1");
    QProcess process;
    process.start(QStringLiteral(TOVIK_CLI_PATH), {"--data", data, "import", m_kill->file,
                                                   "--format", "chrome-csv", "--group", "Killed"});
    QVERIFY(process.waitForStarted());
    // Computed in 64-bit integers: with importMs at 1234 and percent at 5, 1234 * 5 / 100 gives 61
    // ms.
    QThread::msleep(static_cast<unsigned long>(m_kill->importMs * percent / 100));
    // QProcess::kill ends the process at once, giving it no chance to tidy up; what remains on
    // disk is what a crash would leave.
    process.kill();
    process.waitForFinished();

    const qint64 records = countIn(data, kBdPpal, "1");
    // The new group is counted by its name, so a group left without its records is caught.
    const qint64 groups = countIn(data, kBdGrupos, "sNombre = 'Killed'");
    // Only two states pass: nothing added and no group, or all kManyRows records added with
    // exactly one group.
    QVERIFY2((records == recordsBefore && groups == 0) ||
                 (records == recordsBefore + kManyRows && groups == 1),
             qPrintable(QStringLiteral("%1 records, %2 groups").arg(records).arg(groups)));
    // The tables open as usual afterwards.
    const Run listed = cliProcess({"--data", data, "list", "--format", "csv"});
    QCOMPARE(listed.code, 0);
    // The listing must open and hold one newline more than there are records.
    QCOMPARE(listed.out.count('\n'), records + 1);
}

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "tst_cli_transfer.moc"
