/*
 * Tests the shared command hub TFormComun. Its actions post numbered window messages to whichever
 * widget ActiveModule holds. The tests also cover its shared menus, key handlers, picture storage
 * helpers, memo deletion rules, document link opening, print style persistence and report header
 * and footer texts. init points the program data folder at a fresh DataFolderFixture, resets
 * options and the active module, and only then constructs TFormComun; cleanup undoes this in
 * reverse. The fixture's dialogs object records each message box request and hands out queued
 * answers, while MessageRecorder and RecordingOpener capture what reaches a module or the shell
 * opener.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "shell/active_module.h"
#include "shell/common_lists.h"
#include "shell/form_comun.h"
#include "shell/form_mdi.h"
#include "shell/memo_editing.h"
#include "shell/picture_storage.h"
#include "shell/print_styles.h"
#include "shell/window_messages.h"
#include "util/program_folders.h"
#include "util/system_services.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

using namespace tovik;

namespace {

// Stands for a module window: notes every numbered message it receives.
class MessageRecorder final : public QWidget {
public:
    // One tuple per window message in arrival order (number, wParam, lParam), compared whole
    // against the expected row of forwardsToTheActiveModule.
    QList<std::tuple<int, int, int>> received;

protected:
    // Window messages are recorded and accepted here so they stop at this widget; every other
    // event goes on to QWidget::event, so showing and closing still work as usual.
    bool event(QEvent* event) override {
        if (const auto* message = dynamic_cast<const WindowMessage*>(event)) {
            received.append({message->number(), message->wParam(), message->lParam()});
            return true;
        }
        return QWidget::event(event);
    }
};

// Installed through ScopedService in documentLinks: records each URL it is asked to open and
// reports success without launching anything, so the test can count which links got through.
class RecordingOpener final : public ShellOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl& target) override {
        opened.append(target);
        return true;
    }
};

// Encodes the image in the named format into memory; a quality of -1 leaves the choice to Qt,
// while the JPEG rows and the size check pass explicit qualities.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Fills with dark cyan, or fully transparent in the ARGB32 variant, then draws a red line that
// wraps vertically: column x gets red at row x % height, e.g. for 123x45 column 50 is red at row
// 5. The line keeps the picture from being one flat colour.
QImage sampleImage(QSize size, bool transparent) {
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? Qt::transparent : Qt::darkCyan);
    for (int x = 0; x < size.width(); ++x)
        image.setPixelColor(x, x % size.height(), Qt::red);
    return image;
}

// QImageReader sniffs the format from the bytes themselves, not from a name, and reports it in
// lower case, so a stored picture is expected to come back as "jpeg".
QByteArray formatOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// A module of the main table, for the picture of its records.
class RecordsModule final : public tFormMdi {
public:
    // Built on the main data module with FunctionMain; once shown it is the active module, which
    // addPictureFile, exportPicture and deletePicture then act on through the module's QryPpal.
    explicit RecordsModule(TFormModuloDatos& module)
        : tFormMdi(module, nullptr, false, 0, FunctionMain) {
        setObjectName(QStringLiteral("FormRecordsTest"));
    }
};

} // namespace

// Every slot runs between init and cleanup, and each _data slot feeds its rows to the slot of the
// same name.
class TestFormComun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void forwardsToTheActiveModule_data();
    void forwardsToTheActiveModule();
    void closeActionClosesTheActiveModule();
    void unbuiltActionsStayDisabled();
    void sharedMenusHoldTheirItems();
    void keysRunFindAndLocate();
    void pictureStorage_data();
    void pictureStorage();
    void recordPictureAddExportDelete();
    void storedPictureShown();
    void toolbarMenuFollowsTheActiveWindow();
    void memoMenuFollowsTheMemo();
    void memoDeleteRule_data();
    void memoDeleteRule();
    void memoHints();
    void documentLinks_data();
    void documentLinks();
    void printStylesRoundTrip();
    void printStylesCaptionsAndDamage();
    void reportTexts_data();
    void reportTexts();

private:
    std::unique_ptr<test::DataFolderFixture> m_data;
    std::unique_ptr<TFormComun> m_comun;
};

void TestFormComun::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    // The data folder is set before TFormComun is built, because TFormComun reads the print styles
    // file from it at creation (see printStylesRoundTrip).
    setDirectorioDatosPrograma(m_data->path());
    // Options are reset so that flags set by one test, such as the report text flags, do not carry
    // into the next.
    optionsStore().reset();
    ActiveModule::instance().set(nullptr);
    m_comun = std::make_unique<TFormComun>();
}

void TestFormComun::cleanup() {
    // The active module is cleared first so the singleton keeps no pointer to a widget from the
    // finished test when TFormComun and then the fixture are destroyed.
    ActiveModule::instance().set(nullptr);
    m_comun.reset();
    m_data.reset();
}

// Each row gives the action name and the message it must post. All five record commands share
// kRecordCommand and differ only by wParam 0 to 4, while e.g. AccExportarHtml posts kImportExport
// with wParam 1 and lParam 2.
void TestFormComun::forwardsToTheActiveModule_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("wParam");
    QTest::addColumn<int>("lParam");
    QTest::newRow("add") << "AccCrear" << msg::kRecordCommand << 0 << 0;
    QTest::newRow("edit") << "AccEditar" << msg::kRecordCommand << 1 << 0;
    QTest::newRow("copy") << "AccCopiar" << msg::kRecordCommand << 2 << 0;
    QTest::newRow("delete") << "AccEliminar" << msg::kRecordCommand << 3 << 0;
    QTest::newRow("reports") << "AccInformes" << msg::kRecordCommand << 4 << 0;
    QTest::newRow("find") << "AccBuscar" << msg::kFindText << 0 << 0;
    QTest::newRow("repeat find") << "AccRepBuscar" << msg::kFindText << 1 << 0;
    QTest::newRow("locate") << "AccLocalizar" << msg::kLocateRecord << 0 << 0;
    QTest::newRow("delete available") << "AccBorrarDisponibles" << msg::kDeleteAvailable << 0 << 0;
    QTest::newRow("groups list") << "AccVerListaGrupos" << msg::kGroupsList << 0 << 0;
    QTest::newRow("export HTML") << "AccExportarHtml" << msg::kImportExport << 1 << 2;
    QTest::newRow("insert Word") << "AccInsertarWord" << msg::kEmbeddedDocument << 3 << 1;
    QTest::newRow("e-mail all as text") << "AccEmailRegistrosTxt" << msg::kEmail << 4 << 0;
    QTest::newRow("history report") << "AccInformeHistorial" << msg::kHistoryReport << 0 << 0;
}

void TestFormComun::forwardsToTheActiveModule() {
    QFETCH(QString, action);
    QFETCH(int, number);
    QFETCH(int, wParam);
    QFETCH(int, lParam);
    QAction* shared = m_comun->action(action);
    // A missing action name would otherwise crash on the next line instead of failing the row.
    QVERIFY(shared);
    // Actions whose windows come later are off; switched on here to see where they lead.
    shared->setEnabled(true);
    MessageRecorder module;
    // With no module active the action reaches nobody.
    shared->trigger();
    QCoreApplication::processEvents();
    QVERIFY(module.received.isEmpty());
    ActiveModule::instance().set(&module);
    shared->trigger();
    QVERIFY(module.received.isEmpty()); // posted, not sent
    QCoreApplication::processEvents();
    // Exactly one message after the queue is flushed: the first trigger, made while no module was
    // active, must not have been kept for later.
    QCOMPARE(module.received.size(), 1);
    QCOMPARE(module.received.first(), std::make_tuple(number, wParam, lParam));
}

void TestFormComun::closeActionClosesTheActiveModule() {
    QAction* close = m_comun->action(QStringLiteral("AccCerrarFuncion"));
    // Escape is the key bound to closing the current function.
    QCOMPARE(close->shortcut(), QKeySequence(Qt::Key_Escape));
    close->trigger(); // nobody to close
    QCoreApplication::processEvents();
    MessageRecorder module;
    // Shown first so that the close can be seen as the widget turning invisible.
    module.show();
    ActiveModule::instance().set(&module);
    close->trigger();
    // QTRY_VERIFY keeps processing events while it waits, since the close may arrive through the
    // event queue.
    QTRY_VERIFY(!module.isVisible());
}

// setActionEnabled must refuse to switch on the listed actions while ordinary ones such as
// AccEditar follow it both ways; the test also pins the helpContext property values of two
// actions.
void TestFormComun::unbuiltActionsStayDisabled() {
    for (const char* name :
         {"AccImpExp", "AccExportarTovik", "AccMenuOle", "AccVerOle", "AccMenuEmail",
          "AccEmailRegistroInfo", "AccHistorial", "AccEditarHistorial", "AccEditarDocRtf",
          "AccVerDocRtf", "AccEditarHojaCalc", "AccEliminarHojaCalc", "AccImprimirImagen"}) {
        m_comun->setActionEnabled(QString::fromLatin1(name), true);
        QVERIFY2(!m_comun->action(QString::fromLatin1(name))->isEnabled(), name);
    }
    m_comun->setActionEnabled(QStringLiteral("AccEditar"), false);
    QVERIFY(!m_comun->action(QStringLiteral("AccEditar"))->isEnabled());
    m_comun->setActionEnabled(QStringLiteral("AccEditar"), true);
    QVERIFY(m_comun->action(QStringLiteral("AccEditar"))->isEnabled());
    QCOMPARE(m_comun->action(QStringLiteral("AccExportarHtml"))->property("helpContext").toInt(),
             24910);
    QCOMPARE(
        m_comun->action(QStringLiteral("AccEmailRegistrosTxt"))->property("helpContext").toInt(),
        24965);
}

void TestFormComun::sharedMenusHoldTheirItems() {
    // Collects the object names of a menu's items in order, skipping separators, so only the order
    // of real items is checked.
    auto names = [this](const char* menu) {
        QStringList result;
        for (const QAction* item : m_comun->menu(QString::fromLatin1(menu))->actions()) {
            if (!item->isSeparator())
                result.append(item->objectName());
        }
        return result;
    };
    QCOMPARE(names("MenuEdicion"),
             QStringList({"AccEditar", "AccCrear", "AccCopiar", "AccEliminar", "AccInformes",
                          "AccVerBarras", "AccCerrarFuncion"}));
    QCOMPARE(names("MenuMemo"), QStringList({"MemoMaximize", "MemoUndo", "MemoCut", "MemoCopy",
                                             "MemoPaste", "MemoDelete", "MemoSelectAll"}));
    // Without a memo viewer the memo cannot be enlarged.
    m_comun->updateMemoMenu(nullptr);
    QVERIFY(!m_comun->action(QStringLiteral("MemoMaximize"))->isEnabled());
}

// The first Instalar_Teclas call hooks the widget silently; a second call on the same widget
// raises the warning checked below.
void TestFormComun::keysRunFindAndLocate() {
    MessageRecorder module;
    module.show();
    ActiveModule::instance().set(&module);
    m_comun->Instalar_Teclas(&module, true);
    QCOMPARE(m_data->dialogs.count(), 0);
    m_comun->Instalar_Teclas(&module, true);
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().text, QStringLiteral("Form.OnKeyUp asignado"));
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Warning);

    // Ctrl+L on key release must post kLocateRecord, while Ctrl+X must post nothing, so exactly
    // one message arrives.
    QTest::keyRelease(&module, Qt::Key_L, Qt::ControlModifier);
    QTest::keyRelease(&module, Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(module.received.size(), 1);
    QCOMPARE(std::get<0>(module.received.first()), msg::kLocateRecord);

    // Passing false unhooks the widget: the same Ctrl+L afterwards adds no message.
    m_comun->Instalar_Teclas(&module, false);
    QTest::keyRelease(&module, Qt::Key_L, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(module.received.size(), 1);
}

// Columns: input bytes, whether they can be stored, whether the stored bytes equal the input, and
// the expected size. Only JPEG input is kept byte for byte; PNG and BMP are re-encoded, and
// non-pictures or empty input fail.
void TestFormComun::pictureStorage_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QSize>("size");
    const QSize size(123, 45);
    QTest::newRow("PNG") << encoded(sampleImage(size, false), "PNG") << true << false << size;
    QTest::newRow("transparent PNG")
        << encoded(sampleImage(size, true), "PNG") << true << false << size;
    QTest::newRow("BMP") << encoded(sampleImage(size, false), "BMP") << true << false << size;
    QTest::newRow("JPEG") << encoded(sampleImage(size, false), "JPEG", 40) << true << true << size;
    QTest::newRow("not a picture") << QByteArray("hello, world") << false << false << QSize();
    QTest::newRow("empty") << QByteArray() << false << false << QSize();
}

void TestFormComun::pictureStorage() {
    QFETCH(QByteArray, file);
    QFETCH(bool, stored);
    QFETCH(bool, unchanged);
    QFETCH(QSize, size);
    // pictureBytesForStorage returns a Result: on failure only its message is checked, on success
    // the bytes.
    const Result<QByteArray> bytes = pictureBytesForStorage(file);
    QCOMPARE(bytes.ok(), stored);
    if (!stored) {
        QCOMPARE(bytes.message(), QStringLiteral("Error reading a picture"));
        return;
    }
    QCOMPARE(*bytes == file, unchanged);
    // Whatever the input format, what gets stored is always JPEG.
    QCOMPARE(formatOf(*bytes), QByteArray("jpeg"));
    QImage image;
    QVERIFY(image.loadFromData(*bytes, "JPEG"));
    QCOMPARE(image.size(), size);
    if (!unchanged) {
        // Encoded at high quality: much larger than the same picture at a low one.
        const QByteArray low = encoded(image, "JPEG", 25);
        // Re-encoding the decoded picture at quality 25 must give fewer bytes than what was
        // stored, which shows the stored copy was written at a higher quality.
        QVERIFY(bytes->size() > low.size());
        // Transparent parts turn white, not black.
        if (QTest::currentDataTag() == QByteArray("transparent PNG"))
            QVERIFY(image.pixelColor(size.width() - 1, 0).lightness() > 200);
    }
}

// Covers the picture of the current record end to end: add it from a PNG file, export it, then
// delete it, first declining and then accepting the question.
void TestFormComun::recordPictureAddExportDelete() {
    QVERIFY(m_data->openModule());
    TFormModuloDatos& data = *m_data->module();
    // The main query is opened only if it is not open yet, and it must hold at least one record to
    // carry a picture.
    QVERIFY(data.QryPpal.isOpen() || data.QryPpal.open().ok());
    QVERIFY(!data.QryPpal.isEmpty());
    RecordsModule window(data);
    window.show();
    QCOMPARE(Modulo_Activo(), &window);
    int scrolls = 0;
    // Counts scrolls of the main query, so the test can show that adding a picture runs the scroll
    // handlers while the current record (same Id) is kept.
    data.QryPpal.afterScroll = [&scrolls](engine::DataSet&) { ++scrolls; };
    data.QryPpal.first();
    const qint64 id = data.QryPpal.value(u"Id").toLongLong();

    const QString png = m_data->path(QStringLiteral("picture.png"));
    QVERIFY(test::writeFile(png, encoded(sampleImage(QSize(40, 30), false), "PNG")));
    QVERIFY(m_comun->addPictureFile(png));
    QCOMPARE(data.QryPpal.value(u"Id").toLongLong(), id);
    const QByteArray stored = data.QryPpal.value(u"Imagen").toByteArray();
    QCOMPARE(formatOf(stored), QByteArray("jpeg"));
    QVERIFY(scrolls > 0);

    const QString exported = m_data->path(QStringLiteral("exported.jpg"));
    // The exported file must hold exactly the bytes stored in the field, with no re-encoding.
    QVERIFY(m_comun->exportPicture(exported));
    QCOMPARE(test::readFile(exported), stored);

    // The next question is answered no: deletePicture returns false and the stored picture stays.
    m_data->dialogs.answer(false);
    QVERIFY(!m_comun->deletePicture());
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("Do you want to delete the image from current record?"));
    // The question's default button is the other one, not the one that deletes.
    QVERIFY(m_data->dialogs.last().defaultIsOther);
    QCOMPARE(data.QryPpal.value(u"Imagen").toByteArray(), stored);
    m_data->dialogs.answer(true);
    QVERIFY(m_comun->deletePicture());
    QVERIFY(data.QryPpal.value(u"Imagen").toByteArray().isEmpty());
    window.close();
}

// showStoredPicture puts the decoded picture into the first label and the byte count into its
// tooltip and into the size label. Empty bytes clear the picture and report 0 bytes, a null size
// label is accepted, and undecodable bytes leave no picture.
void TestFormComun::storedPictureShown() {
    QLabel image;
    QLabel size;
    const QByteArray jpeg = encoded(sampleImage(QSize(20, 10), false), "JPEG");
    showStoredPicture(&image, &size, jpeg);
    QCOMPARE(image.pixmap().size(), QSize(20, 10));
    QCOMPARE(image.toolTip(), QStringLiteral("Image (%1 bytes)").arg(jpeg.size()));
    QCOMPARE(size.text(), QStringLiteral("Image size: %1 bytes").arg(jpeg.size()));
    showStoredPicture(&image, &size, QByteArray());
    QVERIFY(image.pixmap().isNull());
    QCOMPARE(image.toolTip(), QStringLiteral("Image"));
    QCOMPARE(size.text(), QStringLiteral("Image size: 0 bytes"));
    showStoredPicture(&image, nullptr, QByteArray("broken"));
    QVERIFY(image.pixmap().isNull());
}

// Builds a main window with the title and edition toolbars only, then hides the edition bar once
// shown, so the two actions must end up checked and unchecked.
void TestFormComun::toolbarMenuFollowsTheActiveWindow() {
    QMainWindow module;
    for (const char* name : {"dxBarTitulo", "dxBarEdicion"}) {
        auto* bar = new QToolBar(&module);
        bar->setObjectName(QString::fromLatin1(name));
        module.addToolBar(bar);
    }
    module.show();
    module.findChild<QToolBar*>(QStringLiteral("dxBarEdicion"))->hide();
    ActiveModule::instance().set(&module);
    QMenu* menu = m_comun->menu(QStringLiteral("MenuVerBarras"));
    // Invoking the aboutToShow signal directly runs the menu's update without opening the menu.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QAction* title = m_comun->action(QStringLiteral("AccVerBarraTitulo"));
    QAction* edition = m_comun->action(QStringLiteral("AccVerBarraEdicion"));
    QVERIFY(title->isVisible() && title->isChecked());
    QVERIFY(edition->isVisible() && !edition->isChecked());
    // The window has no groups toolbar, so its action is hidden rather than unchecked.
    QVERIFY(!m_comun->action(QStringLiteral("AccVerBarraGrupos"))->isVisible());
    // Triggering the checked title action hides the title toolbar of the active window.
    title->trigger();
    QVERIFY(module.findChild<QToolBar*>(QStringLiteral("dxBarTitulo"))->isHidden());
}

// Selects "first" (positions 0 to 5) so that cut and delete are offered; deleting leaves
// "\nsecond".
void TestFormComun::memoMenuFollowsTheMemo() {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("first\nsecond"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    m_comun->updateMemoMenu(&memo);
    QVERIFY(m_comun->action(QStringLiteral("MemoCut"))->isEnabled());
    QVERIFY(m_comun->action(QStringLiteral("MemoDelete"))->isEnabled());
    m_comun->action(QStringLiteral("MemoDelete"))->trigger();
    QCOMPARE(memo.toPlainText(), QStringLiteral("\nsecond"));
    // The line break goes whole with the character after the caret.
    m_comun->action(QStringLiteral("MemoDelete"))->trigger();
    QCOMPARE(memo.toPlainText(), QStringLiteral("second"));
    // With the memo read-only, everything that would change the text is off, while copy stays on
    // because there is still a selection.
    memo.setReadOnly(true);
    memo.selectAll();
    m_comun->updateMemoMenu(&memo);
    QVERIFY(!m_comun->action(QStringLiteral("MemoCut"))->isEnabled());
    QVERIFY(!m_comun->action(QStringLiteral("MemoDelete"))->isEnabled());
    QVERIFY(!m_comun->action(QStringLiteral("MemoPaste"))->isEnabled());
    QVERIFY(m_comun->action(QStringLiteral("MemoCopy"))->isEnabled());
}

// Rules checked: with no selection the character after the caret goes, "\r\n" as a pair
// ("ab\r\ncd" at 2 gives "abcd"), a lone "\r" alone, nothing at the end. A selection removes from
// its start over its length ("ab\r\ncd" from 1 over 3 gives "acd"), and a length past the end is
// cut short ("abc" from 1 over 9 gives "a").
void TestFormComun::memoDeleteRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("after");
    QTest::newRow("line break alone") << "\r\n" << 0 << 0 << 0 << "";
    QTest::newRow("line break inside") << "ab\r\ncd" << 2 << 2 << 0 << "abcd";
    QTest::newRow("a lone carriage return") << "ab\rcd" << 2 << 2 << 0 << "abcd";
    QTest::newRow("a character") << "abc" << 1 << 1 << 0 << "ac";
    QTest::newRow("at the end") << "abc" << 3 << 3 << 0 << "abc";
    QTest::newRow("selection") << "ab\r\ncd" << 4 << 1 << 3 << "acd";
    QTest::newRow("selection past the end") << "abc" << 1 << 1 << 9 << "a";
}

void TestFormComun::memoDeleteRule() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, after);
    // memoDeleteRange only computes the range and removeRange applies it to a string, so the rule
    // is tested without a widget.
    QCOMPARE(removeRange(text, memoDeleteRange(text, caret, selectionStart, selectionLength)),
             after);
}

void TestFormComun::memoHints() {
    // With no text the hint is the caption alone; otherwise it adds the byte count, where "ab\r\n"
    // counts 4 because the line break is two characters.
    QCOMPARE(memoHint(QStringLiteral("Notes"), QString()), QStringLiteral("Notes"));
    QCOMPARE(memoHint(QStringLiteral("Notes"), QStringLiteral("ab\r\n")),
             QStringLiteral("Notes (4 bytes)"));
}

// Web, FTP and mail links open straight away; a local file URL or a plain program path raises a
// question first.
void TestFormComun::documentLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("asks");
    QTest::newRow("http") << "http://example.org/a" << false;
    QTest::newRow("https") << "https://example.org/" << false;
    QTest::newRow("ftp") << "ftp://files.example.org/x" << false;
    QTest::newRow("mailto") << "mailto:ana@example.org" << false;
    QTest::newRow("local file") << "file:///etc/hosts" << true;
    QTest::newRow("program") << "/usr/bin/xterm" << true;
}

void TestFormComun::documentLinks() {
    QFETCH(QString, link);
    QFETCH(bool, asks);
    RecordingOpener opener;
    // The recording opener replaces the shell service only until the scope ends.
    ScopedService<ShellOpener> scope(opener);
    // The question, when raised, is declined, so asking links must not open at all.
    m_data->dialogs.answer(false);
    const bool opened = openDocumentLink(link);
    QCOMPARE(m_data->dialogs.count(), asks ? 1 : 0);
    QCOMPARE(opened, !asks);
    QCOMPARE(opener.opened.size(), asks ? 0 : 1);
}

void TestFormComun::printStylesRoundTrip() {
    // The styles file lies in the data folder set in init and ends in ".psm".
    const QString path = printStylesPath();
    QVERIFY(path.startsWith(m_data->path()));
    QVERIFY(path.endsWith(QStringLiteral(".psm")));
    QList<PrintStyle> styles = PrintStyles::defaults();
    QCOMPARE(styles.size(), 3);
    QCOMPARE(styles.at(0).caption, QStringLiteral("Portrait"));
    QCOMPARE(styles.at(1).caption, QStringLiteral("Landscape"));
    QCOMPARE(styles.at(2).caption, QStringLiteral("Letter"));
    styles[1].marginsMm = 20;
    m_comun->printStyles().setStyles(styles);
    QVERIFY(m_comun->savePrintStyles().ok());
    // The saved file has mode 0600: read and write for its owner only.
    QCOMPARE(test::modeOf(path), 0600);
    // A second TFormComun reads the saved file at creation, so its list must equal the modified
    // one, 20 mm margin included.
    TFormComun reopened; // loads the file at creation
    QCOMPARE(reopened.printStyles().styles(), styles);
}

void TestFormComun::printStylesCaptionsAndDamage() {
    // Translates the first recognised caption word regardless of case and keeps the rest:
    // "VERTICAL (A4)" becomes "Portrait (A4)", and in "carta carta" only the first word changes;
    // unknown captions stay as they are.
    QCOMPARE(englishStyleCaption(QStringLiteral("VERTICAL (A4)")), QStringLiteral("Portrait (A4)"));
    QCOMPARE(englishStyleCaption(QStringLiteral("Apaisado")), QStringLiteral("Landscape"));
    QCOMPARE(englishStyleCaption(QStringLiteral("carta carta")), QStringLiteral("Letter carta"));
    QCOMPARE(englishStyleCaption(QStringLiteral("Mine")), QStringLiteral("Mine"));

    const QString path = m_data->path(QStringLiteral("styles.psm"));
    // A file with one style holding only a caption and a paper still loads, and its caption is
    // translated on the way in.
    QVERIFY(test::writeFile(path, R"({"styles":[{"caption":"Vertical","paper":"A5"}]})"));
    PrintStyles styles;
    QVERIFY(styles.load(path).ok());
    QCOMPARE(styles.styles().size(), 1);
    QCOMPARE(styles.styles().first().caption, QStringLiteral("Portrait"));
    QCOMPARE(styles.styles().first().paper, QStringLiteral("A5"));

    // Unreadable JSON makes load fail and leaves the default styles in place.
    QVERIFY(test::writeFile(path, "{not json"));
    PrintStyles damaged;
    QVERIFY(!damaged.load(path).ok());
    QCOMPARE(damaged.styles(), PrintStyles::defaults());
}

// With the own-text flags off, the header is the program title and the footer is empty; with them
// on, the user's texts are used.
void TestFormComun::reportTexts_data() {
    QTest::addColumn<bool>("ownHeader");
    QTest::addColumn<bool>("ownFooter");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");
    QTest::newRow("program's") << false << false << Titulo_Programa() << "";
    QTest::newRow("user's") << true << true << "My header"
                            << "My footer";
}

void TestFormComun::reportTexts() {
    QFETCH(bool, ownHeader);
    QFETCH(bool, ownFooter);
    QFETCH(QString, header);
    QFETCH(QString, footer);
    // Both texts are set in every row, so only the flags decide what the reports show.
    OptionsRecord& options = optionsRecord();
    options.set(opt::fTextoUsrCabInformes, ownHeader);
    options.set(opt::sTextoUsrCabInformes, u"My header");
    options.set(opt::fTextoUsrPieInformes, ownFooter);
    options.set(opt::sTextoUsrPieInformes, u"My footer");
    QCOMPARE(Titulo_Informe(), header);
    QCOMPARE(Pie_Informe(), footer);
}

QTEST_MAIN(TestFormComun)
#include "tst_form_comun.moc"
