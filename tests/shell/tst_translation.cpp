/*
 * Tests how language table rows change the texts of a window or a data set, and how an unreadable
 * table or a faulty row is handled. TFormMuestra is a dialog with Spanish design texts and one
 * component of each kind a row can name, and sampleRows gives English rows keyed by control name
 * and property. Rows reach the code either directly through setLanguageTable or as a table file in
 * the program folder opened by InterfaceTranslation; Leer_Idioma applies them. Faults go to the
 * error log, read back by logText, and never to a dialog. init gives each case its own data
 * fixture and program folder, and init and cleanup both call Cerrar_Idioma so no table carries
 * over.
 */
#include "data/catalogue.h"
#include "data_folder_fixture.h"
#include "engine/database.h"
#include "engine/table.h"
#include "errors/error_log.h"
#include "options/translation.h"
#include "security/table_keys.h"
#include "shell/form_base.h"
#include "shell/table_translator.h"
#include "util/program_folders.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// A window built with Spanish design texts, one component of each kind the table serves.
class TFormMuestra : public QDialog, public tFormBase {
    Q_OBJECT
public:
    // tFormBase receives the dialog itself; the cases below show that showing the dialog applies
    // the table once.
    TFormMuestra()
        : QDialog(nullptr)
        , tFormBase(this) {
        setWindowTitle(QStringLiteral("Ventana"));
        action = new QAction(QStringLiteral("&Abrir"), this);
        action->setObjectName(QStringLiteral("AccAbrir"));
        menu = new QMenu(QStringLiteral("&Archivo"), this);
        menu->setObjectName(QStringLiteral("MnuArchivo"));
        button = new QPushButton(QStringLiteral("&Aceptar"), this);
        button->setObjectName(QStringLiteral("BtnAceptar"));
        label = new QLabel(QStringLiteral("Nombre"), this);
        label->setObjectName(QStringLiteral("LblNombre"));
        group = new QGroupBox(QStringLiteral("Opciones"), this);
        group->setObjectName(QStringLiteral("RgOpciones"));
        // The radio buttons have no object names; rows reach them through their group RgOpciones,
        // by position.
        for (const char* text : {"Uno", "Dos", "Tres"})
            radios.append(new QRadioButton(QString::fromLatin1(text), group));
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("CbTipo"));
        combo->addItems({QStringLiteral("Rojo"), QStringLiteral("Verde")});
        // Item data on the second entry lets a case check that translating the items replaces only
        // their texts.
        combo->setItemData(1, 42);
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("PcPaginas"));
        tabs->addTab(new QWidget(tabs), QStringLiteral("General"));
        tabs->addTab(new QWidget(tabs), QStringLiteral("Avanzado"));
        dynamicLabel = new QLabel(QStringLiteral("set by code"), this);
        dynamicLabel->setObjectName(QStringLiteral("LblMensaje"));
        // Marked with kDynamicTextProperty, so its caption row is not applied and the text set by
        // code stays.
        dynamicLabel->setProperty(kDynamicTextProperty, true);
    }

    QAction* action;
    QMenu* menu;
    QPushButton* button;
    QLabel* label;
    QGroupBox* group;
    QList<QRadioButton*> radios;
    QComboBox* combo;
    QTabWidget* tabs;
    QLabel* dynamicLabel;
};

// Builds a row for the sample window's class, marked as translated.
LanguageRow row(const QString& control, const QString& property, const QString& text) {
    return LanguageRow{QStringLiteral("TFormMuestra"), control, property, text, true};
}

// One row per kind of property: a hint with a bar splits into tool tip and status tip, a hint
// without one fills both, and list rows hold one item per line, with \n or \r\n. The rows for the
// dynamic label and for a control the window lacks are not applied.
QList<LanguageRow> sampleRows() {
    return {
        row({}, kFormCaptionProperty, QStringLiteral("Window")),
        row(QStringLiteral("AccAbrir"), kCaptionProperty, QStringLiteral("&Open")),
        row(QStringLiteral("AccAbrir"), kHintProperty, QStringLiteral("Open|Opens a file")),
        row(QStringLiteral("MnuArchivo"), kCaptionProperty, QStringLiteral("&File")),
        row(QStringLiteral("BtnAceptar"), kCaptionProperty, QStringLiteral("&Accept")),
        row(QStringLiteral("BtnAceptar"), kHintProperty, QStringLiteral("Closes the window")),
        row(QStringLiteral("LblNombre"), kCaptionProperty, QStringLiteral("Name")),
        row(QStringLiteral("RgOpciones"), kCaptionProperty, QStringLiteral("Options")),
        row(QStringLiteral("RgOpciones"), kItemsProperty, QStringLiteral("One\nTwo\nThree")),
        row(QStringLiteral("CbTipo"), kItemsProperty, QStringLiteral("Red\r\nGreen\r\n")),
        row(QStringLiteral("PcPaginas"), kItemsProperty, QStringLiteral("General\nAdvanced")),
        row(QStringLiteral("LblMensaje"), kCaptionProperty, QStringLiteral("Overwritten")),
        row(QStringLiteral("NoSuchControl"), kCaptionProperty, QStringLiteral("Skipped")),
        row(QStringLiteral("LblNombre"), kAccessibleNameProperty, QStringLiteral("Name")),
    };
}

// Reads the error log as Latin-1; a missing or unreadable log gives an empty string, which the
// cases read as nothing logged.
QString logText() {
    QFile file(errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<test::DataFolderFixture>();
        QVERIFY(m_data->isValid());
        m_program = std::make_unique<QTemporaryDir>(); // a program folder of its own per case
        QVERIFY(m_program->isValid());
        // Points the program folder, where the table file is looked for, at this case's temporary
        // folder.
        setDirectorioPrograma(m_program->path());
        // Closes any table still open so each case starts without one.
        Cerrar_Idioma();
    }

    void cleanup() {
        Cerrar_Idioma();
        m_data.reset();
    }

    void rowsAreAppliedPerKindOfComponent() {
        // The table is set directly, so no file is read.
        setLanguageTable(LanguageTable(sampleRows()));
        TFormMuestra window;
        Leer_Idioma(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Window"));
        QCOMPARE(window.action->text(), QStringLiteral("&Open"));
        // The hint "Open|Opens a file" splits at the bar: the part before becomes the tool tip,
        // the part after the status tip.
        QCOMPARE(window.action->toolTip(), QStringLiteral("Open"));
        QCOMPARE(window.action->statusTip(), QStringLiteral("Opens a file"));
        QCOMPARE(window.menu->title(), QStringLiteral("&File"));
        QCOMPARE(window.button->text(), QStringLiteral("&Accept"));
        QCOMPARE(window.button->toolTip(), QStringLiteral("Closes the window"));
        // A hint without a bar sets both tips to the same text.
        QCOMPARE(window.button->statusTip(), QStringLiteral("Closes the window"));
        QCOMPARE(window.label->text(), QStringLiteral("Name"));
        QCOMPARE(window.label->accessibleName(), QStringLiteral("Name"));
        QCOMPARE(window.group->title(), QStringLiteral("Options"));
        // The third line of the group's items goes to the third radio button.
        QCOMPARE(window.radios.at(2)->text(), QStringLiteral("Three"));
        // The trailing \r\n of the combo row does not count as a third item, so the two lengths
        // match.
        QCOMPARE(window.combo->itemText(0), QStringLiteral("Red"));
        QCOMPARE(window.combo->itemText(1), QStringLiteral("Green"));
        QCOMPARE(window.combo->itemData(1).toInt(), 42); // the items keep what they carry
        QCOMPARE(window.tabs->tabText(1), QStringLiteral("Advanced"));
        // The dynamic label keeps its code-set text despite its caption row.
        QCOMPARE(window.dynamicLabel->text(), QStringLiteral("set by code"));
        // The row for a control the window lacks is skipped without any log entry.
        QVERIFY(logText().isEmpty());
    }

    // A list whose length differs from the row's lines keeps its items; the fault is logged,
    // and so is a row without text. Neither reaches a person.
    void faultyRowsLeaveTheDesignAndAreLogged_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("logged");
        // Each row pairs a list with the wrong number of lines with the expected log text, which
        // names the control, its item count and the row's line count.
        QTest::newRow("combo box") << "CbTipo"
                                   << "Red"
                                   << "CbTipo: 2 items, 1 lines";
        QTest::newRow("radio group") << "RgOpciones"
                                     << "One\nTwo"
                                     << "RgOpciones: 3 items, 2 lines";
        QTest::newRow("tabs") << "PcPaginas"
                              << "A\nB\nC"
                              << "PcPaginas: 2 items, 3 lines";
    }

    void faultyRowsLeaveTheDesignAndAreLogged() {
        QFETCH(QString, control);
        QFETCH(QString, lines);
        QFETCH(QString, logged);
        // A row marked not translated, with empty text: the label keeps its design text and the
        // row is logged.
        LanguageRow untranslated = row(QStringLiteral("LblNombre"), kCaptionProperty, {});
        untranslated.translated = false;
        setLanguageTable(LanguageTable({row(control, kItemsProperty, lines), untranslated}));
        TFormMuestra window;
        Leer_Idioma(window);
        // All three lists and the label keep their Spanish design texts.
        QCOMPARE(window.combo->itemText(1), QStringLiteral("Verde"));
        QCOMPARE(window.radios.at(1)->text(), QStringLiteral("Dos"));
        QCOMPARE(window.tabs->tabText(1), QStringLiteral("Avanzado"));
        QCOMPARE(window.label->text(), QStringLiteral("Nombre"));
        const QString log = logText();
        QVERIFY2(log.contains(logged), qPrintable(log));
        QVERIFY2(
            log.contains(QStringLiteral("Field TFormMuestra.LblNombre.Caption not translated")),
            qPrintable(log));
        // No dialog was asked for either fault.
        QVERIFY(m_data->dialogs.requests().isEmpty());
    }

    // Each window object is translated once, when it first shows; another object of the same
    // class is translated again.
    void aWindowIsTranslatedOncePerObject() {
        // Writes the sample rows as a table file in the program folder, where InterfaceTranslation
        // then opens it.
        QVERIFY(writeLanguageTable(QDir(m_program->path()).filePath(languageTableFileName()),
                                   sampleRows()));
        const InterfaceTranslation translation;
        QVERIFY(translation.isOpen());
        TFormMuestra first;
        // Construction alone does not translate; the first show applies the table.
        QCOMPARE(first.label->text(), QStringLiteral("Nombre"));
        first.show();
        QCOMPARE(first.label->text(), QStringLiteral("Name"));
        first.hide();
        // A text changed after the first show reveals whether a later show or an explicit
        // Leer_Idioma applies the rows again; for this object neither does.
        first.label->setText(QStringLiteral("changed"));
        first.show();
        Leer_Idioma(first);
        QCOMPARE(first.label->text(), QStringLiteral("changed"));
        // A new object of the same class is translated at its own first show.
        TFormMuestra second;
        second.show();
        QCOMPARE(second.label->text(), QStringLiteral("Name"));
        QCOMPARE(second.windowTitle(), QStringLiteral("Window"));
    }

    // Data modules are translated at every call: field labels of their data sets.
    void aDataModuleIsTranslatedAtEveryCall() {
        QVERIFY(m_data->createInitialTables());
        // A row keyed by the data module's class and by "data set name.field name", setting that
        // field's display label.
        setLanguageTable(LanguageTable(
            {LanguageRow{QStringLiteral("TFormModuloPrueba"), QStringLiteral("TblPaises.sNombre"),
                         kDisplayLabelProperty, QStringLiteral("Country"), true}}));
        engine::Session session(QStringLiteral("Translation"));
        addTableKeys(session, builtinTableKeys());
        engine::Database db(session, QStringLiteral("Db"), m_data->folder());
        // Two rounds, each with a fresh Table, so the result does not depend on one object.
        for (int object = 0; object < 2; ++object) {
            engine::Table countries(db, kBdPaises);
            countries.objectName = QStringLiteral("TblPaises");
            // The Spanish label is set before each call, so reading Country afterwards proves that
            // call applied the row.
            countries.setDisplayLabel(QStringLiteral("sNombre"), QStringLiteral("País"));
            // Applied before the table is opened, and the label still holds after open.
            Leer_Idioma(QStringLiteral("TFormModuloPrueba"), {&countries});
            QVERIFY(countries.open());
            QCOMPARE(countries.field(u"sNombre")->displayLabel, QStringLiteral("Country"));
            countries.setDisplayLabel(QStringLiteral("sNombre"), QStringLiteral("País"));
            // A second call on the same object applies the row again, unlike the once-per-object
            // rule for windows.
            Leer_Idioma(QStringLiteral("TFormModuloPrueba"), {&countries});
            QCOMPARE(countries.field(u"sNombre")->displayLabel, QStringLiteral("Country"));
        }
    }

    // A missing or damaged table leaves the design texts, logs the reason once and stops nothing.
    void anUnreadableTableLeavesTheDesign_data() {
        QTest::addColumn<QByteArray>("bytes");
        // An empty value means no file is written at all.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken bytes") << QByteArray(8192, '\x5a');
        // A file holding only a short header text, too short to be a database.
        QTest::newRow("cut short") << QByteArray("SQLite format 3");
    }

    void anUnreadableTableLeavesTheDesign() {
        QFETCH(QByteArray, bytes);
        if (!bytes.isEmpty()) {
            QFile file(QDir(m_program->path()).filePath(languageTableFileName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        {
            const InterfaceTranslation translation;
            // Opening fails and no table becomes current.
            QVERIFY(!translation.isOpen());
            QVERIFY(!languageTable());
            TFormMuestra window;
            window.show();
            QCOMPARE(window.label->text(), QStringLiteral("Nombre"));
            QCOMPARE(window.windowTitle(), QStringLiteral("Ventana"));
        }
        // The reason is logged exactly once, though a window was later shown with no table open.
        QCOMPARE(logText().count(QStringLiteral("could not be opened")), 1);
        QVERIFY(m_data->dialogs.requests().isEmpty());
    }

    // The source of the table reads back as it was written, null texts included.
    void theSourceRoundTrips() {
        QList<LanguageRow> rows = sampleRows();
        // The fourth row becomes untranslated with a null text, to check that both survive the
        // round trip.
        rows[3].translated = false;
        rows[3].sTraduccion.clear();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("english.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(languageSourceJson(rows));
        file.close();
        // Reads the JSON back; a failed read reports its message.
        const Result<QList<LanguageRow>> read = readLanguageSource(path);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read->size(), rows.size());
        // Rows keep their order; four fields of each are compared one by one.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(read->at(i).sControl, rows[i].sControl);
            QCOMPARE(read->at(i).sCampo, rows[i].sCampo);
            QCOMPARE(read->at(i).sTraduccion, rows[i].sTraduccion);
            QCOMPARE(read->at(i).translated, rows[i].translated);
        }
    }

private:
    // Replaced in each init and released in cleanup, so every case gets a fresh fixture and its
    // own recorded dialogs.
    std::unique_ptr<test::DataFolderFixture> m_data;
    std::unique_ptr<QTemporaryDir> m_program;
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
