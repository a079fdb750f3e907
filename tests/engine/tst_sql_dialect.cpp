/*
 * Tests translateStatement and translateCondition, which turn the program's SQL dialect into
 * SQLite SQL. They are checked against expected text, against the description fields they fill,
 * such as the single table and the memory table named by INTO, and against error messages that
 * name a position in the input. Other cases run the translated SQL on an in-memory database built
 * by openFixture, which registers the text functions and loads two small tables. rows flattens
 * each result row into one string, so whole result sets compare as string lists. The quoting
 * helpers are checked on their own and through a run.
 */
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "engine/text_functions.h"

#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace tovik;
using namespace tovik::engine;

namespace {

using Connection = ConnectionHandle;

// A memory connection with the text functions and two small tables shaped like the program's.
Connection openFixture() {
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK)
        return Connection(raw);
    Connection db(raw);
    // Returns an empty handle when the text functions cannot be registered, so every caller checks
    // it with QVERIFY(db) before use.
    if (!registerTextFunctions(db.get()))
        return nullptr;
    // Five records chosen for the run cases: mixed case and accented first letters for ordering, a
    // pGrupo of 9 with no group so the left join yields NULL, one NULL fPrueba, two NULL
    // mPasswords, and FechaModif values one second apart around 22:30:15.
    const char* setup =
        "CREATE TABLE BdGrupos (Id INTEGER PRIMARY KEY AUTOINCREMENT, sNombre TEXT);"
        "CREATE TABLE BdPpal (Id INTEGER PRIMARY KEY AUTOINCREMENT, sNombre TEXT, pGrupo INTEGER,"
        " FechaCreacion TEXT, FechaModif TEXT, fPrueba INTEGER, mPasswords TEXT);"
        "INSERT INTO BdGrupos (sNombre) VALUES ('Work'), ('bank');"
        "INSERT INTO BdPpal (sNombre, pGrupo, FechaCreacion, FechaModif, fPrueba, mPasswords)"
        " VALUES ('oso', 1, '2015-03-01 09:00:00', '2018-09-24 22:30:15', 1, 'x'),"
        "        ('ñu', 2, '2016-03-01 09:00:00', '2018-09-24 10:30:15', 0, NULL),"
        "        ('Bravo', 2, '2015-11-30 23:59:59', '2018-09-24 22:30:16', 0, 'y'),"
        "        ('nube', 1, '2014-12-31 23:59:59', '2018-09-25 00:00:00', NULL, NULL),"
        "        ('álvaro', 9, '2017-01-01 00:00:00', '2018-09-24 22:30:14', 1, 'z');";
    // sqlite3_exec runs every statement in the string in order; any failure gives an empty handle
    // instead of a partly filled database.
    if (sqlite3_exec(db.get(), setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

// Runs one statement and gives its rows, the columns of a row joined by "|" (NULL as "-").
Result<QStringList> rows(sqlite3* db, const QString& sql) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement is compiled; with a null tail pointer any text after it is ignored.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // Finalizes the statement on every return path, including the error return after the loop.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    QStringList result;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(raw); ++c) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
            // sqlite3_column_text gives null for a SQL NULL, which is written as "-". So a row of
            // 5, 'x' and NULL reads "5|x|-".
            columns << (value ? QString::fromUtf8(value) : QStringLiteral("-"));
        }
        result << columns.join(u'|');
    }
    // The loop ends on SQLITE_DONE when all rows were read; any other code is reported with the
    // connection's error message.
    if (step != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return result;
}

// A translation failure is passed on as the result without touching the database.
Result<QStringList> runDialect(sqlite3* db, const QString& dialect) {
    const auto translated = translateStatement(dialect);
    if (!translated)
        return translated.failure();
    return rows(db, translated->sql);
}

// Ends with a space so an order by clause can be appended directly.
const QString kJoinedMain = QStringLiteral(
    "select a.*, b.sNombre as sGrupo from BdPpal as a left outer join BdGrupos as b on "
    "(a.pGrupo = b.Id) ");

} // namespace

class TestSqlDialect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void translatesStatements_data();
    void translatesStatements();
    void translatesConditions_data();
    void translatesConditions();
    void describesStatements_data();
    void describesStatements();
    void refusesBrokenText_data();
    void refusesBrokenText();
    void quotesUserText();
    void escapesLikePatterns_data();
    void escapesLikePatterns();
    void runsTranslatedStatements_data();
    void runsTranslatedStatements();
    void createsMemoryTables();
};

void TestSqlDialect::translatesStatements_data() {
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("expected");

    // True and False become 1 and 0 whatever their case.
    QTest::newRow("boolean") << "select * from BdPpal where fPrueba <> True"
                             << "select * from BdPpal where fPrueba <> 1";
    QTest::newRow("booleans any case") << "select * from t where a = FALSE or b = true"
                                       << "select * from t where a = 0 or b = 1";
    // A comparison with NULL becomes IS or IS NOT and keeps the NULL word as written, as the
    // lowercase null in the next row shows.
    QTest::newRow("not null") << "select * from BdPpal where mPasswords <> NULL"
                              << "select * from BdPpal where mPasswords IS NOT NULL";
    QTest::newRow("is null") << "select * from t where a = null"
                             << "select * from t where a IS null";
    QTest::newRow("null without blanks") << "select * from t where a=NULL or b!=NULL"
                                         << "select * from t where a IS NULL or b IS NOT NULL";
    // The rewrite also applies when NULL stands on the left side.
    QTest::newRow("null first") << "select * from t where NULL <> a"
                                << "select * from t where NULL IS NOT a";
    // The "= NULL" in the SET clause is an assignment and stays; only the comparison in the WHERE
    // clause becomes IS NULL.
    QTest::newRow("update keeps assignment")
        << "update BdPpal set mPasswords = NULL where fPrueba = True and sNotas = NULL"
        << "update BdPpal set mPasswords = NULL where fPrueba = 1 and sNotas IS NULL";
    // Text inside quotes is never rewritten, even when it looks like dialect words.
    QTest::newRow("quoted texts untouched")
        << "select * from t where a = 'True = NULL' and b = 'order by x NOCASE'"
        << "select * from t where a = 'True = NULL' and b = 'order by x NOCASE'";
    // A NOCASE on the last order term also collates the terms before it: both sGrupo and sNombre
    // get COLLATE TOVIK_NOCASE, placed before ASC or DESC.
    QTest::newRow("main query joined")
        << kJoinedMain + "order by sGrupo ASC, sNombre NOCASE"
        << "select a.*, b.sNombre as sGrupo from BdPpal as a left outer join BdGrupos as b on "
           "(a.pGrupo = b.Id) order by sGrupo COLLATE TOVIK_NOCASE ASC, sNombre COLLATE "
           "TOVIK_NOCASE";
    QTest::newRow("nocase after direction")
        << "select * from BdPpal order by sGrupo ASC, sNombre DESC NOCASE"
        << "select * from BdPpal order by sGrupo COLLATE TOVIK_NOCASE ASC, sNombre COLLATE "
           "TOVIK_NOCASE DESC";
    // A NOCASE on an earlier term stays with that term; b keeps plain ordering.
    QTest::newRow("nocase one term") << "select * from t order by a NOCASE, b DESC"
                                     << "select * from t order by a COLLATE TOVIK_NOCASE, b DESC";
    QTest::newRow("nocase on expression")
        << "select * from t order by upper(a) nocase limit 3"
        << "select * from t order by upper(a) COLLATE TOVIK_NOCASE limit 3";
    // SQLite's own COLLATE NOCASE is left alone.
    QTest::newRow("collate nocase stays") << "select * from t order by a COLLATE NOCASE"
                                          << "select * from t order by a COLLATE NOCASE";
    QTest::newRow("order without nocase") << "select * from t order by a, b DESC"
                                          << "select * from t order by a, b DESC";
    QTest::newRow("navigator query")
        << "select Id, sNombre, mPasswords\r\ninto \"\\memory\\BdEnlaces\"\r\nfrom BdPpal\r\n"
           "where mPasswords <> NULL\r\norder by sNombre"
        << "CREATE TABLE main.\"BdEnlaces\" AS select Id, sNombre, mPasswords\r\nfrom BdPpal\r\n"
           "where mPasswords IS NOT NULL\r\norder by sNombre";
    // A quoted 12-hour time becomes 24-hour (10:30:15 pm to 22:30:15), and the doubled quote in
    // O''Brien survives the translation.
    QTest::newRow("record just saved")
        << "select Id into \"\\memory\\BdAux\" from BdPpal where (sNombre = 'O''Brien') and "
           "(FechaModif >= '2018-09-24 10:30:15 pm')"
        << "CREATE TABLE main.\"BdAux\" AS select Id from BdPpal where (sNombre = 'O''Brien') "
           "and (FechaModif >= '2018-09-24 22:30:15')";
    QTest::newRow("count into memory") << "select count(*) into \"\\memory\\Bd\" from BdPpal"
                                       << "CREATE TABLE main.\"Bd\" AS select count(*) from BdPpal";
    QTest::newRow("memory source")
        << "Select DISTINCT sNombre into \"\\Memory\\Bd\" from \"\\memory\\BdEnlaces\""
        << "CREATE TABLE main.\"Bd\" AS Select DISTINCT sNombre from main.\"BdEnlaces\"";
    QTest::newRow("lookup list")
        << "select DISTINCT a.pGrupo, b.sNombre into \"\\memory\\Bd\" from BdPpal as a left "
           "outer join BdGrupos as b on (a.pGrupo = b.Id)"
        << "CREATE TABLE main.\"Bd\" AS select DISTINCT a.pGrupo, b.sNombre from BdPpal as a "
           "left outer join BdGrupos as b on (a.pGrupo = b.Id)";
    QTest::newRow("min max") << "Select MIN(FechaModif), MAX(FechaModif) from BdPpal"
                             << "Select MIN(FechaModif), MAX(FechaModif) from BdPpal";
    QTest::newRow("quoted table name")
        << "select sNombre, Id from \"BdGrupos\" order by sNombre NOCASE"
        << "select sNombre, Id from \"BdGrupos\" order by sNombre "
           "COLLATE TOVIK_NOCASE";
    QTest::newRow("delete") << "delete from BdBlobs where pFuncion = 1 and pRegistro = 25"
                            << "delete from BdBlobs where pFuncion = 1 and pRegistro = 25";
    QTest::newRow("delete sample rows") << "delete from BdPpal where fPrueba = True"
                                        << "delete from BdPpal where fPrueba = 1";
    // Extract(Month from x) becomes CAST(strftime('%m', x) AS INTEGER); DAY maps to %d in the next
    // row, and a parenthesised argument is kept.
    QTest::newRow("extract month")
        << "select * from BdPpal where Extract(Month from a.FechaModif)=3"
        << "select * from BdPpal where CAST(strftime('%m', a.FechaModif) AS INTEGER)=3";
    QTest::newRow("extract nested")
        << "select * from t where extract(DAY from (max(x))) > 1"
        << "select * from t where CAST(strftime('%d', (max(x))) AS INTEGER) > 1";
    // A plus sign joining text becomes ||, and each #n char code becomes char(n); the next row
    // shows a plus between numbers is left alone.
    QTest::newRow("text joined with plus")
        << "select * from t where a = 'x'+#13+#10+'y'"
        << "select * from t where a = 'x'||char(13)||char(10)||'y'";
    QTest::newRow("numbers still added") << "select a + 1 from t"
                                         << "select a + 1 from t";
    // A trailing semicolon and a line comment are dropped from the output.
    QTest::newRow("trailing semicolon") << "select * from t;"
                                        << "select * from t";
    QTest::newRow("comment") << "select * from t -- all rows"
                             << "select * from t";
}

void TestSqlDialect::translatesStatements() {
    QFETCH(QString, dialect);
    QFETCH(QString, expected);
    const auto translated = translateStatement(dialect);
    QVERIFY2(translated.ok(), qPrintable(translated.message()));
    QCOMPARE(translated->sql, expected);
}

void TestSqlDialect::translatesConditions_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number") << "pFuncion = 12"
                            << "pFuncion = 12";
    QTest::newRow("boolean") << "fPrueba <> True"
                             << "fPrueba <> 1";
    QTest::newRow("two numbers") << "pFuncion = 11 and pRegistro = 4"
                                 << "pFuncion = 11 and pRegistro = 4";
    QTest::newRow("records filter")
        << "(pGrupo = 7) and (Extract(Year from FechaCreacion) = 2015) and (upper(sNombre) like "
           "'%BANK%')"
        << "(pGrupo = 7) and (CAST(strftime('%Y', FechaCreacion) AS INTEGER) = 2015) and "
           "(upper(sNombre) like '%BANK%')";
    QTest::newRow("date") << "FechaModif >= '2018-09-24'"
                          << "FechaModif >= '2018-09-24'";
    // A time with minutes only gets ":00" seconds appended.
    QTest::newRow("minutes only") << "FechaModif >= '2018-09-24 07:05'"
                                  << "FechaModif >= '2018-09-24 07:05:00'";
    // 12 am becomes hour 00, 12 pm stays 12 and 1 pm becomes 13; a time already in 24-hour form is
    // kept.
    QTest::newRow("midnight am") << "FechaModif = '2024-03-05 12:04:05 am'"
                                 << "FechaModif = '2024-03-05 00:04:05'";
    QTest::newRow("noon pm") << "FechaModif = '2024-03-05 12:04:05 PM'"
                             << "FechaModif = '2024-03-05 12:04:05'";
    QTest::newRow("afternoon") << "FechaModif = '2024-03-05 01:04:05 pm'"
                               << "FechaModif = '2024-03-05 13:04:05'";
    QTest::newRow("24-hour kept") << "FechaModif = '2024-03-05 13:04:05'"
                                  << "FechaModif = '2024-03-05 13:04:05'";
    QTest::newRow("time alone") << "Hora = '09:15:00 pm'"
                                << "Hora = '21:15:00'";
    // A literal that is not a real date or 12-hour time, such as 30 February or 13 pm, is left
    // exactly as typed.
    QTest::newRow("impossible date") << "a = '2018-02-30'"
                                     << "a = '2018-02-30'";
    QTest::newRow("13 pm") << "a = '2018-09-24 13:00:00 pm'"
                           << "a = '2018-09-24 13:00:00 pm'";
    // Only a literal that is wholly a date or time is rewritten; one inside longer text or a LIKE
    // pattern stays.
    QTest::newRow("date inside text") << "sNombre = 'Meeting 2018-09-24 10:30 pm'"
                                      << "sNombre = 'Meeting 2018-09-24 10:30 pm'";
    QTest::newRow("like pattern") << "sNombre like '%2018-09-24%'"
                                  << "sNombre like '%2018-09-24%'";
    // The comment and its line break are dropped, so text joined after the condition cannot be
    // commented out.
    QTest::newRow("comment cannot hide the rest") << "a = 1 -- b\n"
                                                  << "a = 1";
}

void TestSqlDialect::translatesConditions() {
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    const auto translated = translateCondition(condition);
    QVERIFY2(translated.ok(), qPrintable(translated.message()));
    QCOMPARE(translated.value(), expected);
}

void TestSqlDialect::describesStatements_data() {
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<bool>("isSelect");
    QTest::addColumn<bool>("isDelete");
    QTest::addColumn<QString>("singleTable");
    QTest::addColumn<bool>("memory");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("into");

    QTest::newRow("main base") << "select * from BdPpal" << true << false << "BdPpal" << false
                               << true << "";
    QTest::newRow("main filtered")
        << "select * from BdPpal\nwhere (pGrupo = 7)\norder by sNombre ASC NOCASE" << true << false
        << "BdPpal" << false << true << "";
    QTest::newRow("alias") << "SELECT a.* FROM BdPpal AS a WHERE a.Id = 3" << true << false
                           << "BdPpal" << false << true << "";
    QTest::newRow("alias without as")
        << "select b.* from BdGrupos b" << true << false << "BdGrupos" << false << true << "";
    QTest::newRow("quoted") << "select * from \"BdGrupos\" order by sNombre" << true << false
                            << "BdGrupos" << false << true << "";
    QTest::newRow("memory") << "select * from \"\\memory\\BdEnlaces\"" << true << false
                            << "BdEnlaces" << true << true << "";
    QTest::newRow("joined") << kJoinedMain + "order by sGrupo ASC" << true << false << "" << false
                            << false << "";
    QTest::newRow("comma join") << "select * from BdPpal, BdGrupos" << true << false << "" << false
                                << false << "";
    QTest::newRow("subquery") << "select * from BdPpal where pGrupo in (select Id from BdGrupos)"
                              << true << false << "" << false << false << "";
    QTest::newRow("count") << "select count(*) from BdPpal" << true << false << "BdPpal" << false
                           << false << "";
    QTest::newRow("distinct") << "select distinct pGrupo from BdPpal" << true << false << "BdPpal"
                              << false << false << "";
    QTest::newRow("group by") << "select pGrupo from BdPpal group by pGrupo" << true << false
                              << "BdPpal" << false << false << "";
    QTest::newRow("union") << "select Id from BdPpal union select Id from BdAgenda" << true << false
                           << "BdPpal" << false << false << "";
    QTest::newRow("into") << "select Id into \"\\memory\\BdAux\" from BdPpal where Id > 1" << true
                          << false << "BdPpal" << false << false << "BdAux";
    QTest::newRow("delete") << "delete from BdBlobs where pFuncion = 1" << false << true
                            << "BdBlobs" << false << false << "";
    QTest::newRow("update") << "update BdPpal set fPrueba = False" << false << false << "" << false
                            << false << "";
}

void TestSqlDialect::describesStatements() {
    QFETCH(QString, dialect);
    const auto translated = translateStatement(dialect);
    QVERIFY2(translated.ok(), qPrintable(translated.message()));
    // QTEST compares each field with the data column of the given name for the current row.
    QTEST(translated->isSelect, "isSelect");
    QTEST(translated->isDelete, "isDelete");
    QTEST(translated->singleTable, "singleTable");
    QTEST(translated->singleTableIsMemory, "memory");
    QTEST(translated->liveCapable, "live");
    QTEST(translated->intoMemoryTable, "into");
}

// Positions count from 1. In "select * from t where a = 1)" the ")" is the 28th character. In the
// unclosed row, the "(" reported at 23 is the outer one, whose match is missing, not the inner
// one.
void TestSqlDialect::refusesBrokenText_data() {
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("unterminated string") << "select * from BdPpal where sNombre = 'O''Brien"
                                         << "string literal starting at position 38";
    QTest::newRow("unterminated name") << "select * from \"\\memory\\Bd"
                                       << "position 15";
    QTest::newRow("unclosed parenthesis") << "select * from t where (a = 1 and (b = 2)"
                                          << "\"(\" at position 23";
    QTest::newRow("extra closing parenthesis") << "select * from t where a = 1)"
                                               << "\")\" at position 28";
    // A second statement after a semicolon is refused at the semicolon itself.
    QTest::newRow("two statements") << "select 1; drop table BdPpal"
                                    << "\";\" at position 9";
    QTest::newRow("unknown character") << "select * from t where a ! b"
                                       << "\"!\" at position 25";
    QTest::newRow("unclosed comment") << "select 1 /* x"
                                      << "comment starting at position 10";
    QTest::newRow("bad extract") << "select * from t where Extract(Week from a) = 1"
                                 << "Extract at position 23";
    QTest::newRow("into disk table") << "select * into BdCopia from BdPpal"
                                     << "INTO at position 10";
    QTest::newRow("memory without name") << "select * into \"\\memory\\\" from BdPpal"
                                         << "position 15";
    // Position 29 is the second comma, which closes an empty term.
    QTest::newRow("empty order term") << "select * from t order by a, , b"
                                      << "position 29";
    // Text that is only a comment counts as empty and is refused.
    QTest::newRow("empty") << "  -- nothing\n"
                           << "empty";
}

void TestSqlDialect::refusesBrokenText() {
    QFETCH(QString, dialect);
    QFETCH(QString, messagePart);
    const auto translated = translateStatement(dialect);
    QVERIFY(!translated.ok());
    QVERIFY2(translated.message().contains(messagePart), qPrintable(translated.message()));
}

void TestSqlDialect::quotesUserText() {
    // sqlQuote doubles single quotes and wraps the text in them; sqlIdentifier does the same with
    // double quotes for names.
    QCOMPARE(sqlQuote(u"O'Brien"), QStringLiteral("'O''Brien'"));
    QCOMPARE(sqlQuote(u""), QStringLiteral("''"));
    QCOMPARE(sqlIdentifier(u"Bd\"x"), QStringLiteral("\"Bd\"\"x\""));
    QCOMPARE(memoryTableReference(u"BdAux"), QStringLiteral("\"\\memory\\BdAux\""));

    // Hostile text stays one literal: the condition still has one comparison.
    auto db = openFixture();
    QVERIFY(db);
    // Quoted as a whole, this text becomes one literal that no sNombre equals, so no rows come
    // back. If the quote were not doubled, the '1'='1' part would match every row.
    const QString hostile = QStringLiteral("x' or '1'='1");
    const auto found = runDialect(
        db.get(),
        QStringLiteral("select Id from BdPpal where sNombre = %1").arg(sqlQuote(hostile)));
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QVERIFY(found->isEmpty());
}

void TestSqlDialect::escapesLikePatterns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("matches");
    // Each row checks one special LIKE character. Escaped, "Save 50%" plus a wildcard matches only
    // text starting with a real percent sign, so "Save 500 now" fails where a bare % would have
    // matched it.
    QTest::newRow("percent") << "Save 50% now"
                             << "Save 50%" << true;
    QTest::newRow("percent is no wildcard") << "Save 500 now"
                                            << "Save 50%" << false;
    QTest::newRow("underscore") << "a_b"
                                << "a_" << true;
    QTest::newRow("underscore is no wildcard") << "axb"
                                               << "a_" << false;
    QTest::newRow("backslash") << "C:\\dir"
                               << "C:\\d" << true;
    QTest::newRow("backslash is no escape") << "C:d"
                                            << "C:\\" << false;
    QTest::newRow("quote") << "O'Brien"
                           << "O'" << true;
}

// A prefix typed by the user matches itself only, through the dialect's translation too.
void TestSqlDialect::escapesLikePatterns() {
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, matches);
    auto db = openFixture();
    QVERIFY(db);
    // sqlLikeEscaped escapes the user's prefix and a plain % is added as the only wildcard.
    // kLikeEscape is written right after the pattern literal, and the result of the comparison
    // comes back as "1" or "0".
    const auto found = runDialect(
        db.get(), QStringLiteral("select %1 like %2%3")
                      .arg(sqlQuote(text), sqlQuote(sqlLikeEscaped(prefix) + QLatin1Char('%')),
                           QLatin1String(kLikeEscape)));
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QCOMPARE(found.value(), QStringList{matches ? "1" : "0"});
}

void TestSqlDialect::runsTranslatedStatements_data() {
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QStringList>("expected");

    // Case is ignored and accented letters sort beside their base letters: "álvaro" comes first
    // and "nube" before "ñu". Plain binary ordering would put "Bravo" first and the accented names
    // last.
    QTest::newRow("nocase order") << "select sNombre from BdPpal order by sNombre NOCASE"
                                  << QStringList{"álvaro", "Bravo", "nube", "ñu", "oso"};
    QTest::newRow("nocase descending") << "select sNombre from BdPpal order by sNombre DESC NOCASE"
                                       << QStringList{"oso", "ñu", "nube", "Bravo", "álvaro"};
    // Rows sort by group under the collation: the NULL group of álvaro's unmatched pGrupo 9 comes
    // first, then "bank" before "Work" despite case. Each row is the a.* columns followed by
    // sGrupo, with NULL shown as "-".
    QTest::newRow("joined main query")
        << kJoinedMain + "order by sGrupo ASC, sNombre ASC NOCASE"
        << QStringList{"5|álvaro|9|2017-01-01 00:00:00|2018-09-24 22:30:14|1|z|-",
                       "3|Bravo|2|2015-11-30 23:59:59|2018-09-24 22:30:16|0|y|bank",
                       "2|ñu|2|2016-03-01 09:00:00|2018-09-24 10:30:15|0|-|bank",
                       "4|nube|1|2014-12-31 23:59:59|2018-09-25 00:00:00|-|-|Work",
                       "1|oso|1|2015-03-01 09:00:00|2018-09-24 22:30:15|1|x|Work"};
    // strftime returns text, and the CAST lets it compare as the number 2015 rather than as text.
    QTest::newRow("year as integer")
        << "select sNombre from BdPpal where Extract(Year from FechaCreacion) = 2015 order by Id"
        << QStringList{"oso", "Bravo"};
    QTest::newRow("year compared") << "select sNombre from BdPpal where Extract(Year from "
                                      "FechaCreacion) > 2015 order by Id"
                                   << QStringList{"ñu", "álvaro"};
    QTest::newRow("month") << "select sNombre from BdPpal where Extract(Month from FechaCreacion) "
                              "= 3 order by Id"
                           << QStringList{"oso", "ñu"};
    // The bounds become 22:30:15 and 22:30:20, which takes oso (22:30:15) and Bravo (22:30:16).
    // They leave out álvaro at 22:30:14 and ñu at 10:30:15.
    QTest::newRow("pm literal")
        << "select sNombre from BdPpal where (FechaModif >= '2018-09-24 10:30:15 pm') and "
           "(FechaModif <= '2018-09-24 10:30:20 pm') order by Id"
        << QStringList{"oso", "Bravo"};
    QTest::newRow("not null") << "select sNombre from BdPpal where mPasswords <> NULL order by Id"
                              << QStringList{"oso", "Bravo", "álvaro"};
    // nube holds the only NULL fPrueba.
    QTest::newRow("is null") << "select sNombre from BdPpal where fPrueba = NULL"
                             << QStringList{"nube"};
    QTest::newRow("boolean") << "select sNombre from BdPpal where fPrueba = True order by Id"
                             << QStringList{"oso", "álvaro"};
    // SQLite's built-in upper and LIKE fold ASCII letters only, so this row finds "ñu" through the
    // registered text functions.
    QTest::newRow("accented upper like")
        << "select sNombre from BdPpal where upper(sNombre) like '%ÑU%'" << QStringList{"ñu"};
    // The dates are stored as text in year-month-day order, so string MIN and MAX match the
    // earliest and latest times.
    QTest::newRow("min max") << "select MIN(FechaModif), MAX(FechaModif) from BdPpal"
                             << QStringList{"2018-09-24 10:30:15|2018-09-25 00:00:00"};
    // After translation both sides are 'a'||char(13)||'b', so they compare equal (1) and are three
    // characters long.
    QTest::newRow("text joined")
        << "select 'a' + #13 + 'b' = 'a' + #13 + 'b', length('a' + #13 + 'b')"
        << QStringList{"1|3"};
}

void TestSqlDialect::runsTranslatedStatements() {
    QFETCH(QString, dialect);
    QFETCH(QStringList, expected);
    auto db = openFixture();
    QVERIFY(db);
    const auto found = runDialect(db.get(), dialect);
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QCOMPARE(found.value(), expected);
}

void TestSqlDialect::createsMemoryTables() {
    auto db = openFixture();
    QVERIFY(db);
    // The translated CREATE TABLE ... AS is run through rows, which returns no rows for it but
    // fails if the statement does.
    const auto into = translateStatement(
        u"select Id, sNombre, mPasswords\ninto \"\\memory\\BdEnlaces\"\nfrom BdPpal\n"
        u"where mPasswords <> NULL\norder by sNombre NOCASE");
    QVERIFY2(into.ok(), qPrintable(into.message()));
    QCOMPARE(into->intoMemoryTable, QStringLiteral("BdEnlaces"));
    const auto created = rows(db.get(), into->sql);
    QVERIFY2(created.ok(), qPrintable(created.message()));

    const auto listed =
        runDialect(db.get(), QStringLiteral("select sNombre from \"\\memory\\BdEnlaces\""));
    QVERIFY2(listed.ok(), qPrintable(listed.message()));
    QCOMPARE(listed.value(), (QStringList{"álvaro", "Bravo", "oso"}));

    // Counting the table built above without oso gives 2, which the INTO stores in main."Bd" as a
    // one-row, one-column table.
    const auto counted =
        runDialect(db.get(), QStringLiteral("select count(*) into \"\\memory\\Bd\" from "
                                            "\"\\memory\\BdEnlaces\" where sNombre <> 'oso'"));
    QVERIFY2(counted.ok(), qPrintable(counted.message()));
    const auto count = rows(db.get(), QStringLiteral("select * from main.\"Bd\""));
    QVERIFY2(count.ok(), qPrintable(count.message()));
    QCOMPARE(count.value(), QStringList{QStringLiteral("2")});
}

// No widgets are used here, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sql_dialect.moc"
