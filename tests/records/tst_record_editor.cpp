/*
 * Drives the main record editor through its modes (0 view, 1 edit, 2 add, 3 delete, as the caption
 * rows show) on a fresh data folder per test, then reads the tables back by SQL to check what was
 * saved. Each window test arms whileOpen before calling Editar_Registro, because that call runs a
 * modal loop: the queued steps fire inside it, act on widgets found by object name, and end by
 * closing the window, after which the return value tells whether the record was saved. File
 * pickers, the group editor and dialog answers are replaced on the editor or scripted on the
 * fixture, so no window waits for a person. The control rules per mode and page are checked on
 * their own, without a window.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "records/form_editar_bd_ppal.h"
#include "records/grid_memo_form.h"
#include "records/grid_memo_rows.h"
#include "records/record_editor_rules.h"
#include "util/program_folders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tovik;

namespace {

// One stored row read back by Id: every field by name.
QVariantMap storedRow(TFormModuloDatos& module, const QString& table, qint64 id) {
    // Builds the map from every column of the one matching row; a missing row or a failed open
    // gives an empty map, which the delete test reads as deleted.
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select * from %1 where Id = %2").arg(table).arg(id));
    QVariantMap row;
    if (!query.open() || query.isEmpty())
        return row;
    for (const auto& field : query.fields())
        row.insert(field.name, query.value(field.name));
    return row;
}

// Ordered by Id so two reads of the same rows compare equal as lists; a failed open gives an empty
// list, the same as no rows.
QList<qint64> blobRowsOf(TFormModuloDatos& module, qint64 recordId) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select Id from BdBlobs where pFuncion = 1 and pRegistro = %1 "
                                "order by Id")
                     .arg(recordId));
    QList<qint64> ids;
    if (!query.open())
        return ids;
    for (int row = 0; row < query.recordCount(); ++row)
        ids.append(query.valueAt(row, 0).toLongLong());
    return ids;
}

// Looks a child up by type and object name; null when none matches.
template <typename T>
T* child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TestRecordEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rulesPerModeAndPage_data();
    void rulesPerModeAndPage();
    void captionsPerMode_data();
    void captionsPerMode();
    void addsARecordWithItsGroupNotesPictureAndSites();
    void copyTakesTheInsertedIdAndItsOwnBlobRows_data();
    void copyTakesTheInsertedIdAndItsOwnBlobRows();
    void editSavesIntoTheMainQuery();
    void viewFollowsTheNavigator();
    void blankNameKeepsTheWindowOpen();
    void cancelAsksOnlyAfterChanges_data();
    void cancelAsksOnlyAfterChanges();
    void deleteFollowsTheOptions_data();
    void deleteFollowsTheOptions();
    void recordDeletedBySomeoneElseIsNotOpened();
    void typedGroupOffersANewOne_data();
    void typedGroupOffersANewOne();
    void unreadablePictureIsReported();
    void pictureIsExportedAsStoredAndCleared();

private:
    TFormModuloDatos& module() { return *m_data->module(); }
    // Adds a record by SQL and makes it the main query's current record.
    qint64 addRecord(const QString& name, const QString& notes = {});
    qint64 addGroup(const QString& name);
    void addBlob(qint64 recordId, const QByteArray& bytes);
    // Runs the steps once the editor's modal loop has started.
    void whileOpen(TFormEditarBdPpal& editor, std::function<void()> steps);

    std::unique_ptr<test::DataFolderFixture> m_data;
    // Set only when the steps run, so a test can tell a shown window from a call that ended first.
    bool m_stepsRan = false;
};

// Every test gets a fresh folder and default options, and the main query is open before any record
// is added.
void TestRecordEditor::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    QVERIFY(module().QryPpal.open().ok());
    m_stepsRan = false;
}

void TestRecordEditor::cleanup() {
    m_data.reset();
}

// Both values go through sqlQuote, so quotes in them are stored as typed; the new Id is read back
// as the largest one, and the main query is refreshed so that locate can find it. Any failed step
// returns 0.
qint64 TestRecordEditor::addRecord(const QString& name, const QString& notes) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("insert into BdPpal (sNombre, mNotas) values (%1, %2)")
                     .arg(engine::sqlQuote(name), engine::sqlQuote(notes)));
    if (!query.execSql())
        return 0;
    query.setSql(QStringLiteral("select max(Id) as Id from BdPpal"));
    if (!query.open())
        return 0;
    const qint64 id = query.value(u"Id").toLongLong();
    module().QryPpal.refresh().ok();
    module().QryPpal.locate(QStringLiteral("Id"), {id});
    return id;
}

// Same largest-Id read as addRecord; a failed insert or read returns 0.
qint64 TestRecordEditor::addGroup(const QString& name) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("insert into BdGrupos (pFuncion, sNombre) values (12, %1)")
                     .arg(engine::sqlQuote(name)));
    if (!query.execSql())
        return 0;
    query.setSql(QStringLiteral("select max(Id) as Id from BdGrupos"));
    return query.open() ? query.value(u"Id").toLongLong() : 0;
}

// The bytes go into the SQL as a hex literal, so any byte value survives; pRegistro ties the row
// to the record.
void TestRecordEditor::addBlob(qint64 recordId, const QByteArray& bytes) {
    engine::Query query(module().DbBds);
    query.setSql(
        QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) "
                       "values (%1, 1, %2, 'Sheet', x'%3')")
            .arg(kBlobSpreadsheet)
            .arg(recordId)
            .arg(QString::fromLatin1(bytes.toHex())));
    QVERIFY(query.execSql().ok());
}

// A line added to the site list as the user adds one: a new row, then its values.
void addSite(TFormEditarBdPpal& editor, const QStringList& values) {
    auto* form = editor.findChild<TFormGridMemo*>(QStringLiteral("FormGridMemo"));
    QVERIFY(form);
    GridMemoRows& rows = *form->rows();
    // Values fill columns 1 to n in the order given; a value that setData refuses fails the check.
    const int row = rows.appendRow();
    for (int column = 1; column <= values.size(); ++column)
        QVERIFY(rows.setData(rows.index(row, column), values.at(column - 1)));
}

// The editor is the timer's context, so the steps are dropped if it is destroyed first; the zero
// delay fires them on the first turn of the modal loop that Editar_Registro starts.
void TestRecordEditor::whileOpen(TFormEditarBdPpal& editor, std::function<void()> steps) {
    QTimer::singleShot(0, &editor, [this, &editor, steps] {
        // Calls that end without showing the window leave the steps to run afterwards.
        if (!editor.isVisible())
            return;
        // Set only past the visibility check, so a call that returned without showing the window
        // leaves it false.
        m_stepsRan = true;
        steps();
        // A failed check leaves the window open: close it so the test can end.
        if (editor.isVisible()) {
            // Yes is queued first, so a cancel question raised by the reject lets the window
            // close.
            m_data->dialogs.answer(true);
            editor.reject();
        }
    });
}

// Navigation comes only with view; page controls, browsing and clearing only with edit and add,
// the last two on the image page (3) alone, clearing also needing an image. Exporting needs the
// image page and an image in every mode listed.
void TestRecordEditor::rulesPerModeAndPage_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("hasImage");
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<bool>("pageControls");
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("exportImage");
    QTest::newRow("view, image page") << 0 << 3 << true << true << false << false << false << true;
    QTest::newRow("edit, data page") << 1 << 0 << true << false << true << false << false << false;
    QTest::newRow("edit, image page") << 1 << 3 << true << false << true << true << true << true;
    QTest::newRow("add, no image") << 2 << 3 << false << false << true << true << false << false;
    QTest::newRow("delete, image page")
        << 3 << 3 << true << false << false << false << false << true;
}

void TestRecordEditor::rulesPerModeAndPage() {
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(bool, hasImage);
    const EditorControls controls =
        editorControls(*editorMode(mode), static_cast<EditorPage>(page), hasImage);
    QTEST(controls.navigation, "navigation");
    QTEST(controls.pageControls, "pageControls");
    QTEST(controls.browseImage, "browse");
    QTEST(controls.clearImage, "clear");
    QTEST(controls.exportImage, "exportImage");
}

void TestRecordEditor::captionsPerMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<bool>("navigation");
    // OK starts disabled in every mode but delete, where accepting is the delete itself; only view
    // leaves the navigator on.
    QTest::newRow("view") << 0 << false << "View protected sites" << false << true;
    QTest::newRow("edit") << 1 << false << "Edit protected site" << false << false;
    QTest::newRow("add") << 2 << false << "Add protected site" << false << false;
    QTest::newRow("copy") << 2 << true << "Copy protected site" << false << false;
    QTest::newRow("delete") << 3 << false << "Delete protected site" << true << false;
}

void TestRecordEditor::captionsPerMode() {
    QFETCH(int, mode);
    QFETCH(bool, copy);
    QVERIFY(addRecord(QStringLiteral("Bank")) > 0);
    // Makes the delete row show its window, so the steps run in that mode too.
    optionsRecord().set(opt::fVerRegBorrar, true);
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        QTEST(editor.windowTitle(), "caption");
        QTEST(child<QPushButton>(editor, "BtnAceptar")->isEnabled(), "okEnabled");
        QTEST(child<QWidget>(editor, "DbNav")->isEnabled(), "navigation");
        // The name is read-only exactly in view and delete.
        QCOMPARE(child<QLineEdit>(editor, "edNombre")->isReadOnly(), mode == 0 || mode == 3);
        editor.reject();
    });
    // Rejecting makes Editar_Registro return false; no message appears and the live twin query is
    // closed again.
    QVERIFY(!editor.Editar_Registro(mode, copy));
    QVERIFY(m_stepsRan);
    QCOMPARE(m_data->dialogs.count(), 0);
    QVERIFY(!module().QryPpalVivo.isOpen());
}

void TestRecordEditor::addsARecordWithItsGroupNotesPictureAndSites() {
    const qint64 group = addGroup(QStringLiteral("Mutual savings"));
    const QString jpegPath = m_data->path(QStringLiteral("card.jpg"));
    // A small JPEG written to the data folder; its bytes as read back are what the record must
    // store.
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(jpegPath, "JPEG", 60));
    QFile jpeg(jpegPath);
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jpeg.readAll();
    const QString sites = QStringLiteral("Home\rhttps://bank.example\rana\rsecret1\r\r");
    optionsRecord().set(opt::fParamVentanas, true);

    TFormEditarBdPpal editor(module());
    QString askedFolder;
    // Answers only the picture browse with the JPEG and any other title with nothing, and records
    // the folder offered.
    editor.chooseImageFile = [&](QWidget*, const QString& title, const QString& folder,
                                 const QString&) {
        askedFolder = folder;
        return title == QLatin1String("Select an image") ? jpegPath : QString();
    };
    whileOpen(editor, [&] {
        auto* ok = child<QPushButton>(editor, "BtnAceptar");
        QVERIFY(!ok->isEnabled());
        // OK turns on once a name is typed, and the image page's name box follows the name.
        QTest::keyClicks(child<QLineEdit>(editor, "edNombre"), QStringLiteral("First Bank"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(child<QLineEdit>(editor, "edNombreImagen")->text(), QStringLiteral("First Bank"));
        auto* groups = child<QComboBox>(editor, "luGrupo");
        const int index = groups->findText(QStringLiteral("Mutual savings"));
        QVERIFY(index >= 0);
        groups->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so it is emitted here as a user's choice
        // would.
        Q_EMIT groups->activated(index);
        child<QPlainTextEdit>(editor, "mNotas")->setPlainText(QStringLiteral("Branch 12"));
        auto* pages = child<QTabWidget>(editor, "PageControl");
        // Page 3 is the image page, where browsing is enabled in add mode.
        pages->setCurrentIndex(3);
        auto* browse = child<QPushButton>(editor, "BtnBuscarImg");
        QVERIFY(browse->isEnabled());
        browse->click();
        // The label counts the bytes of the chosen file.
        QCOMPARE(child<QLabel>(editor, "LblNumBytesImg")->text(),
                 QStringLiteral("  Image size: %1 bytes").arg(jpegBytes.size()));
        QVERIFY(child<QPushButton>(editor, "BtnLimpiarImg")->isEnabled());
        addSite(editor, QStringLiteral("Home|https://bank.example|ana|secret1").split(u'|'));
        ok->click();
    });
    // Adding with a click on OK returns true and raises no message.
    QVERIFY(editor.Editar_Registro(2, false));
    QCOMPARE(m_data->dialogs.count(), 0);
    // The picker opened on the program folder, and the images option now holds the picture's
    // folder.
    QCOMPARE(askedFolder, Directorio_Programa());
    QCOMPARE(optionsRecord().get(opt::sDirImagenes), QFileInfo(jpegPath).absolutePath());

    const qint64 id = editor.lastSavedId();
    QVERIFY(id > 0);
    const QVariantMap row = storedRow(module(), kBdPpal, id);
    QCOMPARE(row.value("sNombre").toString(), QStringLiteral("First Bank"));
    QCOMPARE(row.value("pGrupo").toLongLong(), group);
    QCOMPARE(row.value("mNotas").toString(), QStringLiteral("Branch 12"));
    // The one site row is stored as its values, each ended by \r, the empty fifth column giving
    // the final \r\r.
    QCOMPARE(row.value("mPasswords").toString(), sites);
    QCOMPARE(row.value("Imagen").toByteArray(), jpegBytes);
    // The live twin carried the new record into the main query.
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {id}));
    QVERIFY(!module().QryPpalVivo.isOpen());
}

void TestRecordEditor::copyTakesTheInsertedIdAndItsOwnBlobRows_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("logon name") << QStringLiteral("ana");
    // Nothing stamps who saved the copy: a search by name, time and user finds nothing.
    QTest::newRow("no logon name") << QString();
}

void TestRecordEditor::copyTakesTheInsertedIdAndItsOwnBlobRows() {
    QFETCH(QString, user);
    // The logon name the fixture reports, set per row.
    m_data->host.user = user;
    const qint64 source = addRecord(QStringLiteral("Bank"), QStringLiteral("source notes"));
    QVERIFY(source > 0);
    // One blob row for the source, so the copy's own row can be told from it by Id.
    addBlob(source, QByteArrayLiteral("\x01\x02\x03"));
    const QList<qint64> sourceBlobs = blobRowsOf(module(), source);
    QCOMPARE(sourceBlobs.size(), 1);

    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        auto* name = child<QLineEdit>(editor, "edNombre");
        QCOMPARE(name->text(), QStringLiteral("Bank"));
        QCOMPARE(child<QPlainTextEdit>(editor, "mNotas")->toPlainText(),
                 QStringLiteral("source notes"));
        // End then " 2" appends to the copied name, giving "Bank 2".
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral(" 2"));
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    // Mode 2 with the copy flag opens on the current record's values.
    QVERIFY(editor.Editar_Registro(2, true));
    // Comparing to an empty list prints any unexpected message text when it fails.
    QCOMPARE(m_data->dialogs.texts(), QStringList());

    engine::Query newest(module().DbBds);
    newest.setSql(QStringLiteral("select max(Id) as Id from BdPpal"));
    QVERIFY(newest.open().ok());
    const qint64 copy = editor.lastSavedId();
    // In both rows the saved Id is the inserted row's, the largest in the table.
    QCOMPARE(copy, newest.value(u"Id").toLongLong());
    QVERIFY(copy != source);
    const QVariantMap row = storedRow(module(), kBdPpal, copy);
    QCOMPARE(row.value("sNombre").toString(), QStringLiteral("Bank 2"));
    QCOMPARE(row.value("mNotas").toString(), QStringLiteral("source notes"));

    // Each record holds its own blob row, with the same contents.
    QCOMPARE(blobRowsOf(module(), source), sourceBlobs);
    const QList<qint64> copyBlobs = blobRowsOf(module(), copy);
    QCOMPARE(copyBlobs.size(), 1);
    QVERIFY(copyBlobs.first() != sourceBlobs.first());
    QCOMPARE(storedRow(module(), kBdBlobs, copyBlobs.first()).value("Blob").toByteArray(),
             QByteArrayLiteral("\x01\x02\x03"));
    // The live query's copy flag is off again once the copy is saved.
    QVERIFY(!module().QryPpalVivo.copyOnAppend);
}

void TestRecordEditor::editSavesIntoTheMainQuery() {
    const qint64 id = addRecord(QStringLiteral("Bank"), QStringLiteral("old"));
    int scrolled = 0;
    // A counting handler sits where the records window's would; the editor must take it off while
    // open and put it back.
    module().QryPpal.afterScroll = [&](engine::DataSet&) { ++scrolled; };
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        QVERIFY(!module().QryPpal.afterScroll);
        auto* name = child<QLineEdit>(editor, "edNombre");
        name->selectAll();
        // A quote, an underscore and a percent must be saved as typed, not read as SQL.
        QTest::keyClicks(name, QStringLiteral("O'Brien_%"));
        child<QPlainTextEdit>(editor, "mNotas")->setPlainText(QStringLiteral("new"));
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    QVERIFY(editor.Editar_Registro(1));
    QCOMPARE(storedRow(module(), kBdPpal, id).value("sNombre").toString(),
             QStringLiteral("O'Brien_%"));
    QCOMPARE(storedRow(module(), kBdPpal, id).value("mNotas").toString(), QStringLiteral("new"));
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {id}));
    QCOMPARE(module().QryPpal.value(u"sNombre").toString(), QStringLiteral("O'Brien_%"));
    // The records window's handler is back and ran once.
    QVERIFY(module().QryPpal.afterScroll);
    QVERIFY(scrolled >= 1);
    // lastSavedId stays 0 after an edit; only the add and copy tests see it set.
    QCOMPARE(editor.lastSavedId(), 0);
}

void TestRecordEditor::viewFollowsTheNavigator() {
    const qint64 first = addRecord(QStringLiteral("First"), QStringLiteral("one"));
    const qint64 second = addRecord(QStringLiteral("Second"), QStringLiteral("two"));
    // addRecord left the second record current, so the first is located again.
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {first}));
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        auto* name = child<QLineEdit>(editor, "edNombre");
        QCOMPARE(name->text(), QStringLiteral("First"));
        // In view mode picture browsing and the generator are off.
        QVERIFY(!child<QPushButton>(editor, "BtnBuscarImg")->isEnabled());
        QVERIFY(!child<QWidget>(editor, "BtnGenerador")->isEnabled());
        // The navigator moves the main query itself, and every field follows it.
        child<QAbstractButton>(editor, "DbNavLast")->click();
        QCOMPARE(module().QryPpal.value(u"Id").toLongLong(), second);
        QCOMPARE(name->text(), QStringLiteral("Second"));
        QCOMPARE(child<QLineEdit>(editor, "edNombreNotas")->text(), QStringLiteral("Second"));
        QCOMPARE(child<QPlainTextEdit>(editor, "mNotas")->toPlainText(), QStringLiteral("two"));
        // OK stays off in view.
        QVERIFY(!child<QPushButton>(editor, "BtnAceptar")->isEnabled());
        child<QPushButton>(editor, "BtnCancelar")->click();
    });
    QVERIFY(!editor.Editar_Registro(0));
    QVERIFY(m_stepsRan);
    QCOMPARE(m_data->dialogs.count(), 0);
    // Nothing to save: the record stays as it was.
    QCOMPARE(storedRow(module(), kBdPpal, second).value("mNotas").toString(),
             QStringLiteral("two"));
    // No handler was installed in this test, so none is put back.
    QVERIFY(!module().QryPpal.afterScroll);
}

void TestRecordEditor::blankNameKeepsTheWindowOpen() {
    const qint64 id = addRecord(QStringLiteral("Bank"));
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        // Starting on page 1 shows that a refused save switches to page 0, where the name is.
        child<QTabWidget>(editor, "PageControl")->setCurrentIndex(1);
        auto* name = child<QLineEdit>(editor, "edNombre");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("   "));
        auto* ok = child<QPushButton>(editor, "BtnAceptar");
        // Spaces count as a change and enable OK, but the save refuses them as an empty name.
        QVERIFY(ok->isEnabled());
        ok->click();
        QVERIFY(editor.isVisible());
        QCOMPARE(m_data->dialogs.count(), 1);
        QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Warning"));
        QCOMPARE(m_data->dialogs.last().text, QStringLiteral("This field can not be empty"));
        QCOMPARE(child<QTabWidget>(editor, "PageControl")->currentIndex(), 0);
        // Yes is queued for the cancel question that the changed name raises on reject.
        m_data->dialogs.answer(true);
        editor.reject();
    });
    QVERIFY(!editor.Editar_Registro(1));
    QCOMPARE(storedRow(module(), kBdPpal, id).value("sNombre").toString(), QStringLiteral("Bank"));
}

void TestRecordEditor::cancelAsksOnlyAfterChanges_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change"); // "", "name", "sites"
    QTest::addColumn<bool>("asks");
    QTest::newRow("edit, nothing changed") << 1 << "" << false;
    QTest::newRow("edit, name changed") << 1 << "name" << true;
    QTest::newRow("edit, site list changed") << 1 << "sites" << true;
    QTest::newRow("add, nothing typed") << 2 << "" << false;
    QTest::newRow("add, name typed") << 2 << "name" << true;
    QTest::newRow("view") << 0 << "" << false;
}

void TestRecordEditor::cancelAsksOnlyAfterChanges() {
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(bool, asks);
    const qint64 id = addRecord(QStringLiteral("Bank"));
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        if (change == QLatin1String("name"))
            QTest::keyClicks(child<QLineEdit>(editor, "edNombre"), QStringLiteral("x"));
        else if (change == QLatin1String("sites"))
            addSite(editor, QStringLiteral("a|b|c|d|e").split(u'|'));
        // No keeps the window open; Yes lets it close.
        m_data->dialogs.answer({false, true});
        child<QPushButton>(editor, "BtnCancelar")->click();
        // The first click asks only after a change; with No the window stays, so visibility equals
        // asks.
        QCOMPARE(editor.isVisible(), asks);
        if (!asks)
            return;
        QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Cancel modifications"));
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to CANCEL the modifications made to this record?"));
        QVERIFY(m_data->dialogs.last().defaultIsOther);
        // The second click gets Yes and closes.
        child<QPushButton>(editor, "BtnCancelar")->click();
        QVERIFY(!editor.isVisible());
    });
    QVERIFY(!editor.Editar_Registro(mode));
    QVERIFY(m_stepsRan);
    // Two questions when asked, none otherwise.
    QCOMPARE(m_data->dialogs.count(), asks ? 2 : 0);
    const QVariantMap row = storedRow(module(), kBdPpal, id);
    QCOMPARE(row.value("sNombre").toString(), QStringLiteral("Bank"));
    // The site row added in the steps was never saved.
    QVERIFY(row.value("mPasswords").toString().isEmpty());
    engine::Query count(module().DbBds);
    // No record starting with the typed "x" was added in add mode.
    count.setSql(QStringLiteral("select count(*) as N from BdPpal where sNombre like 'x%'"));
    QVERIFY(count.open().ok());
    QCOMPARE(count.value(u"N").toInt(), 0);
}

void TestRecordEditor::deleteFollowsTheOptions_data() {
    QTest::addColumn<bool>("showRecord");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    // Without confirmation the delete goes ahead; with it, the queued answer decides. Showing the
    // record only changes whether the window appears.
    QTest::newRow("shown, asked, yes") << true << true << true << true;
    QTest::newRow("shown, asked, no") << true << true << false << false;
    QTest::newRow("shown, not asked") << true << false << false << true;
    QTest::newRow("not shown, asked, yes") << false << true << true << true;
    QTest::newRow("not shown, asked, no") << false << true << false << false;
    QTest::newRow("not shown, not asked") << false << false << false << true;
}

void TestRecordEditor::deleteFollowsTheOptions() {
    QFETCH(bool, showRecord);
    QFETCH(bool, confirm);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    const qint64 id = addRecord(QStringLiteral("Old bank"));
    addBlob(id, QByteArrayLiteral("sheet"));
    optionsRecord().set(opt::fVerRegBorrar, showRecord);
    optionsRecord().set(opt::fConfirmarBorrar, confirm);
    // Queued before the call, since the question can come before any window.
    m_data->dialogs.answer(answer);
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [&] {
        child<QPushButton>(editor, "BtnAceptar")->click();
        if (editor.isVisible())
            editor.reject();
    });
    QCOMPARE(editor.Editar_Registro(3), deleted);
    if (!showRecord) {
        // The steps are still queued: the window was never shown.
        QVERIFY(!m_stepsRan);
        // Lets the queued steps run now; they find the window hidden and return.
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_data->dialogs.count(), confirm ? 1 : 0);
    if (confirm) {
        QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Delete record"));
        // The question quotes the record's name after two \r.
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to DELETE this record?\r\r\"Old bank\""));
        QVERIFY(m_data->dialogs.last().defaultIsOther);
    }
    QCOMPARE(storedRow(module(), kBdPpal, id).isEmpty(), deleted);
    // The record's blob rows go with it.
    QCOMPARE(blobRowsOf(module(), id).isEmpty(), deleted);
    // The main query no longer finds a deleted record.
    QCOMPARE(module().QryPpal.locate(QStringLiteral("Id"), {id}), !deleted);
}

void TestRecordEditor::recordDeletedBySomeoneElseIsNotOpened() {
    const qint64 id = addRecord(QStringLiteral("Bank"));
    // The row goes by SQL while the main query still holds it as current.
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("delete from BdPpal where Id = %1").arg(id));
    QVERIFY(query.execSql().ok());
    TFormEditarBdPpal editor(module());
    whileOpen(editor, [] {});
    // Edit mode finds the row gone and refuses without showing the window.
    QVERIFY(!editor.Editar_Registro(1));
    QVERIFY(!m_stepsRan);
    // Lets the queued steps run; they return at once since the window stayed hidden.
    QCoreApplication::processEvents();
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("The record you are trying to access has been deleted"));
    QVERIFY(!module().QryPpalVivo.isOpen());
}

void TestRecordEditor::typedGroupOffersANewOne_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("group added") << true;
    QTest::newRow("group editor cancelled") << false;
}

void TestRecordEditor::typedGroupOffersANewOne() {
    QFETCH(bool, accepted);
    const qint64 existing = addGroup(QStringLiteral("Mutual savings"));
    const qint64 id = addRecord(QStringLiteral("Bank"));
    engine::Query setGroup(module().DbBds);
    setGroup.setSql(
        QStringLiteral("update BdPpal set pGrupo = %1 where Id = %2").arg(existing).arg(id));
    QVERIFY(setGroup.execSql().ok());
    // Refreshed so the current record carries the group set by SQL.
    module().QryPpal.refresh().ok();

    TFormEditarBdPpal editor(module());
    QStringList typedNames;
    QList<int> functions;
    qint64 added = 0;
    // newGroup replaces the group editor: it records the typed name and function and, when
    // accepted, adds the group and returns its Id; an empty optional means cancelled.
    editor.newGroup = [&](TFormModuloDatos&, QWidget*, const QString& typed, int function) {
        typedNames.append(typed);
        functions.append(function);
        if (!accepted)
            return std::optional<qint64>();
        added = addGroup(typed);
        return std::optional<qint64>(added);
    };
    whileOpen(editor, [&] {
        auto* groups = child<QComboBox>(editor, "luGrupo");
        QCOMPARE(groups->currentText(), QStringLiteral("Mutual savings"));
        // A known name, in other letters, is taken without asking.
        groups->lineEdit()->setText(QStringLiteral("mutual SAVINGS"));
        // editingFinished is emitted by hand, as leaving the box would.
        Q_EMIT groups->lineEdit()->editingFinished();
        QVERIFY(typedNames.isEmpty());
        groups->lineEdit()->setText(QStringLiteral("Brokers"));
        Q_EMIT groups->lineEdit()->editingFinished();
        QCOMPARE(typedNames, QStringList{QStringLiteral("Brokers")});
        QCOMPARE(functions, QList<int>{FunctionGroups});
        // Cancelled, the field keeps the group it had; OK stays enabled either way.
        const qint64 expected = accepted ? added : existing;
        QCOMPARE(editor.dataSet()->value(u"pGrupo").toLongLong(), expected);
        QCOMPARE(groups->currentText(),
                 accepted ? QStringLiteral("Brokers") : QStringLiteral("Mutual savings"));
        QCOMPARE(child<QPushButton>(editor, "BtnAceptar")->isEnabled(), true);
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    QVERIFY(editor.Editar_Registro(1));
    QCOMPARE(storedRow(module(), kBdPpal, id).value("pGrupo").toLongLong(),
             accepted ? added : existing);
}

void TestRecordEditor::unreadablePictureIsReported() {
    addRecord(QStringLiteral("Bank"));
    const QString path = m_data->path(QStringLiteral("not-a-picture.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text in a .png file, so reading it as a picture fails.
    file.write("plain text, no picture");
    file.close();
    TFormEditarBdPpal editor(module());
    // Every picker call returns this file.
    editor.chooseImageFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return path;
    };
    whileOpen(editor, [&] {
        child<QTabWidget>(editor, "PageControl")->setCurrentIndex(3);
        child<QPushButton>(editor, "BtnBuscarImg")->click();
        QCOMPARE(m_data->dialogs.count(), 1);
        QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("Error reading a picture")));
        // The failed read leaves the image field null and nothing to clear.
        QVERIFY(editor.dataSet()->value(u"Imagen").isNull());
        QVERIFY(!child<QPushButton>(editor, "BtnLimpiarImg")->isEnabled());
        editor.reject();
    });
    QVERIFY(!editor.Editar_Registro(1));
}

void TestRecordEditor::pictureIsExportedAsStoredAndCleared() {
    const qint64 id = addRecord(QStringLiteral("Bank"));
    // These bytes are only compared: the export must write exactly them.
    const QByteArray stored = QByteArrayLiteral("\xff\xd8 stored bytes, exported as they are");
    engine::Query update(module().DbBds);
    update.setSql(QStringLiteral("update BdPpal set Imagen = x'%1' where Id = %2")
                      .arg(QString::fromLatin1(stored.toHex()))
                      .arg(id));
    QVERIFY(update.execSql().ok());
    // Refreshed and located so the editor opens with the image set by SQL.
    QVERIFY(module().QryPpal.refresh().ok());
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {id}));
    const QString exportPath = m_data->path(QStringLiteral("exported.jpg"));
    TFormEditarBdPpal editor(module());
    // The export picker always returns this path.
    editor.chooseExportFile = [&](QWidget*, const QString&, const QString&) { return exportPath; };
    whileOpen(editor, [&] {
        child<QTabWidget>(editor, "PageControl")->setCurrentIndex(3);
        auto* label = child<QLabel>(editor, "LblNumBytesImg");
        QCOMPARE(label->text(), QStringLiteral("  Image size: %1 bytes").arg(stored.size()));
        child<QPushButton>(editor, "BtnExportarImg")->click();
        QFile exported(exportPath);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The exported file holds the stored bytes unchanged.
        QCOMPARE(exported.readAll(), stored);

        auto* clear = child<QPushButton>(editor, "BtnLimpiarImg");
        QVERIFY(clear->isEnabled());
        // No to the clear question keeps the image.
        m_data->dialogs.answer(false);
        clear->click();
        QVERIFY(!editor.dataSet()->value(u"Imagen").isNull());
        m_data->dialogs.answer(true);
        clear->click();
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to delete the image from current record?"));
        QVERIFY(m_data->dialogs.last().defaultIsOther);
        // Yes empties the field, the label counts 0 and clearing turns off.
        QVERIFY(editor.dataSet()->value(u"Imagen").toByteArray().isEmpty());
        QCOMPARE(label->text(), QStringLiteral("  Image size: 0 bytes"));
        QVERIFY(!clear->isEnabled());
        child<QPushButton>(editor, "BtnAceptar")->click();
    });
    QVERIFY(editor.Editar_Registro(1));
    // The cleared image is saved as empty bytes.
    QVERIFY(storedRow(module(), kBdPpal, id).value("Imagen").toByteArray().isEmpty());
}

QTEST_MAIN(TestRecordEditor)
#include "tst_record_editor.moc"
