// The records as a person meets them: the main window opening on the records, and one record's
// life from the records window through the record editor and its site list.
#include "data/modulo_datos.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "records/form_editar_bd_ppal.h"
#include "records/grid_memo_form.h"
#include "records/grid_memo_rows.h"
#include "records_program.h"
#include "shell/active_module.h"
#include "shell/form_principal.h"
#include "test_support.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

using namespace tovik;
using test::Program;

namespace {

template <class T>
T* child(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Runs the steps once the modal editor is up, then lets the call go on.
void whileEditorOpen(std::function<void(TFormEditarBdPpal&)> steps) {
    QTimer::singleShot(0, [steps] {
        auto* editor = qobject_cast<TFormEditarBdPpal*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // A failing QVERIFY inside steps returns only from the lambda, so control still reaches
        // the visibility check below.
        steps(*editor);
        if (editor->isVisible())
            editor->reject(); // a failed check must not leave the test waiting
    });
}

// Writes values into columns 1 to n of the given row and leaves column 0 untouched. For example,
// five values fill columns 1 to 5, and an empty QString writes an empty cell.
void setSite(GridMemoRows& rows, int row, const QStringList& values) {
    for (int column = 1; column <= values.size(); ++column)
        rows.setData(rows.index(row, column), values.at(column - 1));
}

// Reads straight from BdPpal rather than from the window's query, so comparisons check what was
// actually written. If the open fails or no row has that Id, the map comes back empty, which is
// how a deleted record is detected.
QVariantMap storedRecord(TFormModuloDatos& module, qint64 id) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select * from BdPpal where Id = %1").arg(id));
    QVariantMap row;
    if (!query.open() || query.isEmpty())
        return row;
    // Only these three fields are copied, so any other column compares as missing.
    for (const QString& field : {u"sNombre"_qs, u"mPasswords"_qs, u"Imagen"_qs})
        row.insert(field, query.value(field));
    return row;
}

// Lists the BdBlobs rows tied to a record through pFuncion = 1 and pRegistro. A failed open also
// yields an empty list, so an empty result does not by itself show that the query ran.
QList<qint64> blobRowsOf(TFormModuloDatos& module, qint64 recordId) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select Id from BdBlobs where pFuncion = 1 and pRegistro = %1")
                     .arg(recordId));
    QList<qint64> ids;
    if (!query.open())
        return ids;
    for (; !query.eof(); query.next())
        ids.append(query.value(u"Id").toLongLong());
    return ids;
}

} // namespace

// QtTest runs the private slots one after another. Each slot builds its own Program, so none of
// them relies on another having run first.
class TestRecordsIntegration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartOpensOnTheSampleRecords();
    void recordLifeThroughTheWindows();
    void keyboardWorksAtOnce();
};

void TestRecordsIntegration::firstStartOpensOnTheSampleRecords() {
    Program program;
    QVERIFY(program.ok);
    // Starting with opt::iNumArranques at 1 is expected to open the records module straight away,
    // which the checks below rely on.
    optionsRecord().set(opt::iNumArranques, 1);
    QVERIFY(program.start());
    TFormBdPpal* records = program.records();
    QVERIFY(records);
    // The shell reports the records window as the active module as soon as it opens.
    QCOMPARE(Modulo_Activo(), records);
    auto* pages = child<QStackedWidget>(*program.window, "PageControl");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsBdPpal"));
    QCOMPARE(program.window->windowTitle(),
             QStringLiteral("Tovik Passwords 1.60 [Protected Sites]"));
    QCOMPARE(child<QTabBar>(*program.window, "cxPCModulos")->tabText(0),
             QStringLiteral("Protected Sites"));
    QVERIFY(program.module().QryPpal.isOpen());
    QVERIFY(program.module().QryPpal.recordCount() > 0);

    // Closed and opened again, it comes back in its own page.
    records->close();
    // The window is torn down only after queued events run, so the check polls until records()
    // returns null.
    QTRY_VERIFY(!program.records());
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60"));
    // Triggering AccBdPpal from the main window is the menu path that recreates the records
    // window.
    child<QAction>(*program.window, "AccBdPpal")->trigger();
    QVERIFY(program.records());
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsBdPpal"));
}

// Opened, the records window has the keyboard in its list, and every menu of the window and of
// the records window in it has a letter of its own.
void TestRecordsIntegration::keyboardWorksAtOnce() {
    Program program;
    QVERIFY(program.ok);
    optionsRecord().set(opt::iNumArranques, 1);
    QVERIFY(program.start());
    TFormBdPpal* records = program.records();
    QVERIFY(records);
    // Focus checks mean nothing until the main window is the active window, so the test waits for
    // that first.
    QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
    auto* rows = records->findChild<QTreeView*>(QStringLiteral("Rows"));
    QVERIFY(rows);
    // Focus reaches the list through queued events, so the comparison is retried until it holds or
    // times out.
    QTRY_COMPARE(QApplication::focusWidget(), rows);
    engine::DataSet& query = program.module().QryPpal;
    // A Down key that changes the current Id shows the list is bound to QryPpal. This needs the
    // sample data to hold at least two records.
    const QVariant first = query.value(u"Id");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(query.value(u"Id") != first);

    // Closed and opened again from the menu, the list has the keyboard again.
    records->close();
    QTRY_VERIFY(!program.records());
    child<QAction>(*program.window, "AccBdPpal")->trigger();
    QTRY_COMPARE(QApplication::focusWidget(),
                 program.records()->findChild<QTreeView*>(QStringLiteral("Rows")));

    // Maps each lowercase mnemonic letter to everything that claims it, so clashes are collected
    // and reported together.
    QHash<QChar, QStringList> letters;
    for (QMenuBar* bar : program.window->findChildren<QMenuBar*>()) {
        if (!bar->isVisibleTo(program.window.get()))
            continue;
        for (QAction* menu : bar->actions()) {
            // Only the first '&' of a menu title counts, and an '&' at the very end gives no
            // letter.
            const qsizetype amp = menu->text().indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < menu->text().size())
                letters[menu->text().at(amp + 1).toLower()] << menu->text();
        }
    }
    for (QAction* item : program.window->findChildren<QAction*>()) {
        // An action with no shortcut has an empty first key, so it falls outside the A to Z range
        // below. Qt::Key_A to Qt::Key_Z share their codes with the uppercase letters, so
        // QChar(key).toLower() turns Alt+F into 'f'.
        const QKeyCombination keys = item->shortcut()[0];
        if (item->isEnabled() && keys.keyboardModifiers() == Qt::AltModifier &&
            keys.key() >= Qt::Key_A && keys.key() <= Qt::Key_Z)
            letters[QChar(keys.key()).toLower()] << item->objectName();
    }
    // Each letter must have exactly one owner. On a clash the message names all of them, for
    // example "Alt+f: &File, AccVentanaInfo".
    for (auto it = letters.cbegin(); it != letters.cend(); ++it)
        QVERIFY2(
            it.value().size() == 1,
            qPrintable(
                QStringLiteral("Alt+%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")))));
}

void TestRecordsIntegration::recordLifeThroughTheWindows() {
    Program program;
    QVERIFY(program.ok);
    optionsRecord().set(opt::iNumArranques, 1);
    optionsRecord().set(opt::fVerRegBorrar, false);
    // With deletion confirmation on, the delete step at the end expects exactly one question.
    optionsRecord().set(opt::fConfirmarBorrar, true);
    QVERIFY(program.start());
    TFormBdPpal* records = program.records();
    QVERIFY(records);
    TFormModuloDatos& module = program.module();

    // The JPEG is written to disk and read back, so the expected bytes are exactly the file's
    // contents. The stored Imagen must match them byte for byte.
    const QString jpegPath = program.fixture.path(QStringLiteral("card.jpg"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(jpegPath, "JPEG", 70));
    QFile jpeg(jpegPath);
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jpeg.readAll();

    // Add: a bank with two sites and a picture.
    bool ran = false;
    // The steps are queued before AccCrear fires, because trigger() returns only after the modal
    // editor has closed.
    whileEditorOpen([&](TFormEditarBdPpal& editor) {
        ran = true;
        QTest::keyClicks(child<QLineEdit>(editor, "edNombre"), QStringLiteral("O'Brien Bank"));
        auto* form = child<TFormGridMemo>(editor, "FormGridMemo");
        QVERIFY(form);
        GridMemoRows& rows = *form->rows();
        // appendRow returns the index of the new row. Each site takes five values, and the first
        // site leaves its fifth value empty.
        setSite(rows, rows.appendRow(),
                {u"Online"_qs, u"https://bank.example"_qs, u"ana"_qs, u"s3cret!"_qs, QString()});
        setSite(rows, rows.appendRow(),
                {u"Cards"_qs, u"cards.example"_qs, u"ana.b"_qs, u"pin"_qs, u"2nd"_qs});
        // Replacing chooseImageFile stops BtnBuscarImg from opening a file dialog; the editor gets
        // the JPEG path instead.
        editor.chooseImageFile = [&](QWidget*, const QString&, const QString&, const QString&) {
            return jpegPath;
        };
        child<QTabWidget>(editor, "PageControl")->setCurrentIndex(3);
        child<QPushButton>(editor, "BtnBuscarImg")->click();
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    child<QAction>(*records, "AccCrear")->trigger();
    QVERIFY(ran);
    // After the editor is accepted, QryPpal sits on the new record, so its Id is read from there.
    const qint64 id = module.QryPpal.value(u"Id").toLongLong();
    const QVariantMap stored = storedRecord(module, id);
    QCOMPARE(stored.value("sNombre").toString(), QStringLiteral("O'Brien Bank"));
    // Sites are stored as one string in which every value, empty ones included, ends in \r, with
    // no separate row marker. So the first site's empty fifth value shows up as the "\r\r" after
    // "s3cret!", and the string ends in "2nd\r".
    const QString sites = QStringLiteral("Online\rhttps://bank.example\rana\rs3cret!\r\r"
                                         "Cards\rcards.example\rana.b\rpin\r2nd\r");
    QCOMPARE(stored.value("mPasswords").toString(), sites);
    QCOMPARE(stored.value("Imagen").toByteArray(), jpegBytes);

    // The records window shows the sites with the user and passwords masked.
    auto* shown = child<TFormGridMemo>(*records, "FormGridMemo");
    QVERIFY(shown);
    GridMemoRows& shownRows = *shown->rows();
    QCOMPARE(shownRows.rowCount(), 2);
    QCOMPARE(shownRows.index(0, 1).data().toString(), QStringLiteral("Online"));
    // Every value shows the same mask: "ana" and "s3cret!" cannot be told apart by length.
    QCOMPARE(shownRows.index(0, 3).data().toString(), QStringLiteral("********"));
    QCOMPARE(shownRows.index(0, 4).data().toString(), QStringLiteral("********"));
    QCOMPARE(shownRows.index(1, 5).data().toString(), QStringLiteral("********"));
    // An empty value stays empty, so only values that exist are masked; row 1's "2nd" in column 5
    // is masked.
    QCOMPARE(shownRows.index(0, 5).data().toString(), QString());

    // Copy: the copy gets its own blob rows.
    engine::Query blob(module.DbBds);
    // A blob row is inserted directly for the source record, so the copy step can be checked for
    // duplicating it.
    blob.setSql(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) "
                               "values (1, 1, %1, 'Sheet', x'010203')")
                    .arg(id));
    QVERIFY(blob.execSql().ok());
    ran = false;
    whileEditorOpen([&](TFormEditarBdPpal& editor) {
        ran = true;
        auto* name = child<QLineEdit>(editor, "edNombre");
        // The name is selected before typing, so the keys replace the text rather than append to
        // it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("O'Brien Bank (joint)"));
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    child<QAction>(*records, "AccCopiar")->trigger();
    QVERIFY(ran);
    // After the copy, QryPpal is positioned on the new record. That is why AccEditar below acts on
    // the copy and not the source.
    const qint64 copy = module.QryPpal.value(u"Id").toLongLong();
    QVERIFY(copy != id);
    QCOMPARE(storedRecord(module, copy).value("mPasswords").toString(), sites);
    const QList<qint64> sourceBlobs = blobRowsOf(module, id);
    const QList<qint64> copyBlobs = blobRowsOf(module, copy);
    QCOMPARE(sourceBlobs.size(), 1);
    QCOMPARE(copyBlobs.size(), 1);
    // Different Ids show the copy got a blob row of its own rather than sharing the source's.
    QVERIFY(copyBlobs.first() != sourceBlobs.first());

    // Edit the copy.
    ran = false;
    whileEditorOpen([&](TFormEditarBdPpal& editor) {
        ran = true;
        auto* name = child<QLineEdit>(editor, "edNombre");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Joint account"));
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    child<QAction>(*records, "AccEditar")->trigger();
    QVERIFY(ran);
    QCOMPARE(storedRecord(module, copy).value("sNombre").toString(),
             QStringLiteral("Joint account"));

    // Delete it: asked once, then gone with its blob rows.
    program.fixture.dialogs.answer(true);
    const int asked = program.fixture.dialogs.count();
    child<QAction>(*records, "AccEliminar")->trigger();
    QCOMPARE(program.fixture.dialogs.count(), asked + 1);
    // The confirmation names the record in double quotes, using the edited name.
    QVERIFY(program.fixture.dialogs.last().text.contains(u"\"Joint account\""_qs));
    QVERIFY(storedRecord(module, copy).isEmpty());
    QVERIFY(blobRowsOf(module, copy).isEmpty());
    // The source keeps its blob row, so deletion removed only the copy's rows.
    QCOMPARE(blobRowsOf(module, id).size(), 1);
}

QTEST_MAIN(TestRecordsIntegration)
#include "tst_records_integration.moc"
