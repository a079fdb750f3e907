/*
 * Checks that the program's windows and data modules are fully covered by the English translation
 * table. For each window in the catalogue, it checks that every design text has a row, that every
 * control without visible text has an accessible name, and that no Spanish letter remains once the
 * rows are applied. It also checks the field labels of the data modules, the spelling used in
 * every row, and that the table built beside the executables matches its source. initTestCase
 * loads the rows once and installs the table before the catalogue is built. The three per-window
 * tests share one data row per catalogue entry, each holding that entry's index.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "design_texts.h"
#include "options/translation.h"
#include "shell/table_translator.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

using namespace tovik;
using namespace tovik::test;

namespace {

// Formats one text for a failure message, naming where the text sits so that its missing row can
// be found.
QString describe(const DesignText& text) {
    return QStringLiteral("window %1, component \"%2\", property %3, text \"%4\"")
        .arg(text.windowClass, text.component, text.property, text.text);
}

// Letters and marks that only a Spanish text would hold.
bool looksSpanish(const QString& text) {
    // The pattern is static, so it is compiled once for every call. A single accented vowel, ñ, ¿
    // or ¡ anywhere in the text is enough to flag it.
    static const QRegularExpression spanish(QStringLiteral("[áéíóúñÁÉÍÓÚÑ¿¡]"));
    return spanish.match(text).hasMatch();
}

} // namespace

// Every text that a window of the program is built with has its row in the English table, so
// that no design text reaches a person untranslated.
class TestTranslationCoverage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Result<QList<LanguageRow>> rows = readLanguageSource(TOVIK_TRANSLATION_SOURCE);
        QVERIFY2(rows.ok(), qPrintable(rows.message()));
        m_rows = *rows;
        m_table = LanguageTable(*rows);
        // This has to come before the catalogue is made on the next line: the data modules take
        // their labels from the language table when they are created.
        setLanguageTable(m_table); // the data modules translate themselves when made
        m_catalogue = std::make_unique<WindowCatalogue>();
        QVERIFY(m_catalogue->isReady());
    }

    void cleanupTestCase() {
        // This releases the catalogue before the language is closed, which is the reverse of the
        // order used in initTestCase.
        m_catalogue.reset();
        Cerrar_Idioma();
    }

    // A field label of a data module is English from the catalogue or comes from a row.
    void everyDataModuleLabelHasARow() {
        TFormModuloDatos& module = *m_catalogue->dataModule();
        // Each data set is paired with the class name that its rows are filed under, so the aux
        // sets are looked up under TFormModDatosAux, not TFormModuloDatos.
        const QList<std::pair<QString, QList<engine::DataSet*>>> modules = {
            {QStringLiteral("TFormModuloDatos"),
             {&module.QryPpal, &module.QryPpalVivo, &module.TblPaises, &module.TblBlobs}},
            {QStringLiteral("TFormModDatosAux"), {&module.aux->TblGrupos, &module.aux->TblAgenda}},
        };
        // Faults are collected rather than failing at the first one, so a single run lists every
        // missing row.
        QStringList faults;
        for (const auto& [moduleClass, dataSets] : modules) {
            for (engine::DataSet* dataSet : dataSets) {
                // A closed set is opened so that fields() has something to list. A failed open
                // ends the test.
                if (!dataSet->isOpen())
                    QVERIFY(dataSet->open());
                for (const engine::Field& field : dataSet->fields()) {
                    // The row key is the set's object name and the field name, for example
                    // "TblPaises.X" for field X of TblPaises.
                    const QString component = dataSet->objectName + u'.' + field.name;
                    // These labels need no row: an empty label, a label equal to the field name, a
                    // label equal to the English that fieldLabel() gives, or a label that already
                    // has a displayLabel row.
                    if (field.displayLabel.isEmpty() || field.displayLabel == field.name ||
                        field.displayLabel == fieldLabel(field.name) ||
                        hasLabelRow(moduleClass, component))
                        continue;
                    faults.append(
                        QStringLiteral("no row for data module %1, field %2, label \"%3\"")
                            .arg(moduleClass, component, field.displayLabel));
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // This adds one row per catalogue entry, named after the entry and carrying its index. The
    // other two per-window tests reuse it as their data function.
    void everyDesignTextHasARow_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_catalogue->entries().size(); ++i)
            QTest::newRow(qPrintable(m_catalogue->entries().at(i).name)) << i;
    }

    void everyDesignTextHasARow() {
        QFETCH(int, index);
        // Each row builds a fresh window, and the window is destroyed when the row ends.
        const std::unique_ptr<QWidget> window = m_catalogue->entries().at(index).create();
        QStringList faults;
        for (const DesignText& text : uncovered(designTexts(*window), m_table)) {
            // A text with an empty component, other than the form caption, belongs to a control
            // with no objectName. Such a text has no key a row could match, so the message asks
            // for a name instead of a row.
            if (text.component.isEmpty() && text.property != kFormCaptionProperty)
                faults.append(QStringLiteral("give it an objectName: ") + describe(text));
            else
                faults.append(QStringLiteral("no row for ") + describe(text));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Controls without visible text carry an accessible name, so that a screen reader can say
    // what they are.
    void everyControlHasAName_data() { everyDesignTextHasARow_data(); }

    void everyControlHasAName() {
        QFETCH(int, index);
        const std::unique_ptr<QWidget> window = m_catalogue->entries().at(index).create();
        const QStringList unnamed = controlsWithoutName(*window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("give an accessible name to: ") +
                                               unnamed.join(QStringLiteral(", "))));
    }

    void translatedWindowsShowNoSpanish_data() { everyDesignTextHasARow_data(); }

    void translatedWindowsShowNoSpanish() {
        QFETCH(int, index);
        const std::unique_ptr<QWidget> window = m_catalogue->entries().at(index).create();
        // Only the rows filed under this window's class are applied. Then every design text is
        // read again, and any text still holding a Spanish letter is a fault.
        applyLanguageRows(*window, m_table.rowsFor(windowClassName(*window)));
        QStringList faults;
        for (const DesignText& text : designTexts(*window)) {
            if (looksSpanish(text.text))
                faults.append(describe(text));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // One English throughout: the spelling of "minimise", the words the grid uses for a record's
    // dates and document, and no sign a reader of English would not know.
    void oneEnglishThroughout() {
        // The match is case-insensitive, so "Minimized" is caught as well. The \b anchors make
        // "Updated" match only as a whole word.
        static const QRegularExpression foreign(
            QStringLiteral("minimiz|\\bUpdated\\b|RTF document|Nº"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList faults;
        // This scans the raw source rows of every form rather than one window, so rows for texts
        // no window currently shows are checked too.
        for (const LanguageRow& row : std::as_const(m_rows)) {
            if (foreign.match(row.sTraduccion).hasMatch())
                faults << row.sForm + u'.' + row.sControl + QStringLiteral(": ") + row.sTraduccion;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The table built beside the executables holds the rows of its source, in their order.
    void theBuiltTableHoldsTheSource() {
        // The total row count is compared across the whole table. The rows of TFormAvisoOpcional
        // are compared field by field and in order, which also checks that the built table keeps
        // the source order.
        Result<LanguageTable> built = LanguageTable::read(languageTablePath());
        QVERIFY2(built.ok(), qPrintable(built.message()));
        QCOMPARE(built->rowCount(), m_table.rowCount());
        const QList<LanguageRow> expected = m_table.rowsFor(QStringLiteral("TFormAvisoOpcional"));
        const QList<LanguageRow> read = built->rowsFor(QStringLiteral("TFormAvisoOpcional"));
        QCOMPARE(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].sControl, expected[i].sControl);
            QCOMPARE(read[i].sCampo, expected[i].sCampo);
            QCOMPARE(read[i].sTraduccion, expected[i].sTraduccion);
        }
    }

private:
    // Returns true when any row of the module class has this component as its control and the
    // display-label property as its field.
    bool hasLabelRow(const QString& moduleClass, const QString& component) const {
        const QList<LanguageRow> rows = m_table.rowsFor(moduleClass);
        return std::any_of(rows.begin(), rows.end(), [&](const LanguageRow& row) {
            return row.sControl == component && row.sCampo == kDisplayLabelProperty;
        });
    }

    // Kept alongside m_table because oneEnglishThroughout walks every row in source order.
    QList<LanguageRow> m_rows;
    LanguageTable m_table;
    std::unique_ptr<WindowCatalogue> m_catalogue;
};

QTEST_MAIN(TestTranslationCoverage)
#include "tst_translation_coverage.moc"
