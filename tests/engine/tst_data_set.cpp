/*
 * Runs the engine data-set test suite on a fresh folder for each test and data row, and doubles as
 * a helper child process when started with --child. main checks for that flag first and only
 * otherwise runs the QtTest suite. Cases that need a second user inside one process build
 * TwoUsers, which gives two sessions the same folder. Cases that need something held by another
 * process build Child. Child restarts this executable, waits for its "ready" line, and ends it on
 * destruction. The cases cover writes, indexes, locate, filters, bookmarks, lookup fields,
 * queries, events, passwords, damaged files and locking between sessions.
 */
#include "engine/engine_codes.h"
#include "engine_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <iostream>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

// The child side of the tests that need another process: it takes hold of something in the
// folder, says "ready", and keeps it until its standard input closes.
int runChild(const QStringList& args) {
    // After main drops the program path, args holds "--child", the folder, the role, and then an
    // optional Id and new name; value() yields an empty string for any that are missing.
    const QString folder = args.value(1);
    const QString role = args.value(2);
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", folder);
    Table records(db, "BdPpal");
    // Only the open-exclusive role asks for an exclusive open. Other roles open the table shared
    // and keep it open until exit.
    records.exclusive = role == QLatin1String("open-exclusive");
    // A failure prints something other than "ready", so the parent's Child::ready stays false.
    if (!records.open()) {
        std::cout << "failed to open" << std::endl;
        return 1;
    }
    Result<void> held;
    if (role == QLatin1String("lock-record")) {
        records.locate("Id", {args.value(3).toInt()});
        // The row stays in edit state with its lock held, because nothing posts or cancels before
        // the process ends.
        held = records.edit();
    } else if (role == QLatin1String("lock-table")) {
        held = records.lockTable();
    } else if (role == QLatin1String("change-record")) {
        records.locate("Id", {args.value(3).toInt()});
        held = records.edit();
        if (held)
            held = records.setValue(u"sNombre", args.value(4));
        if (held)
            held = records.post();
    }
    if (!held) {
        std::cout << "failed: " << held.message().toStdString() << std::endl;
        return 1;
    }
    // std::endl flushes the line. The parent blocks in waitForReadyRead until some output arrives,
    // so without a flush it would wait out its timeout.
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until the parent closes this process's standard input. Only then do the table,
    // database and session unwind and release what they hold.
    std::getline(std::cin, line);
    return 0;
}

class Child {
public:
    // Starts this same binary, passing --child, the folder and the role words. For example,
    // {"lock-record", "2"} runs it with "--child <folder> lock-record 2".
    Child(const QString& folder, const QStringList& role) {
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{"--child", folder} + role);
        // Waits up to 20 s for the first output and counts the child as ready only when that
        // output begins with "ready"; a child that failed prints "failed" instead.
        m_ready = m_process.waitForReadyRead(20000) &&
                  m_process.readAllStandardOutput().startsWith("ready");
    }
    // Closing the write channel ends the child's getline so it exits normally. If it has not
    // finished within 5 s it is killed, and the wait is repeated.
    ~Child() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }
    // Ends the child without letting it unwind, which childHoldsRecord uses to show the record
    // lock goes away with the process.
    void kill() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Keeps refused locks quick in tests that only check the error code; childHoldsRecord uses the
// session defaults instead and measures the wait.
LockSettings quickLocks() {
    return LockSettings{3, std::chrono::milliseconds(10)};
}

// Two users of one database folder, each with a session of its own.
struct TwoUsers {
    // Both sessions get the same lock settings. Default-constructed settings apply unless a test
    // passes quickLocks. Member order puts a and b before dbA and dbB, so each Database receives a
    // session that already exists.
    explicit TwoUsers(const QString& folder, LockSettings locks = {})
        : dbA(a, "Db", folder)
        , dbB(b, "Db", folder) {
        for (Session* session : {&a, &b}) {
            session->addPassword(kTestKey);
            session->lockSettings = locks;
        }
    }
    Session a;
    Session b;
    Database dbA;
    Database dbB;
};

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void insertEditDeleteRoundTrip();
    void stringFieldsAreCutToTheirSize();
    void caseInsensitiveUniqueIndex_data();
    void caseInsensitiveUniqueIndex();
    void locate_data();
    void locate();
    void filters_data();
    void filters();
    void bookmarksAndRefresh();
    void copyOnAppend();
    void lookupField();
    void liveAndNotLiveQueries();
    void selectIntoMemoryTable();
    void deleteStatement();
    void postAndDeleteEvents();
    void wrongPasswordAndHandler();
    void damagedAndForeignFiles_data();
    void damagedAndForeignFiles();
    void twoSessionsRecordLock();
    void changeDetectionBetweenSessions();
    void editErrorRetryAfterRefresh();
    void childHoldsRecord();
    void childHoldsTable();
    void childHasTableOpen();
    void childChangedRecord();

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

// Runs before every test function and every data row. The folder joins the function name and data
// tag; for example, locate with row "exact" uses <tmp>/locateexact. Rows therefore never share
// files, and each starts from the four sample rows.
void TestDataSet::init() {
    m_folder = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) +
               QString::fromLatin1(QTest::currentDataTag());
    QDir().mkpath(m_folder);
    fillSampleTables(m_folder);
}

void TestDataSet::insertEditDeleteRoundTrip() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QCOMPARE(records.recordCount(), 4);

    QVERIFY(records.append().ok());
    const QDateTime stamp(QDate(2018, 9, 24), QTime(22, 30, 15));
    QVERIFY(records.setValue(u"sNombre", "Delta").ok());
    QVERIFY(records.setValue(u"mNotas", "line 1\rline 2").ok());
    // The blob contains a zero byte; the explicit length 6 keeps the bytes after it, and the
    // reread compares all six.
    QVERIFY(records.setValue(u"Imagen", QByteArray("\x89PNG\0\x01", 6)).ok());
    QVERIFY(records.setValue(u"FechaCreacion", stamp).ok());
    QVERIFY(records.post().ok());
    // The auto-increment value is above 4 because fillSampleTables already posted four rows.
    const qint64 id = records.lastInsertId();
    QVERIFY(id > 4);
    QCOMPARE(records.value(u"Id").toLongLong(), id);

    // A fresh session reads what was written.
    Session other;
    other.addPassword(kTestKey);
    Database otherDb(other, "Db", m_folder);
    Table reread(otherDb, "BdPpal");
    QVERIFY(reread.open().ok());
    QVERIFY(reread.locate("Id", {id}));
    QCOMPARE(reread.value(u"sNombre").toString(), QStringLiteral("Delta"));
    QCOMPARE(reread.value(u"mNotas").toString(), QStringLiteral("line 1\rline 2"));
    QCOMPARE(reread.value(u"Imagen").toByteArray(), QByteArray("\x89PNG\0\x01", 6));
    QCOMPARE(reread.value(u"FechaCreacion").toDateTime(), stamp);
    // fPrueba was never set for this row, so it reads back as null rather than false.
    QVERIFY(reread.value(u"fPrueba").isNull());

    QVERIFY(reread.edit().ok());
    QVERIFY(reread.setValue(u"sNombre", "Echo").ok());
    QVERIFY(reread.post().ok());
    // records still holds "Delta" until refresh rereads the row posted by the other session.
    QVERIFY(records.refresh().ok());
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Echo"));

    // The current row of records is the new one, so removing it brings the count back to 4. The
    // other session sees this only after its own refresh.
    QVERIFY(records.remove().ok());
    QCOMPARE(records.recordCount(), 4);
    QVERIFY(reread.refresh().ok());
    QCOMPARE(reread.recordCount(), 4);
}

void TestDataSet::stringFieldsAreCutToTheirSize() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    // init does not create the countries table, so it is made here in the same folder with the
    // same key.
    QVERIFY(Session::createTableFile(m_folder, "BdPaises", countriesSchema(), kTestKey).ok());
    Table countries(db, "BdPaises");
    QVERIFY(countries.open().ok());
    QVERIFY(countries.append().ok());
    QVERIFY(countries.setValue(u"sCreadoPor", "twenty-characters-xy").ok());
    QVERIFY(countries.post().ok());
    // The field holds 15 characters, so the 20-character "twenty-characters-xy" is stored and read
    // back as "twenty-characte".
    QCOMPARE(countries.value(u"sCreadoPor").toString(), QStringLiteral("twenty-characte"));
}

void TestDataSet::caseInsensitiveUniqueIndex_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("refused");
    // refused marks rows where the second name should clash with the first under the
    // case-insensitive unique index on sNombre; "ñ" is kept distinct from "n", while "ú" folds to
    // "U".
    QTest::newRow("capitals after small") << "peru"
                                          << "PERU" << true;
    QTest::newRow("accent folds") << "Perú"
                                  << "PERU" << true;
    QTest::newRow("different names") << "Peru"
                                     << "Chile" << false;
    QTest::newRow("n is not ñ") << "Espana"
                                << "España" << false;
}

void TestDataSet::caseInsensitiveUniqueIndex() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, refused);
    QVERIFY(Session::createTableFile(m_folder, "BdPaises", countriesSchema(), kTestKey).ok());
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table countries(db, "BdPaises");
    QVERIFY(countries.open().ok());
    for (const QString& name : {first, second}) {
        QVERIFY(countries.append().ok());
        QVERIFY(countries.setValue(u"sNombre", name).ok());
        const Result<void> posted = countries.post();
        // Only the second post can be refused. After a key violation the table stays in Insert
        // state, so cancel drops the pending row; the count is then 1 instead of 2.
        if (name == second && refused) {
            QVERIFY(!posted.ok());
            QCOMPARE(posted.failure().code, kKeyViolation);
            QCOMPARE(countries.state(), DataSetState::Insert);
            countries.cancel();
        } else {
            QVERIFY2(posted.ok(), qPrintable(posted.message()));
        }
    }
    QCOMPARE(countries.recordCount(), refused ? 1 : 2);
}

void TestDataSet::locate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "sNombre" << QVariantList{"Charlie"} << false << false << "Charlie";
    QTest::newRow("case matters") << "sNombre" << QVariantList{"charlie"} << false << false << "";
    QTest::newRow("case-insensitive")
        << "sNombre" << QVariantList{"BRAVO"} << true << false << "bravo";
    QTest::newRow("partial") << "sNombre" << QVariantList{"Ch"} << false << true << "Charlie";
    QTest::newRow("two fields") << "pGrupo;fPrueba" << QVariantList{1, true} << false << false
                                << "Ñandú";
    QTest::newRow("null value") << "pGrupo" << QVariantList{QVariant()} << false << false
                                << "Charlie";
    QTest::newRow("unknown field") << "sNada" << QVariantList{"x"} << false << false << "";
}

void TestDataSet::locate() {
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, found);
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    // Moving to the last row, Ñandú, first shows that a failed locate leaves the current record
    // where it was.
    records.last();
    // Several field names are joined by ";" and matched in order against values; the last argument
    // holds the case-insensitive and partial flags. "two fields" finds only Ñandú, the one row
    // with group 1 and the sample flag; "null value" finds Charlie, whose group is null.
    const bool located = records.locate(fields, values, {caseInsensitive, partial});
    QCOMPARE(located, !found.isEmpty());
    if (located)
        QCOMPARE(records.value(u"sNombre").toString(), found);
    else
        QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Ñandú"));
}

void TestDataSet::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    // The expected names are in append order. "pGrupo = NULL" selects only the null group.
    // "fPrueba <> True" keeps the rows posted as false. upper("Ñandú") is "ÑANDÚ", which contains
    // "ND" while no other name does. The doubled quote stands for one quote inside the literal,
    // and no row matches it.
    QTest::newRow("group") << "pGrupo = 1" << QStringList{"Alpha", "Ñandú"};
    QTest::newRow("not sample") << "fPrueba <> True" << QStringList{"Alpha", "bravo", "Charlie"};
    QTest::newRow("no group") << "pGrupo = NULL" << QStringList{"Charlie"};
    QTest::newRow("upper like") << "upper(sNombre) like '%ND%'" << QStringList{"Ñandú"};
    QTest::newRow("quote in text") << "sNombre = 'O''Brien'" << QStringList{};
}

void TestDataSet::filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    // The filter is set before open, so open applies it, and any error in the expression is
    // reported by open.
    records.setFilter(filter);
    records.setFiltered(true);
    const Result<void> opened = records.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    QStringList seen;
    for (records.first(); !records.eof(); records.next())
        seen.append(records.value(u"sNombre").toString());
    QCOMPARE(seen, names);
    QCOMPARE(records.recordCount(), names.size());
    // The unfiltered count ignores the filter and stays at the four rows in the file.
    QCOMPARE(*records.recordCountUnfiltered(), 4);
}

void TestDataSet::bookmarksAndRefresh() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QVERIFY(records.locate("sNombre", {"Charlie"}));
    const Bookmark mark = records.bookmark();
    records.first();
    QVERIFY(records.gotoBookmark(mark));
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Charlie"));

    // Another session deletes the row before it: the refresh keeps the current record.
    Session other;
    other.addPassword(kTestKey);
    Database otherDb(other, "Db", m_folder);
    Table second(otherDb, "BdPpal");
    QVERIFY(second.open().ok());
    QVERIFY(second.locate("sNombre", {"bravo"}));
    QVERIFY(second.remove().ok());
    // The other session deleted bravo, which sits before Charlie; after refresh there are 3 rows
    // and Charlie is still current.
    QVERIFY(records.refresh().ok());
    QCOMPARE(records.recordCount(), 3);
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Charlie"));
    // A bookmark that names no row makes gotoBookmark return false rather than moving.
    QVERIFY(!records.gotoBookmark(9999));
}

void TestDataSet::copyOnAppend() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QVERIFY(records.locate("sNombre", {"Ñandú"}));
    // With copyOnAppend set, append copies the current row's values, here Ñandú's, except Id,
    // which stays null until post assigns a new one.
    records.copyOnAppend = true;
    QVERIFY(records.append().ok());
    QVERIFY(records.value(u"Id").isNull());
    QCOMPARE(records.value(u"pGrupo").toInt(), 1);
    QVERIFY(records.setValue(u"fPrueba", false).ok());
    QVERIFY(records.post().ok());
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("Ñandú"));
    QVERIFY(records.value(u"Id").toLongLong() > 4);
    QCOMPARE(records.recordCount(), 5);
}

void TestDataSet::lookupField() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    // The lookup field is not stored in BdPpal. Its value is the sNombre of the BdGrupos row whose
    // Id equals this row's pGrupo. It is added before open so that open includes it.
    Field group;
    group.name = "sGrupo";
    group.type = FieldType::String;
    group.size = 100;
    group.displayLabel = "Grupo";
    group.lookupTable = "BdGrupos";
    group.keyField = "pGrupo";
    group.lookupKeyField = "Id";
    group.lookupResultField = "sNombre";
    records.addLookupField(group);
    QVERIFY(records.open().ok());
    QCOMPARE(records.field(u"sGrupo")->displayLabel, QStringLiteral("Grupo"));
    // The first row, Alpha, has group 1, which resolves to Banks.
    QCOMPARE(records.value(u"sGrupo").toString(), QStringLiteral("Banks"));
    QVERIFY(records.locate("sNombre", {"Charlie"}));
    QVERIFY(records.value(u"sGrupo").isNull());
    // valueAt reads the row at index 1 without moving: bravo, whose group 2 resolves to Mail.
    QCOMPARE(records.valueAt(1, records.fieldIndex(u"sGrupo")).toString(), QStringLiteral("Mail"));
    // Lookup fields can be read and located on, but setting one is refused.
    QVERIFY(!records.setValue(u"sGrupo", "x").ok());
    QVERIFY(records.locate("sGrupo", {"mail"}, {true, false}));
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("bravo"));
}

void TestDataSet::liveAndNotLiveQueries() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);

    Query live(db);
    live.requestLive = true;
    // setSql accepts the statement as a list of lines. The where clause drops the sample row,
    // Ñandú. NOCASE ordering puts Alpha before bravo and Charlie, so Alpha is current and 3 rows
    // remain.
    live.setSql({"select * from BdPpal", "where fPrueba <> True", "order by sNombre NOCASE"});
    QVERIFY(live.open().ok());
    QVERIFY(live.isLive());
    QCOMPARE(live.recordCount(), 3);
    QCOMPARE(live.value(u"sNombre").toString(), QStringLiteral("Alpha"));
    QVERIFY(live.edit().ok());
    QVERIFY(live.setValue(u"sNombre", "Alpha 2").ok());
    QVERIFY(live.post().ok());

    Query joined(db);
    joined.requestLive = true;
    // A join over two tables comes back read-only even though requestLive is set, so isLive is
    // false and edit fails with kNoWriteAccess. Alpha reads as "Alpha 2" because the live query
    // above already posted that change.
    joined.setSql({"select a.*, b.sNombre as sGrupo from BdPpal as a left outer join BdGrupos as b "
                   "on (a.pGrupo = b.Id) ",
                   "order by sGrupo, sNombre NOCASE"});
    const Result<void> opened = joined.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    QVERIFY(!joined.isLive());
    QCOMPARE(joined.recordCount(), 4);
    QVERIFY(joined.locate("sNombre", {"Alpha 2"}));
    QCOMPARE(joined.value(u"sGrupo").toString(), QStringLiteral("Banks"));
    QCOMPARE(joined.edit().failure().code, kNoWriteAccess);
}

void TestDataSet::selectIntoMemoryTable() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Query query(db);
    // The two rows with group 1, Alpha and Ñandú, are copied into a memory table named in quotes,
    // and the query result over it is live.
    query.setSql({"select Id, sNombre into \"\\memory\\BdAux\" from BdPpal", "where pGrupo = 1"});
    QVERIFY(query.open().ok());
    QVERIFY(query.isLive());
    QCOMPARE(query.recordCount(), 2);

    // Opening the same quoted name reaches the memory table, so removing a row there leaves the
    // file table at its four rows.
    Table memory(db, "\"\\memory\\BdAux\"");
    QVERIFY(memory.open().ok());
    QCOMPARE(memory.recordCount(), 2);
    QVERIFY(memory.remove().ok());
    QCOMPARE(memory.recordCount(), 1);
    // The file table is untouched.
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QCOMPARE(records.recordCount(), 4);
}

void TestDataSet::deleteStatement() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Query query(db);
    // Only Ñandú has the sample flag set, so exactly 1 row is deleted.
    query.setSql("delete from BdPpal where fPrueba = True");
    const Result<int> deleted = query.execSql();
    QVERIFY2(deleted.ok(), qPrintable(deleted.message()));
    QCOMPARE(*deleted, 1);

    // Another session holds the table exclusively: the statement is refused.
    Session other;
    other.addPassword(kTestKey);
    other.lockSettings = quickLocks();
    Database otherDb(other, "Db", m_folder);
    Table exclusive(otherDb, "BdPpal");
    exclusive.exclusive = true;
    QVERIFY(exclusive.open().ok());
    query.setSql("delete from BdPpal where pGrupo = 1");
    // While the other session holds the table exclusively, the statement fails with
    // kTableInUseExclusive. After close, the same statement deletes Alpha, the one group-1 row
    // left, so the count is 1 again.
    QCOMPARE(query.execSql().failure().code, kTableInUseExclusive);
    exclusive.close();
    QCOMPARE(*query.execSql(), 1);
}

void TestDataSet::postAndDeleteEvents() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QStringList events;
    // A hook's returned Result decides whether the step goes on. beforePost writes mNotas into the
    // row being posted, so the value is stored. beforeDelete fails with kDroppedQuietly, so remove
    // stops, afterDelete never runs and the count stays 4.
    records.beforePost = [&](DataSet& d) {
        events << "beforePost";
        return d.setValue(u"mNotas", "stamped");
    };
    records.afterPost = [&](DataSet&) { events << "afterPost"; };
    records.beforeDelete = [&](DataSet&) -> Result<void> {
        events << "beforeDelete";
        return fail("not this one", kDroppedQuietly);
    };
    records.afterDelete = [&](DataSet&) { events << "afterDelete"; };
    QVERIFY(records.open().ok());
    QVERIFY(records.edit().ok());
    // Posting an edit without changes of its own still runs beforePost and afterPost.
    QVERIFY(records.post().ok());
    QCOMPARE(records.value(u"mNotas").toString(), QStringLiteral("stamped"));
    QCOMPARE(records.remove().failure().code, kDroppedQuietly);
    QCOMPARE(records.recordCount(), 4);
    QCOMPARE(events, (QStringList{"beforePost", "afterPost", "beforeDelete"}));
}

void TestDataSet::wrongPasswordAndHandler() {
    Session session; // knows no password
    QList<int> attempts;
    // The handler is asked once per attempt, numbered from 1. The first answer gives a wrong key,
    // and the second gives kTestKey, which opens the table. No third call follows, and the session
    // keeps the key it learned.
    session.setPasswordHandler([&](const PasswordRequest& request) {
        attempts.append(request.attempt);
        if (request.attempt == 1)
            return PasswordAnswer::withKey(SecretBytes::copyOf("wrong"));
        if (request.attempt == 2)
            return PasswordAnswer::withKey(SecretBytes::copyOf(kTestKey));
        return PasswordAnswer{};
    });
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QCOMPARE(attempts, (QList<int>{1, 2}));
    QVERIFY(session.knowsPassword(kTestKey));

    Session givesUp;
    // An empty answer gives up, so open fails with kWrongPassword and the table stays closed.
    givesUp.setPasswordHandler([](const PasswordRequest&) { return PasswordAnswer{}; });
    Database db2(givesUp, "Db", m_folder);
    Table refused(db2, "BdPpal");
    QCOMPARE(refused.open().failure().code, kWrongPassword);
    QVERIFY(!refused.isOpen());
}

void TestDataSet::damagedAndForeignFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("truncateTo");
    QTest::addColumn<int>("code");
    // A truncateTo of 0 or more resizes the existing file; -1 replaces its content instead. The
    // expected code separates files rejected as damaged from whole pages of 4096 or 8192 bytes,
    // which are reported as a wrong password.
    QTest::newRow("truncated") << QByteArray() << 1000 << kDamagedTable;
    QTest::newRow("empty") << QByteArray() << 0 << kDamagedTable;
    QTest::newRow("text file") << QByteArray("hello, not a table\n") << -1 << kDamagedTable;
    QTest::newRow("page of zeros") << QByteArray(4096, '\0') << -1 << kWrongPassword;
    QTest::newRow("random pages") << QByteArray(8192, '\x5A') << -1 << kWrongPassword;
}

void TestDataSet::damagedAndForeignFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, truncateTo);
    QFETCH(int, code);
    const QString path = m_folder + "/BdPpal.dat";
    QFile file(path);
    if (truncateTo >= 0) {
        QVERIFY(file.resize(truncateTo));
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
    }
    // The file is read before the open, so the later comparison shows that a refused open leaves
    // it byte for byte as it was.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    const Result<void> opened = records.open();
    QVERIFY(!opened.ok());
    QCOMPARE(opened.failure().code, code);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before); // nothing was lost or changed
}

void TestDataSet::twoSessionsRecordLock() {
    // quickLocks keeps each refused edit below short.
    TwoUsers users(m_folder, quickLocks());
    Table first(users.dbA, "BdPpal");
    Table second(users.dbB, "BdPpal");
    QVERIFY(first.open().ok());
    QVERIFY(second.open().ok());
    QVERIFY(first.edit().ok());
    // Both tables start on the first row. The first session's edit locks it, so the second is
    // refused with kRecordLocked.
    QCOMPARE(second.edit().failure().code, kRecordLocked);
    second.next();
    QVERIFY(second.edit().ok()); // another record is free
    second.cancel();
    first.cancel();
    // Once first has cancelled, the first row's lock is gone and the second session can edit it.
    second.first();
    QVERIFY(second.edit().ok());
    second.cancel();

    QVERIFY(first.lockTable().ok());
    // A table lock refuses edits on every row, reported as kTableLocked rather than kRecordLocked.
    QCOMPARE(second.edit().failure().code, kTableLocked);
    first.unlockTable();

    Table exclusive(users.dbB, "BdGrupos");
    exclusive.exclusive = true;
    QVERIFY(exclusive.open().ok());
    Table blocked(users.dbA, "BdGrupos");
    // An exclusive open by one session makes the other session's open of the same table fail.
    QCOMPARE(blocked.open().failure().code, kTableInUseExclusive);
}

void TestDataSet::changeDetectionBetweenSessions() {
    TwoUsers users(m_folder);
    Table first(users.dbA, "BdPpal");
    Table second(users.dbB, "BdPpal");
    QVERIFY(first.open().ok());
    QVERIFY(second.open().ok());
    QVERIFY(second.edit().ok());
    QVERIFY(second.setValue(u"sNombre", "changed").ok());
    QVERIFY(second.post().ok());
    // first still shows the old row: editing or deleting it is refused with 8708.
    QCOMPARE(first.edit().failure().code, kRecordChangedOrDeleted);
    QCOMPARE(first.remove().failure().code, kRecordChangedOrDeleted);
    // refresh rereads the changed row, after which edit succeeds.
    QVERIFY(first.refresh().ok());
    QVERIFY(first.edit().ok());
    first.cancel();

    QVERIFY(second.remove().ok());
    // A row deleted by the other session gives the same code as a changed one.
    QCOMPARE(first.edit().failure().code, kRecordChangedOrDeleted);
}

void TestDataSet::editErrorRetryAfterRefresh() {
    TwoUsers users(m_folder);
    Table first(users.dbA, "BdPpal");
    Table second(users.dbB, "BdPpal");
    QVERIFY(first.open().ok());
    QVERIFY(second.open().ok());
    QVERIFY(second.edit().ok());
    QVERIFY(second.setValue(u"mNotas", "by b").ok());
    QVERIFY(second.post().ok());

    int calls = 0;
    // The handler runs when edit fails. It asks for Retry only for kRecordChangedOrDeleted and
    // only after a successful refresh, so the second edit attempt succeeds; any other case aborts.
    first.onEditError = [&](DataSet& d, const Failure& failure) {
        ++calls;
        if (failure.code != kRecordChangedOrDeleted || !d.refresh())
            return ErrorAction::Abort;
        return ErrorAction::Retry;
    };
    QVERIFY(first.edit().ok());
    QCOMPARE(calls, 1);
    // The retried edit starts from the refreshed row, so it shows the other session's value.
    QCOMPARE(first.value(u"mNotas").toString(), QStringLiteral("by b"));
}

void TestDataSet::childHoldsRecord() {
    // The child locks Id 2, bravo, and keeps it until it ends.
    Child child(m_folder, {"lock-record", "2"});
    QVERIFY(child.ready());
    Session session;
    session.addPassword(kTestKey); // the real 15 x 100 ms retries
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QVERIFY(records.locate("Id", {2}));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(records.edit().failure().code, kRecordLocked);
    // 15 tries at 100 ms come to about 1500 ms, so 1400 ms is a lower bound with some margin; the
    // message shows the measured time if the check fails.
    QVERIFY2(timer.elapsed() >= 1400, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(records.locate("Id", {3}));
    QVERIFY(records.edit().ok());
    records.cancel();

    // kill waits for the child to end, so the next edit runs after its lock is gone.
    child.kill(); // the lock dies with the process
    QVERIFY(records.locate("Id", {2}));
    QVERIFY(records.edit().ok());
}

void TestDataSet::childHoldsTable() {
    Child child(m_folder, {"lock-table"});
    QVERIFY(child.ready());
    Session session;
    session.addPassword(kTestKey);
    session.lockSettings = quickLocks();
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    // The child's table lock makes edit on any row fail with kTableLocked.
    QCOMPARE(records.edit().failure().code, kTableLocked);
}

void TestDataSet::childHasTableOpen() {
    Child child(m_folder, {"open-shared"});
    QVERIFY(child.ready());
    Session session;
    session.addPassword(kTestKey);
    session.lockSettings = quickLocks();
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    records.exclusive = true;
    // The child keeps the table open shared, which blocks an exclusive open but not a shared one.
    QCOMPARE(records.open().failure().code, kTableInUseExclusive);
    records.exclusive = false;
    QVERIFY(records.open().ok());
}

void TestDataSet::childChangedRecord() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    QVERIFY(records.locate("Id", {1}));
    {
        Child child(m_folder, {"change-record", "1", "changed elsewhere"});
        QVERIFY(child.ready());
    }
    // records still holds Id 1 as it was before the child changed it, so edit is refused until
    // refresh.
    QCOMPARE(records.edit().failure().code, kRecordChangedOrDeleted);
    QVERIFY(records.refresh().ok());
    QCOMPARE(records.value(u"sNombre").toString(), QStringLiteral("changed elsewhere"));
}

// With --child, the process only plays its role and returns, so the child never runs the suite.
// Otherwise QTest receives the original argc and argv.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return runChild(args);
    TestDataSet suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_data_set.moc"
