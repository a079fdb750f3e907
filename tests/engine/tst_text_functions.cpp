/*
 * Checks the text functions that registerTextFunctions installs on an SQLite connection, both by
 * calling compareNocase directly and by running SQL against an in-memory database. Helpers open a
 * fresh connection for each test, run statements, and flatten the first column of a query into
 * strings tagged by type, so every data row can state its expected output as plain text.
 * Comparison rows pin only the sign of the result, in both argument orders. SQL tests cover ORDER
 * BY, a unique index built on the collation, and upper and lower, including NULL and integer
 * arguments.
 */
#include "engine/sqlite_handle.h"
#include "engine/text_functions.h"

#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace tovik;
using namespace tovik::engine;

namespace {

using Connection = ConnectionHandle;

// The raw pointer is wrapped right after sqlite3_open, so the handle exists on every return path;
// if opening or registering fails, an empty handle is returned so that callers can QVERIFY it
// before use.
Connection openWithTextFunctions() {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open(":memory:", &raw);
    Connection db(raw);
    if (opened != SQLITE_OK || !registerTextFunctions(db.get()))
        return nullptr;
    return db;
}

// sqlite3_exec runs every statement in the string and passes no row callback, so only the result
// code is seen; the tests compare it to SQLITE_OK or SQLITE_CONSTRAINT.
int exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// The first column of every row, NULL as "<null>", other types prefixed by their type name.
QStringList column(sqlite3* db, const QString& sql) {
    // A failed prepare becomes a single "error: " entry holding SQLite's message, so a bad query
    // shows up as a QCOMPARE mismatch instead of stopping the test.
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &raw, nullptr) != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    // Created only after a successful prepare, so sqlite3_finalize runs on every later return.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    QStringList values;
    // Stepping ends at the first result other than SQLITE_ROW, whether SQLITE_DONE or an error, so
    // an error partway through yields only the rows read so far.
    while (sqlite3_step(raw) == SQLITE_ROW) {
        // The type is read before the text, because fetching the text may convert the stored
        // value.
        const int type = sqlite3_column_type(raw, 0);
        const QString value =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        // The integer prefix tells lower(12), shown as "integer 12", apart from a text '12'; reals
        // and blobs come back as bare text.
        if (type == SQLITE_NULL)
            values << QStringLiteral("<null>");
        else if (type == SQLITE_INTEGER)
            values << QStringLiteral("integer ") + value;
        else
            values << value;
    }
    return values;
}

// Reduces a comparison result to -1, 0 or 1, so the rows pin only the direction of the order and
// not the magnitude compareNocase returns; for example -7 becomes -1.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

class TestTextFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparesWithoutCaseOrAccents_data();
    void comparesWithoutCaseOrAccents();
    void sortsNamesInSql();
    void uniqueIndexFoldsCaseAndAccents();
    void convertsCase_data();
    void convertsCase();
};

// Each row gives two texts and the expected sign of left against right. Equal rows fold case and
// accents, Greek included. Ordering rows treat eñe as its own letter between n and o ("nz" < "ña"
// < "oa", "año" > "ano"), ignore accents when ordering ("álvaro" before "Bravo"), put a prefix and
// empty text first, and keep distinct Hangul syllables apart.
void TestTextFunctions::comparesWithoutCaseOrAccents_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("expected");

    QTest::newRow("ascii case") << "Bank"
                                << "bANK" << 0;
    QTest::newRow("accent and case") << "Perú"
                                     << "PERU" << 0;
    QTest::newRow("grave circumflex diaeresis") << "àâä"
                                                << "AAA" << 0;
    QTest::newRow("cedilla") << "Çà"
                             << "ca" << 0;
    QTest::newRow("eñe both cases") << "Ñandú"
                                    << "ñANDU" << 0;
    // Built from raw UTF-8 bytes so the left text carries the decomposed form the row name refers
    // to, while the right text is written directly; the two must still compare equal.
    QTest::newRow("decomposed accent") << QString::fromUtf8("Pe\x72u\xcc\x81") << "perú" << 0;
    QTest::newRow("n before eñe") << "nz"
                                  << "ña" << -1;
    QTest::newRow("eñe before o") << "ñz"
                                  << "oa" << -1;
    QTest::newRow("nube before ñu") << "nube"
                                    << "ñu" << -1;
    QTest::newRow("eñe is not n") << "año"
                                  << "ano" << 1;
    QTest::newRow("accent ignored in order") << "álvaro"
                                             << "Bravo" << -1;
    QTest::newRow("prefix first") << "abc"
                                  << "ABCD" << -1;
    QTest::newRow("empty texts") << ""
                                 << "" << 0;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    // Digits are compared as characters, not as numbers, so "10" sorts before "9".
    QTest::newRow("digits") << "10"
                            << "9" << -1;
    QTest::newRow("hangul syllables differ") << "가"
                                             << "각" << -1;
    QTest::newRow("greek case") << "ΣΟΦΊΑ"
                                << "σοφια" << 0;
}

void TestTextFunctions::comparesWithoutCaseOrAccents() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, expected);
    // compareNocase is called on UTF-8 byte arrays, not on QStrings.
    const QByteArray a = left.toUtf8();
    const QByteArray b = right.toUtf8();
    // Swapping the arguments must flip the sign; for equal rows -0 is 0, so both directions must
    // return zero.
    QCOMPARE(sign(compareNocase(a, b)), expected);
    QCOMPARE(sign(compareNocase(b, a)), -expected);
}

// The same rules apply through SQL: NULL comes first in an ascending sort, accents are ignored
// ("álvaro" before "Bravo"), "Nube" and "nz" come before the eñe words, and those come before
// "oso".
void TestTextFunctions::sortsNamesInSql() {
    auto db = openWithTextFunctions();
    QVERIFY(db);
    QCOMPARE(exec(db.get(), QStringLiteral("CREATE TABLE t (s TEXT);"
                                           "INSERT INTO t VALUES ('oso'), ('ñu'), ('Nube'),"
                                           " ('Bravo'), ('álvaro'), ('Ñandú'), ('nz'), (NULL);")),
             SQLITE_OK);
    QCOMPARE(column(db.get(), QStringLiteral("SELECT s FROM t ORDER BY s COLLATE TOVIK_NOCASE")),
             (QStringList{"<null>", "álvaro", "Bravo", "Nube", "nz", "Ñandú", "ñu", "oso"}));
}

// The unique index compares values through the collation, so 'PERU' and 'Perú' collide with
// 'peru', while 'España' and 'Espana' both insert because eñe is not folded to n.
void TestTextFunctions::uniqueIndexFoldsCaseAndAccents() {
    auto db = openWithTextFunctions();
    QVERIFY(db);
    QCOMPARE(exec(db.get(), QStringLiteral("CREATE TABLE BdPaises (Id INTEGER PRIMARY KEY, "
                                           "sNombre TEXT);"
                                           "CREATE UNIQUE INDEX IndNombre ON BdPaises "
                                           "(sNombre COLLATE TOVIK_NOCASE);")),
             SQLITE_OK);
    QCOMPARE(exec(db.get(), QStringLiteral("INSERT INTO BdPaises (sNombre) VALUES ('peru')")),
             SQLITE_OK);
    QCOMPARE(exec(db.get(), QStringLiteral("INSERT INTO BdPaises (sNombre) VALUES ('PERU')")),
             SQLITE_CONSTRAINT);
    QCOMPARE(exec(db.get(), QStringLiteral("INSERT INTO BdPaises (sNombre) VALUES ('Perú')")),
             SQLITE_CONSTRAINT);
    QCOMPARE(exec(db.get(), QStringLiteral("INSERT INTO BdPaises (sNombre) VALUES ('España')")),
             SQLITE_OK);
    QCOMPARE(exec(db.get(), QStringLiteral("INSERT INTO BdPaises (sNombre) VALUES ('Espana')")),
             SQLITE_OK);
    // An uppercase, accented literal finds the stored row, which comes back spelled as stored,
    // since the collation affects only comparison.
    QCOMPARE(column(db.get(), QStringLiteral("SELECT sNombre FROM BdPaises WHERE sNombre = "
                                             "'PERÚ' COLLATE TOVIK_NOCASE")),
             QStringList{QStringLiteral("peru")});
}

// SQLite's built-in upper and lower change only ASCII letters, so these rows pass only with the
// registered versions. Sharp s expands to two letters, NULL stays NULL, and an integer argument
// keeps its integer type.
void TestTextFunctions::convertsCase_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper spanish") << "upper('ñandú')"
                                   << "ÑANDÚ";
    QTest::newRow("lower spanish") << "lower('ÁRBOL Ñu')"
                                   << "árbol ñu";
    QTest::newRow("upper beyond latin-1") << "upper('łódź ü')"
                                          << "ŁÓDŹ Ü";
    QTest::newRow("upper sharp s") << "upper('straße')"
                                   << "STRASSE";
    QTest::newRow("null") << "upper(NULL)"
                          << "<null>";
    QTest::newRow("integer kept") << "lower(12)"
                                  << "integer 12";
    QTest::newRow("in a comparison") << "upper(x) = 'ÉCOLE' FROM (SELECT 'école' AS x)"
                                     << "integer 1";
}

void TestTextFunctions::convertsCase() {
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    auto db = openWithTextFunctions();
    QVERIFY(db);
    // The expression is appended after "SELECT ", so a row may bring its own FROM clause, as the
    // comparison row does.
    QCOMPARE(column(db.get(), QStringLiteral("SELECT ") + expression), QStringList{expected});
}

QTEST_GUILESS_MAIN(TestTextFunctions)
#include "tst_text_functions.moc"
