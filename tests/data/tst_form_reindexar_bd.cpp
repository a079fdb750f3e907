/*
 * Tests the maintenance dialog TFormReindexarBD that compresses or repairs the tables: its texts
 * for each mode, that declining the question leaves every table file byte for byte as it was, and
 * that accepting compresses the tables with progress on the dialog's own bar. init gives each test
 * a fresh fixture folder with the initial tables created. tableFiles takes a snapshot of the
 * folder's table bytes to compare before and after. RecordingProgress stands in for the program's
 * progress window, so a test can check that the compression never started it. ClosingModuleWindows
 * takes a callback that the tests use to look at the dialog while the work is running.
 */
#include "data/catalogue.h"
#include "data/form_reindexar_bd.h"
#include "data/initial_database.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data_fixture.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovik;

namespace {

template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// Every table file of the folder with its bytes.
QMap<QString, QByteArray> tableFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.dat")}, QDir::Files))
        files.insert(file.fileName(), test::readFile(file.absoluteFilePath()));
    return files;
}

// Remembers whether any progress was sent to the program's progress window.
class RecordingProgress final : public ProgressReporter {
public:
    int started = 0;
    // Counts starts only; every step returns true, so nothing is ever cancelled.
    bool start(const ProgressRequest&) override {
        ++started;
        return true;
    }
    bool step(const QString&, int) override { return true; }
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return false; }
    void finish() override {}
};

} // namespace

class TestFormReindexarBD : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void textsOfEachMode_data();
    void textsOfEachMode();
    void noClosesWithoutTouchingTheTables();
    void yesCompressesOnTheDialogsOwnBar();

private:
    QString folder() const { return m_data->folder(); }

    std::unique_ptr<test::DataFolderFixture> m_data;
};

void TestFormReindexarBD::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    // A failure here fails the test function before it runs.
    QVERIFY(m_data->createInitialTables().ok());
}

void TestFormReindexarBD::cleanup() {
    m_data.reset();
}

void TestFormReindexarBD::textsOfEachMode_data() {
    QTest::addColumn<MaintenanceMode>("maintenanceMode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("help");
    QTest::addColumn<QString>("picture");
    // The same ending follows the first sentence of both modes' info text.
    const QString rest = QStringLiteral(
        "\n\nThis process may last several seconds and should not be interrupted to avoid data "
        "corruption.\n\nBefore performing this operation you should make a backup of your data.");
    QTest::newRow("compress")
        << MaintenanceMode::Compress << "Compress databases"
        << QStringLiteral("Warning: the databases are going to be compressed by releasing the "
                          "unused space left by deleted records.") +
               rest
        << "Co&mpress"
        << "Compress the databases" << 530 << "form_reindexar_bd_compress.png";
    QTest::newRow("repair") << MaintenanceMode::Repair << "Repair databases"
                            << QStringLiteral("Warning: the program is going to analyze the "
                                              "databases and will repair those found corrupted.") +
                                   rest
                            << "&Repair"
                            << "Repair corrupted databases" << 532
                            << "form_reindexar_bd_repair.png";
}

void TestFormReindexarBD::textsOfEachMode() {
    QFETCH(MaintenanceMode, maintenanceMode);
    QFETCH(QString, caption);
    QFETCH(QString, info);
    QFETCH(QString, action);
    QFETCH(QString, hint);
    QFETCH(int, help);
    QFETCH(QString, picture);

    TFormModuloDatos module;
    TFormReindexarBD form(module, maintenanceMode);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(part<QLabel>(form, "LblInfo")->text(), info);
    auto* accept = part<QPushButton>(form, "BtnAceptar");
    auto* cancel = part<QPushButton>(form, "BtnCancelar");
    QCOMPARE(accept->text(), action);
    QCOMPARE(accept->toolTip(), hint);
    // Cancel is the default button and has the focus, so Return rejects the dialog.
    QVERIFY(!accept->isDefault());
    QVERIFY(cancel->isDefault());
    QVERIFY(cancel->hasFocus());
    // Each mode has its own help context: 530 for compress, 532 for repair.
    QCOMPARE(form.property("helpContext").toInt(), help);
    QCOMPARE(part<QProgressBar>(form, "ProgressBar"), form.ProgressBar());
    QVERIFY(form.grab().save(test::outputPath(picture), "PNG"));

    // Return answers the default button: the dialog closes without asking anything.
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    // Rejected without the compression question being asked.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(m_data->dialogs.count(), 0);
}

// Through the main window's command: shown modally, "No" closes it and nothing happens.
void TestFormReindexarBD::noClosesWithoutTouchingTheTables() {
    // Taken before the module opens the tables, so any later write shows in the comparison.
    const QMap<QString, QByteArray> before = tableFiles(folder());
    QVERIFY(!before.isEmpty());
    TFormModuloDatos module;
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));
    bool modulesClosed = false;
    bool shown = false;
    // Runs once the modal dialog's event loop is going: it clicks the accept button, which asks
    // the scripted question.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormReindexarBD*>(QApplication::activeModalWidget());
        shown = form != nullptr;
        if (form)
            QTest::mouseClick(part<QPushButton>(*form, "BtnAceptar"), Qt::LeftButton);
    });
    // If the dialog is still open after five seconds it is closed, so a failing run cannot hang
    // the test.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // No to the question the accept button asks.
    m_data->dialogs.answer(false);

    const test::ClosingModuleWindows modules([&] { modulesClosed = true; });
    // False: nothing was done.
    QVERIFY(!runMaintenanceDialog(nullptr, module, MaintenanceMode::Compress));

    QVERIFY(shown);
    QCOMPARE(m_data->dialogs.texts(),
             QStringList{QStringLiteral("Do you want to start the data compression now?")});
    QCOMPARE(m_data->dialogs.last().buttons, ButtonSet::YesNo);
    QVERIFY(m_data->dialogs.last().defaultIsOther); // "No" by default
    // Declining must not close the module windows.
    QVERIFY(!modulesClosed);
    // The tables stay open and no file changed.
    QVERIFY(module.TblBlobs.isOpen());
    QCOMPARE(tableFiles(folder()), before);
}

void TestFormReindexarBD::yesCompressesOnTheDialogsOwnBar() {
    // Deleted rows leave space for the compression to release.
    QStringList statements{QStringLiteral("BEGIN")};
    // 300 rows, each note "Note 0. " to "Note 299. " repeated 80 times, 640 to 800 characters;
    // deleting them all leaves free space in the file.
    for (int i = 0; i < 300; ++i)
        statements.append(
            QStringLiteral("INSERT INTO t.BdPpal (sNombre, mNotas) VALUES (%1, %2)")
                .arg(engine::sqlQuote(QStringLiteral("Filler %1").arg(i)),
                     engine::sqlQuote(QStringLiteral("Note %1. ").arg(i).repeated(80))));
    statements.append(QStringLiteral("DELETE FROM t.BdPpal WHERE sNombre LIKE 'Filler%'"));
    statements.append(QStringLiteral("COMMIT"));
    const QString mainFile = folder() + QStringLiteral("/BdPpal.dat");
    // The whole script runs as one transaction on the main table file.
    QVERIFY(test::runOnTable(mainFile, statements.join(QStringLiteral(";\n"))).ok());
    const qint64 sizeBefore = QFileInfo(mainFile).size();
    // One progress step per table is expected, so this count is the bar's expected maximum and
    // final value.
    const int tables = static_cast<int>(tableFiles(folder()).size());

    RecordingProgress programProgress;
    // Installed so that any use of the program's progress window would be counted.
    ScopedService<ProgressReporter> installed(programProgress);
    TFormModuloDatos module;
    QVERIFY(module.Abrir_Bases_Datos_Permanentes(true));

    // While it runs: busy, both buttons off, and neither the close box nor Esc closes it.
    bool checkedWhileBusy = false;
    // Set before the click, because whileBusy dereferences it when the work calls it.
    TFormReindexarBD* running = nullptr;
    const auto whileBusy = [&] {
        TFormReindexarBD& form = *running;
        QVERIFY(form.isBusy());
        QVERIFY(!part<QPushButton>(form, "BtnAceptar")->isEnabled());
        QVERIFY(!part<QPushButton>(form, "BtnCancelar")->isEnabled());
        QCOMPARE(m_data->cursor.current(), CursorShape::Busy);
        QVERIFY(!form.close());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        checkedWhileBusy = true;
    };
    // whileBusy is the callback run while the compression is under way, which is when the busy
    // checks hold.
    const test::ClosingModuleWindows modules(whileBusy);
    TFormReindexarBD form(module, MaintenanceMode::Compress);
    running = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Yes to the compression question.
    m_data->dialogs.answer(true);
    // The checks below expect the whole compression to be over once the click returns.
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

    QVERIFY(checkedWhileBusy);
    QVERIFY(form.workDone());
    QVERIFY(!form.isBusy());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_data->cursor.current(), CursorShape::Default);
    QCOMPARE(m_data->dialogs.texts(),
             (QStringList{QStringLiteral("Do you want to start the data compression now?"),
                          QStringLiteral("The data compression has finished successfully")}));
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Information);
    // The progress went to the dialog's own bar, one step per table, and nowhere else.
    QCOMPARE(form.ProgressBar()->maximum(), tables);
    QCOMPARE(form.ProgressBar()->value(), tables);
    // The program's progress window was never started.
    QCOMPARE(programProgress.started, 0);
    // With the deleted rows' space released the file shrinks below a quarter of its size.
    QVERIFY(QFileInfo(mainFile).size() < sizeBefore / 4);
    QVERIFY(module.TblBlobs.isOpen()); // the tables are open again
}

QTEST_MAIN(TestFormReindexarBD)
#include "tst_form_reindexar_bd.moc"
