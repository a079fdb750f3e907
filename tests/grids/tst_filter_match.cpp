/*
 * Table-driven tests for grid value comparison, single filter conditions, joined filters, filter
 * display text, column summaries and the mapping of view settings to and from property maps. Each
 * *_data slot builds named rows, and QTest runs the slot of the same name once per row, reading
 * the columns back with QFETCH. Comparisons of computed values go through compareGridValues, so a
 * result of a different numeric type can still match.
 */
#include "grids/column_summary.h"
#include "grids/filter_match.h"
#include "grids/view_properties.h"

#include <QDateTime>
#include <QTest>

using namespace tovik;
using namespace tovik::grids;

// Registering these types lets them travel in QVariant, which QTest::addColumn and QFETCH need for
// table columns.
Q_DECLARE_METATYPE(tovik::grids::FilterOperator)
Q_DECLARE_METATYPE(tovik::grids::SummaryKind)
Q_DECLARE_METATYPE(tovik::grids::ViewFilter)

class TestFilterMatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compareValues_data();
    void compareValues();
    void condition_data();
    void condition();
    void filterJoin_data();
    void filterJoin();
    void displayText_data();
    void displayText();
    void summary_data();
    void summary();
    void propertiesRoundTrip();
    void badProperty_data();
    void badProperty();
};

void TestFilterMatch::compareValues_data() {
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<int>("expected");
    // Case and accents are folded, but ñ sorts as its own letter between n and o; a string on one
    // side is read as a number or date when the other side holds one, and null sorts before any
    // value.
    QTest::newRow("case ignored") << QVariant("alpha") << QVariant("ALPHA") << 0;
    QTest::newRow("accent ignored") << QVariant("Échelle") << QVariant("echelle") << 0;
    QTest::newRow("ñ after n") << QVariant("ñu") << QVariant("nz") << 1;
    QTest::newRow("ñ before o") << QVariant("ñu") << QVariant("oa") << -1;
    QTest::newRow("numbers by value") << QVariant(9) << QVariant(10) << -1;
    QTest::newRow("double and int") << QVariant(2.5) << QVariant(2) << 1;
    QTest::newRow("typed number") << QVariant(12) << QVariant("9") << 1;
    QTest::newRow("null first") << QVariant() << QVariant("a") << -1;
    QTest::newRow("nulls equal") << QVariant() << QVariant(QMetaType::fromType<QString>()) << 0;
    QTest::newRow("dates") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 0)))
                           << QVariant(QDate(2024, 1, 2)) << 1;
    QTest::newRow("typed date") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0)))
                                << QVariant("2024-01-02") << 0;
}

void TestFilterMatch::compareValues() {
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(int, expected);
    // Only the sign is checked, since any magnitude may be returned: 7 gives 1 and -3 gives -1.
    // The reversed call must give the opposite sign.
    const int order = compareGridValues(left, right);
    QCOMPARE((order > 0) - (order < 0), expected);
    const int reverse = compareGridValues(right, left);
    QCOMPARE((reverse > 0) - (reverse < 0), -expected);
}

void TestFilterMatch::condition_data() {
    QTest::addColumn<FilterOperator>("op");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    using Op = FilterOperator;
    QTest::newRow("equal ignores case")
        << Op::Equal << QVariantList{"bank"} << QVariant("Bank") << true;
    QTest::newRow("equal null") << Op::Equal << QVariantList{"Bank"} << QVariant() << false;
    QTest::newRow("not equal null") << Op::NotEqual << QVariantList{"Bank"} << QVariant() << true;
    QTest::newRow("contains folded")
        << Op::Contains << QVariantList{"CHEL"} << QVariant("Échelle") << true;
    // '%' is matched literally and a quote inside the value needs no escaping.
    QTest::newRow("contains literal percent")
        << Op::Contains << QVariantList{"%"} << QVariant("Alpha") << false;
    QTest::newRow("contains quote")
        << Op::Contains << QVariantList{"o'b"} << QVariant("Jo'Brien") << true;
    // A null value counts as not containing the text, while Equal and Greater are false on null.
    QTest::newRow("does not contain null")
        << Op::DoesNotContain << QVariantList{"x"} << QVariant() << true;
    // The accent on ú is folded, so "ndu" ends "Ñandú", but ñ never folds to n.
    QTest::newRow("begins with") << Op::BeginsWith << QVariantList{"ña"} << QVariant("Ñandú")
                                 << true;
    QTest::newRow("ñ is not n") << Op::BeginsWith << QVariantList{"na"} << QVariant("Ñandú")
                                << false;
    QTest::newRow("ends with") << Op::EndsWith << QVariantList{"ndu"} << QVariant("Ñandú") << true;
    // "10" is compared by number with 9; as text, "9" would sort after "10".
    QTest::newRow("less number") << Op::Less << QVariantList{"10"} << QVariant(9) << true;
    QTest::newRow("greater null") << Op::Greater << QVariantList{0} << QVariant() << false;
    // Between includes its upper bound, so 10 lies in 5..10.
    QTest::newRow("between inside") << Op::Between << QVariantList{5, 10} << QVariant(10) << true;
    QTest::newRow("between outside") << Op::Between << QVariantList{5, 10} << QVariant(11) << false;
    QTest::newRow("blank empty text") << Op::Blank << QVariantList{} << QVariant("") << true;
    QTest::newRow("non blank") << Op::NonBlank << QVariantList{} << QVariant("x") << true;
    QTest::newRow("in list") << Op::InList << QVariantList{"Mail", "Bank"} << QVariant("bank")
                             << true;
    QTest::newRow("not in list") << Op::InList << QVariantList{"Mail"} << QVariant("Bank") << false;
}

void TestFilterMatch::condition() {
    QFETCH(FilterOperator, op);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(matchesCondition({"f", op, values}, value), expected);
}

void TestFilterMatch::filterJoin_data() {
    QTest::addColumn<ViewFilter>("filter");
    QTest::addColumn<bool>("expected");
    const FilterCondition nameA{"Name", FilterOperator::BeginsWith, {"a"}};
    const FilterCondition bank{"Group", FilterOperator::Equal, {"Bank"}};
    QTest::newRow("and, one fails") << ViewFilter{FilterJoin::And, {nameA, bank}, true} << false;
    QTest::newRow("or, one holds") << ViewFilter{FilterJoin::Or, {nameA, bank}, true} << true;
    QTest::newRow("inactive") << ViewFilter{FilterJoin::And, {bank}, false} << true;
    QTest::newRow("empty") << ViewFilter{} << true;
}

void TestFilterMatch::filterJoin() {
    QFETCH(ViewFilter, filter);
    QFETCH(bool, expected);
    // The row returns "alpha" for Name and "Mail" for any other field, so nameA holds and bank
    // fails; an inactive filter and a default-built filter must match any row.
    const auto row = [](const QString& field) -> QVariant {
        return field == QLatin1String("Name") ? QVariant("alpha") : QVariant("Mail");
    };
    QCOMPARE(matchesFilter(filter, row), expected);
}

void TestFilterMatch::displayText_data() {
    QTest::addColumn<ViewFilter>("filter");
    QTest::addColumn<QString>("expected");
    using Op = FilterOperator;
    QTest::newRow("and") << ViewFilter{FilterJoin::And,
                                       {{"sNombre", Op::Contains, {"ab"}},
                                        {"sGrupo", Op::Equal, {"Bank"}}}}
                         << "[Name] contains 'ab' and [Group] = 'Bank'";
    QTest::newRow("or, quotes doubled")
        << ViewFilter{FilterJoin::Or, {{"sNombre", Op::Equal, {"O'Neil"}}, {"x", Op::Blank, {}}}}
        << "[Name] = 'O''Neil' or [x] is blank";
    QTest::newRow("list and numbers")
        << ViewFilter{FilterJoin::And,
                      {{"sGrupo", Op::InList, {"Bank", "Mail"}}, {"n", Op::Between, {1, 2.5}}}}
        << "[Group] in ('Bank', 'Mail') and [n] between 1 and 2.5";
    // A date-time at midnight is expected to print as the bare date, quoted like text, while
    // numbers stay unquoted.
    QTest::newRow("date") << ViewFilter{FilterJoin::And,
                                        {{"d", Op::Less, {QDateTime(QDate(2024, 5, 6), QTime())}}}}
                          << "[d] < '2024-05-06'";
}

void TestFilterMatch::displayText() {
    QFETCH(ViewFilter, filter);
    QFETCH(QString, expected);
    // Unknown fields get an empty caption, and the expected text then shows the raw field name, as
    // in [x], [n] and [d].
    const auto caption = [](const QString& field) {
        if (field == QLatin1String("sNombre"))
            return QStringLiteral("Name");
        return field == QLatin1String("sGrupo") ? QStringLiteral("Group") : QString();
    };
    QCOMPARE(filterDisplayText(filter, caption), expected);
}

void TestFilterMatch::summary_data() {
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<QVariant>("expected");
    // For the values 5, null, 10, empty string and 2, Count gives 5, or 3 when empty values are
    // ignored. Sum gives 17 as qlonglong, Min 2 and Max 10. Average gives 17/3 from the three
    // numbers, even with ignoreEmpty false.
    QTest::newRow("count all") << SummaryKind::Count << false << QVariant(5);
    QTest::newRow("count non-empty") << SummaryKind::Count << true << QVariant(3);
    QTest::newRow("sum") << SummaryKind::Sum << false << QVariant(qlonglong(17));
    QTest::newRow("min") << SummaryKind::Min << false << QVariant(2);
    QTest::newRow("max") << SummaryKind::Max << false << QVariant(10);
    QTest::newRow("average") << SummaryKind::Average << false << QVariant(17.0 / 3);
}

void TestFilterMatch::summary() {
    QFETCH(SummaryKind, kind);
    QFETCH(bool, ignoreEmpty);
    QFETCH(QVariant, expected);
    const QVariantList values = {5, QVariant(), 10, QString(), 2};
    const QVariant result = computeSummary(kind, values, ignoreEmpty);
    QCOMPARE(compareGridValues(result, expected), 0);
    // A sum over values that hold no number yields null rather than zero.
    QVERIFY(computeSummary(SummaryKind::Sum, {QVariant(), "text"}, false).isNull());
}

void TestFilterMatch::propertiesRoundTrip() {
    ViewSettings settings;
    settings.indicator = false;
    settings.gridLines = GridLines::Horizontal;
    settings.previewField = "mNotas";
    settings.cellTextMaxLineCount = 4;
    const QMap<QString, QString> written = settingsToProperties(settings, ViewKind::Table);
    QCOMPARE(written.value("Indicator"), QStringLiteral("false"));
    // GridLines::Horizontal is expected as its numeric text "3".
    QCOMPARE(written.value("GridLines"), QStringLiteral("3"));
    const Result<ViewSettings> read = settingsFromProperties({}, written, ViewKind::Table);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(*read, settings);
    // A property outside a kind's scope is neither written nor read.
    QVERIFY(!settingsToProperties(settings, ViewKind::Card).contains("Indicator"));
    const Result<ViewSettings> card =
        settingsFromProperties({}, {{"Indicator", "false"}}, ViewKind::Card);
    QVERIFY(card.ok());
    // Indicator is out of scope for the Card kind, so reading "false" for it has no effect and the
    // value stays true.
    QCOMPARE(card->indicator, true);
}

// Each row holds one value that cannot be parsed: a non-boolean, a non-number and a GridLines
// value out of range. Reading must fail with a message that names the property.
void TestFilterMatch::badProperty_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("boolean") << "Indicator"
                             << "maybe";
    QTest::newRow("number") << "CellTextMaxLineCount"
                            << "ten";
    QTest::newRow("grid lines range") << "GridLines"
                                      << "7";
}

void TestFilterMatch::badProperty() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    const Result<ViewSettings> read = settingsFromProperties({}, {{name, value}}, ViewKind::Table);
    QVERIFY(!read.ok());
    QVERIFY(read.message().contains(name));
}

// No widgets are created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFilterMatch)
#include "tst_filter_match.moc"
