/*
 * Tests the data module TFormModuloDatos against a temporary data folder. It covers how the main
 * query's SQL is built from an external filter and grid settings, and opening the tables under the
 * built-in key or a user password. It also covers creation and modification stamps on post,
 * rebuilding the query while keeping the current record, edit conflicts with another session,
 * copying blobs with a duplicated record, and re-keying tables when the program password changes.
 * Each test function gets a fresh DataFolderFixture from init, which cleanup drops, so no folder,
 * host user or scripted dialog carries over. Most tests call Comprobar_Acceso_Bases_Datos before
 * opening any query.
 */
#include "data/catalogue.h"
#include "data/main_query.h"
#include "data/modulo_datos.h"
#include "data/password_change.h"
#include "data/record_lifecycle.h"
#include "data_folder_fixture.h"
#include "engine/engine_codes.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDate>
#include <QTest>

using namespace tovik;
using namespace Qt::StringLiterals;

class TestModuloDatos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainQueryLines_data();
    void mainQueryLines();
    void opensWithTheBuiltInPassword();
    void startupUnlock_data();
    void startupUnlock();
    void twinPostStampsAndShowsInTheBrowsingQuery();
    void rebuildingKeepsTheCurrentRecord();
    void gridHooksServeOnlyTheMainQuery();
    void groupSortKeepsTheRecordFilters_data();
    void groupSortKeepsTheRecordFilters();
    void changeConflictRetriedQuietlyThenAsked();
    void queryOfAFunction();
    void passwordChangeReencryptsFirst();
    void copiedRecordGetsOneBlobRow_data();
    void copiedRecordGetsOneBlobRow();
    void failedReencryptionChangesNothing();
    void searchExclusions_data();
    void searchExclusions();

private:
    // Created in init for each test function; gives the tests the folder, the host user, the
    // password entry and the scripted dialogs they inspect.
    std::unique_ptr<test::DataFolderFixture> m_data;
};

void TestModuloDatos::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_data->createInitialTables().ok());
    // The stamp test expects only the first 15 of these 24 characters in the creator and modifier
    // fields.
    m_data->host.user = QStringLiteral("a-rather-long-logon-name");
}

void TestModuloDatos::cleanup() {
    m_data.reset();
}

// Each row gives the external filter, whether a grid is passed, its settings and the expected SQL
// lines. A grid outside grid mode adds only its filter, and the external and grid filters are
// joined with "and". A sort on sGrupo wraps the table in a left join with BdGrupos and appends
// NOCASE. Card view orders by SNOMBRE NOCASE whatever sort it is given.
void TestModuloDatos::mainQueryLines_data() {
    QTest::addColumn<QString>("external");
    QTest::addColumn<bool>("hasGrid");
    QTest::addColumn<GridQuery>("grid");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no grid") << "" << false << GridQuery{} << QStringList{"select * from BdPpal"};
    QTest::newRow("no grid, external filter")
        << "(pGrupo = 7)" << false << GridQuery{}
        << QStringList{"select * from BdPpal", "where (pGrupo = 7)"};
    QTest::newRow("grid not in grid mode")
        << "" << true << GridQuery{false, false, "sNombre ASC", "fPrueba = True"}
        << QStringList{"select * from BdPpal", "where fPrueba = True"};
    QTest::newRow("sorted by group")
        << "(a = 1)" << true << GridQuery{true, false, "sGrupo ASC, sNombre DESC", "b = 2"}
        << QStringList{"select * from (select a.*, b.sNombre as sGrupo from BdPpal as a left "
                       "outer join BdGrupos as b on (a.pGrupo = b.Id))",
                       "where (a = 1) and (b = 2)", "order by sGrupo ASC, sNombre DESC NOCASE"};
    QTest::newRow("sorted by Id") << "" << true << GridQuery{true, false, "Id DESC", ""}
                                  << QStringList{"select * from BdPpal", "order by Id DESC"};
    QTest::newRow("card view") << "" << true << GridQuery{true, true, "Id", ""}
                               << QStringList{"select * from BdPpal", "order by SNOMBRE NOCASE"};
}

void TestModuloDatos::mainQueryLines() {
    QFETCH(QString, external);
    QFETCH(bool, hasGrid);
    QFETCH(GridQuery, grid);
    QFETCH(QStringList, lines);
    // With no grid, std::nullopt is passed rather than an empty GridQuery; the first row shows
    // this yields only the bare select.
    QCOMPARE(mainQuerySqlLines(external, hasGrid ? std::optional<GridQuery>(grid) : std::nullopt),
             lines);
}

void TestModuloDatos::opensWithTheBuiltInPassword() {
    // With the flag already set, the test shows that opening under the built-in key clears it and
    // asks for no password.
    optionsRecord().set(opt::fHayClave, true); // a stale flag from an options file
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QCOMPARE(m_data->entry.asked(), 0);
    QVERIFY(!optionsRecord().get(opt::fHayClave));
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    QVERIFY(module.QryPpal.open().ok());
    QVERIFY(module.QryPpal.recordCount() >= 3);
    QCOMPARE(module.QryPpal.field(u"sNombre")->displayLabel, QStringLiteral("Name"));
    // The passwords memo is shown masked, and the literal checked next must not appear in the
    // displayed text.
    QVERIFY(module.QryPpal.text(u"mPasswords").contains(QStringLiteral("*****")));
    QVERIFY(!module.QryPpal.text(u"mPasswords").contains(QStringLiteral("Kq7!mZ2#pL")));
}

// Each row lists the answers the password entry gives, in order. The table accepts Abc123, so one
// wrong answer is tolerated, while two wrong answers fail even though a correct third answer is
// queued.
void TestModuloDatos::startupUnlock_data() {
    QTest::addColumn<QList<std::optional<QString>>>("typed");
    QTest::addColumn<bool>("opens");
    using Typed = QList<std::optional<QString>>;
    QTest::newRow("wrong, then right")
        << Typed{QStringLiteral("nope"), QStringLiteral("Abc123")} << true;
    QTest::newRow("two wrong") << Typed{QStringLiteral("nope"), QStringLiteral("nada"),
                                        QStringLiteral("Abc123")}
                               << false;
}

void TestModuloDatos::startupUnlock() {
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(bool, opens);
    // Re-keys the main table from the built-in key to the table form of Abc123 before the module
    // starts, so the check has to prompt.
    const QByteArray tableForm = passwordTableForm(u"Abc123")->view().toByteArray();
    QVERIFY(engine::changeTableKey(Directorio_Bases_Datos(), kBdPpal, builtinTableKey(), tableForm)
                .ok());
    m_data->entry.answers = typed;
    TFormModuloDatos module;
    const Result<void> checked = module.Comprobar_Acceso_Bases_Datos();
    QCOMPARE(checked.ok(), opens);
    QCOMPARE(Hay_Password_Programa(), opens);
    QCOMPARE(optionsRecord().get(opt::fHayClave), opens);
    if (opens) {
        QCOMPARE(Password_Tabla_Programa().view().toByteArray(), tableForm);
        QVERIFY(module.QryPpal.open().ok()); // no second prompt
        // Both answers were used to unlock; opening QryPpal afterwards must not ask a third time.
        QCOMPARE(m_data->entry.asked(), 2);
    } else {
        // A failed unlock reports the engine's wrong-password code.
        QCOMPARE(checked.failure().code, engine::kWrongPassword);
    }
}

void TestModuloDatos::twinPostStampsAndShowsInTheBrowsingQuery() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.QryPpal.open().ok());
    const int before = module.QryPpal.recordCount();
    QVERIFY(module.QryPpalVivo.open().ok());
    // The record is added through the live twin QryPpalVivo. The browsing query QryPpal must then
    // count and find it without being reopened here.
    QVERIFY(module.QryPpalVivo.append().ok());
    QVERIFY(module.QryPpalVivo.setValue(u"sNombre", "New bank").ok());
    QVERIFY(module.QryPpalVivo.post().ok());

    QCOMPARE(module.QryPpal.recordCount(), before + 1);
    QVERIFY(module.QryPpal.locate("sNombre", {"New bank"}));
    const QDateTime created = module.QryPpal.value(u"FechaCreacion").toDateTime();
    QVERIFY(created.isValid());
    // The creation time is stored without milliseconds. On the first post, the modification time
    // equals it.
    QCOMPARE(created.time().msec(), 0);
    QCOMPARE(module.QryPpal.value(u"FechaModif").toDateTime(), created);
    // The 24-character logon name is cut to its first 15 characters in both user stamps.
    QCOMPARE(module.QryPpal.value(u"sCreadoPor").toString(), QStringLiteral("a-rather-long-l"));
    QCOMPARE(module.QryPpal.value(u"sModificadoPor").toString(), QStringLiteral("a-rather-long-l"));
    QCOMPARE(module.IdRegistroASincronizar, -1);

    // Editing later changes only the modification stamps.
    m_data->host.user = QStringLiteral("bea");
    // With the host user now "bea", the creator keeps the truncated first name while the modifier
    // becomes "bea".
    QVERIFY(module.QryPpalVivo.edit().ok());
    QVERIFY(module.QryPpalVivo.setValue(u"mNotas", "edited").ok());
    QVERIFY(module.QryPpalVivo.post().ok());
    QVERIFY(module.QryPpal.locate("sNombre", {"New bank"}));
    QCOMPARE(module.QryPpal.value(u"mNotas").toString(), QStringLiteral("edited"));
    QCOMPARE(module.QryPpal.value(u"sCreadoPor").toString(), QStringLiteral("a-rather-long-l"));
    QCOMPARE(module.QryPpal.value(u"sModificadoPor").toString(), QStringLiteral("bea"));
}

void TestModuloDatos::rebuildingKeepsTheCurrentRecord() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.QryPpal.open().ok());
    QVERIFY(module.QryPpal.locate("sNombre", {"Online shop"}));
    const qint64 id = module.QryPpal.value(u"Id").toLongLong();
    // Grid mode sorted by group, then name, which needs the join with BdGrupos.
    GridQuery grid{true, false, "sGrupo ASC, sNombre ASC", ""};
    QVERIFY(module.Construir_Query_Ppal(module.QryPpal, grid).ok());
    QVERIFY(module.QryPpal.isOpen());
    QVERIFY(!module.QryPpal.isLive()); // the join copies the rows
    // The same Id is still current after the rebuild, and the joined sGrupo column is filled from
    // the group table.
    QCOMPARE(module.QryPpal.value(u"Id").toLongLong(), id);
    QCOMPARE(module.QryPpal.value(u"sGrupo").toString(), QStringLiteral("Shopping"));
    // Ascending group order puts "Banks" on the first row.
    module.QryPpal.first();
    QCOMPARE(module.QryPpal.value(u"sGrupo").toString(), QStringLiteral("Banks"));
}

// The two callbacks act only on QryPpal. Given any other query, each shows an error dialog naming
// itself and leaves the query's SQL as it was. The rebuild then fails with the quiet-drop code,
// and the filter comes back empty.
void TestModuloDatos::gridHooksServeOnlyTheMainQuery() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    module.sFiltroExterno = QStringLiteral("pGrupo = 2");
    // activeGridQuery supplies the grid settings the rebuild callback uses.
    module.activeGridQuery = [] {
        return std::optional<GridQuery>(GridQuery{true, false, "sNombre DESC", ""});
    };
    QVERIFY(module.QryPpal.open().ok());
    QVERIFY(module.Callback_Construir_Query(module.QryPpal).ok());
    // The rebuilt SQL must equal what mainQuerySqlLines gives for the same filter and grid, and
    // the query is left open.
    QCOMPARE(module.QryPpal.sql(),
             mainQuerySqlLines("pGrupo = 2", GridQuery{true, false, "sNombre DESC", ""}));
    QVERIFY(module.QryPpal.isOpen());
    QCOMPARE(module.Callback_Filtro_Externo(module.QryPpal), QStringLiteral("pGrupo = 2"));
    QCOMPARE(m_data->dialogs.count(), 0);

    // Snapshot of QryAux's SQL, used to show the misdirected call changes nothing.
    const QStringList before = module.QryAux.sql();
    QCOMPARE(module.Callback_Construir_Query(module.QryAux).failure().code,
             engine::kDroppedQuietly);
    QCOMPARE(module.QryAux.sql(), before);
    QVERIFY(module.Callback_Filtro_Externo(module.QryAux).isEmpty());
    QCOMPARE(
        m_data->dialogs.texts(),
        QStringList({u"Callback_Construir_Query recibió como parámetro un Query equivocado"_s,
                     u"Callback_Filtro_Externo recibió como parámetro un Query equivocado"_s}));
    QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Error"));
}

// Sorting by group joins the groups, whose names and dates would otherwise clash with the
// record's fields in the filters.
void TestModuloDatos::groupSortKeepsTheRecordFilters_data() {
    QTest::addColumn<QString>("filter");
    // The doubled backslash in C++ gives a single backslash as the SQL LIKE escape character.
    QTest::newRow("name") << QStringLiteral("(upper(sNombre) like '%A%' escape '\\')");
    // The year is taken at run time, so the expected count comes from running the same filter
    // directly, not from a fixed number.
    QTest::newRow("year") << QStringLiteral("(Extract(Year from FechaCreacion) = %1)")
                                 .arg(QDate::currentDate().year());
    QTest::newRow("name and group")
        << QStringLiteral("(pGrupo >= 0) and (upper(sNombre) like '%E%' escape '\\')");
}

void TestModuloDatos::groupSortKeepsTheRecordFilters() {
    QFETCH(QString, filter);
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    // The same filter on the bare table gives the count that the joined, group-sorted query must
    // match.
    engine::Query plain(module.DbBds);
    plain.setSql(QStringLiteral("select * from BdPpal where ") + filter);
    QVERIFY(plain.open().ok());
    QVERIFY(module.QryPpal.open().ok());
    module.sFiltroExterno = filter;
    module.activeGridQuery = [] {
        return std::optional<GridQuery>(GridQuery{true, false, "sGrupo ASC, sNombre ASC", ""});
    };
    const Result<void> rebuilt = module.Callback_Construir_Query(module.QryPpal);
    // On failure, the engine's message is printed with the check.
    QVERIFY2(rebuilt.ok(), qPrintable(rebuilt.message()));
    QVERIFY(module.QryPpal.isOpen());
    QCOMPARE(module.QryPpal.recordCount(), plain.recordCount());
}

// An edit that meets a change made by another session is retried without a question when the last
// conflict is old enough; otherwise the user is asked.
void TestModuloDatos::changeConflictRetriedQuietlyThenAsked() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.QryPpalVivo.open().ok());
    // A second session on the same folder, using the built-in key, changes the row without going
    // through the module.
    engine::Session other;
    other.addPassword(builtinTableKey());
    engine::Database otherDb(other, "Other", Directorio_Bases_Datos());
    engine::Table changer(otherDb, kBdPpal);
    QVERIFY(changer.open().ok());

    // Refreshes first so the other table sees the current row, then writes mNotas on the row with
    // the Id that QryPpalVivo is on.
    auto changeElsewhere = [&](const QString& notes) {
        QVERIFY(changer.refresh().ok());
        QVERIFY(changer.locate("Id", {module.QryPpalVivo.value(u"Id")}));
        QVERIFY(changer.edit().ok());
        QVERIFY(changer.setValue(u"mNotas", notes).ok());
        QVERIFY(changer.post().ok());
    };
    // Long after the last conflict: retried without a question.
    module.dUltimoEditError = QDateTime::currentDateTime().addSecs(-60);
    changeElsewhere("first");
    QVERIFY(module.QryPpalVivo.edit().ok());
    QCOMPARE(m_data->dialogs.count(), 0);
    // The retried edit sees the value the other session wrote.
    QCOMPARE(module.QryPpalVivo.value(u"mNotas").toString(), QStringLiteral("first"));
    module.QryPpalVivo.cancel();

    // A second conflict right after: the user is asked, and "No" drops the edit.
    changeElsewhere("second");
    m_data->dialogs.answer(false);
    // "No" ends the edit with the quiet-drop code, not a shown error.
    QCOMPARE(module.QryPpalVivo.edit().failure().code, engine::kDroppedQuietly);
    QCOMPARE(m_data->dialogs.count(), 1);
    QVERIFY(m_data->dialogs.last().text.startsWith(
        QStringLiteral("The record has been modified or deleted by other user.")));
}

// Copiar_Query_Funcion copies a function's query into another query. With 1, the where clause is
// kept, the column list becomes * and the order by is dropped. With 3, only the bare select
// remains and the target is unfiltered.
void TestModuloDatos::queryOfAFunction() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    module.QryPpal.setSql(QStringList{"select Id, sNombre, pGrupo from BdPpal", "where pGrupo = 1",
                                      "order by sNombre"});
    QVERIFY(module.QryPpal.open().ok());
    engine::Query target(module.DbBds);
    module.Copiar_Query_Funcion(FunctionMain, 1, target);
    QCOMPARE(target.sql(), (QStringList{"select * from BdPpal", "where pGrupo = 1"}));
    module.Copiar_Query_Funcion(FunctionMain, 3, target);
    QCOMPARE(target.sql(), QStringList{"select * from BdPpal"});
    QVERIFY(!target.filtered());
}

// Id, the picture and the sample flag are excluded even with pointers shown. pGrupo is excluded
// only when pointers are hidden, and sNombre is not excluded even then.
void TestModuloDatos::searchExclusions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("hidePointers");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("Id") << "Id" << false << true;
    QTest::newRow("picture") << "imagen" << false << true;
    QTest::newRow("sample flag") << "fPrueba" << false << true;
    QTest::newRow("name") << "sNombre" << true << false;
    QTest::newRow("group, pointers shown") << "pGrupo" << false << false;
    QTest::newRow("group, pointers hidden") << "pGrupo" << true << true;
}

void TestModuloDatos::searchExclusions() {
    QFETCH(QString, field);
    QFETCH(bool, hidePointers);
    QFETCH(bool, excluded);
    TFormModuloDatos module;
    // Called without opening any table or query.
    QCOMPARE(TFormModuloDatos::Campo_Excluido_Busqueda(module.QryPpal, hidePointers, field),
             excluded);
}

namespace {

// Whether the keys of the password (empty: the built-in one) open the table.
bool opensWith(const QString& table, const QString& password) {
    // factsUnder tries the table in the program's data folder under the keys of the given
    // password.
    return test::factsUnder(Directorio_Bases_Datos(), table, password).ok();
}

} // namespace

// Two logon names, one of them 20 characters long; the copy must be found and given its blob in
// both cases.
void TestModuloDatos::copiedRecordGetsOneBlobRow_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("short logon name") << "ana";
    QTest::newRow("20-character logon name") << "twenty-characters-xy";
}

void TestModuloDatos::copiedRecordGetsOneBlobRow() {
    QFETCH(QString, user);
    m_data->host.user = user;
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    // Record 1 has a spreadsheet.
    engine::Table& blobs = module.TblBlobs;
    // One spreadsheet blob with an empty name for record 1 of FunctionMain, so the copy has
    // exactly one blob to duplicate.
    QVERIFY(blobs.append().ok());
    QVERIFY(blobs.setValue(u"TipoBlob", kBlobSpreadsheet).ok());
    QVERIFY(blobs.setValue(u"pFuncion", FunctionMain).ok());
    QVERIFY(blobs.setValue(u"pRegistro", 1).ok());
    QVERIFY(blobs.setValue(u"sNombre", "").ok());
    QVERIFY(blobs.setValue(u"Blob", QByteArray("sheet")).ok());
    QVERIFY(blobs.post().ok());

    engine::Query& twin = module.QryPpalVivo;
    QVERIFY(twin.open().ok());
    QVERIFY(twin.locate("Id", {1}));
    const QString name = twin.value(u"sNombre").toString();
    // copyOnAppend makes the append take the current row's values. It is switched off right after
    // the post so it does not touch later appends.
    twin.copyOnAppend = true;
    const QDateTime saved = QDateTime::currentDateTime(); // the editor notes it before posting
    QVERIFY(twin.append().ok());
    QVERIFY(twin.post().ok());
    twin.copyOnAppend = false;
    const qint64 newId = twin.lastInsertId();
    QVERIFY(newId > 1);
    QCOMPARE(twin.value(u"fPrueba").toBool(), false); // a copy is never a sample
    // Localizar_Registro_Grabado finds the copy by function, name and save time, and must agree
    // with the id the insert reported.
    QCOMPARE(Localizar_Registro_Grabado(module, FunctionMain, name, saved), newId);

    // Copies record 1's blobs to the new id. The counts below then need exactly one blob for each
    // owner.
    QVERIFY(Duplicar_Blobs(module, FunctionMain, 1, newId).ok());
    QVERIFY(blobs.refresh().ok());
    int copies = 0;
    int originals = 0;
    // Counts rows by owner over the refreshed table, so a second copy or a moved original would
    // change a count.
    for (int row = 0; row < blobs.recordCount(); ++row) {
        const qint64 owner = blobs.valueAt(row, blobs.fieldIndex(u"pRegistro")).toLongLong();
        copies += owner == newId ? 1 : 0;
        originals += owner == 1 ? 1 : 0;
    }
    QCOMPARE(copies, 1);
    QCOMPARE(originals, 1);
    QVERIFY(!blobs.filtered());                                       // its state is put back
    QVERIFY(Duplicar_Blobs(module, FunctionMain, 2, newId + 1).ok()); // no blobs: nothing
}

// Setting a password re-keys only BdPpal and BdBlobs, and clearing it with an empty form puts both
// back under the built-in key. In both cases the module must be able to reopen the tables and
// QryPpal afterwards.
void TestModuloDatos::passwordChangeReencryptsFirst() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    const QByteArray form = passwordTableForm(u"Abc123")->view().toByteArray();
    const Result<void> changed = changeProgramPassword(module, form);
    QVERIFY2(changed.ok(), qPrintable(changed.message()));
    QVERIFY(Hay_Password_Programa());
    QVERIFY(optionsRecord().get(opt::fHayClave));
    for (const QString& table : {kBdPpal, kBdBlobs}) {
        QVERIFY(opensWith(table, u"Abc123"_s));
        QVERIFY(!opensWith(table, QString()));
    }
    QVERIFY(opensWith(kBdGrupos, QString())); // the other tables keep the built-in one
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    QVERIFY(module.QryPpal.open().ok());

    QVERIFY(changeProgramPassword(module, {}).ok());
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(!optionsRecord().get(opt::fHayClave));
    QVERIFY(opensWith(kBdPpal, QString()));
    QVERIFY(opensWith(kBdBlobs, QString()));
    QVERIFY(!opensWith(kBdPpal, u"Abc123"_s));
}

// A second session holding the blob store makes the change fail with the "old password" message.
// The password, the flag and both tables must stay as they were.
void TestModuloDatos::failedReencryptionChangesNothing() {
    TFormModuloDatos module;
    QVERIFY(module.Comprobar_Acceso_Bases_Datos().ok());
    // Another user holds the blob store open: it cannot be rewritten.
    engine::Session other;
    other.addPassword(builtinTableKey());
    engine::Database otherDb(other, "Other", Directorio_Bases_Datos());
    engine::Table blobs(otherDb, kBdBlobs);
    QVERIFY(blobs.open().ok());

    const Result<void> changed = changeProgramPassword(module, *passwordTableForm(u"Abc123"));
    QVERIFY(!changed.ok());
    QVERIFY(changed.message().contains(QStringLiteral("old password is still in force")));
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(!optionsRecord().get(opt::fHayClave));
    // Closes the other session's table so the checks below can open it.
    blobs.close();
    QVERIFY(opensWith(kBdPpal, QString()));
    QVERIFY(opensWith(kBdBlobs, QString()));
}

QTEST_GUILESS_MAIN(TestModuloDatos)
#include "tst_modulo_datos.moc"
