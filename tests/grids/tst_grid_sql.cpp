/*
 * Table-driven tests for the text builders in grid_sql. They cover literals for filter values by
 * field type, condition text from a view's filter over a field catalogue, the where and order-by
 * clauses of views, parsing of sort and field lists, a view's query state, and the count,
 * value-list and summary statements. Refusal is always checked as a Result that is not ok, never
 * as an empty string. The fixture's mainFields supplies the catalogue, in which mPasswords is
 * protected. viewWith and column build ViewLayout values for the tests.
 */
#include "grid_sql_fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_sql.h"

#include <QTest>

using namespace tovik;
using namespace tovik::grids;
using engine::FieldType;
using test::column;
using test::mainFields;
using test::viewWith;

// Declaring the metatypes lets QTest data columns carry these enums.
Q_DECLARE_METATYPE(tovik::engine::FieldType)
Q_DECLARE_METATYPE(tovik::grids::FilterOperator)

class TestGridSql : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- literals ---------------------------------------------------------------------------

    void filterValueLiterals_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("expected"); // empty: refused
        const auto row = [](const char* name, QVariant value, FieldType type, const char* sql) {
            QTest::newRow(name) << value << type << QString::fromUtf8(sql);
        };
        row("date", QDate(2024, 3, 5), FieldType::DateTime, "'2024-03-05'");
        // A date-time at midnight is written as the date alone.
        row("date-time at midnight", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), FieldType::DateTime,
            "'2024-03-05'");
        row("date-time", QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)), FieldType::DateTime,
            "'2024-03-05 13:04:05'");
        // A time on its own is written as hh:mm:ss.
        row("time only", QTime(9, 8, 7), FieldType::DateTime, "'09:08:07'");
        // Date text is trimmed before it is parsed.
        row("date text", QStringLiteral(" 2024-03-05 "), FieldType::DateTime, "'2024-03-05'");
        row("date-time text", QStringLiteral("2024-03-05 13:04:05"), FieldType::DateTime,
            "'2024-03-05 13:04:05'");
        // Time text gains seconds: "13:04" becomes "13:04:00".
        row("time text", QStringLiteral("13:04"), FieldType::DateTime, "'13:04:00'");
        row("not a date", QStringLiteral("yesterday'; drop"), FieldType::DateTime, "");
        // An impossible date is refused, not rolled over into March.
        row("impossible date", QStringLiteral("2024-02-30"), FieldType::DateTime, "");
        row("float", 1234.5, FieldType::Float, "1234.5");
        // A comma is read as the decimal separator.
        row("float text with comma", QStringLiteral("12,75"), FieldType::Float, "12.75");
        row("float text not a number", QStringLiteral("1 or 1=1"), FieldType::Float, "");
        // Text with both a comma and a point is refused rather than guessed.
        row("float text two separators", QStringLiteral("1,000.5"), FieldType::Float, "");
        row("integer", 42, FieldType::Integer, "42");
        row("integer text", QStringLiteral(" -7 "), FieldType::Integer, "-7");
        // A float becomes an integer literal only when it has no fraction, so 3.0 gives 3 and 3.5
        // is refused.
        row("integer from whole float", 3.0, FieldType::Integer, "3");
        row("integer from fraction", 3.5, FieldType::Integer, "");
        row("integer text not a number", QStringLiteral("7; delete from BdPpal"),
            FieldType::Integer, "");
        row("auto-increment", qlonglong(9), FieldType::AutoInc, "9");
        // Booleans are written as True and False; text is accepted only if it names one of them.
        row("boolean", true, FieldType::Boolean, "True");
        row("boolean text", QStringLiteral("false"), FieldType::Boolean, "False");
        row("boolean nonsense", QStringLiteral("maybe"), FieldType::Boolean, "");
        // Quotes inside strings are doubled.
        row("string", QStringLiteral("O'Brien"), FieldType::String, "'O''Brien'");
        // Line breaks leave the quotes and are joined as #13 and #10 codes, in the order they
        // appear.
        row("string CR LF", QStringLiteral("a\r\nb"), FieldType::String, "'a'+#13+#10+'b'");
        row("string LF CR", QStringLiteral("a\n\rb"), FieldType::String, "'a'+#10+#13+'b'");
        row("string lone CR and LF", QStringLiteral("a\rb\nc"), FieldType::Memo,
            "'a'+#13+'b'+#10+'c'");
        // A null value gives NULL for any type; blob fields take no literal at all.
        row("null", QVariant(), FieldType::String, "NULL");
        row("blob", QStringLiteral("x"), FieldType::Blob, "");
    }
    void filterValueLiterals() {
        QFETCH(QVariant, value);
        QFETCH(FieldType, type);
        QFETCH(QString, expected);
        const Result<QString> literal = Callback_Valor_Filtro(value, type);
        if (expected.isEmpty()) {
            // On an unexpected success, the message shows the literal that was produced.
            QVERIFY2(!literal.ok(), qPrintable(literal.ok() ? *literal : QString()));
            return;
        }
        QVERIFY2(literal.ok(), qPrintable(literal.message()));
        QCOMPARE(*literal, expected);
    }

    // ---- filter text ------------------------------------------------------------------------

    void filterConditions_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<FilterOperator>("op");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected"); // empty: refused
        using O = FilterOperator;
        const auto row = [](const char* name, const char* field, O op, QVariantList values,
                            const char* sql) {
            QTest::newRow(name) << QString::fromUtf8(field) << op << values
                                << QString::fromUtf8(sql);
        };
        // The field name is matched without regard to case and written as the catalogue spells it.
        row("equal", "snombre", O::Equal, {QStringLiteral("A")}, "sNombre = 'A'");
        row("not equal", "pGrupo", O::NotEqual, {2}, "pGrupo <> 2");
        row("less", "pGrupo", O::Less, {2}, "pGrupo < 2");
        row("at most", "FechaModif", O::LessOrEqual, {QDate(2020, 1, 2)},
            "FechaModif <= '2020-01-02'");
        // Equal on a plain date becomes a half-open range over that day.
        row("on a day", "FechaModif", O::Equal, {QDate(2020, 1, 2)},
            "(FechaModif >= '2020-01-02' and FechaModif < '2020-01-03')");
        // The next day is computed as a date, so 2020-12-31 ends at 2021-01-01.
        row("not on a day", "FechaModif", O::NotEqual, {QDate(2020, 12, 31)},
            "not (FechaModif >= '2020-12-31' and FechaModif < '2021-01-01')");
        // A date-time with a time of day is compared exactly.
        row("at a moment", "FechaModif", O::Equal, {QDateTime(QDate(2020, 1, 2), QTime(8, 0))},
            "FechaModif = '2020-01-02 08:00:00'");
        // A list mixing days and moments is ORed term by term, each written as its single-value
        // form.
        row("days in a list", "FechaModif", O::InList,
            {QDate(2020, 1, 2), QDateTime(QDate(2020, 1, 3), QTime(8, 0))},
            "((FechaModif >= '2020-01-02' and FechaModif < '2020-01-03') or "
            "FechaModif = '2020-01-03 08:00:00')");
        // Text for a float field goes through the float literal rules.
        row("more", "nPrecio", O::Greater, {QStringLiteral("1,5")}, "nPrecio > 1.5");
        row("at least", "pGrupo", O::GreaterOrEqual, {1}, "pGrupo >= 1");
        // %, _ and backslash in the value are escaped with a backslash, and the quote is doubled.
        // The value is then wrapped in % and compared case-insensitively through upper on both
        // sides.
        row("contains", "sNombre", O::Contains, {QStringLiteral("50%_a\\b'")},
            "upper(sNombre) LIKE upper('%50\\%\\_a\\\\b''%') ESCAPE '\\'");
        row("does not contain", "sNombre", O::DoesNotContain, {QStringLiteral("x")},
            "not (upper(sNombre) LIKE upper('%x%') ESCAPE '\\')");
        row("begins", "sNombre", O::BeginsWith, {QStringLiteral("Ab")},
            "upper(sNombre) LIKE upper('Ab%') ESCAPE '\\'");
        row("ends", "mNotas", O::EndsWith, {QStringLiteral("z")},
            "upper(mNotas) LIKE upper('%z') ESCAPE '\\'");
        // Blank means null or empty text; non-blank needs both to be false.
        row("blank", "mNotas", O::Blank, {}, "(mNotas = NULL or mNotas = '')");
        row("not blank", "sNombre", O::NonBlank, {}, "(sNombre <> NULL and sNombre <> '')");
        // Between is inclusive at both ends.
        row("between", "pGrupo", O::Between, {1, 3}, "(pGrupo >= 1 and pGrupo <= 3)");
        row("in list", "pGrupo", O::InList, {1, 2, 5}, "pGrupo in (1, 2, 5)");
        // A value that cannot be a literal of the field's type refuses the whole condition.
        row("number typed as text", "pGrupo", O::Equal, {QStringLiteral("1 or 1=1")}, "");
        // A field that is not in the catalogue is refused.
        row("unknown field", "sNombre; drop table BdPpal", O::Equal, {1}, "");
        // The operator fixes how many values are needed: one for Equal, two for Between, at least
        // one for InList, and a non-null value for Contains.
        row("no value", "pGrupo", O::Equal, {}, "");
        row("two values for one", "pGrupo", O::Equal, {1, 2}, "");
        row("between one value", "pGrupo", O::Between, {1}, "");
        row("empty list", "pGrupo", O::InList, {}, "");
        row("contains nothing", "sNombre", O::Contains, {QVariant()}, "");
    }
    void filterConditions() {
        QFETCH(QString, field);
        QFETCH(FilterOperator, op);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        const ViewLayout view = viewWith({{field, op, values}});
        const Result<QString> text = viewFilterText(view.filter, mainFields());
        if (expected.isEmpty()) {
            QVERIFY(!text.ok());
            return;
        }
        QVERIFY2(text.ok(), qPrintable(text.message()));
        QCOMPARE(*text, expected);
    }

    // Conditions on protected fields are dropped silently rather than refused. An Or join wraps
    // the whole text in parentheses, while And leaves it bare, and an inactive filter gives empty
    // text.
    void filterJoinsAndSkips() {
        ViewLayout view = viewWith(
            {{QStringLiteral("pGrupo"), FilterOperator::Equal, {1}},
             {QStringLiteral("mPasswords"), FilterOperator::Contains, {QStringLiteral("secret")}},
             {QStringLiteral("sNombre"), FilterOperator::Blank, {}}},
            FilterJoin::Or);
        QCOMPARE(*viewFilterText(view.filter, mainFields()),
                 QStringLiteral("(pGrupo = 1 or (sNombre = NULL or sNombre = ''))"));
        view.filter.join = FilterJoin::And;
        QCOMPARE(*viewFilterText(view.filter, mainFields()),
                 QStringLiteral("pGrupo = 1 and (sNombre = NULL or sNombre = '')"));

        // A field the caller marks is protected as mPasswords is.
        FieldCatalogue fields = mainFields();
        // "SNOMBRE" matches sNombre without regard to case, so that condition is dropped too and
        // only pGrupo = 1 remains.
        fields.markProtected(QStringLiteral("SNOMBRE"));
        QCOMPARE(*viewFilterText(view.filter, fields), QStringLiteral("pGrupo = 1"));

        view.filter.active = false;
        QCOMPARE(*viewFilterText(view.filter, mainFields()), QString());
    }

    void whereOfAView_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("expected");
        // A value containing "where" is kept as is; only a leading keyword is ever stripped.
        QTest::newRow("filter alone") << "Somewhere else" << false << "sNombre = 'Somewhere else'";
        QTest::newRow("where inside a value stays")
            << "where is it" << false << "sNombre = 'where is it'";
        // The master link comes first, ANDed with the filter, and its field "pgrupo" is spelled as
        // in the catalogue.
        QTest::newRow("detail then filter") << "x" << true << "pGrupo = 7 and sNombre = 'x'";
    }
    void whereOfAView() {
        QFETCH(QString, value);
        QFETCH(bool, detail);
        QFETCH(QString, expected);
        const ViewLayout view =
            viewWith({{QStringLiteral("sNombre"), FilterOperator::Equal, {value}}});
        const std::optional<DetailLink> link =
            detail ? std::optional(DetailLink{QStringLiteral("pgrupo"), QStringLiteral("7")})
                   : std::nullopt;
        const Result<QString> where = Where_Vista(&view, mainFields(), link);
        QVERIFY2(where.ok(), qPrintable(where.message()));
        QCOMPARE(*where, expected);
    }

    void whereEdges() {
        // A null view and a view with no conditions both give empty text.
        QCOMPARE(*Where_Vista(nullptr, mainFields()), QString());
        const ViewLayout empty = viewWith({});
        QCOMPARE(*Where_Vista(&empty, mainFields()), QString());
        // A master value that is not of the key's type is refused, not pasted.
        QVERIFY(!Where_Vista(&empty, mainFields(),
                             DetailLink{QStringLiteral("pGrupo"), QStringLiteral("1) or (1=1")})
                     .ok());
        // A link field that is not in the catalogue is refused.
        QVERIFY(!Where_Vista(&empty, mainFields(), DetailLink{QStringLiteral("pNada"), 1}).ok());
        // Only a leading where is removed, in any case; leading spaces stay, so "  where a = 1"
        // becomes "  a = 1".
        QCOMPARE(withoutLeadingWhere(QStringLiteral("WHERE a = 1")), QStringLiteral("a = 1"));
        QCOMPARE(withoutLeadingWhere(QStringLiteral("  where a = 1")), QStringLiteral("  a = 1"));
        QCOMPARE(withoutLeadingWhere(QStringLiteral("a = 'Somewhere else'")),
                 QStringLiteral("a = 'Somewhere else'"));
    }

    // ---- order ----------------------------------------------------------------------------

    void sortLists() {
        // Items are split on ';', trimmed, and empty ones are dropped. An uppercase first letter
        // means ascending and anything else descending, so "SNombre" and "Ñu" ascend while
        // "fechaModif", "_x" and "9a" descend.
        QCOMPARE(parseDefaultSortList(QStringLiteral(" SNombre ; fechaModif;;Ñu; _x ;9a")),
                 (QList<SortItem>{{QStringLiteral("SNombre"), SortOrder::Ascending},
                                  {QStringLiteral("fechaModif"), SortOrder::Descending},
                                  {QStringLiteral("Ñu"), SortOrder::Ascending},
                                  {QStringLiteral("_x"), SortOrder::Descending},
                                  {QStringLiteral("9a"), SortOrder::Descending}}));
        // Blank items are skipped.
        QCOMPARE(parseFieldList(QStringLiteral("sNombre; ;mNotas;")),
                 (QStringList{QStringLiteral("sNombre"), QStringLiteral("mNotas")}));
        // With no default list, the searchable list is used; "sNombre" starts in lowercase, so it
        // sorts descending.
        QCOMPARE(defaultSortOrder(QString(), QStringLiteral("sNombre")).first().order,
                 SortOrder::Descending);
        // A default list that is given wins over the searchable list.
        QCOMPARE(
            defaultSortOrder(QStringLiteral("Id"), QStringLiteral("sNombre")).first().fieldName,
            QStringLiteral("Id"));
    }

    // A card view is ordered by the default list, with names spelled as the view's columns have
    // them and direction taken from the first letter.
    void orderOfACardView() {
        ViewLayout card;
        card.kind = ViewKind::Card;
        card.columns = {column(QStringLiteral("sNombre")), column(QStringLiteral("FechaModif"))};
        QCOMPARE(OrderBy_Vista(&card, QStringLiteral("SNombre;fechaModif")),
                 QStringLiteral("sNombre ASC, FechaModif DESC"));
        // A name without a column stays as listed; one that is no field name is left out.
        QCOMPARE(OrderBy_Vista(&card, QStringLiteral("Otro; x desc--;")),
                 QStringLiteral("Otro ASC"));
        QCOMPARE(OrderBy_Vista(nullptr, QStringLiteral("SNombre")), QString());
    }

    // A table view ignores the default list and orders by its sorted columns, in sortIndex order:
    // FechaModif at index 0, then sNombre at index 1. The column whose name is not a field name is
    // left out.
    void orderOfATableView() {
        ViewLayout table;
        table.columns = {column(QStringLiteral("sNombre"), SortOrder::Ascending, 1),
                         column(QStringLiteral("pGrupo")),
                         column(QStringLiteral("FechaModif"), SortOrder::Descending, 0),
                         column(QStringLiteral("x; drop"), SortOrder::Ascending, 2)};
        QCOMPARE(OrderBy_Vista(&table, QStringLiteral("Ignored")),
                 QStringLiteral("FechaModif DESC, sNombre ASC"));
        table.columns = {column(QStringLiteral("pGrupo"))};
        // No sorted column gives empty text.
        QCOMPARE(OrderBy_Vista(&table, QStringLiteral("Ignored")), QString());
    }

    // The third argument becomes gridMode, and cardView follows the view kind.
    void queryStateOfAView() {
        ViewLayout card = viewWith({{QStringLiteral("pGrupo"), FilterOperator::Equal, {2}}});
        card.kind = ViewKind::Card;
        card.columns = {column(QStringLiteral("sNombre"), SortOrder::Descending, 0)};
        const Result<GridQuery> fromCard = gridQueryOf(card, mainFields(), true);
        QVERIFY(fromCard.ok());
        QVERIFY(fromCard->gridMode && fromCard->cardView);
        // The card's order comes out as ASC even though its column is set to Descending; the table
        // built from the same columns below gives DESC.
        QCOMPARE(fromCard->orderBy, QStringLiteral("sNombre ASC"));
        QCOMPARE(fromCard->viewFilter, QStringLiteral("pGrupo = 2"));

        ViewLayout table = card;
        table.kind = ViewKind::Table;
        const Result<GridQuery> fromTable = gridQueryOf(table, mainFields(), false);
        QVERIFY(!fromTable->gridMode && !fromTable->cardView);
        QCOMPARE(fromTable->orderBy, QStringLiteral("sNombre DESC"));

        // A value that is not an integer for pGrupo makes the whole query state fail.
        table.filter.conditions.first().values = {QStringLiteral("two")};
        QVERIFY(!gridQueryOf(table, mainFields(), true).ok());
    }

    // ---- statements --------------------------------------------------------------------------

    void statementTexts() {
        // Statements are lists of lines: the select into the memory table, then a where line only
        // when the condition is not blank.
        QCOMPARE(countStatement(QStringLiteral("BdPpal"), QStringLiteral("pGrupo = 1")),
                 (QStringList{QStringLiteral("select count(*) into \"\\memory\\Bd\" from BdPpal"),
                              QStringLiteral("where pGrupo = 1")}));
        QCOMPARE(countStatement(QStringLiteral("BdPpal"), QStringLiteral("  ")).size(), 1);

        engine::Field name;
        name.name = QStringLiteral("sNombre");
        // Ordinary fields list DISTINCT values; a memo field is selected without DISTINCT, which
        // leaves two spaces in the text.
        QCOMPARE(valueListStatement(name, QStringLiteral("BdPpal"), QString()),
                 QStringList{QStringLiteral("Select DISTINCT sNombre into \"\\memory\\Bd\" from "
                                            "BdPpal")});
        engine::Field notes;
        notes.name = QStringLiteral("mNotas");
        notes.type = FieldType::Memo;
        QCOMPARE(valueListStatement(notes, QStringLiteral("BdPpal"), QStringLiteral("a = 1")),
                 (QStringList{QStringLiteral("Select  mNotas into \"\\memory\\Bd\" from BdPpal"),
                              QStringLiteral("where a = 1")}));
        engine::Field group;
        group.name = QStringLiteral("sGrupo");
        group.kind = engine::FieldKind::Lookup;
        group.keyField = QStringLiteral("pGrupo");
        group.lookupTable = QStringLiteral("BdGrupos");
        group.lookupKeyField = QStringLiteral("Id");
        group.lookupResultField = QStringLiteral("sNombre");
        // A lookup field lists its key with the looked-up result through a left outer join on the
        // lookup table.
        QCOMPARE(valueListStatement(group, QStringLiteral("BdPpal"), QString()),
                 QStringList{QStringLiteral("select DISTINCT a.pGrupo, b.sNombre into "
                                            "\"\\memory\\Bd\" from BdPpal as a left outer join "
                                            "BdGrupos as b on (a.pGrupo = b.Id)")});
    }

    // Count is written as Count(*), Sum as SUM and Average as AVG. Items of kind None, on a
    // calculated field or on a protected field are left out of the select. computed lists the item
    // indices that were kept: 0, 1, 4 and 6.
    void summaryStatementTexts() {
        FieldCatalogue fields = mainFields();
        engine::Field calculated;
        calculated.name = QStringLiteral("nCalc");
        calculated.type = FieldType::Integer;
        calculated.kind = engine::FieldKind::Calculated;
        fields.add(calculated);
        const QList<SummaryItem> items = {{SummaryKind::Count, QStringLiteral("sNombre")},
                                          {SummaryKind::Sum, QStringLiteral("pGrupo")},
                                          {SummaryKind::None, QStringLiteral("pGrupo")},
                                          {SummaryKind::Max, QStringLiteral("nCalc")},
                                          {SummaryKind::Average, QStringLiteral("nPrecio")},
                                          {SummaryKind::Min, QStringLiteral("mPasswords")},
                                          {SummaryKind::Count, QStringLiteral("mNotas")}};
        const SummaryStatements plain =
            summaryStatements(items, fields, QStringLiteral("BdPpal"), QString(), false);
        QCOMPARE(plain.base,
                 QStringList{QStringLiteral("Select Count(*), SUM(pGrupo), AVG(nPrecio), Count(*) "
                                            "into \"\\memory\\Bd\" from BdPpal")});
        QCOMPARE(plain.computed, (QList<int>{0, 1, 4, 6}));
        QVERIFY(plain.counts.isEmpty());

        // With the last argument true, each Count gets its own statement that excludes nulls of
        // its field; counts pairs each one with its item index, here 0 and 6.
        const SummaryStatements ignoring = summaryStatements(
            items, fields, QStringLiteral("BdPpal"), QStringLiteral("pGrupo = 1"), true);
        QCOMPARE(ignoring.base.last(), QStringLiteral("where pGrupo = 1"));
        QCOMPARE(ignoring.counts.size(), 2);
        QCOMPARE(ignoring.counts.at(0).first, 0);
        // With a view condition, the null test is ANDed on and both parts are parenthesised.
        QCOMPARE(ignoring.counts.at(0).second,
                 (QStringList{QStringLiteral("Select Count(*) into \"\\memory\\Bd\" from BdPpal"),
                              QStringLiteral("where (pGrupo = 1) and (sNombre <> NULL)")}));
        const SummaryStatements alone =
            summaryStatements(items, fields, QStringLiteral("BdPpal"), QString(), true);
        // Without a condition, the null test stands alone as the where line.
        QCOMPARE(alone.counts.at(1).second.last(), QStringLiteral("where mNotas <> NULL"));
    }
};

QTEST_GUILESS_MAIN(TestGridSql)
#include "tst_grid_sql.moc"
