/*
 * Checks the SQL-text helpers against fixed examples: combining filters, writing date and
 * date-time literals, finding the FROM table and the WHERE and ORDER BY lines, naming the table
 * and where clause of a data set, and naming field types. Each slot ending in _data declares
 * columns and adds named rows. QTest then runs the slot of the same name without the suffix once
 * per row, and that slot reads the row back with QFETCH. namesDataSetTables builds its engine
 * objects in order, since a Database takes a Session and a Query or Table takes a Database.
 */
#include "data/sql_text.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include <QTest>

using namespace tovik;

class TestSqlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down Combinar_Filtros. Each side is wrapped in parentheses and the two are
    // joined by "and". An empty combined text becomes the filter alone, and a blank filter leaves
    // combined unchanged. A pair that already encloses all of combined, as in "(a = 1)", is not
    // doubled, while "(a = 1) or (b = 2)" closes its first pair early and so is wrapped again.
    void combinesFilters_data() {
        QTest::addColumn<QString>("combined");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outer pair dropped") << "(a = 1)"
                                            << "b = 2"
                                            << "(a = 1) and (b = 2)";
        QTest::newRow("empty combined") << ""
                                        << "b = 2"
                                        << "b = 2";
        QTest::newRow("blank filter") << "(a = 1)"
                                      << "   "
                                      << "(a = 1)";
        QTest::newRow("plain combined") << "a = 1"
                                        << "b = 2"
                                        << "(a = 1) and (b = 2)";
        QTest::newRow("twice") << "(a = 1) and (b = 2)"
                               << "c = 3"
                               << "((a = 1) and (b = 2)) and (c = 3)";
        QTest::newRow("pair not enclosing") << "(a = 1) or (b = 2)"
                                            << "c = 3"
                                            << "((a = 1) or (b = 2)) and (c = 3)";
        QTest::newRow("nested outer pair") << "((a = 1) or (b = 2))"
                                           << "c = 3"
                                           << "((a = 1) or (b = 2)) and (c = 3)";
        QTest::newRow("parenthesis in a literal") << "(s = ')') or (t = '(')"
                                                  << "c = 3"
                                                  << "((s = ')') or (t = '(')) and (c = 3)";
        // Parentheses inside single-quoted literals are skipped when matching, so in "(s = 'a) or
        // (b')" the first parenthesis matches the last one, and the text counts as already
        // enclosed.
        QTest::newRow("literal inside the pair") << "(s = 'a) or (b')"
                                                 << "c = 3"
                                                 << "(s = 'a) or (b') and (c = 3)";
        // Double-quoted names are skipped the same way, so the ")" inside "x)" does not close the
        // first pair.
        QTest::newRow("quoted name") << "(\"x)\" = 1) or (b = 2)"
                                     << "c = 3"
                                     << "((\"x)\" = 1) or (b = 2)) and (c = 3)";
        // An extra closing parenthesis means no pair encloses the whole text, so it is wrapped as
        // it stands, still unbalanced.
        QTest::newRow("unbalanced") << "(a = 1))"
                                    << "c = 3"
                                    << "((a = 1))) and (c = 3)";
    }
    // Combinar_Filtros takes the filter first and changes combined in place, so combined is
    // compared after the call.
    void combinesFilters() {
        QFETCH(QString, combined);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        Combinar_Filtros(filter, combined);
        QCOMPARE(combined, expected);
    }

    // Dates are written year-month-day with a four-digit year, so 999 gives 0999. Date-times add a
    // 12-hour clock with lowercase am or pm: hour 0 shows as 12 am, hour 12 as 12 pm and hour 13
    // as 01 pm.
    void writesDateLiterals_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)) << "2024-03-05"
                                   << "2024-03-05 01:04:05 pm";
        QTest::newRow("midnight") << QDateTime(QDate(2018, 9, 24), QTime(0, 0, 0)) << "2018-09-24"
                                  << "2018-09-24 12:00:00 am";
        QTest::newRow("noon") << QDateTime(QDate(999, 12, 1), QTime(12, 30, 59)) << "0999-12-01"
                              << "0999-12-01 12:30:59 pm";
        QTest::newRow("morning") << QDateTime(QDate(2000, 1, 31), QTime(11, 59, 59)) << "2000-01-31"
                                 << "2000-01-31 11:59:59 am";
    }
    void writesDateLiterals() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QCOMPARE(Fecha_SQL(moment.date()), date);
        QCOMPARE(Fecha_Hora_SQL(moment), dateTime);
    }

    // Tabla_From returns the word after from in lower case, also when that word starts the next
    // line, and keeps the quotes and backslashes of an in-memory name. Linea_Where and
    // Linea_Order_By give the zero-based index of the line that begins with the keyword, ignoring
    // leading spaces and case, or -1. A where later on the from line, a line starting "wherever"
    // and a field such as sFromage are not matched.
    void findsTableAndLines_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("orderBy");
        QTest::newRow("three lines")
            << QStringList{"select * from BdPpal", "  WHERE pGrupo = 1", "Order By sNombre"}
            << "bdppal" << 1 << 2;
        QTest::newRow("name ends the line")
            << QStringList{"select Id from", "BdGrupos", "where x = 1"} << "bdgrupos" << 2 << -1;
        QTest::newRow("memory") << QStringList{"select * from \"\\memory\\BdAux\" where a = 1"}
                                << "\"\\memory\\bdaux\"" << -1 << -1;
        QTest::newRow("no from") << QStringList{"select 1", "wherever"} << "" << -1 << -1;
        QTest::newRow("field named like from")
            << QStringList{"select sFromage from BdPpal"} << "bdppal" << -1 << -1;
    }
    void findsTableAndLines() {
        QFETCH(QStringList, sql);
        QFETCH(QString, from);
        QFETCH(int, where);
        QFETCH(int, orderBy);
        QCOMPARE(Tabla_From(sql), from);
        QCOMPARE(Linea_Where(sql), where);
        QCOMPARE(Linea_Order_By(sql), orderBy);
    }

    // Unlike Tabla_From, Nombre_Tabla_DataSet keeps the table name's case, and for select into it
    // returns the into target, not the table after from. Clausula_Where returns the rest of the
    // where line, leaving a literal 'where ' inside it untouched, and an empty string when there
    // is no where.
    void namesDataSetTables() {
        engine::Session session;
        engine::Database db(session, "DbBds", ".");
        engine::Query query(db);
        query.objectName = "QryPpal";
        query.setSql(
            QStringList{"select * from BdPpal", "Where fPrueba = True and sNombre = 'where '"});
        QCOMPARE(Nombre_Tabla_DataSet(query), QStringLiteral("BdPpal"));
        QCOMPARE(Clausula_Where(query), QStringLiteral("fPrueba = True and sNombre = 'where '"));
        query.setSql(QString("select * into \"\\memory\\BdPpal\" from BdPpal"));
        QCOMPARE(Nombre_Tabla_DataSet(query), QStringLiteral("\"\\memory\\BdPpal\""));
        QCOMPARE(Clausula_Where(query), QString());

        engine::Table table(db, "BdPpal.dat");
        QCOMPARE(Nombre_Tabla_DataSet(table), QStringLiteral("BdPpal"));
        QCOMPARE(Clausula_Where(table), QString());
        engine::Database memory(session, "xMemory", ".");
        engine::Table inMemory(memory, "BdAux");
        QCOMPARE(Nombre_Tabla_DataSet(inMemory), QStringLiteral("\"\\memory\\BdAux\""));
        engine::Database far(session, "abMEMORY", ".");
        engine::Table notMemory(far, "BdAux");
        QCOMPARE(Nombre_Tabla_DataSet(notMemory), QStringLiteral("BdAux"));
    }

    // Field types go into an int column and are cast back in the test slot. The row with 99
    // expects Unknown.
    void namesFieldTypes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        using engine::FieldType;
        QTest::newRow("auto") << int(FieldType::AutoInc) << "Autoincremental";
        QTest::newRow("string") << int(FieldType::String) << "String";
        QTest::newRow("date-time") << int(FieldType::DateTime) << "Date and Time";
        QTest::newRow("blob") << int(FieldType::Blob) << "Binary";
        QTest::newRow("float") << int(FieldType::Float) << "Real";
        QTest::newRow("unknown") << 99 << "Unknown";
    }
    void namesFieldTypes() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(Nombre_Tipo_Campo(static_cast<engine::FieldType>(type)), name);
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sql_text.moc"
