/*
 * Checks that a data set in grid mode, which reads rows on demand in blocks of
 * RowStore::kBlockRows, gives the same rows, values and signals as a data set that reads every row
 * at open. initTestCase fills one folder with the sample tables plus 3000 filler rows and 4 tricky
 * rows. init copies its .dat files into a fresh folder for each test, so tests can change rows
 * freely. Most tests run once per mode and open a Table or a Query over BdPpal. Grid-mode runs
 * check fetchedRowCount against one or two blocks or the kWindow bound, to show that only the rows
 * looked at were read.
 */
#include "engine/data_set_model.h"
#include "engine/data_set_notifier.h"
#include "engine/sql_dialect.h"
#include "engine_fixture.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

// Rows added after the four sample rows: more than the window of a data set in grid mode holds.
constexpr int kFiller = 3000;
// 4 sample rows, 3000 filler rows and the 4 tricky rows, 3008 in all. Filler number i sits at row
// index 3 + i with Id 4 + i, so Row 2500 is at index 2503 with Id 2504.
constexpr int kRecords = 4 + kFiller + 4;
// The bound that every grid-mode check compares fetchedRowCount against after reading all rows.
constexpr int kWindow = RowStore::kBlockRows * RowStore::kBlocksHeld;

const char* modeName(bool grid) {
    return grid ? "grid" : "all rows";
}

QString fillerName(int number) {
    // Zero-padded to four digits, so text order matches number order. For example, 7 gives "Row
    // 0007", and "Row 2%" matches exactly Row 2000 to Row 2999, which is 1000 rows.
    return QStringLiteral("Row %1").arg(number, 4, 10, QLatin1Char('0'));
}

// Appends rows to BdPpal in one transaction, far quicker than a post each: the name from the
// function, the group cycling through 0 (none in BdGrupos), 1 and 2.
void insertRows(const QString& folder, int count, const std::function<QString(int)>& name) {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", folder);
    QVERIFY(db.attach("BdPpal").ok());
    // The raw SQLite connection lets the rows go in as one batch of plain statements, bypassing
    // the data set.
    Result<sqlite3*> connection = session.connection();
    QVERIFY(connection.ok());
    QVERIFY(execute(*connection, "BEGIN", "begin").ok());
    Result<Statement> insert = Statement::prepare(
        *connection, QStringLiteral("INSERT INTO %1 (sNombre, pGrupo, fPrueba) VALUES (?, ?, 0)")
                         .arg(attachedTable(u"BdPpal")));
    QVERIFY(insert.ok());
    for (int i = 1; i <= count; ++i) {
        // A prepared statement must be reset before it can be bound and stepped again.
        insert->reset();
        insert->bind(1, name(i));
        // Numbers 1, 2 and 3 get groups 1, 2 and 0. So the filler has 1000 rows in each group, and
        // the tricky rows get 1, 2, 0 and 1.
        insert->bind(2, i % 3);
        QCOMPARE(insert->step(), SQLITE_DONE);
    }
    QVERIFY(execute(*connection, "COMMIT", "commit").ok());
}

// Every value of every row, as the data set gives them.
QList<QVariantList> everyValue(const DataSet& dataSet) {
    // Goes through valueAt row by row. In grid mode this makes the data set read each block as the
    // walk reaches it.
    QList<QVariantList> rows;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < dataSet.fields().size(); ++f)
            values.append(dataSet.valueAt(row, f));
        rows.append(values);
    }
    return rows;
}

Field groupLookup() {
    // The lookup shows BdGrupos.sNombre for the BdGrupos row whose Id equals the record's pGrupo.
    // A pGrupo of 0 finds no such row.
    Field group;
    group.name = "sGrupo";
    group.type = FieldType::String;
    group.size = 100;
    group.lookupTable = "BdGrupos";
    group.keyField = "pGrupo";
    group.lookupKeyField = "Id";
    group.lookupResultField = "sNombre";
    return group;
}

} // namespace

class TestDataSetGridMode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void sameRowsInBothModes_data();
    void sameRowsInBothModes();
    void navigation_data();
    void navigation();
    void locate_data();
    void locate();
    void changes_data();
    void changes();
    void bookmarksRefreshAndReload_data();
    void bookmarksRefreshAndReload();
    void lookupAndCalculatedFields_data();
    void lookupAndCalculatedFields();
    void withoutUniqueIdAllRowsAreRead_data();
    void withoutUniqueIdAllRowsAreRead();
    void gridModeAppliesAtTheNextOpen();
    void unreadableRowsAreReported();
    void viewScrollsToTheLastOfManyRows();

private:
    QTemporaryDir m_dir;
    QString m_filled; // the tables as made once
    QString m_folder; // a copy of them for each test
};

void TestDataSetGridMode::initTestCase() {
    // Built once for the whole run. Each test copies these files instead of inserting 3008 rows
    // again.
    m_filled = m_dir.path() + "/filled";
    QVERIFY(QDir().mkpath(m_filled));
    fillSampleTables(m_filled);
    insertRows(m_filled, kFiller, fillerName);
    // Texts that a pattern would match too widely unless its wildcards are escaped; each decoy
    // comes first in the table's order.
    const QStringList tricky = {"Save 500 now", "Save 50% now", "axb", "a_b"};
    // insertRows counts from 1, hence i - 1 as the index into the list.
    insertRows(m_filled, static_cast<int>(tricky.size()), [&](int i) { return tricky.at(i - 1); });
}

void TestDataSetGridMode::init() {
    m_folder = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) +
               QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    QVERIFY(QDir().mkpath(m_folder));
    const QDir filled(m_filled);
    // Only the table files are copied. Each test then opens its own session over the copies.
    for (const QString& name : filled.entryList({"*.dat"}, QDir::Files))
        QVERIFY(QFile::copy(filled.filePath(name), m_folder + "/" + name));
}

void TestDataSetGridMode::sameRowsInBothModes_data() {
    QTest::addColumn<QString>("sql"); // empty: the table itself
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");
    QTest::newRow("table") << ""
                           << "" << kRecords;
    // 2 sample rows, 1000 filler rows and 2 tricky rows have pGrupo = 1, which is 1004 in all.
    QTest::newRow("table filtered") << ""
                                    << "pGrupo = 1" << 2 + kFiller / 3 + 2;
    QTest::newRow("sorted by name") << "select * from BdPpal order by sNombre NOCASE"
                                    << "" << kRecords;
    QTest::newRow("sorted by group, then name descending")
        << "select * from BdPpal order by pGrupo desc, sNombre desc"
        << "" << kRecords;
    // Only Row 2000 to Row 2999 start with "Row 2", which gives the 1000 rows.
    QTest::newRow("some columns, condition")
        << "select sNombre, Id, pGrupo from BdPpal where sNombre like 'Row 2%' order by pGrupo"
        << "" << 1000;
}

// The rows, their order and their values are the same whether read whole or on demand.
void TestDataSetGridMode::sameRowsInBothModes() {
    QFETCH(QString, sql);
    QFETCH(QString, filter);
    QFETCH(int, rows);
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    // Index 0 reads all rows and index 1 is in grid mode. Both are built the same way from the
    // same SQL and filter.
    std::unique_ptr<DataSet> sets[2];
    for (int grid = 0; grid < 2; ++grid) {
        if (sql.isEmpty()) {
            sets[grid] = std::make_unique<Table>(db, "BdPpal");
        } else {
            auto query = std::make_unique<Query>(db);
            query->setSql(sql);
            sets[grid] = std::move(query);
        }
        sets[grid]->setFilter(filter);
        sets[grid]->setFiltered(!filter.isEmpty());
        sets[grid]->setGridMode(grid == 1);
        const Result<void> opened = sets[grid]->open();
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
    }
    DataSet& all = *sets[0];
    DataSet& grid = *sets[1];
    QCOMPARE(all.recordCount(), rows);
    QCOMPARE(grid.recordCount(), rows);
    // Right after open, a grid-mode set already knows its record count but holds no rows. The
    // all-rows set holds every row.
    QCOMPARE(grid.fetchedRowCount(), 0);
    QCOMPARE(all.fetchedRowCount(), rows);
    // Reading one value forces the first block to be read, so a failure to read would show in
    // fetchFailure before the full comparison.
    grid.valueAt(0, 0);
    QVERIFY2(!grid.fetchFailure(), qPrintable(grid.fetchFailure().value_or(Failure{}).message));
    QCOMPARE(everyValue(grid), everyValue(all));
    // Walking all 3008 rows must not leave more than the window held, so earlier blocks are let go
    // as later ones are read.
    QVERIFY(grid.fetchedRowCount() <= kWindow);
    QVERIFY(!grid.fetchFailure().has_value());
}

void TestDataSetGridMode::navigation_data() {
    QTest::addColumn<bool>("grid");
    for (const bool grid : {false, true})
        QTest::newRow(modeName(grid)) << grid;
}

void TestDataSetGridMode::navigation() {
    QFETCH(bool, grid);
    SampleTable sample(m_folder);
    Table& records = sample.records;
    records.setGridMode(grid);
    // The text function prefixes the group number. For example, a pGrupo of 1 reads as "group 1"
    // through text().
    records.setFieldText("pGrupo", [](const QVariant& v) { return "group " + v.toString(); });
    QVERIFY(records.open().ok());
    QCOMPARE(records.gridMode(), grid);
    QCOMPARE(records.recNo(), 0);
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Alpha"));

    records.last();
    // last() sets eof, and a next() from the last row keeps recNo at kRecords - 1.
    QVERIFY(records.eof());
    QCOMPARE(records.recNo(), kRecords - 1);
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("a_b"));
    records.next();
    QCOMPARE(records.recNo(), kRecords - 1);
    records.prior();
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("axb"));

    // Index 2503 holds filler number 2500, whose group is 2500 % 3 = 1, hence "group 1".
    QVERIFY(records.moveTo(4 + 2500 - 1));
    QCOMPARE(records.value(u"sNombre").toString(), fillerName(2500));
    QCOMPARE(records.text(u"pGrupo"), QStringLiteral("group 1"));
    records.next();
    QCOMPARE(records.value(u"Id").toLongLong(), 4 + 2501);
    // Moving past the end fails and leaves the current row where it was, at index 2504.
    QVERIFY(!records.moveTo(kRecords));
    QCOMPARE(records.recNo(), 4 + 2500);

    records.first();
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Alpha"));
    QVERIFY(records.bof());
    records.prior();
    QCOMPARE(records.recNo(), 0);
    if (grid)
        QVERIFY(records.fetchedRowCount() <= kWindow);
}

void TestDataSetGridMode::locate_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("sql"); // empty: the table itself
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("found");
    const QString byName = "select * from BdPpal order by sNombre desc";
    for (const bool grid : {false, true}) {
        // Adds the same case once per mode, with the mode name as a prefix of the tag.
        const auto row = [&](const char* tag) -> QTestData& {
            return QTest::addRow("%s: %s", modeName(grid), tag) << grid;
        };
        row("exact") << ""
                     << "sNombre" << QVariantList{"Charlie"} << false << false << "Charlie";
        row("case matters") << ""
                            << "sNombre" << QVariantList{"charlie"} << false << false << "";
        row("case-insensitive") << ""
                                << "sNombre" << QVariantList{"BRAVO"} << true << false << "bravo";
        row("case-insensitive accented")
            << ""
            << "sNombre" << QVariantList{"ÑANDÚ"} << true << false << "Ñandú";
        row("partial") << ""
                       << "sNombre" << QVariantList{"Ch"} << false << true << "Charlie";
        row("partial, far row") << ""
                                << "sNombre" << QVariantList{"row 29"} << true << true
                                << fillerName(2900);
        // The decoy "Save 500 now" comes first in table order, so an unescaped % would find it
        // instead of "Save 50% now".
        row("partial with %") << ""
                              << "sNombre" << QVariantList{"Save 50%"} << false << true
                              << "Save 50% now";
        // Likewise an unescaped _ would match "axb" first.
        row("partial with _") << ""
                              << "sNombre" << QVariantList{"a_"} << false << true << "a_b";
        // With names sorted descending, the first name starting with "Row 1" is Row 1999.
        row("partial, first in the statement's order")
            << byName << "sNombre" << QVariantList{"Row 1"} << false << true << fillerName(1999);
        row("two fields") << ""
                          << "pGrupo;fPrueba" << QVariantList{1, true} << false << false << "Ñandú";
        row("text and number") << ""
                               << "sNombre;pGrupo" << QVariantList{"row 1", 1} << true << true
                               << fillerName(1000);
        // Id 2004 is filler number 2000. The next case finds the same row with the key given as
        // text.
        row("integer key") << ""
                           << "Id" << QVariantList{2004} << false << false << fillerName(2000);
        row("integer key as text")
            << ""
            << "Id" << QVariantList{"2004"} << true << false << fillerName(2000);
        // A null value matches the row whose pGrupo is null, here Charlie.
        row("null value") << ""
                          << "pGrupo" << QVariantList{QVariant()} << false << false << "Charlie";
        row("lookup field") << ""
                            << "sGrupo" << QVariantList{"mail"} << true << false << "bravo";
        row("lookup field and name") << byName << "sGrupo;sNombre" << QVariantList{"Banks", "Row 2"}
                                     << false << true << fillerName(2998);
        row("quote in value") << ""
                              << "sNombre" << QVariantList{"O'Brien"} << false << false << "";
        row("no match") << ""
                        << "sNombre" << QVariantList{"Zulu"} << true << true << "";
        row("unknown field") << ""
                             << "sNada" << QVariantList{"x"} << false << false << "";
    }
}

void TestDataSetGridMode::locate() {
    QFETCH(bool, grid);
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, found);
    SampleTable sample(m_folder);
    Query query(sample.database);
    query.setSql(sql);
    DataSet& dataSet = sql.isEmpty() ? static_cast<DataSet&>(sample.records) : query;
    dataSet.addLookupField(groupLookup());
    dataSet.setGridMode(grid);
    QVERIFY(dataSet.open().ok());
    // Starts on Charlie, so a failed locate is seen to leave the current row unchanged.
    dataSet.moveTo(2);
    const QString before = dataSet.value(u"sNombre").toString();
    const bool located = dataSet.locate(fields, values, {caseInsensitive, partial});
    QCOMPARE(located, !found.isEmpty());
    QCOMPARE(dataSet.value(u"sNombre").toString(), located ? found : before);
    // The statement finds the row: only the blocks of the rows looked at are read.
    if (grid)
        QVERIFY(dataSet.fetchedRowCount() <= 2 * RowStore::kBlockRows);
}

void TestDataSetGridMode::changes_data() {
    navigation_data();
}

// Posted, inserted and deleted rows reach the rows held, with the row signals of the notifier.
void TestDataSetGridMode::changes() {
    QFETCH(bool, grid);
    SampleTable sample(m_folder);
    Table& records = sample.records;
    records.setGridMode(grid);
    QVERIFY(records.open().ok());
    const DataSetNotifier& notifier = records.notifier();
    QSignalSpy changed(&notifier, &DataSetNotifier::rowChanged);
    QSignalSpy inserted(&notifier, &DataSetNotifier::rowInserted);
    QSignalSpy removed(&notifier, &DataSetNotifier::rowRemoved);
    int afterPosts = 0;
    records.afterPost = [&](DataSet&) { ++afterPosts; };

    // An edit of a row far from the first ones, its value read before and after.
    const int far = 2000;
    QVERIFY(records.moveTo(far));
    const QString name = records.value(u"sNombre").toString();
    QVERIFY(records.edit().ok());
    QVERIFY(records.setValue(u"sNombre", "Edited").ok());
    // Cancelling restores the held value and emits no rowChanged.
    records.cancel();
    QCOMPARE(records.value(u"sNombre").toString(), name);
    QCOMPARE(changed.count(), 0);
    {
        const EventHold hold = records.holdEvents(HeldEvent::AfterPost, OnRelease::FireDue);
        QVERIFY(records.edit().ok());
        QVERIFY(records.setValue(u"sNombre", "Edited").ok());
        QVERIFY(records.post().ok());
        QCOMPARE(afterPosts, 0);
    }
    QCOMPARE(afterPosts, 1);
    QCOMPARE(changed.count(), 1);
    // rowChanged carries the row index of the posted record, and the current row stays on it.
    QCOMPARE(changed.first().at(0).toInt(), far);
    QCOMPARE(records.recNo(), far);
    QCOMPARE(records.valueAt(far, records.fieldIndex(u"sNombre")).toString(),
             QStringLiteral("Edited"));

    // An insert lands at the end, copied from the current row when asked.
    records.copyOnAppend = true;
    QVERIFY(records.append().ok());
    QVERIFY(records.setValue(u"sNombre", "Inserted").ok());
    QVERIFY(records.post().ok());
    QCOMPARE(inserted.count(), 1);
    // The new row is appended at index kRecords, after all existing rows.
    QCOMPARE(inserted.first().at(0).toInt(), kRecords);
    QCOMPARE(records.recordCount(), kRecords + 1);
    QCOMPARE(records.recNo(), kRecords);
    QCOMPARE(records.value(u"Id").toLongLong(), records.lastInsertId());
    QCOMPARE(records.value(u"pGrupo").toInt(), (far - 3) % 3);
    // Moving away and back makes the data set read the appended row from where it keeps it.
    records.first();
    records.last();
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Inserted"));

    // A delete closes the gap: the row after it takes its place.
    const int gone = 1000;
    // The Id of the next row is read before the delete, because the removal shifts that row into
    // index 1000.
    const qint64 nextId = records.valueAt(gone + 1, 0).toLongLong();
    QVERIFY(records.moveTo(gone));
    QVERIFY(records.remove().ok());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toInt(), gone);
    QCOMPARE(records.recordCount(), kRecords);
    QCOMPARE(records.recNo(), gone);
    QCOMPARE(records.value(u"Id").toLongLong(), nextId);
    // The row edited earlier sat after the deleted one, so it is now one index lower.
    QCOMPARE(records.valueAt(far - 1, records.fieldIndex(u"sNombre")).toString(),
             QStringLiteral("Edited"));

    // What is held matches what a fresh reading finds.
    Table fresh(sample.database, "BdPpal");
    QVERIFY(fresh.open().ok());
    // A second data set opened after all the changes must give the same rows, so the held rows and
    // the file agree.
    QCOMPARE(everyValue(records), everyValue(fresh));
}

void TestDataSetGridMode::bookmarksRefreshAndReload_data() {
    navigation_data();
}

void TestDataSetGridMode::bookmarksRefreshAndReload() {
    QFETCH(bool, grid);
    SampleTable sample(m_folder);
    Query records(sample.database);
    records.setSql("select * from BdPpal order by sNombre NOCASE");
    records.setGridMode(grid);
    QVERIFY(records.open().ok());
    QVERIFY(records.locate("sNombre", {fillerName(2500)}));
    const Bookmark mark = records.bookmark();
    const int row = records.recNo();
    records.first();
    QVERIFY(records.gotoBookmark(mark));
    QCOMPARE(records.recNo(), row);
    // No row has bookmark 99999, so gotoBookmark fails.
    QVERIFY(!records.gotoBookmark(99999));

    // Another session deletes a row before the current one, renames one after it, adds one.
    Session other;
    other.addPassword(kTestKey);
    Database otherDb(other, "Db", m_folder);
    Table second(otherDb, "BdPpal");
    QVERIFY(second.open().ok());
    QVERIFY(second.locate("sNombre", {"Alpha"}));
    QVERIFY(second.remove().ok());
    QVERIFY(second.locate("sNombre", {fillerName(2600)}));
    const qint64 renamed = second.value(u"Id").toLongLong();
    QVERIFY(second.edit().ok());
    QVERIFY(second.setValue(u"sNombre", "Row 2600 renamed").ok());
    QVERIFY(second.post().ok());
    QVERIFY(second.append().ok());
    QVERIFY(second.setValue(u"sNombre", "Zeta").ok());
    QVERIFY(second.post().ok());
    const qint64 added = second.lastInsertId();

    // Reading one row again: replaced where it is, appended when new, dropped when gone.
    QVERIFY(records.reloadRow(renamed).ok());
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Row 2600 renamed"));
    QVERIFY(records.reloadRow(added).ok());
    // A row that is new to the data set is appended at the end, index kRecords, not at its sorted
    // place.
    QCOMPARE(records.recNo(), kRecords);
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Zeta"));
    // Id 1 was Alpha, deleted by the other session, so reading it again drops the row. The count
    // returns to kRecords, with one row added and one removed.
    QVERIFY(records.reloadRow(1).ok());
    QCOMPARE(records.recordCount(), kRecords);

    // The refresh keeps the current record.
    QVERIFY(records.gotoBookmark(mark));
    QVERIFY(records.refresh().ok());
    QCOMPARE(records.recordCount(), kRecords);
    // The refresh reads Zeta into its sorted place and drops Alpha, yet it keeps the current
    // record on the bookmarked row.
    QCOMPARE(records.bookmark(), mark);
    QCOMPARE(records.value(u"sNombre").toString(), fillerName(2500));
    records.last();
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Zeta"));
}

void TestDataSetGridMode::lookupAndCalculatedFields_data() {
    navigation_data();
}

void TestDataSetGridMode::lookupAndCalculatedFields() {
    QFETCH(bool, grid);
    SampleTable sample(m_folder);
    Table& records = sample.records;
    records.addLookupField(groupLookup());
    Field length;
    length.name = "nLength";
    length.type = FieldType::Integer;
    records.addCalculatedField(length);
    // The calculated field gives the length of sNombre. For example, "a_b" gives 3.
    records.calculate = [](const DataSet& dataSet, const QString&) {
        return QVariant(dataSet.value(u"sNombre").toString().size());
    };
    records.setFilter("pGrupo <> 0");
    records.setFiltered(true);
    records.setGridMode(grid);
    QVERIFY(records.open().ok());
    // Filter pGrupo <> 0 keeps 3 sample rows, the 2000 filler rows in groups 1 and 2, and 3 of the
    // 4 tricky rows, which is 2006.
    QCOMPARE(records.recordCount(), 3 + 2 * kFiller / 3 + 3);
    const int group = records.fieldIndex(u"sGrupo");
    QCOMPARE(records.valueAt(0, group).toString(), QStringLiteral("Banks"));
    QCOMPARE(records.valueAt(1, group).toString(), QStringLiteral("Mail"));
    records.last();
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("a_b"));
    QCOMPARE(records.value(u"sGrupo").toString(), QStringLiteral("Banks"));
    QCOMPARE(records.value(u"nLength").toInt(), 3);
    // A lookup field cannot be written, so setValue fails.
    QVERIFY(!records.setValue(u"sGrupo", "x").ok());
}

void TestDataSetGridMode::withoutUniqueIdAllRowsAreRead_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("no Id column") << "select sNombre, pGrupo from BdPpal" << kRecords;
    // The cross join pairs each record with every BdGrupos row. Twice kRecords rows shows that
    // table has two rows, and each Id repeats.
    QTest::newRow("Id repeated by a join")
        << "select r.Id, r.sNombre, g.sNombre as sGrupo from BdPpal r, BdGrupos g" << 2 * kRecords;
    QTest::newRow("Id missing from some rows")
        << "select g.Id, r.sNombre from BdPpal r left join BdGrupos g on g.Id = r.pGrupo"
        << kRecords;
}

void TestDataSetGridMode::withoutUniqueIdAllRowsAreRead() {
    QFETCH(QString, sql);
    QFETCH(int, rows);
    SampleTable sample(m_folder);
    Query query(sample.database);
    query.setSql(sql);
    query.setGridMode(true);
    const Result<void> opened = query.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    QCOMPARE(query.recordCount(), rows);
    // Without one Id column that is unique and never null, grid mode reads every row at open, just
    // as all-rows mode does.
    QCOMPARE(query.fetchedRowCount(), rows);
    query.last();
    QVERIFY(!query.value(u"sNombre").toString().isEmpty());
}

void TestDataSetGridMode::gridModeAppliesAtTheNextOpen() {
    SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    records.setGridMode(true);
    // Switching grid mode on while open keeps every row already held.
    QCOMPARE(records.fetchedRowCount(), kRecords);
    QVERIFY(records.moveTo(2500));
    // The refresh applies grid mode. It reopens with at most one block held, and the current row
    // stays at index 2500, whose Id is 2501.
    QVERIFY(records.refresh().ok());
    QCOMPARE(records.recNo(), 2500);
    QCOMPARE(records.value(u"Id").toLongLong(), 2501);
    QVERIFY(records.fetchedRowCount() <= RowStore::kBlockRows);
    // Switched off before close, so the next open reads all rows again.
    records.setGridMode(false);
    records.close();
    QVERIFY(records.open().ok());
    QCOMPARE(records.fetchedRowCount(), kRecords);
}

// Rows that cannot be read any more read as empty, and the data set says why.
void TestDataSetGridMode::unreadableRowsAreReported() {
    SampleTable sample(m_folder);
    Query copy(sample.database);
    // Copies BdPpal into a table reached through memoryTableReference, which the test can later
    // drop through the raw connection.
    copy.setSql(QStringLiteral("select * into %1 from BdPpal").arg(memoryTableReference(u"Copy")));
    QVERIFY(copy.execSql().ok());
    Table records(sample.database, memoryTableReference(u"Copy"));
    records.setGridMode(true);
    QVERIFY(records.open().ok());
    const int name = records.fieldIndex(u"sNombre");
    QCOMPARE(records.valueAt(0, name).toString(), QStringLiteral("Alpha"));
    // Only the first block has been read, so the last rows must come from the table later.
    QVERIFY(records.fetchedRowCount() < kRecords);

    Result<sqlite3*> connection = sample.session.connection();
    QVERIFY(connection.ok());
    // Dropping the table underneath the data set makes every later block read fail.
    QVERIFY(execute(*connection, "DROP TABLE main.\"Copy\"", "drop").ok());
    // A row that cannot be read gives an invalid QVariant instead of stopping, and fetchFailure
    // names the table that failed.
    QVERIFY(!records.valueAt(kRecords - 1, name).isValid());
    QVERIFY(records.fetchFailure().has_value());
    QVERIFY(records.fetchFailure()->message.contains("Copy"));
    QCOMPARE(records.valueAt(0, name).toString(), QStringLiteral("Alpha")); // still held
}

// A view over many rows reads only the rows it shows, down to the last one.
void TestDataSetGridMode::viewScrollsToTheLastOfManyRows() {
    const int count = 100000;
    const QString folder = m_dir.path() + "/many";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(Session::createTableFile(folder, "BdPpal", recordsSchema(), kTestKey).ok());
    insertRows(folder, count,
               [](int i) { return QStringLiteral("Record %1").arg(i, 6, 10, QChar('0')); });

    SampleTable sample(folder);
    Query records(sample.database);
    records.setSql("select * from BdPpal order by sNombre NOCASE");
    records.setGridMode(true);
    QVERIFY(records.open().ok());
    DataSetModel model(records);
    QTableView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QCoreApplication::processEvents();
    // The model reports all 100000 rows although only the rows shown have been read.
    QCOMPARE(model.rowCount(), count);

    records.last();
    view.scrollToBottom();
    view.setCurrentIndex(model.index(count - 1, 1));
    QCoreApplication::processEvents();
    QVERIFY(!view.grab().isNull());
    QCOMPARE(model.data(model.index(count - 1, 1)).toString(), QStringLiteral("Record 100000"));
    QCOMPARE(records.value(u"Id").toLongLong(), count);
    // The bottom of the viewport must show one of the last 40 rows, which proves the view really
    // scrolled to the end.
    QVERIFY(view.rowAt(view.viewport()->height() - 1) >= count - 40);
    // Even after showing the first rows and then the last, no more than two blocks are held.
    QVERIFY2(records.fetchedRowCount() <= 2 * RowStore::kBlockRows,
             qPrintable(QString::number(records.fetchedRowCount())));
}

// Needs a full QApplication, since the last test creates and shows a QTableView.
QTEST_MAIN(TestDataSetGridMode)
#include "tst_data_set_grid_mode.moc"
