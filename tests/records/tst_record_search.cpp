// The text search and the locate dialog: which fields are offered, when a field matches, the
// walk over the records, the statements of the locate list, and both dialogs run through a real
// records window over a data folder.
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "grids/grid_row_model.h"
#include "grids/grid_services_state.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "records/form_buscar_texto.h"
#include "records/form_localizar_registro.h"
#include "records/form_paises.h"
#include "records/locate_query.h"
#include "records/record_search.h"
#include "records/search_rules.h"
#include "security/site_list.h"
#include "shell/active_module.h"
#include "shell/form_comun.h"
#include "shell/window_messages.h"
#include "test_support.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tovik;

namespace {

// The field the tests read to tell records apart; each locate request names it, and the sample
// query sorts by it.
const QString kName = QStringLiteral("sNombre");

// The records every walk runs over, in name order: a note with a capitalised word, a plain one,
// and one whose site list holds a user and a password that no search may reveal.
struct SampleRecord {
    QString name;
    QString notes;
    // Each inner list is one site entry handed to siteListText. The walk rows expect Gamma's
    // address to be searchable, while its user and password never match.
    QList<QStringList> sites;
};

// Built once on first use, so every SearchData fills the table with the same three records. The
// list is already in the "order by sNombre" order, which makes rows 0, 1 and 2 Alpha, Beta and
// Gamma.
const QList<SampleRecord>& sampleRecords() {
    static const QList<SampleRecord> records = {
        {QStringLiteral("Alpha bank"), QStringLiteral("Ask for the HARBOUR branch"), {}},
        {QStringLiteral("Beta mail"), QStringLiteral("harbour street, second floor"), {}},
        {QStringLiteral("Gamma shop"),
         QStringLiteral("Orders"),
         {{QStringLiteral("Shop"), QStringLiteral("shop.example.org"), QStringLiteral("jsmith"),
           QStringLiteral("Tangerine42"), QString()}}},
    };
    return records;
}

// Every value goes through engine::sqlQuote, so names such as "O'Brien 100% Savings" or
// "Back\slash" reach the table as typed. fPrueba is True only for names starting with 'B'. Among
// the samples that is "Beta mail" alone, which yesInALogicalField relies on.
bool insertRecord(TFormModuloDatos& module, const SampleRecord& record) {
    engine::Query query(module.DbBds);
    query.setSql(
        QStringLiteral("insert into BdPpal (sNombre, mNotas, mPasswords, fPrueba) "
                       "values (%1, %2, %3, %4)")
            .arg(engine::sqlQuote(record.name), engine::sqlQuote(record.notes),
                 engine::sqlQuote(siteListText(record.sites)),
                 record.name.startsWith(u'B') ? QStringLiteral("True") : QStringLiteral("False")));
    // Reports only whether the statement ran; the caller stops at the first failure.
    return query.execSql().ok();
}

// Clears the table before inserting, so each test sees exactly the records it passes. An empty
// list leaves the table empty. It stops and returns false at the first failing statement, leaving
// whatever was inserted so far.
bool replaceRecords(TFormModuloDatos& module, const QList<SampleRecord>& records) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("delete from BdPpal"));
    if (!query.execSql().ok())
        return false;
    for (const SampleRecord& record : records) {
        if (!insertRecord(module, record))
            return false;
    }
    return true;
}

// A data folder whose main table holds the sample records, and a query over them in name order.
struct SearchData {
    // Points the program data folder at the fixture before resetting options and opening the
    // module, so both work on the fixture's folder. Because ok is built with &&, opening the query
    // is skipped once an earlier step has failed.
    SearchData() {
        setDirectorioDatosPrograma(fixture.path());
        optionsStore().reset();
        ok = fixture.openModule() && replaceRecords(*fixture.module(), sampleRecords());
        query = std::make_unique<engine::Query>(fixture.module()->DbBds);
        query->setSql(QStringLiteral("select * from BdPpal order by sNombre"));
        // Exactly three records are required, so any extra row in the folder's table makes ok
        // false.
        ok = ok && query->open().ok() && query->recordCount() == 3;
        // Counts after-scroll calls so walk tests can check how often the handling ran. Tests
        // reset the count before the step they measure.
        query->afterScroll = [this](engine::DataSet&) { ++afterScrolls; };
    }
    // Releases the query while the fixture, and with it the database, is still alive.
    ~SearchData() { query.reset(); }

    // Reads sNombre at the query's current record; the walk checks compare against it.
    QString currentName() const { return query->value(kName).toString(); }

    test::DataFolderFixture fixture;
    std::unique_ptr<engine::Query> query;
    int afterScrolls = 0;
    bool ok = false;
};

// Runs the steps once a modal dialog of the type is up; a dialog still open afterwards is closed,
// so that a failed check never leaves the test waiting. Gives up when none shows within a while.
template <class Dialog>
void whileOpen(std::function<void(Dialog&)> steps) {
    // Created without a parent; once it stops it deletes itself through deleteLater.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // tries is a mutable by-value capture, so the count survives between timeouts. At 500 tries of
    // 10 ms each, it waits about five seconds for the dialog.
    QObject::connect(poll, &QTimer::timeout, [poll, steps, tries = 0]() mutable {
        // Null while no modal widget is up or while it is of another type, so another dialog keeps
        // the poll waiting.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && ++tries < 500)
            return;
        // Stopped before the steps run, so a step that opens a nested event loop cannot trigger
        // another timeout for the same call.
        poll->stop();
        poll->deleteLater();
        if (!dialog)
            return;
        steps(*dialog);
        // Steps may close the dialog themselves through OK, Cancel or reject. Only a dialog still
        // visible is rejected, so its modal loop returns.
        if (dialog->isVisible())
            dialog->reject();
    });
    // Must be armed before the call that opens the dialog, because that call blocks in the
    // dialog's loop. The timer then fires from inside that loop.
    poll->start();
}

// A dialog that should close by itself but does not is closed after a while, so that the test
// fails instead of waiting; the guard ends with its context object.
void closeIfStillOpen(QObject* context) {
    // With a context object, the call is dropped if the context is destroyed within the five
    // seconds. When it does fire, it rejects whichever QDialog is then modal.
    QTimer::singleShot(5000, context, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// findChild searches all descendants by object name and type; it gives null when none matches.
template <class T>
T* child(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestRecordSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldList_data();
    void fieldList();
    void matchRule_data();
    void matchRule();
    void notFoundTexts_data();
    void notFoundTexts();
    void walk_data();
    void walk();
    void walkFollowsTheGridOrder();
    void walkPutsBackTheRecordWhenNothingIsFound();
    void yesInALogicalField();
    void locateStatement_data();
    void locateStatement();
    void locateFilter_data();
    void locateFilter();
    void locateListsRecordsByNameRegardlessOfCase();
    void locateMatchesTypedTextLiterally_data();
    void locateMatchesTypedTextLiterally();
    void locateTimerWaitsAfterTheLastKey_data();
    void locateTimerWaitsAfterTheLastKey();
    void searchDialogKeepsTextsAndRepeatsByItself();
    void moduleFindMovesToTheRecord();
    void moduleFindOnEmptyTableWarns();
    void moduleFindWalksTheGridInItsOrder();
    void moduleLocateMovesToTheRecord();
};

// --- Fields -------------------------------------------------------------------------------------

void TestRecordSearch::fieldList_data() {
    // The function constant travels as an int so it fits a QTest column.
    QTest::addColumn<int>("function");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("skipped");
    // Names in offered must be among the searchable fields and names in skipped must not be; both
    // checks ignore case.
    QTest::newRow("main records") << int(FunctionMain)
                                  << QStringList{"sNombre", "mPasswords", "mNotas", "sGrupo"}
                                  << QStringList{"Id", "pGrupo", "Imagen", "fPrueba"};
    QTest::newRow("groups") << int(FunctionGroups) << QStringList{"sNombre", "mNotas"}
                            << QStringList{"Id", "pFuncion"};
    QTest::newRow("contacts") << int(FunctionContacts)
                              << QStringList{"sNombre", "sTelefono", "sEmail"}
                              << QStringList{"Id", "pFuncion", "pPais"};
}

void TestRecordSearch::fieldList() {
    QFETCH(int, function);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, skipped);
    SearchData data;
    QVERIFY(data.ok);
    // The module gives the data set for each function. The groups and contacts sets may still be
    // closed, hence the open below.
    engine::DataSet* dataSet = data.fixture.module()->DataSet_Funcion(function);
    QVERIFY(dataSet);
    if (!dataSet->isOpen())
        QVERIFY(dataSet->open().ok());
    QStringList names;
    QStringList labels;
    // Names and labels are collected in the order searchableFields returns them.
    for (const SearchField& field : searchableFields(*dataSet)) {
        names.append(field.name);
        labels.append(field.label);
    }
    for (const QString& name : offered)
        QVERIFY2(names.contains(name, Qt::CaseInsensitive), qPrintable(name));
    for (const QString& name : skipped)
        QVERIFY2(!names.contains(name, Qt::CaseInsensitive), qPrintable(name));
    // The name comes first, as in the data set, and every field is offered by a label.
    QCOMPARE(names.first(), kName);
    QVERIFY(!labels.contains(QString()));
}

// --- Matching -----------------------------------------------------------------------------------

void TestRecordSearch::matchRule_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("matches");
    // Field types go through the columns as ints.
    const int text = int(engine::FieldType::String);
    const int memo = int(engine::FieldType::Memo);
    const int logical = int(engine::FieldType::Boolean);
    const int blob = int(engine::FieldType::Blob);
    // For text and memo, unless caseSensitive is set, letters match whatever their case. Exact
    // asks for the whole field text rather than a part.
    QTest::newRow("small letters find capitals") << memo << "The HARBOUR"
                                                 << "harbour" << false << false << true;
    QTest::newRow("case sensitive tells them apart") << memo << "The HARBOUR"
                                                     << "harbour" << false << true << false;
    QTest::newRow("case sensitive, same case") << memo << "The harbour"
                                               << "harbour" << false << true << true;
    QTest::newRow("accented capitals") << text << "CAÑÓN"
                                       << "cañón" << false << false << true;
    QTest::newRow("exact needs the whole text") << text << "Beta mail"
                                                << "beta" << true << false << false;
    QTest::newRow("exact whole text") << text << "Beta mail"
                                      << "BETA MAIL" << true << false << true;
    QTest::newRow("not contained") << text << "Beta mail"
                                   << "gamma" << false << false << false;
    // The logical rows: "Yes" and "true" match "True", and "No" and "false" match "False". A part
    // of a word or an empty field matches nothing.
    QTest::newRow("yes finds true") << logical << "True"
                                    << "Yes" << false << false << true;
    // With caseSensitive set, "tRUE" still matches "True", so logical fields ignore case either
    // way.
    QTest::newRow("true finds true") << logical << "True"
                                     << "tRUE" << false << true << true;
    QTest::newRow("yes skips false") << logical << "False"
                                     << "yes" << false << false << false;
    QTest::newRow("no finds false") << logical << "False"
                                    << "No" << false << false << true;
    QTest::newRow("false skips true") << logical << "True"
                                      << "false" << false << false << false;
    QTest::newRow("part of true is nothing") << logical << "True"
                                             << "tru" << false << false << false;
    QTest::newRow("empty logical") << logical << ""
                                   << "no" << false << false << false;
    // Blob fields never match, whatever they hold.
    QTest::newRow("blob never") << blob << "PNG data"
                                << "png" << false << false << false;
}

void TestRecordSearch::matchRule() {
    QFETCH(int, type);
    QFETCH(QString, fieldText);
    QFETCH(QString, searched);
    QFETCH(bool, exact);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, matches);
    SearchRequest request;
    request.text = searched;
    request.exact = exact;
    request.caseSensitive = caseSensitive;
    // The walk hands over the search text converted the way the request asks.
    const QString converted = caseSensitive ? searched : searched.toUpper();
    // The rule gets the already converted text. For example, with caseSensitive off, "cañón"
    // arrives as "CAÑÓN" and so matches the "CAÑÓN" field.
    QCOMPARE(searchTextMatches(engine::FieldType(type), fieldText, converted, request), matches);
}

void TestRecordSearch::notFoundTexts_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<bool>("again");
    QTest::addColumn<QString>("expected");
    // The rows show that "again" appears when again is set or when fromStart is off. "In any
    // field" is used when no field is named; otherwise the given label is quoted.
    QTest::newRow("first search, any field")
        << "" << true << false << "The text \"zebra\"\rhas not been found in any field";
    QTest::newRow("search again") << "" << true << true
                                  << "The text \"zebra\"\rhas not been found again in any field";
    QTest::newRow("from the next record")
        << "" << false << false << "The text \"zebra\"\rhas not been found again in any field";
    QTest::newRow("one field") << "sNombre" << true << false
                               << "The text \"zebra\"\rhas not been found in field \"Name\"";
    QTest::newRow("one field again")
        << "sNombre" << true << true
        << "The text \"zebra\"\rhas not been found again in field \"Name\"";
}

void TestRecordSearch::notFoundTexts() {
    QFETCH(QString, field);
    QFETCH(bool, fromStart);
    QFETCH(bool, again);
    QFETCH(QString, expected);
    SearchRequest request;
    request.text = QStringLiteral("zebra");
    request.field = field;
    request.fromStart = fromStart;
    request.again = again;
    // The label "Name" passed here is the one that shows in quotes when a field is set.
    QCOMPARE(searchNotFoundText(request, QStringLiteral("Name")), expected);
}

// --- The walk -----------------------------------------------------------------------------------

void TestRecordSearch::walk_data() {
    // startRow counts in name order: 0 is Alpha, 1 is Beta, 2 is Gamma.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<bool>("again");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("found"); // empty: nothing found, back on the start row
    // Starting on Gamma with fromStart set, the walk begins at the first record and finds Alpha's
    // "HARBOUR" because case is ignored.
    QTest::newRow("small letters in all fields find a capitalised note")
        << "harbour"
        << "" << false << false << true << false << 2 << "Alpha bank";
    // Alpha's note has only capitals, so a case-sensitive search first matches Beta's "harbour
    // street".
    QTest::newRow("case sensitive skips the capitalised note")
        << "harbour"
        << "" << false << true << true << false << 0 << "Beta mail";
    // With fromStart off, starting on Alpha leaves Alpha itself out, so Beta is found.
    QTest::newRow("not from the start skips the current record")
        << "harbour"
        << "" << false << false << false << false << 0 << "Beta mail";
    QTest::newRow("again goes on after the current record")
        << "harbour"
        << "" << false << false << true << true << 0 << "Beta mail";
    // Again from Gamma has no record after it, so nothing is found and the walk stays on Gamma.
    QTest::newRow("again from the last record finds nothing")
        << "harbour"
        << "" << false << false << true << true << 2 << "";
    // No name holds "harbour", so limiting the search to sNombre finds nothing.
    QTest::newRow("one field only") << "harbour"
                                    << "sNombre" << false << false << true << false << 0 << "";
    QTest::newRow("exact name") << "beta MAIL"
                                << "sNombre" << true << false << true << false << 0 << "Beta mail";
    QTest::newRow("exact needs all of it")
        << "beta"
        << "sNombre" << true << false << true << false << 0 << "";
    // The site rows: an address is found both in all fields and in mPasswords. A user or a
    // password is never found, not even typed exactly with case sensitivity on.
    QTest::newRow("a site's address is found")
        << "shop.example"
        << "" << false << false << true << false << 0 << "Gamma shop";
    QTest::newRow("a site's address in the site list field")
        << "shop.example"
        << "mPasswords" << false << false << true << false << 0 << "Gamma shop";
    QTest::newRow("a text only in a password is not found")
        << "tangerine"
        << "" << false << false << true << false << 0 << "";
    QTest::newRow("nor in the site list field")
        << "Tangerine42"
        << "mPasswords" << false << true << true << false << 0 << "";
    QTest::newRow("a site's user is not found") << "jsmith"
                                                << "" << false << false << true << false << 0 << "";
}

void TestRecordSearch::walk() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(bool, exact);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, fromStart);
    QFETCH(bool, again);
    QFETCH(int, startRow);
    QFETCH(QString, found);
    SearchData data;
    QVERIFY(data.ok);
    // The start record is set, and its name kept, before the walk, so a failed walk can be checked
    // for putting it back.
    data.query->moveTo(startRow);
    const QString startName = data.currentName();
    data.afterScrolls = 0;
    // Aggregate initialisation follows the member order text, field, exact, caseSensitive,
    // fromStart, again; reordering SearchRequest's members would shift these values.
    SearchRequest request{text, field, exact, caseSensitive, fromStart, again};
    int between = 0;
    {
        SearchWalk walk(*data.query, request);
        // Called between records. Returning true lets the walk go on, and the count bounds the
        // calls by the record count.
        walk.run([&between] {
            ++between;
            return true;
        });
        QCOMPARE(walk.found(), !found.isEmpty());
        // finish runs while the walk still exists; the name is checked only after the block has
        // destroyed it.
        walk.finish();
    }
    QCOMPARE(data.currentName(), found.isEmpty() ? startName : found);
    // The after-scroll handling waits for the end of the walk and then runs once at most.
    QVERIFY(data.afterScrolls <= 1);
    QVERIFY(between <= data.query->recordCount());
}

void TestRecordSearch::walkFollowsTheGridOrder() {
    SearchData data;
    QVERIFY(data.ok);
    // Starting on Alpha, which is last in the reversed grid order.
    data.query->first();
    SearchRequest request;
    request.text = QStringLiteral("harbour");
    // A grid sorted the other way round shows Gamma, Beta, Alpha: Beta comes first.
    SearchWalk walk(*data.query, request, QList<int>{2, 1, 0});
    // The total is the length of the row list passed in, not the query's record count.
    QCOMPARE(walk.total(), 3);
    walk.run();
    QVERIFY(walk.found());
    walk.finish();
    // In the reversed order Beta is the first record holding "harbour", so Alpha is never reached.
    QCOMPARE(data.currentName(), QStringLiteral("Beta mail"));
}

void TestRecordSearch::walkPutsBackTheRecordWhenNothingIsFound() {
    SearchData data;
    QVERIFY(data.ok);
    // The walk starts from Beta, but fromStart makes it begin at record 0.
    data.query->moveTo(1);
    data.afterScrolls = 0;
    int positions = 0;
    SearchRequest request;
    request.text = QStringLiteral("harbour");
    request.fromStart = true;
    {
        SearchWalk walk(*data.query, request);
        // Cancelled after the first record: nothing more is tested.
        walk.run([&positions, &walk] {
            // Remembers the position at which the callback last ran.
            positions = walk.position();
            return false;
        });
        QVERIFY(walk.found()); // Alpha, the first record, holds the text
    }
    // The callback ran only at position 0, where Alpha's match had already been found.
    QCOMPARE(positions, 0);
    request.text = QStringLiteral("zebra");
    {
        // No record holds "zebra". The callback returns false once the position reaches 2, which
        // ends the walk there.
        SearchWalk walk(*data.query, request);
        walk.run([&positions, &walk] {
            positions = walk.position();
            return positions < 2; // cancelled on the way
        });
        QVERIFY(!walk.found());
    }
    // The callback last ran at position 2, where it ended the walk.
    QCOMPARE(positions, 2);
    // Back on Beta, to check that a walk that finds nothing returns there.
    data.query->moveTo(1);
    const int before = data.afterScrolls;
    {
        // Without a callback the walk runs to the end. The block closes without finish, yet the
        // query is still back on Beta.
        SearchWalk walk(*data.query, request);
        walk.run();
        QVERIFY(!walk.found());
        QVERIFY(walk.atEnd());
    }
    QCOMPARE(data.currentName(), QStringLiteral("Beta mail"));
    // Only the after-scrolls since Beta was set again are counted.
    QVERIFY(data.afterScrolls - before <= 1);
}

void TestRecordSearch::yesInALogicalField() {
    SearchData data;
    QVERIFY(data.ok);
    // A logical field the search offers (the sample mark itself is never offered): one worked
    // out from the mark for the current record, as the walk reads every field.
    engine::Query flags(data.fixture.module()->DbBds);
    flags.setSql(QStringLiteral("select * from BdPpal order by sNombre"));
    // fActivo is a Boolean calculated field. Its value is whatever fPrueba holds, so it is True
    // only for Beta.
    engine::Field active;
    active.name = QStringLiteral("fActivo");
    active.type = engine::FieldType::Boolean;
    flags.addCalculatedField(active);
    // Ignores the field name it is given and returns the current record's fPrueba.
    flags.calculate = [](const engine::DataSet& dataSet, const QString&) {
        return dataSet.value(u"fPrueba");
    };
    QVERIFY(flags.open().ok());
    // The calculated field is offered, after the table's own fields.
    QVERIFY(searchableFields(flags).last().name == active.name);
    struct Case {
        const char* text;
        const char* found;
    };
    // "Yes" and "true" reach Beta, the only True record. "No" stops at Alpha, the first False
    // record in name order. "maybe" is no logical word and finds nothing.
    for (const Case& wanted : {Case{"Yes", "Beta mail"}, Case{"true", "Beta mail"},
                               Case{"No", "Alpha bank"}, Case{"maybe", ""}}) {
        // Each case starts again on Alpha, so the record found by the previous case does not carry
        // over.
        flags.first();
        SearchRequest request;
        request.text = QString::fromLatin1(wanted.text);
        request.field = QStringLiteral("fActivo");
        SearchWalk walk(flags, request);
        walk.run();
        // An empty expected name has length 0 and means nothing should be found.
        QCOMPARE(walk.found(), qstrlen(wanted.found) > 0);
        if (walk.found())
            QCOMPARE(flags.value(kName).toString(), QString::fromLatin1(wanted.found));
    }
}

// --- Locate -------------------------------------------------------------------------------------

void TestRecordSearch::locateStatement_data() {
    // delay is the locate dialog's wait in milliseconds.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("delay");
    // Without an active filter or a where, only sNombre and Id are selected and the wait is 200.
    // With either, all columns are selected and the wait is 500. The order line never changes.
    QTest::newRow("plain") << "BdPpal"
                           << "" << false << ""
                           << QStringList{"select sNombre, Id from \"BdPpal\"",
                                          "order by sNombre NOCASE"}
                           << 200;
    // The filter text is ignored while filtered is off, so the statement and the wait stay as in
    // the plain row.
    QTest::newRow("filter switched off")
        << "BdPpal"
        << "pGrupo = 3" << false << ""
        << QStringList{"select sNombre, Id from \"BdPpal\"", "order by sNombre NOCASE"} << 200;
    // An active filter does not appear in the statement lines; it only widens the select and
    // lengthens the wait.
    QTest::newRow("filter") << "BdGrupos"
                            << "pFuncion = 12" << true << ""
                            << QStringList{"select * from \"BdGrupos\"", "order by sNombre NOCASE"}
                            << 500;
    QTest::newRow("condition") << "BdPpal"
                               << "" << false << "pGrupo = 3 or pGrupo = 4"
                               << QStringList{"select * from \"BdPpal\"",
                                              "where (pGrupo = 3 or pGrupo = 4)",
                                              "order by sNombre NOCASE"}
                               << 500;
    // A table name already in quotes is used as it stands, without a second pair of quotes.
    QTest::newRow("quoted table stays")
        << "\"\\memory\\BdAux\""
        << "" << false << ""
        << QStringList{"select sNombre, Id from \"\\memory\\BdAux\"", "order by sNombre NOCASE"}
        << 200;
}

void TestRecordSearch::locateStatement() {
    QFETCH(QString, table);
    QFETCH(QString, filter);
    QFETCH(bool, filtered);
    QFETCH(QString, where);
    QFETCH(QStringList, lines);
    QFETCH(int, delay);
    LocateRequest request;
    request.tableName = table;
    request.filter = filter;
    request.filtered = filtered;
    request.where = where;
    request.nameField = kName;
    QCOMPARE(locateSqlLines(request), lines);
    QCOMPARE(locateDelay(request), delay);
}

void TestRecordSearch::locateFilter_data() {
    QTest::addColumn<bool>("nameIsText");
    QTest::addColumn<QString>("moduleFilter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // An empty typed text gives back the module's filter unchanged, or nothing. Typed text is
    // upper-cased, wrapped in % and given escape '\'. A module filter is joined to it with "and",
    // each part in parentheses.
    QTest::newRow("nothing typed") << true << ""
                                   << ""
                                   << "";
    QTest::newRow("nothing typed keeps the module's filter") << true << "pFuncion = 12"
                                                             << ""
                                                             << "pFuncion = 12";
    QTest::newRow("typed") << true << ""
                           << "bank"
                           << "upper(sNombre) like '%BANK%' escape '\\'";
    QTest::newRow("typed under a filter")
        << true << "pFuncion = 12"
        << "bank"
        << "(pFuncion = 12) and (upper(sNombre) like '%BANK%' escape '\\')";
    QTest::newRow("quote and wildcards literally")
        << true << ""
        << "o'b%_\\"
        << "upper(sNombre) like '%O''B\\%\\_\\\\%' escape '\\'";
    // A name field that is not text is cast to char(15) before upper.
    QTest::newRow("a name that is no text")
        << false << ""
        << "12"
        << "upper(cast (sNombre as char(15))) like '%12%' escape '\\'";
}

void TestRecordSearch::locateFilter() {
    QFETCH(bool, nameIsText);
    QFETCH(QString, moduleFilter);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    LocateRequest request;
    request.nameField = kName;
    request.nameIsText = nameIsText;
    request.filter = moduleFilter;
    // The filter counts as active only when there is one, matching the rows above.
    request.filtered = !moduleFilter.isEmpty();
    // Qualified because the slot of the same name hides the free function.
    QCOMPARE(tovik::locateFilter(request, typed), expected);
}

namespace {

// A request for the main records. The plural name from functionName gives the dialog its title,
// "Locating protected sites".
LocateRequest mainLocateRequest() {
    LocateRequest request;
    request.pluralName = functionName(FunctionMain, true);
    request.tableName = kBdPpal;
    request.nameField = kName;
    request.nameLabel = QStringLiteral("Name");
    return request;
}

// Reads sNombre from each row of the dialog's query in query order, which is the order the list
// shows.
QStringList listedNames(TFormLocalizarRegistro& dialog) {
    QStringList names;
    engine::Query& query = dialog.query();
    const int name = query.fieldIndex(kName);
    for (int row = 0; row < query.recordCount(); ++row)
        names.append(query.valueAt(row, name).toString());
    return names;
}

} // namespace

void TestRecordSearch::locateListsRecordsByNameRegardlessOfCase() {
    SearchData data;
    QVERIFY(data.ok);
    // Four names in mixed case, inserted out of order, so the listed order shows how the sort
    // treats case.
    QVERIFY(replaceRecords(
        *data.fixture.module(),
        {{"delta", "", {}}, {"Bravo", "", {}}, {"alpha", "", {}}, {"Charlie", "", {}}}));
    TFormLocalizarRegistro dialog(data.fixture.module()->DbBds, mainLocateRequest());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Locating protected sites"));
    QCOMPARE(child<QLabel>(dialog, "LblInfo")->text(),
             QStringLiteral("Enter some text that could be found in the field \"Name\" of the "
                            "record to be located."));
    // NOCASE order puts alpha before Bravo and Charlie before delta, where a case-sensitive order
    // would put the capitals first.
    QCOMPARE(listedNames(dialog), (QStringList{"alpha", "Bravo", "Charlie", "delta"}));
    // The count panel shows how many records are listed.
    QCOMPARE(child<QLabel>(dialog, "PanelNumReg")->text(), QStringLiteral("4"));
    QVERIFY(child<QPushButton>(dialog, "BtnAceptar")->isEnabled());
    // Down in the text goes on to the list's next row, which OK then chooses.
    QTest::keyClick(child<QLineEdit>(dialog, "edTexto"), Qt::Key_Down);
    QCOMPARE(child<QTableView>(dialog, "GridDatos")->currentIndex().row(), 1);
    // OK is invoked directly; the chosen key is then read from the dialog.
    dialog.BtnAceptarClick();
    // The key chosen is the Id of row 1, which is Bravo.
    QCOMPARE(dialog.chosenKey(),
             dialog.query().valueAt(1, dialog.query().fieldIndex(u"Id")).toLongLong());

    // A text that nothing holds empties the list and OK is no longer offered.
    child<QLineEdit>(dialog, "edTexto")->setText(QStringLiteral("zulu"));
    // Calls the timer's slot directly, so the typed text is applied without waiting.
    dialog.TimerTimer();
    QCOMPARE(child<QLabel>(dialog, "PanelNumReg")->text(), QStringLiteral("0"));
    QVERIFY(!child<QPushButton>(dialog, "BtnAceptar")->isEnabled());
    // Clearing the text lists every record again.
    child<QLineEdit>(dialog, "edTexto")->clear();
    dialog.TimerTimer();
    QCOMPARE(listedNames(dialog).size(), 4);
}

void TestRecordSearch::locateMatchesTypedTextLiterally_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // Each typed character matches only itself. "%" lists just the name holding a percent sign,
    // not every name, and "_" lists just the name holding an underscore.
    QTest::newRow("a quote") << "o'br" << QStringList{"O'Brien 100% Savings", "O'Brien_loans"};
    QTest::newRow("a percent sign") << "%" << QStringList{"O'Brien 100% Savings"};
    QTest::newRow("an underscore") << "_" << QStringList{"O'Brien_loans"};
    // Taken as a wildcard, % would also let "0% s" match "OBrien1000 Savings"; read literally it
    // matches only "100% Savings".
    QTest::newRow("quote and percent") << "0% s" << QStringList{"O'Brien 100% Savings"};
    // A backslash lists "Back\slash" but not "Backslash".
    QTest::newRow("a backslash") << "\\" << QStringList{"Back\\slash"};
    QTest::newRow("small letters")
        << "savings" << QStringList{"O'Brien 100% Savings", "OBrien1000 Savings"};
}

void TestRecordSearch::locateMatchesTypedTextLiterally() {
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    SearchData data;
    QVERIFY(data.ok);
    // Each name pairs with a near twin that a wildcard reading would also list.
    QVERIFY(replaceRecords(*data.fixture.module(), {{"O'Brien 100% Savings", "", {}},
                                                    {"OBrien1000 Savings", "", {}},
                                                    {"O'Brien_loans", "", {}},
                                                    {"Back\\slash", "", {}},
                                                    {"Backslash", "", {}}}));
    TFormLocalizarRegistro dialog(data.fixture.module()->DbBds, mainLocateRequest());
    child<QLineEdit>(dialog, "edTexto")->setText(typed);
    // Applies the typed text at once instead of waiting for the timer.
    dialog.TimerTimer();
    QCOMPARE(listedNames(dialog), listed);
    // OK gives the key of the record selected: the first one listed.
    dialog.BtnAceptarClick();
    // Looks the chosen Id up in the table to confirm it belongs to the first name listed.
    engine::Query check(data.fixture.module()->DbBds);
    check.setSql(
        QStringLiteral("select sNombre from BdPpal where Id = %1").arg(dialog.chosenKey()));
    QVERIFY(check.open().ok());
    QCOMPARE(check.value(kName).toString(), listed.first());
}

void TestRecordSearch::locateTimerWaitsAfterTheLastKey_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("interval");
    QTest::newRow("no filter") << "" << 200;
    QTest::newRow("filtered") << "Id > 0" << 500;
}

void TestRecordSearch::locateTimerWaitsAfterTheLastKey() {
    QFETCH(QString, filter);
    QFETCH(int, interval);
    SearchData data;
    QVERIFY(data.ok);
    LocateRequest request = mainLocateRequest();
    request.filter = filter;
    request.filtered = !filter.isEmpty();
    TFormLocalizarRegistro dialog(data.fixture.module()->DbBds, request);
    // The dialog's refresh timer, found by its object name.
    auto* timer = child<QTimer>(dialog, "Timer");
    auto* text = child<QLineEdit>(dialog, "edTexto");
    QVERIFY(timer);
    // The interval matches locateDelay for the same request: 200 without a filter, 500 with one.
    QCOMPARE(timer->interval(), interval);
    // Nothing waits when the dialog opens; all three samples are already listed.
    QVERIFY(!timer->isActive());
    QCOMPARE(listedNames(dialog).size(), 3);
    text->setText(QStringLiteral("b"));
    // Each edit starts the timer instead of refreshing the list.
    QVERIFY(timer->isActive());
    // Nothing is listed again before the timer fires.
    QCOMPARE(listedNames(dialog).size(), 3);
    // Stopped by hand, so the next edit shows that an edit starts it again.
    timer->stop();
    text->setText(QStringLiteral("be"));
    QVERIFY(timer->isActive()); // every key starts the wait again
    // Firing by hand stops the timer and lists the one name containing "be", Beta mail.
    dialog.TimerTimer();
    QVERIFY(!timer->isActive());
    QCOMPARE(listedNames(dialog), QStringList{"Beta mail"});
}

// --- The dialogs through a records window -------------------------------------------------------

namespace {

// The records window over the sample records, with the search service installed and the shared
// actions present.
struct RecordsWindow {
    // The callback looks for the grid named "cxGrid" in the window and gives its query. Before
    // open() there is no window, so it gives nullopt.
    RecordsWindow() {
        grids::Iniciar_UtilDevExpress(
            *data.fixture.module(),
            [this]() -> std::optional<GridQuery> {
                const grids::tInfocxGrid* info = grids::infoOf(
                    window ? window->findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))
                           : nullptr);
                return info ? info->gridQuery() : std::nullopt;
            },
            {}, {});
    }
    // The window goes before the active module is cleared, and both before the members below are
    // destroyed.
    ~RecordsWindow() {
        window.reset();
        ActiveModule::instance().set(nullptr);
    }

    // Builds the records window over the module and shows it at a fixed size; a second call
    // replaces the first window.
    TFormBdPpal& open() {
        window = std::make_unique<TFormBdPpal>(*data.fixture.module(), nullptr);
        window->resize(1000, 700);
        window->show();
        return *window;
    }
    // The module's QryPpal, the query the window shows, and not the one SearchData opened.
    engine::Query& table() const { return data.fixture.module()->QryPpal; }
    QString currentName() const { return table().value(kName).toString(); }
    // Posts the message and lets the window handle it (with whatever dialog it opens).
    void post(int number, int wParam = 0) {
        // Whatever dialog the handler opens runs inside processEvents, so whileOpen has to be
        // armed before post is called.
        postWindowMessage(window.get(), number, wParam);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so each ScopedService goes before the service it
    // installs, and the window before everything else.
    SearchData data;
    grids::GridServices services;
    const ScopedService<grids::GridServices> servicesScope{services};
    test::ScriptedWarning warning;
    const ScopedService<OptionalWarningService> warningScope{warning};
    TFormComun comun;
    RecordSearch search;
    const ScopedService<ModuleSearch> searchScope{search};
    std::unique_ptr<TFormBdPpal> window;
};

// Scans from the first row and returns the first row holding the name, or -1 when none does.
int rowOfName(const engine::DataSet& table, const QString& name) {
    const int field = table.fieldIndex(kName);
    for (int row = 0; row < table.recordCount(); ++row) {
        if (table.valueAt(row, field).toString() == name)
            return row;
    }
    return -1;
}

} // namespace

void TestRecordSearch::searchDialogKeepsTextsAndRepeatsByItself() {
    SearchData data;
    QVERIFY(data.ok);
    // One dialog object serves every search below, so its history and field choice carry from call
    // to call.
    TFormBuscarTexto dialog;
    data.query->first();
    // On opening, "In all fields" is chosen and the type panel is empty. Choosing Name shows
    // "String". OK stays off until some text is typed.
    whileOpen<TFormBuscarTexto>([](TFormBuscarTexto& shown) {
        auto* fields = child<QComboBox>(shown, "cbCampoBusqueda");
        QCOMPARE(fields->itemText(0), QStringLiteral("In all fields"));
        QCOMPARE(fields->currentIndex(), 0);
        QCOMPARE(child<QLabel>(shown, "PanelTipoCampo")->text(), QString());
        fields->setCurrentIndex(fields->findText(QStringLiteral("Name")));
        QCOMPARE(child<QLabel>(shown, "PanelTipoCampo")->text(), QStringLiteral("String"));
        fields->setCurrentIndex(0);
        QVERIFY(!child<QPushButton>(shown, "BtnAceptar")->isEnabled());
        child<QComboBox>(shown, "cbTextoBuscado")->setEditText(QStringLiteral("harbour"));
        QVERIFY(child<QPushButton>(shown, "BtnAceptar")->isEnabled());
        // Enter in the text runs the search, as OK does.
        QTest::keyClick(child<QComboBox>(shown, "cbTextoBuscado")->lineEdit(), Qt::Key_Return);
    });
    // The title comes from the fourth argument when given, as with "Table configuration" below,
    // and otherwise from the fifth. With false, the dialog is shown.
    dialog.Buscar_Texto(*data.query, false, nullptr, QString(), QStringLiteral("Protected Sites"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Searching protected sites"));
    QVERIFY(dialog.found());
    // Starting on Alpha and ignoring case by default, Alpha's "HARBOUR" is the first match.
    QCOMPARE(data.currentName(), QStringLiteral("Alpha bank"));
    QVERIFY(dialog.hasSearchText());
    // A match shows no message.
    QCOMPARE(data.fixture.dialogs.count(), 0);

    // Searching again needs no one to press OK: the next match, then nothing more.
    closeIfStillOpen(&dialog);
    // With true, the search repeats from the record after Alpha without showing the dialog, and
    // reaches Beta.
    dialog.Buscar_Texto(*data.query, true, nullptr, QStringLiteral("Table configuration"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Searching table configuration"));
    QVERIFY(dialog.found());
    QCOMPARE(data.currentName(), QStringLiteral("Beta mail"));
    // Nothing follows Beta. The record stays where it is, and one "again" message is recorded.
    dialog.Buscar_Texto(*data.query, true, nullptr, QString(), QStringLiteral("Protected Sites"));
    QVERIFY(!dialog.found());
    QCOMPARE(data.currentName(), QStringLiteral("Beta mail"));
    QCOMPARE(data.fixture.dialogs.texts(),
             QStringList{"The text \"harbour\"\rhas not been found again in any field"});
    // The searched text is kept at the top of the history.
    QCOMPARE(child<QComboBox>(dialog, "cbTextoBuscado")->findText(QStringLiteral("harbour")), 0);

    // Cancel leaves the record where it was and says nothing.
    data.fixture.dialogs.clear();
    whileOpen<TFormBuscarTexto>([](TFormBuscarTexto& shown) {
        child<QComboBox>(shown, "cbTextoBuscado")->setEditText(QStringLiteral("zebra"));
        QTest::mouseClick(child<QPushButton>(shown, "BtnCancelar"), Qt::LeftButton);
    });
    dialog.Buscar_Texto(*data.query, false, nullptr, QString(), QStringLiteral("Protected Sites"));
    QVERIFY(dialog.cancelled());
    QCOMPARE(data.currentName(), QStringLiteral("Beta mail"));
    QCOMPARE(data.fixture.dialogs.count(), 0);

    // The field chosen stays for the same records; other records get their own list, from
    // "In all fields".
    int fieldShown = -1;
    // Records the field shown on opening, then picks Name and cancels. Run twice, the second run
    // shows what the first one chose.
    auto chooseName = [&fieldShown](TFormBuscarTexto& shown) {
        auto* fields = child<QComboBox>(shown, "cbCampoBusqueda");
        fieldShown = fields->currentIndex();
        fields->setCurrentIndex(fields->findText(QStringLiteral("Name")));
        shown.reject();
    };
    whileOpen<TFormBuscarTexto>(chooseName);
    dialog.Buscar_Texto(*data.query, false, nullptr, QString(), QStringLiteral("Protected Sites"));
    whileOpen<TFormBuscarTexto>(chooseName);
    dialog.Buscar_Texto(*data.query, false, nullptr, QString(), QStringLiteral("Protected Sites"));
    // The choice survives a cancel for the same data set.
    QVERIFY(fieldShown > 0);
    // The groups table, opened if it is closed, gives a data set of another kind.
    engine::Table& groups = data.fixture.module()->aux->TblGrupos;
    QVERIFY(groups.isOpen() || groups.open().ok());
    QStringList offered;
    whileOpen<TFormBuscarTexto>([&fieldShown, &offered](TFormBuscarTexto& shown) {
        auto* fields = child<QComboBox>(shown, "cbCampoBusqueda");
        fieldShown = fields->currentIndex();
        for (int i = 0; i < fields->count(); ++i)
            offered.append(fields->itemText(i));
        shown.reject();
    });
    dialog.Buscar_Texto(groups, false, nullptr, QString(), QStringLiteral("Groups"));
    // Another data set starts from "In all fields", and its list holds its own searchable fields
    // plus that entry.
    QCOMPARE(fieldShown, 0);
    QCOMPARE(offered.size(), searchableFields(groups).size() + 1);
}

void TestRecordSearch::moduleFindMovesToTheRecord() {
    RecordsWindow records;
    QVERIFY(records.data.ok);
    records.open();
    QVERIFY(QTest::qWaitForWindowExposed(records.window.get()));
    QCOMPARE(records.table().recordCount(), 3);
    // Starting on Gamma, so a search from the start that lands on Alpha proves a move.
    records.table().moveTo(rowOfName(records.table(), QStringLiteral("Gamma shop")));
    int afterScrolls = 0;
    const auto previousAfterScroll = records.table().afterScroll;
    // Wraps the window's handler to count calls while still running it; the handler is put back at
    // the end.
    records.table().afterScroll = [&afterScrolls, previousAfterScroll](engine::DataSet& d) {
        ++afterScrolls;
        if (previousAfterScroll)
            previousAfterScroll(d);
    };
    // The repeat action, which turns on once a search text exists.
    QAction* repeat = records.comun.action(QStringLiteral("AccRepBuscar"));
    QVERIFY(repeat);
    whileOpen<TFormBuscarTexto>([](TFormBuscarTexto& shown) {
        // Typed in capitals, yet case is ignored by default, so both Alpha and Beta hold the text.
        child<QComboBox>(shown, "cbTextoBuscado")->setEditText(QStringLiteral("HARBOUR"));
        child<QPushButton>(shown, "BtnAceptar")->click();
    });
    // A wParam of 0 opens the search dialog; 1 repeats the last search.
    records.post(msg::kFindText, 0);
    QCOMPARE(records.currentName(), QStringLiteral("Alpha bank"));
    QVERIFY(afterScrolls >= 1);
    QVERIFY(records.comun.hasSearchText());
    QVERIFY(repeat->isEnabled());

    // Repeat: the dialog searches by itself, from the record after the current one.
    closeIfStillOpen(records.window.get());
    // Repeats from Alpha and reaches Beta with no dialog and no message; the guard ends with the
    // window.
    records.post(msg::kFindText, 1);
    QCOMPARE(records.currentName(), QStringLiteral("Beta mail"));
    QCOMPARE(records.data.fixture.dialogs.count(), 0);
    // The window's own handler is put back before the window is destroyed.
    records.table().afterScroll = previousAfterScroll;
}

void TestRecordSearch::moduleFindOnEmptyTableWarns() {
    RecordsWindow records;
    QVERIFY(records.data.ok);
    // An empty table, so both the find and the locate message meet no records.
    QVERIFY(replaceRecords(*records.data.fixture.module(), {}));
    records.open();
    QVERIFY(QTest::qWaitForWindowExposed(records.window.get()));
    QCOMPARE(records.table().recordCount(), 0);
    bool dialogShown = false;
    // A zero-delay timer runs inside any modal loop the handler opens; if a dialog does come up,
    // it is noted and closed.
    for (const int number : {msg::kFindText, msg::kLocateRecord}) {
        QTimer::singleShot(0, [&dialogShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        records.post(number, 0);
    }
    QVERIFY(!dialogShown);
    // One warning for each message, with the same text.
    QCOMPARE(records.data.fixture.dialogs.texts(),
             (QStringList{"The database has not available records",
                          "The database has not available records"}));
}

void TestRecordSearch::moduleFindWalksTheGridInItsOrder() {
    RecordsWindow records;
    QVERIFY(records.data.ok);
    // A countries window, whose grid holds every record, so the grid order can differ from the
    // table's.
    TFormPaises countries(*records.data.fixture.module(), nullptr);
    countries.show();
    QVERIFY(QTest::qWaitForWindowExposed(&countries));
    auto* view = qobject_cast<grids::GridTableView*>(
        countries.findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))->activeView());
    QVERIFY(view);
    QVERIFY(!view->gridMode()); // the grid holds every country
    // Sorting by name descending gives a grid order unlike the table's.
    QVERIFY(view->setSorting({{kName, grids::SortOrder::Descending}}).ok());
    engine::DataSet& table = *countries.Tabla;
    QVERIFY(table.recordCount() > 2);
    // The first country holding an "a" as the grid shows them, and in the table's own order.
    const int name = table.fieldIndex(kName);
    // Returns the first name holding an "a", in either case, in the given row order, or an empty
    // text.
    auto firstWithA = [&table, name](const QList<int>& rows) {
        for (const int row : rows) {
            if (table.valueAt(row, name).toString().contains(u'a', Qt::CaseInsensitive))
                return table.valueAt(row, name).toString();
        }
        return QString();
    };
    QList<int> tableOrder;
    for (int row = 0; row < table.recordCount(); ++row)
        tableOrder.append(row);
    // shownSourceRows gives the table's rows in the order the grid shows them.
    const QString shownFirst = firstWithA(view->rowModel()->shownSourceRows());
    QVERIFY(!shownFirst.isEmpty());
    // The check means something only if the two orders disagree on the first match.
    QVERIFY(shownFirst != firstWithA(tableOrder));
    whileOpen<TFormBuscarTexto>([](TFormBuscarTexto& shown) {
        // Index 0 is "In all fields", so index 1 is the first searchable field, the name.
        child<QComboBox>(shown, "cbCampoBusqueda")->setCurrentIndex(1); // the name
        child<QComboBox>(shown, "cbTextoBuscado")->setEditText(QStringLiteral("a"));
        child<QPushButton>(shown, "BtnAceptar")->click();
    });
    postWindowMessage(&countries, msg::kFindText, 0);
    QCoreApplication::processEvents();
    // The match follows the grid order, and the grid's current record moves with the table.
    QCOMPARE(table.value(kName).toString(), shownFirst);
    QCOMPARE(view->currentRecord(), table.recNo());
    countries.close();
}

void TestRecordSearch::moduleLocateMovesToTheRecord() {
    RecordsWindow records;
    QVERIFY(records.data.ok);
    records.open();
    QVERIFY(QTest::qWaitForWindowExposed(records.window.get()));
    // Starting on Alpha, so reaching Gamma proves a move.
    records.table().first();
    int afterScrolls = 0;
    const auto previousAfterScroll = records.table().afterScroll;
    records.table().afterScroll = [&afterScrolls, previousAfterScroll](engine::DataSet& d) {
        ++afterScrolls;
        if (previousAfterScroll)
            previousAfterScroll(d);
    };
    QString caption;
    // Types "gam", applies it at once and chooses OK, which picks Gamma, the only record listed.
    whileOpen<TFormLocalizarRegistro>([&caption](TFormLocalizarRegistro& shown) {
        caption = shown.windowTitle();
        child<QLineEdit>(shown, "edTexto")->setText(QStringLiteral("gam"));
        shown.TimerTimer();
        shown.BtnAceptarClick();
    });
    records.post(msg::kLocateRecord);
    QCOMPARE(caption, QStringLiteral("Locating protected sites"));
    QCOMPARE(records.currentName(), QStringLiteral("Gamma shop"));
    // The move to Gamma runs the after-scroll handling exactly once.
    QCOMPARE(afterScrolls, 1);

    // Cancel moves nothing.
    afterScrolls = 0;
    // Cancelling returns no key, so neither the record nor the after-scroll count changes.
    whileOpen<TFormLocalizarRegistro>([](TFormLocalizarRegistro& shown) { shown.reject(); });
    records.post(msg::kLocateRecord);
    QCOMPARE(records.currentName(), QStringLiteral("Gamma shop"));
    QCOMPARE(afterScrolls, 0);
    records.table().afterScroll = previousAfterScroll;
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRecordSearch)
#include "tst_record_search.moc"
