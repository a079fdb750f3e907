/*
 * Checks the rules behind the records window: the SQL condition built from the group, year and
 * name filters, the year list and its saved index, the byte block that keeps the window state, and
 * how the info page is chosen on request or automatically. Most cases are data-driven: each slot
 * ending in _data fills rows that the slot of the same name fetches and compares. One test runs
 * the built name condition against the main table of a temporary data folder, so the escaping is
 * checked by the engine as well as by text.
 */
#include "data/catalogue.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "records/records_filter.h"
#include "records/records_info_pages.h"
#include "records/records_window_state.h"

#include <QTest>
#include <array>

using namespace tovik;

namespace {

// Column name passed to recordsFilterText; the expected texts show it wrapped in upper(), so
// changing it changes every expected condition.
const QString kName = QStringLiteral("sNombre");

// Names whose matches tell a literal match from a pattern one.
const QStringList kStoredNames = {
    QStringLiteral("O'Brien_% Savings"), QStringLiteral("O'BrienX1 Savings"),
    QStringLiteral("O'Brien_ Loans"),    QStringLiteral("Bank of X"),
    QStringLiteral("Piggy bank"),        QStringLiteral("Cañón Club"),
    QStringLiteral("Back\\slash"),       QStringLiteral("Backslash"),
};

} // namespace

// Qt Test case: QTEST_GUILESS_MAIN runs each private slot, and a slot named X_data supplies the
// rows for slot X.
class TestRecordsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterText_data();
    void filterText();
    void yearItems();
    void nameFilterMatchesLiterally_data();
    void nameFilterMatchesLiterally();
    void stateRoundTrip();
    void stateKeepsTheWidthsAndItsLimits();
    void unsavedStateIsNothing();
    void requestedPage_data();
    void requestedPage();
    void automaticPage_data();
    void automaticPage();
};

// Rows hold the group key, year item, typed name and expected condition. A group of -1, an empty
// year or an empty name leaves that part out. The parts appear in the order group, year, name,
// each in parentheses and joined by " and ". Year items carry a trailing space, as yearFilterItems
// produces them.
void TestRecordsRules::filterText_data() {
    QTest::addColumn<qint64>("group");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << qint64(-1) << ""
                             << ""
                             << "";
    QTest::newRow("group") << qint64(7) << ""
                           << ""
                           << "(pGrupo = 7)";
    // Only -1 means no group, so key 0 still yields a condition.
    QTest::newRow("group 0 is a group") << qint64(0) << ""
                                        << ""
                                        << "(pGrupo = 0)";
    QTest::newRow("year") << qint64(-1) << "2015 "
                          << ""
                          << "(Extract(Year from FechaCreacion) = 2015)";
    // The name is upper-cased and wrapped in % so it matches anywhere, whatever its case, with
    // backslash declared as the escape character.
    QTest::newRow("name") << qint64(-1) << ""
                          << "bank"
                          << "(upper(sNombre) like '%BANK%' escape '\\')";
    QTest::newRow("all three") << qint64(7) << "2015 "
                               << "bank"
                               << "(pGrupo = 7) and (Extract(Year from FechaCreacion) = 2015) and "
                                  "(upper(sNombre) like '%BANK%' escape '\\')";
    QTest::newRow("year and name") << qint64(-1) << "1999 "
                                   << "x"
                                   << "(Extract(Year from FechaCreacion) = 1999) and "
                                      "(upper(sNombre) like '%X%' escape '\\')";
    // Traced: O'Brien_% becomes O''BRIEN\_\%, the quote doubled and each of _ and % preceded by a
    // backslash so they match themselves; the outer % wildcards are added after the escaping.
    QTest::newRow("quote and wildcards") << qint64(-1) << ""
                                         << "O'Brien_%"
                                         << "(upper(sNombre) like '%O''BRIEN\\_\\%%' escape '\\')";
    // The backslash is doubled because it is the escape character: the typed a\b is sent as A\\B.
    QTest::newRow("escape character") << qint64(-1) << ""
                                      << "a\\b"
                                      << "(upper(sNombre) like '%A\\\\B%' escape '\\')";
    // Upper-casing covers non-ASCII letters, so ñ and ó become Ñ and Ó.
    QTest::newRow("accented letters") << qint64(-1) << ""
                                      << "cañón"
                                      << QString::fromUtf8("(upper(sNombre) like '%CAÑÓN%' "
                                                           "escape '\\')");
    // The typed quote is doubled, so the parenthesis, "or 1=1" and the comment marker stay part of
    // the string literal and are searched for as plain text.
    QTest::newRow("statement text stays inside the literal")
        << qint64(-1) << ""
        << "') or 1=1 --"
        << "(upper(sNombre) like '%'') OR 1=1 --%' escape '\\')";
}

// Feeds one row into RecordsFilterInputs and compares the produced condition exactly, spacing and
// case included.
void TestRecordsRules::filterText() {
    QFETCH(qint64, group);
    QFETCH(QString, year);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    RecordsFilterInputs inputs;
    inputs.groupKey = group;
    inputs.yearItem = year;
    inputs.nameText = name;
    QCOMPARE(recordsFilterText(inputs, kName), expected);
}

// The years the records have, this year among them, each once and in order.
void TestRecordsRules::yearItems() {
    // Duplicates are dropped, the passed current year is added even when no record has it, and
    // items sort ascending, each with a trailing space.
    QCOMPARE(yearFilterItems({2019, 2011, 2019, 2015}, 2026),
             (QStringList{"2011 ", "2015 ", "2019 ", "2026 "}));
    // A current year that is already present is not listed twice.
    QCOMPARE(yearFilterItems({2026, 2024}, 2026), (QStringList{"2024 ", "2026 "}));
    // With no records, the list holds the current year alone.
    QCOMPARE(yearFilterItems({}, 2026), QStringList{"2026 "});
    QCOMPARE(yearOfItem(QStringLiteral("2015 ")), 2015);
    // An empty item, meaning no year chosen, gives -1.
    QCOMPARE(yearOfItem(QString()), -1);
    // The kept state counts from 1900, as a list of every year did.
    QCOMPARE(savedYearIndex(2015), 115);
    // The mapping is year minus 1900 and back: 2015 gives 115, and 115 gives 2015.
    QCOMPARE(yearOfSavedIndex(115), 2015);
    // Years before 1900 have no index and give -1.
    QCOMPARE(savedYearIndex(1899), -1);
    QCOMPARE(yearOfSavedIndex(-1), -1);
    // An index of 200 is out of range as well, and so is -1.
    QCOMPARE(yearOfSavedIndex(200), -1);
}

// Each row gives the typed text and the exact set of names from kStoredNames that the engine must
// return.
void TestRecordsRules::nameFilterMatchesLiterally_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote and wildcards")
        << "O'Brien_%" << QStringList{QStringLiteral("O'Brien_% Savings")};
    // Lower-case typing still matches. The _ matches only a real underscore, so "O'BrienX1
    // Savings", which a pattern _ would accept, is left out.
    QTest::newRow("underscore only")
        << "o'brien_"
        << QStringList{QStringLiteral("O'Brien_ Loans"), QStringLiteral("O'Brien_% Savings")};
    QTest::newRow("any case") << "bank"
                              << QStringList{QStringLiteral("Bank of X"),
                                             QStringLiteral("Piggy bank")};
    QTest::newRow("accented letters") << "cañón" << QStringList{QStringLiteral("Cañón Club")};
    // The typed text is k\s: the backslash matches itself, so "Backslash", which has none, is not
    // found.
    QTest::newRow("escape character") << "k\\s" << QStringList{QStringLiteral("Back\\slash")};
    // The percent is escaped, so only the one name holding a % comes back rather than every row.
    QTest::newRow("a percent alone is no wildcard")
        << "%" << QStringList{QStringLiteral("O'Brien_% Savings")};
}

// The condition run by the engine over the main table: only names holding the typed text.
void TestRecordsRules::nameFilterMatchesLiterally() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // A fresh temporary data folder; openModule must succeed before module() is used.
    test::DataFolderFixture data;
    QVERIFY(data.openModule());
    engine::Query query(data.module()->DbBds);
    // The table is emptied first, so only kStoredNames can match, whatever the copied database
    // held.
    query.setSql(QStringLiteral("delete from BdPpal"));
    QVERIFY(query.execSql().ok());
    for (const QString& name : kStoredNames) {
        // Each name goes in through sqlQuote, so the stored values keep their quotes, underscores,
        // percents and backslashes.
        query.setSql(
            QStringLiteral("insert into BdPpal (sNombre) values (%1)").arg(engine::sqlQuote(name)));
        const Result<int> inserted = query.execSql();
        QVERIFY2(inserted.ok(), qPrintable(inserted.message()));
    }
    RecordsFilterInputs inputs;
    inputs.nameText = typed;
    // The built condition is inserted verbatim as the where clause.
    query.setSql(QStringLiteral("select sNombre from BdPpal where %1 order by sNombre")
                     .arg(recordsFilterText(inputs, kName)));
    const Result<void> opened = query.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names.append(query.value(u"sNombre").toString());
    // Sorting both lists makes the comparison independent of the engine's collation.
    names.sort();
    found.sort();
    QCOMPARE(names, found);
}

// Writes a filled state into a 596-byte block and reads it back. After writing, the first byte is
// 255, whereas an untouched all-zero block reads as nothing. The read value must equal the written
// one, non-Latin text included.
void TestRecordsRules::stateRoundTrip() {
    std::array<std::uint8_t, 596> block{};
    RecordsWindowState state;
    state.filterBarShown = true;
    state.groupKey = 42;
    state.yearIndex = 115;
    state.nameText = QString::fromUtf8("Cañón ☃");
    state.page = InfoImage;
    state.paneHeight = 251;
    writeRecordsWindowState(state, block);
    QCOMPARE(block[0], std::uint8_t(255));
    const std::optional<RecordsWindowState> read = readRecordsWindowState(block);
    QVERIFY(read);
    QCOMPARE(*read, state);

    // No filters at all comes back as no filters.
    writeRecordsWindowState(RecordsWindowState{}, block);
    // A default state comes back with -1 for both the group and the year index, the same "none"
    // that the filter and the saved-year mapping use.
    QCOMPARE(readRecordsWindowState(block)->groupKey, -1);
    QCOMPARE(readRecordsWindowState(block)->yearIndex, -1);
}

// The block is filled with 0xAB so that any write past the state's own bytes shows; from byte 100
// on, nothing may change. A name of 80 ñ, two bytes each, does not fit: it is cut to a prefix no
// longer than kNameFilterMaxChars but at least 39 characters long, so the cut follows the room
// left.
void TestRecordsRules::stateKeepsTheWidthsAndItsLimits() {
    std::array<std::uint8_t, 596> block{};
    block.fill(0xAB);
    RecordsWindowState state;
    state.nameText = QString(80, QChar(u'ñ')); // two bytes each, beyond the limit
    writeRecordsWindowState(state, block);
    for (std::size_t i = 100; i < block.size(); ++i)
        QCOMPARE(block[i], std::uint8_t(0xAB));
    const QString read = readRecordsWindowState(block)->nameText;
    QVERIFY(read.size() <= kNameFilterMaxChars);
    QVERIFY(QString(80, QChar(u'ñ')).startsWith(read));
    QVERIFY(read.size() >= 39); // cut at the room left, not emptied

    // Seventy ASCII letters come back as 50, so a character limit applies even when the bytes
    // would fit.
    state.nameText = QString(70, QLatin1Char('a'));
    writeRecordsWindowState(state, block);
    QCOMPARE(readRecordsWindowState(block)->nameText, QString(50, QLatin1Char('a')));
}

// A never-written all-zero block reads as no state. So does a block too short for the layout, even
// when its first byte is 255.
void TestRecordsRules::unsavedStateIsNothing() {
    std::array<std::uint8_t, 596> block{};
    QVERIFY(!readRecordsWindowState(block));
    std::array<std::uint8_t, 20> tooShort{};
    tooShort[0] = 255;
    QVERIFY(!readRecordsWindowState(tooShort));
}

// Rows hold the active page, the requested page and the expected result; a request of -1 asks for
// the next page.
void TestRecordsRules::requestedPage_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("next") << int(InfoAll) << -1 << int(InfoSites);
    // After InfoNone, the next page wraps round to InfoAll.
    QTest::newRow("next after the last cycles") << int(InfoNone) << -1 << int(InfoAll);
    QTest::newRow("a page") << int(InfoAll) << int(InfoNotes) << int(InfoNotes);
    // A request past the last page (12 here) gives InfoNone.
    QTest::newRow("beyond the last") << int(InfoAll) << 12 << int(InfoNone);
}

void TestRecordsRules::requestedPage() {
    QFETCH(int, active);
    QFETCH(int, requested);
    QFETCH(int, expected);
    QCOMPARE(requestedInfoPage(active, requested), expected);
}

// Rows hold the active page, the pages marked as having content, and the page automaticInfoPage
// should choose. An unmarked content page gives way to the first marked page in page order, where
// Document comes before Spreadsheet. InfoAll, InfoSites and InfoNone stay whatever is marked.
void TestRecordsRules::automaticPage_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty notes give way to the image")
        << int(InfoNotes) << QList<int>{InfoImage} << int(InfoImage);
    QTest::newRow("first marked in order")
        << int(InfoImage) << QList<int>{InfoSpreadsheet, InfoDocument} << int(InfoDocument);
    QTest::newRow("a marked page stays")
        << int(InfoNotes) << QList<int>{InfoNotes, InfoImage} << int(InfoNotes);
    // With nothing marked there is no page to move to, so the active one is kept.
    QTest::newRow("nothing marked stays") << int(InfoDocument) << QList<int>{} << int(InfoDocument);
    QTest::newRow("the complete page stays")
        << int(InfoAll) << QList<int>{InfoImage} << int(InfoAll);
    QTest::newRow("the sites page stays")
        << int(InfoSites) << QList<int>{InfoNotes} << int(InfoSites);
    QTest::newRow("no page stays") << int(InfoNone) << QList<int>{InfoNotes} << int(InfoNone);
    // A mark on the sites page does not count as content, so unmarked notes stay.
    QTest::newRow("sites alone are no content")
        << int(InfoNotes) << QList<int>{InfoSites} << int(InfoNotes);
}

// Turns the row's list into an InfoPageMarks array indexed by page value; pages not listed stay
// false from the value-initialisation at 253.
void TestRecordsRules::automaticPage() {
    QFETCH(int, active);
    QFETCH(QList<int>, marked);
    QFETCH(int, expected);
    InfoPageMarks marks{};
    for (const int page : marked)
        marks[page] = true;
    QCOMPARE(automaticInfoPage(active, marks), expected);
}

// Runs the slots without a GUI application; the .moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordsRules)
#include "tst_records_rules.moc"
