/*
 * Tests for the text form of view and control layouts: an INI-like text with a "[Form.View]"
 * header, a Kind line, and then key=value sections. A deliberately awkward view, with separators,
 * line breaks, brackets, non-Latin text and typed filter values, must round-trip to an equal
 * layout and to identical text. Other cases pin the order and escaping of the output, check that
 * the stored field binding is read back, and check that CRLF line ends are accepted. A table of
 * single-edit corruptions must each be refused with a message that starts with a fixed prefix.
 * Control layouts round-trip with free-form named sections, and malformed ones are refused.
 */
#include "grids/layout_text.h"

#include <QTest>

using namespace tovik;
using namespace tovik::grids;

namespace {

// A view with texts that need escaping everywhere a text can go.
ViewLayout awkwardView() {
    // The view name holds a dot, which the header must escape because a dot separates the form
    // from the view.
    ViewLayout view;
    view.viewName = QStringLiteral("TableView.Main");
    view.kind = ViewKind::Banded;
    view.properties = {{QStringLiteral("Indicator"), QStringLiteral("true")},
                       {QStringLiteral("PreviewField"), QStringLiteral("mNotas")},
                       {QStringLiteral("CellTextMaxLineCount"), QStringLiteral("10")},
                       {QStringLiteral("Odd=key"), QStringLiteral("[x]\\y")}};
    ColumnLayout name;
    name.name = QStringLiteral("ColName");
    name.fieldName = QStringLiteral("sNombre");
    // The caption packs a quote, an equals sign, CRLF and brackets into one value, so each must be
    // escaped and restored.
    name.caption = QStringLiteral("Name = \"first\"\r\nsecond [line]");
    name.width = 240;
    name.position = 1;
    // Centre is written as Alignment=2 and the Right footer as FooterAlignmentHorz=1; later cases
    // search for these texts.
    name.alignment = HorizontalAlignment::Centre;
    name.footerAlignment = HorizontalAlignment::Right;
    name.sortOrder = SortOrder::Descending;
    name.sortIndex = 0;
    name.footerSummary = SummaryKind::Count;
    ColumnLayout date;
    date.name = QStringLiteral("ColDate");
    date.fieldName = QStringLiteral("FechaModif");
    // The caption mixes Latin-1, CJK, a character outside the Basic Multilingual Plane (a
    // surrogate pair in QString), a tab and a control character.
    date.caption = QStringLiteral("Ñandú \u4e2d\u6587 \U0001F511\ttab\x01");
    // Written as Visible=false, which the bad-boolean case edits.
    date.visible = false;
    date.groupIndex = 0;
    date.footerSummary = SummaryKind::Max;
    view.columns = {name, date};
    view.filter.join = FilterJoin::Or;
    view.filter.active = false;
    // The filter values cover escaped text, a leap day, a date-time with milliseconds, an integer
    // too wide for 32 bits, a double, a bool, a null QVariant, a time, and an operator with no
    // values.
    view.filter.conditions = {
        {QStringLiteral("sNombre"),
         FilterOperator::Contains,
         {QStringLiteral("50% off_\\ 'q'\r\n[=]")}},
        {QStringLiteral("FechaModif"),
         FilterOperator::Between,
         {QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(13, 5, 7, 250))}},
        {QStringLiteral("pGrupo"),
         FilterOperator::InList,
         {1, qlonglong(1) << 40, 2.5, true, QVariant(), QTime(7, 8, 9)}},
        {QStringLiteral("mNotas"), FilterOperator::Blank, {}},
    };
    return view;
}

QString sampleText() {
    // The form name FormX makes the header "[FormX.TableView\.Main]"; the damaged-text table edits
    // this exact text.
    return serialiseViewLayout(QStringLiteral("FormX"), awkwardView());
}

} // namespace

class TestLayoutText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewLayoutRoundTrips() {
        const ViewLayout view = awkwardView();
        // The form name holds a dot and a slash, which must survive as the form part of the
        // header.
        const QString text = serialiseViewLayout(QStringLiteral("Form.With/Odd"), view);
        const auto parsed = parseViewLayout(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
        QCOMPARE(parsed->formName, QStringLiteral("Form.With/Odd"));
        QCOMPARE(parsed->layout.viewName, view.viewName);
        // Parts are compared before the whole, so a failure shows which part differs.
        QCOMPARE(parsed->layout.columns, view.columns);
        QCOMPARE(parsed->layout.properties, view.properties);
        QCOMPARE(parsed->layout.filter, view.filter);
        QCOMPARE(parsed->layout, view);
        // Serialising the parsed layout must give back identical text, so the output has one fixed
        // form for a given layout.
        QCOMPARE(serialiseViewLayout(parsed->formName, parsed->layout), text);
    }

    void headerNamesWindowAndViewAndColumnsFollowInDesignOrder() {
        const QString text = sampleText();
        QVERIFY(text.startsWith(QStringLiteral("[FormX.TableView\\.Main]\nKind=Banded\n")));
        // Properties by name, columns in design order with the custom properties.
        QVERIFY(text.indexOf(QStringLiteral("CellTextMaxLineCount=10")) <
                text.indexOf(QStringLiteral("Indicator=true")));
        QVERIFY(text.indexOf(QStringLiteral("Name=ColName")) <
                text.indexOf(QStringLiteral("Name=ColDate")));
        // The field binding is stored under the key NombreColumna.
        QVERIFY(text.contains(QStringLiteral("NombreColumna=sNombre\n")));
        QVERIFY(text.contains(QStringLiteral("FooterAlignmentHorz=1\n")));
        // No raw line break or section opener inside a value.
        for (const QString& line : text.split(u'\n')) {
            if (line.startsWith(u'['))
                QVERIFY2(line.endsWith(u']'), qPrintable(line));
        }
        // Every CR inside a value is escaped, so the output holds no CR at all.
        QVERIFY(!text.contains(u'\r'));
    }

    void storedFieldBindingWins() {
        QString text = sampleText();
        // Only the binding key is changed, so the parsed fieldName shows that the stored binding
        // is the one read back.
        text.replace(QStringLiteral("NombreColumna=sNombre"),
                     QStringLiteral("NombreColumna=sOther"));
        const auto parsed = parseViewLayout(text);
        QVERIFY(parsed.ok());
        QCOMPARE(parsed->layout.columns.first().fieldName, QStringLiteral("sOther"));
    }

    void damagedTextIsRefused_data() {
        QTest::addColumn<QString>("text");
        const QString good = sampleText();
        QTest::newRow("empty") << QString();
        // Cuts everything up to the second section, so the text starts at a column section with no
        // view header.
        QTest::newRow("no header") << good.mid(good.indexOf(QStringLiteral("\n[")) + 1);
        QTest::newRow("entry before any section") << QStringLiteral("Kind=Table\n") + good;
        QTest::newRow("header without a view") << QString(good).replace(
            QStringLiteral("[FormX.TableView\\.Main]"), QStringLiteral("[FormX]"));
        QTest::newRow("unknown kind")
            << QString(good).replace(QStringLiteral("Kind=Banded"), QStringLiteral("Kind=Tree"));
        QTest::newRow("bad width")
            << QString(good).replace(QStringLiteral("Width=240"), QStringLiteral("Width=2x0"));
        QTest::newRow("negative width")
            << QString(good).replace(QStringLiteral("Width=240"), QStringLiteral("Width=-5"));
        QTest::newRow("bad column count")
            << QString(good).replace(QStringLiteral("Columns=2"), QStringLiteral("Columns=two"));
        // The Columns count must match the number of column sections exactly; 3 leaves one missing
        // and 1 leaves one extra.
        QTest::newRow("missing column section")
            << QString(good).replace(QStringLiteral("Columns=2"), QStringLiteral("Columns=3"));
        QTest::newRow("extra column section")
            << QString(good).replace(QStringLiteral("Columns=2"), QStringLiteral("Columns=1"));
        // colname clashes with ColName, so column names are compared without regard to case.
        QTest::newRow("duplicate column") << QString(good).replace(QStringLiteral("Name=ColDate"),
                                                                   QStringLiteral("Name=colname"));
        QTest::newRow("duplicate section")
            << good + QStringLiteral("[FormX.TableView\\.Main/Column0]\nName=x\n");
        QTest::newRow("duplicate key") << QString(good).replace(
            QStringLiteral("Width=240\n"), QStringLiteral("Width=240\nWidth=241\n"));
        QTest::newRow("bad boolean")
            << QString(good).replace(QStringLiteral("Visible=false"), QStringLiteral("Visible=no"));
        QTest::newRow("bad sort") << QString(good).replace(QStringLiteral("SortOrder=Descending"),
                                                           QStringLiteral("SortOrder=Down"));
        QTest::newRow("bad alignment")
            << QString(good).replace(QStringLiteral("Alignment=2"), QStringLiteral("Alignment=7"));
        // Renaming the Caption key leaves a required key absent.
        QTest::newRow("missing key")
            << QString(good).replace(QStringLiteral("Caption="), QStringLiteral("Title="));
        QTest::newRow("line without equals")
            << QString(good).replace(QStringLiteral("Width=240"), QStringLiteral("Width 240"));
        QTest::newRow("bad escape")
            << good + QStringLiteral("[FormX.TableView\\.Main/Properties2]\n");
        // A backslash at the end of a value has nothing to escape.
        QTest::newRow("dangling backslash")
            << QString(good).replace(QStringLiteral("Width=240"), QStringLiteral("Width=240\\"));
        // February 30 does not exist, so the typed date cannot be parsed.
        QTest::newRow("bad filter value") << QString(good).replace(
            QStringLiteral("Value0=date:2024-02-29"), QStringLiteral("Value0=date:2024-02-30"));
        // Filter values need their type prefix; a bare date text is refused.
        QTest::newRow("untyped filter value") << QString(good).replace(
            QStringLiteral("Value0=date:2024-02-29"), QStringLiteral("Value0=2024-02-29"));
        QTest::newRow("unknown operator") << QString(good).replace(QStringLiteral("Operator=Blank"),
                                                                   QStringLiteral("Operator=Like"));
        // Cuts the text mid-way and ends it with an unclosed header.
        QTest::newRow("truncated") << good.left(good.size() / 2 - 3) + QStringLiteral("\n[Form");
    }
    void damagedTextIsRefused() {
        QFETCH(QString, text);
        const auto parsed = parseViewLayout(text);
        QVERIFY(!parsed.ok());
        // Every refusal message starts with the same fixed wording.
        QVERIFY(parsed.message().startsWith(QStringLiteral("The stored layout is damaged")));
    }

    void crLfLineEndsAreRead() {
        QString text = sampleText();
        // Values never contain a raw CR, so after this replacement every CR is part of a line end.
        text.replace(u'\n', QStringLiteral("\r\n"));
        const auto parsed = parseViewLayout(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
        QCOMPARE(parsed->layout, awkwardView());
    }

    void controlLayoutRoundTrips() {
        ControlLayout bars;
        bars.controlName = QStringLiteral("dxBarManager");
        bars.kind = QStringLiteral("Toolbars");
        // sectionOrAppend finds a section by name or appends a new one; the three uses of Bar0
        // share one section, and the later Caption replaces the first.
        bars.sectionOrAppend(QStringLiteral("Bar0"))
            .setValue(QStringLiteral("Caption"), QStringLiteral("Main menu"));
        bars.sectionOrAppend(QStringLiteral("Bar0"))
            .setValue(QStringLiteral("Visible"), QStringLiteral("true"));
        // A section name with a slash and a dot must still round-trip.
        bars.sectionOrAppend(QStringLiteral("Bar1/odd.name"))
            .setValue(QStringLiteral("Items"), QStringLiteral("a=b\r\n[c]"));
        bars.sectionOrAppend(QStringLiteral("Bar0"))
            .setValue(QStringLiteral("Caption"), QStringLiteral("Renamed"));
        QCOMPARE(bars.sections.size(), 2);
        QCOMPARE(bars.section(QStringLiteral("Bar0"))->value(QStringLiteral("Caption")),
                 QStringLiteral("Renamed"));

        const QString text = serialiseControlLayout(QStringLiteral("FormPpal"), bars);
        // Control layouts use the same header shape: the form, a dot, the control name, then Kind.
        QVERIFY(text.startsWith(QStringLiteral("[FormPpal.dxBarManager]\nKind=Toolbars\n")));
        const auto parsed = parseControlLayout(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
        QCOMPARE(parsed->formName, QStringLiteral("FormPpal"));
        QCOMPARE(parsed->layout, bars);
        QCOMPARE(serialiseControlLayout(parsed->formName, parsed->layout), text);
    }

    void damagedControlLayoutIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no kind") << QStringLiteral("[F.C]\n[F.C/Row0]\nA=1\n");
        QTest::newRow("empty kind") << QStringLiteral("[F.C]\nKind=\n");
        // The section belongs to form G, not to the F in the header.
        QTest::newRow("foreign section")
            << QStringLiteral("[F.C]\nKind=VerticalGrid\n[G.C/Row0]\n");
        // The escaped spelling Row\0 names the same section as Row0, so the section appears twice.
        QTest::newRow("same section twice")
            << QStringLiteral("[F.C]\nKind=VerticalGrid\n[F.C/Row0]\n[F.C/Row\\0]\n");
        QTest::newRow("garbage") << QStringLiteral("\x01\x02 not a layout");
    }
    void damagedControlLayoutIsRefused() {
        QFETCH(QString, text);
        QVERIFY(!parseControlLayout(text).ok());
    }
};

// No widgets are created here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestLayoutText)
#include "tst_layout_text.moc"
