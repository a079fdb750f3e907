/*
 * Exercises the table utilities on sample tables: saving and restoring data set state, pairing
 * browse queries with live twins and copying rows between them, changing a table's key, deleting
 * matching rows across tables, removing obsolete files, optimising and repairing by mask, and
 * counting physical records. init gives each slot a fresh temporary folder filled by
 * fillSampleTables and installs m_dialogs as the DialogService, so messages are recorded rather
 * than shown. cleanup ends that scope before the next init. Each slot opens its own Session with
 * kTestKey, and rowsOf recounts rows through a separate session after a slot closes its database.
 */
#include "../engine/engine_fixture.h"
#include "data/data_set_state.h"
#include "data/live_twins.h"
#include "data/table_operations.h"
#include "engine/engine_codes.h"
#include "errors/error_reporter.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

// Opens the table in its own session with kTestKey. The filter is switched on only when one is
// given, and -1 means the table did not open.
int rowsOf(const QString& folder, const QString& table, const QString& filter = {}) {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", folder);
    Table t(db, table);
    t.setFilter(filter);
    t.setFiltered(!filter.isEmpty());
    return t.open() ? t.recordCount() : -1;
}

// An unreadable file gives an empty array.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTableUtilities : public QObject {
    Q_OBJECT

private:
    // Recreated in init for every slot, so each slot works on its own copy of the sample tables.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records each dialog request. It is cleared in init and read through count, last and texts.
    test::ScriptedDialogs m_dialogs;
    // Held by pointer so cleanup can end the service's scope and init can start a new one.
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;

    QString folder() const { return m_dir->path(); }

private Q_SLOTS:
    // Set once, before any slot runs, and kept for the whole run.
    void initTestCase() { errorReporter().fGuardarFichero = false; }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        fillSampleTables(folder());
        m_dialogs.clear();
        // The scope is made after clear, so no message from an earlier slot remains.
        m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
    }
    void cleanup() { m_dialogScope.reset(); }

    void restoresSavedState() {
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        Query query(db);
        query.setSql(QStringList{"select * from BdPpal", "where pGrupo = 1"});
        QVERIFY(query.open().ok());
        QVERIFY(query.locate("sNombre", {"Ñandú"}));
        int scrolls = 0;
        int posts = 0;
        query.afterScroll = [&](DataSet&) { ++scrolls; };
        query.afterPost = [&](DataSet&) { ++posts; };

        // The state is saved with the where on pGrupo = 1, the row Ñandú current, the query
        // unfiltered and both handlers set. The handlers are then cleared and the SQL and filter
        // changed, so the restore has each of these to put back.
        trParamBd state;
        Guardar_Estado_DataSet(query, state);
        query.afterScroll = nullptr;
        query.afterPost = nullptr;
        query.setSql(QString("select * from BdPpal"));
        query.setFilter("fPrueba = False");
        query.setFiltered(true);
        QVERIFY(query.refresh().ok());
        QCOMPARE(query.recordCount(), 3);

        // A state saved from another data set changes nothing.
        Table other(db, "BdGrupos");
        trParamBd foreign;
        Guardar_Estado_DataSet(other, foreign);
        QVERIFY(Restaurar_Estado_DataSet(query, foreign).ok());
        QCOMPARE(query.recordCount(), 3);
        QVERIFY(query.filtered());

        // After the restore the query is back to its two rows on Ñandú, unfiltered, with afterPost
        // attached again. afterScroll has fired once, and state.dataSet is left null.
        QVERIFY(Restaurar_Estado_DataSet(query, state).ok());
        QCOMPARE(query.sql(), QStringList({"select * from BdPpal", "where pGrupo = 1"}));
        QVERIFY(!query.filtered());
        QCOMPARE(query.recordCount(), 2);
        QCOMPARE(query.value(u"sNombre").toString(), QStringLiteral("Ñandú"));
        QCOMPARE(scrolls, 1);
        QVERIFY(query.afterPost);
        QVERIFY(state.dataSet == nullptr);

        // A data set saved closed is closed again.
        query.close();
        Guardar_Estado_DataSet(query, state);
        QVERIFY(query.open().ok());
        QVERIFY(Restaurar_Estado_DataSet(query, state).ok());
        QVERIFY(!query.isOpen());
    }

    void replicatesIntoCopiedRows() {
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        Query browse(db);
        browse.objectName = "QryPpal";
        browse.setSql({"select a.*, b.sNombre as sGrupo from BdPpal as a left outer join "
                       "BdGrupos as b on (a.pGrupo = b.Id)",
                       "order by sNombre NOCASE"});
        Query twin(db);
        twin.objectName = "QryPpalVivo";
        // Preparar_Queries_Vivo pairs QryPpal with QryPpalVivo by their object names: the twin
        // gets requestLive and the browse query's SQL. Query_Vivo and Query_Sin_Vivo then lead
        // from each query to the other, even after the twin's SQL is replaced.
        Preparar_Queries_Vivo(db.dataSets());
        QVERIFY(twin.requestLive);
        QCOMPARE(twin.sql(), browse.sql());
        twin.setSql(QString("select * from BdPpal"));
        QVERIFY(Query_Vivo(browse) == &twin);
        QVERIFY(Query_Sin_Vivo(twin) == &browse);

        QVERIFY(browse.open().ok());
        // browse is not live with this join, so its rows are updated here through
        // Replicar_Registro_Queries_Similares.
        QVERIFY(!browse.isLive());
        QVERIFY(twin.open().ok());
        int scrolls = 0, posts = 0, deletes = 0;
        browse.afterScroll = [&](DataSet&) { ++scrolls; };
        browse.afterPost = [&](DataSet&) { ++posts; };
        browse.afterDelete = [&](DataSet&) { ++deletes; };

        // A change.
        QVERIFY(twin.locate("Id", {2}));
        QVERIFY(twin.edit().ok());
        QVERIFY(twin.setValue(u"sNombre", "Bravo's").ok());
        QVERIFY(twin.setValue(u"pGrupo", 1).ok());
        QVERIFY(twin.post().ok());
        // The row with Id 2 is copied into browse with its join column recomputed: the new pGrupo
        // 1 makes sGrupo read Banks, and the count stays at 4.
        QVERIFY(Replicar_Registro_Queries_Similares(twin, browse, "Id", 2).ok());
        QCOMPARE(browse.recordCount(), 4);
        QCOMPARE(browse.value(u"Id").toInt(), 2);
        QCOMPARE(browse.value(u"sNombre").toString(), QStringLiteral("Bravo's"));
        QCOMPARE(browse.value(u"sGrupo").toString(), QStringLiteral("Banks"));

        // A new record.
        QVERIFY(twin.append().ok());
        QVERIFY(twin.setValue(u"sNombre", "Delta").ok());
        QVERIFY(twin.setValue(u"pGrupo", 2).ok());
        QVERIFY(twin.post().ok());
        const qint64 added = twin.lastInsertId();
        // The new Id from lastInsertId is added to browse, taking it from 4 to 5 rows. browse ends
        // on that row, with sGrupo Mail for pGrupo 2.
        QVERIFY(Replicar_Registro_Queries_Similares(twin, browse, "Id", added).ok());
        QCOMPARE(browse.recordCount(), 5);
        QCOMPARE(browse.value(u"Id").toLongLong(), added);
        QCOMPARE(browse.value(u"sGrupo").toString(), QStringLiteral("Mail"));

        // A deletion.
        QVERIFY(twin.locate("Id", {3}));
        QVERIFY(twin.remove().ok());
        // The deleted Id 3 leaves browse, taking it from 5 rows to 4.
        QVERIFY(Replicar_Registro_Queries_Similares(twin, browse, "Id", 3).ok());
        QCOMPARE(browse.recordCount(), 4);
        QVERIFY(!browse.locate("Id", {3}));

        // afterPost fired for the change and the insert, afterDelete for the deletion, and
        // afterScroll not at all, yet afterScroll is still attached.
        QCOMPARE(posts, 2);
        QCOMPARE(deletes, 1);
        QCOMPARE(scrolls, 0); // none during the copies
        QVERIFY(browse.afterScroll);

        // A deleted record that the target does not hold is a warning, nothing else.
        QVERIFY(Replicar_Registro_Queries_Similares(twin, browse, "Id", 999).ok());
        // One warning dialog with this fixed text is the only effect.
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("Error Replicar_Registro_Queries_Similares: QryOut.Id no "
                                "encontrado para borrarlo"));
    }

    void replicatesIntoLiveTarget() {
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        Query browse(db);
        browse.requestLive = true;
        browse.setSql(QString("select * from BdPpal"));
        Query twin(db);
        twin.requestLive = true;
        twin.setSql(QString("select * from BdPpal"));
        QVERIFY(browse.open().ok());
        QVERIFY(browse.isLive());
        QVERIFY(twin.open().ok());
        int posts = 0;
        browse.afterPost = [&](DataSet&) { ++posts; };

        QVERIFY(twin.locate("Id", {1}));
        QVERIFY(twin.edit().ok());
        QVERIFY(twin.setValue(u"sNombre", "Alpha 2").ok());
        QVERIFY(twin.post().ok());
        QVERIFY(browse.moveTo(3));
        // Both queries are live on the plain SQL. browse sits on row 3 when the change to Id 1 is
        // copied, and it ends on Id 1 with the new name after one afterPost call.
        QVERIFY(Replicar_Registro_Queries_Similares(twin, browse, "Id", 1).ok());
        QCOMPARE(browse.value(u"Id").toInt(), 1);
        QCOMPARE(browse.value(u"sNombre").toString(), QStringLiteral("Alpha 2"));
        QCOMPARE(posts, 1);
    }

    void changesEncryption() {
        const QString path = QDir(folder()).filePath("BdPpal.dat");
        const QByteArray before = bytesOf(path);
        // An empty new key is refused, and the file's bytes stay as they were.
        const Result<void> refused =
            Cambiar_Encriptacion_Tabla(folder(), "BdPpal", true, true, QByteArray(), {kTestKey});
        QVERIFY(!refused);
        QCOMPARE(bytesOf(path), before);

        const QByteArray newKey("new key", 7);
        // With the keys "wrong" then kTestKey the change succeeds, so a failing key is passed
        // over. Afterwards no BdPpal.DBK remains, the old key gets kWrongPassword, and the new key
        // opens all four rows.
        const Result<void> changed = Cambiar_Encriptacion_Tabla(
            folder(), "BdPpal", true, true, newKey, {QByteArray("wrong"), kTestKey});
        QVERIFY2(changed.ok(), qPrintable(changed.message()));
        QVERIFY(!QFile::exists(QDir(folder()).filePath("BdPpal.DBK")));
        {
            Session old;
            old.addPassword(kTestKey);
            Database db(old, "Db", folder());
            Table t(db, "BdPpal");
            QCOMPARE(t.open().failure().code, kWrongPassword);
        }
        Session fresh;
        fresh.addPassword(newKey);
        Database db(fresh, "Db", folder());
        Table t(db, "BdPpal");
        QVERIFY(t.open().ok());
        QCOMPARE(t.recordCount(), 4);
    }

    void deletesFromEveryTable() {
        // BdAgenda gets one row with fPrueba true. Borrar_Registros_Tablas then deletes the
        // matching rows: BdPpal goes from 4 rows to 3 and BdAgenda from 1 to 0, BdGrupos keeps its
        // 2, and one success message is shown.
        QVERIFY(Session::createTableFile(folder(), "BdAgenda", recordsSchema(), kTestKey).ok());
        {
            Session session;
            session.addPassword(kTestKey);
            Database db(session, "Db", folder());
            Table agenda(db, "BdAgenda");
            QVERIFY(agenda.open().ok());
            QVERIFY(agenda.append().ok());
            QVERIFY(agenda.setValue(u"fPrueba", true).ok());
            QVERIFY(agenda.post().ok());
        }
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        QVERIFY(Borrar_Registros_Tablas(db, "fPrueba = True", true));
        QCOMPARE(m_dialogs.texts(),
                 QStringList{"The selected records have been deleted successfully"});
        // The database is closed before rowsOf reopens the tables in other sessions.
        db.close();
        QCOMPARE(rowsOf(folder(), "BdPpal"), 3);
        QCOMPARE(rowsOf(folder(), "BdAgenda"), 0);
        QCOMPARE(rowsOf(folder(), "BdGrupos"), 2);
    }

    void deletingWhereNoTableHasTheFieldFails() {
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        // No table has the field, so the call returns false and shows one message of the warning
        // kind.
        QVERIFY(!Borrar_Registros_Tablas(db, "fNoSuchField = True", true));
        QCOMPARE(m_dialogs.texts(),
                 QStringList{"An error has occurred while deleting the selected records"});
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
    }

    void deletingReportsATableHeldByAnother() {
        QVERIFY(Session::createTableFile(folder(), "BdAgenda", recordsSchema(), kTestKey).ok());
        Session holder;
        holder.addPassword(kTestKey);
        Database heldDb(holder, "Db", folder());
        Table held(heldDb, "BdPpal");
        held.exclusive = true;
        QVERIFY(held.open().ok());

        Session session;
        session.addPassword(kTestKey);
        // Another session holds BdPpal exclusively, and this session limits lock retries to 1. The
        // call fails with a single message naming BdPpal and the exclusive hold, and BdPpal keeps
        // all 4 rows.
        session.lockSettings.retries = 1;
        Database db(session, "Db", folder());
        QVERIFY(!Borrar_Registros_Tablas(db, "fPrueba = True", false));
        QCOMPARE(m_dialogs.count(), 1); // the failure of BdPpal, reported
        QVERIFY2(m_dialogs.last().text.contains("BdPpal"), qPrintable(m_dialogs.last().text));
        QVERIFY2(m_dialogs.last().text.contains("exclusively"), qPrintable(m_dialogs.last().text));
        held.close();
        db.close();
        QCOMPARE(rowsOf(folder(), "BdPpal"), 4);
    }

    void deletesObsoleteFiles() {
        const QDir dir(folder());
        const QStringList gone = {"BdPpal.BBK", "BdPpal.DBK", "BdX.IBK",
                                  "Bd.BUP",     "BdPpal.IUP", "BdGrupos.DUP"};
        const QStringList kept = {"Other.BBK", "BdPpal.BAK", "BdPpal.dat"};
        for (const QString& name : gone + QStringList{"Other.BBK", "BdPpal.BAK"})
            QVERIFY(writeFile(dir.filePath(name), "x"));
        // With the mask Bd*, files whose names fit it and end in one of the extensions in gone are
        // removed. Other.BBK falls outside the mask, and BdPpal.BAK and BdPpal.dat have other
        // extensions, so all three stay, and no dialog appears.
        QVERIFY(Borrar_Ficheros_Obsoletos(folder(), "Bd*"));
        for (const QString& name : gone)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        QCOMPARE(m_dialogs.count(), 0);
    }

    void optimisingStopsAtTheFirstFailure() {
        // Name order: BdAgenda, BdGrupos (damaged), BdPpal.
        QVERIFY(Session::createTableFile(folder(), "BdAgenda", recordsSchema(), kTestKey).ok());
        const QDir dir(folder());
        // BdGrupos.dat is overwritten with 8192 'z' bytes so that it cannot be opened as a table.
        QVERIFY(writeFile(dir.filePath("BdGrupos.dat"), QByteArray(8192, 'z')));
        const QByteArray agenda = bytesOf(dir.filePath("BdAgenda.dat"));
        const QByteArray mainTableBytes = bytesOf(dir.filePath("BdPpal.dat"));

        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        QList<int> positions;
        // Every call of the callback gets maximum 3, and the positions run from 0 to 3 even though
        // the work stops at the second table. BdAgenda has been rewritten, BdPpal's bytes are
        // untouched, and one message names BdGrupos.
        const bool done = Optimizar_Tablas(db, dir.filePath("Bd*.dat"), {kTestKey}, false,
                                           [&](int position, int maximum) {
                                               QCOMPARE(maximum, 3);
                                               positions.append(position);
                                           });
        QVERIFY(!done);
        QCOMPARE(positions, QList<int>({0, 1, 2, 3}));
        QVERIFY(bytesOf(dir.filePath("BdAgenda.dat")) != agenda);
        QCOMPARE(bytesOf(dir.filePath("BdPpal.dat")), mainTableBytes);
        QCOMPARE(m_dialogs.count(), 1);
        QVERIFY2(m_dialogs.last().text.contains("Error compressing the file \"BdGrupos\""),
                 qPrintable(m_dialogs.last().text));

        m_dialogs.clear();
        // A mask that matches no file makes Reparar_Tablas return false, with a message that shows
        // the mask after a carriage return.
        QVERIFY(!Reparar_Tablas(db, dir.filePath("Zz*.dat"), {kTestKey}));
        QCOMPARE(m_dialogs.texts(),
                 QStringList{QStringLiteral("There are no files associated with the following "
                                            "mask:\r\"%1\"")
                                 .arg(dir.filePath("Zz*.dat"))});
    }

    void countsPhysicalRecords() {
        Session session;
        session.addPassword(kTestKey);
        Database db(session, "Db", folder());
        Table table(db, "BdPpal");
        // Num_Registros_Fisicos_Bd counts the rows stored in the table behind a data set, ignoring
        // filters and where clauses. It gives 4 for BdPpal both when filtered to 2 rows and when
        // selected by pGrupo = 2 on a query that is not open.
        table.setFilter("pGrupo = 1");
        table.setFiltered(true);
        QVERIFY(table.open().ok());
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(Num_Registros_Fisicos_Bd(table), 4);

        Query query(db);
        query.setSql(QStringList{"select * from BdPpal", "where pGrupo = 2"});
        QCOMPARE(Num_Registros_Fisicos_Bd(query), 4);

        Query memory(db);
        // For select into a memory table, the count is of the table after from.
        memory.setSql(
            QStringList{"select Id into \"\\memory\\BdAux\" from BdPpal", "where pGrupo = 1"});
        QCOMPARE(Num_Registros_Fisicos_Bd(memory), 4); // the table after "from"
        QVERIFY(memory.open().ok());
        Query inMemory(db);
        inMemory.setSql(QString("select * from \"\\memory\\BdAux\""));
        // Although memory is already open, the count through inMemory is 0 before inMemory is
        // opened and 2 after, the two rows with pGrupo = 1.
        QCOMPARE(Num_Registros_Fisicos_Bd(inMemory), 0);
        QVERIFY(inMemory.open().ok());
        QCOMPARE(Num_Registros_Fisicos_Bd(inMemory), 2);
        QCOMPARE(m_dialogs.count(), 0);

        Query nameless(db);
        nameless.objectName = "QryNada";
        nameless.setSql(QString("select 1"));
        // With no from, the function returns -1 and shows one message with the data set's
        // objectName after a carriage return.
        QCOMPARE(Num_Registros_Fisicos_Bd(nameless), -1);
        QCOMPARE(m_dialogs.texts(), QStringList{"Num_Registros_Fisicos_Bd no encontramos nombre de "
                                                "Bd:\rQryNada"});
    }
};

// Supplies main with a QCoreApplication; the moc include is needed for the Q_OBJECT class declared
// in this file.
QTEST_GUILESS_MAIN(TestTableUtilities)
#include "tst_table_utilities.moc"
