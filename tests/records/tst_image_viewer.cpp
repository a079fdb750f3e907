// The image viewer over the records of a real data module: navigation past records without a
// picture, the status bar, zoom, load, save and delete, its settings and the after-scroll hold.
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "records/form_ver_imagenes.h"
#include "records/image_view_rules.h"
#include "records/record_viewers.h"
#include "shell/active_module.h"
#include "shell/form_comun.h"
#include "shell/form_mdi.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tovik;

namespace {

// Paints a solid colour over an image of the given size and returns it encoded in the given Qt
// image format. The 40 x 30 default is the size the "40 x 30  16M" format texts in the navigation
// rows expect.
QByteArray encoded(const char* format, QSize size = QSize(40, 30)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Reads the text of the viewer's label with this object name. This is how the tests read the
// status-bar panels such as PnlFormato, PnlTamano and PnlZoom.
QString label(const TFormVerImagenes& viewer, const char* name) {
    return viewer.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Looks up a command by its object name. findChild returns null when no QAction has that name, and
// callers trigger the result directly.
QAction* command(const QObject& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// The smallest module window over the main records, for the shared action.
class RecordsModule final : public tFormMdi {
public:
    // A concrete tFormMdi over the main records with FunctionMain. Tests can register it as the
    // active module and pass it to the viewer services.
    explicit RecordsModule(TFormModuloDatos& module)
        : tFormMdi(module, nullptr, false, 0, FunctionMain) {
        setObjectName(QStringLiteral("FormRecords"));
    }
};

// Stands in for the image viewer service: each call to open records the module window instead of
// showing a viewer. A test can then check which window the shared action picked.
class RecordingViewer final : public ImageViewerAccess {
public:
    void open(tFormMdi& module) override { opened.append(&module); }
    QList<tFormMdi*> opened;
};

} // namespace

class TestImageViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void stepsPassOverRecordsWithoutAPicture_data();
    void stepsPassOverRecordsWithoutAPicture();
    void statusBarAndZoomFollowThePicture();
    void fittingModesPlaceThePicture();
    void loadStoresThePictureAsTheEditorDoes_data();
    void loadStoresThePictureAsTheEditorDoes();
    void saveWritesTheStoredBytes_data();
    void saveWritesTheStoredBytes();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void tableWithoutPictureFieldWarns();
    void afterScrollWaitsUntilTheViewerCloses();
    void settingsAreKeptBetweenRuns_data();
    void settingsAreKeptBetweenRuns();
    void fullScreenHidesTheBarsAndKeepsTheBoundsBefore();
    void sharedActionOpensTheViewerOfTheActiveModule();
    void serviceOpensOneViewerWithTheModulesCaption();

private:
    TFormModuloDatos& module() { return *m_data->module(); }
    engine::DataSet& records() { return module().QryPpal; }
    // The setPicture and storedPicture helpers address rows through this Id. Their SQL therefore
    // reaches the same record the data set shows at that row.
    qint64 idAt(int row) {
        return records().valueAt(row, records().fieldIndex(u"Id")).toLongLong();
    }
    void setPicture(int row, const QByteArray& bytes);
    QByteArray storedPicture(int row);
    std::unique_ptr<TFormVerImagenes> openViewer();

    // Each test gets a fresh fixture from init, and cleanup destroys it.
    std::unique_ptr<test::DataFolderFixture> m_data;
    // Counts calls to the viewer's beep hook, which openViewer installs; init resets it to zero.
    int m_beeps = 0;
};

// Points the program data folder at the fixture, resets the options, opens the module and checks
// the main query has 5 records. Options are reset so fit mode, bounds or folders saved by one test
// do not leak into the next.
void TestImageViewer::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    QVERIFY(records().open().ok());
    QCOMPARE(records().recordCount(), 5);
    // Pictures on the second and the fourth record only.
    setPicture(1, encoded("JPEG"));
    // A different size from row 1 lets the format panel tell the two pictures apart: "40 x 30"
    // versus "64 x 48".
    setPicture(3, encoded("JPEG", QSize(64, 48)));
    m_beeps = 0;
}

// Clears the active module first. The window registered in
// sharedActionOpensTheViewerOfTheActiveModule wraps the fixture's module, which is destroyed just
// after.
void TestImageViewer::cleanup() {
    ActiveModule::instance().set(nullptr);
    m_data.reset();
}

// Writes the picture straight into BdPpal as an SQL hex blob literal, or NULL for an empty array.
// For example, the bytes FF D8 become x'ffd8', since toHex yields lowercase digits.
void TestImageViewer::setPicture(int row, const QByteArray& bytes) {
    const qint64 id = idAt(row);
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("update BdPpal set Imagen = %1 where Id = %2")
                     .arg(bytes.isEmpty()
                              ? QStringLiteral("NULL")
                              : QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex())))
                     .arg(id));
    QVERIFY(query.execSql().ok());
    // The update bypasses the data set, so it must be refreshed before the viewer or the tests
    // read the field through it.
    QVERIFY(records().refresh().ok());
}

// Reads the stored bytes from the database rather than the data set, so tests check what was
// actually written. A failed or empty query gives an empty array.
QByteArray TestImageViewer::storedPicture(int row) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("select Imagen from BdPpal where Id = %1").arg(idAt(row)));
    if (!query.open() || query.isEmpty())
        return {};
    return query.value(u"Imagen").toByteArray();
}

// Builds a viewer over the main records with the same call shape a module uses. The "%s" in
// captionFormat is filled with the record's sNombre, giving titles such as "Image Viewer:
// [Protected Sites: name]".
std::unique_ptr<TFormVerImagenes> TestImageViewer::openViewer() {
    ImageViewerCall call;
    call.dataSet = &records();
    call.function = FunctionMain;
    call.captionFormat = QStringLiteral("[Protected Sites: %s]");
    call.nameField = QStringLiteral("sNombre");
    auto viewer = std::make_unique<TFormVerImagenes>(call);
    // Counts beeps instead of sounding them, so tests can assert how often the viewer signalled
    // that no further picture exists.
    viewer->beep = [this] { ++m_beeps; };
    // A fixed, shown size gives the picture panel a real extent for the fit-mode and zoom
    // geometry.
    viewer->resize(640, 480);
    viewer->show();
    return viewer;
}

// Only rows 1 and 3 hold pictures. A step therefore skips rows 0, 2 and 4, and a step with no
// picture beyond stays put, shows the kNo…Pictures text and beeps once. For example, previous from
// row 3 skips row 2 and lands on row 1's 40 x 30 picture.
void TestImageViewer::stepsPassOverRecordsWithoutAPicture_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("beeps");
    const QString next = QStringLiteral("AccImgSiguiente");
    const QString previous = QStringLiteral("AccImgAnterior");
    QTest::newRow("next on the last record with a picture stays")
        << 3 << next << 3 << kNoNextPictures << 1;
    QTest::newRow("previous on the first record with a picture stays")
        << 1 << previous << 1 << kNoPreviousPictures << 1;
    QTest::newRow("previous passes over a record without")
        << 3 << previous << 1 << QStringLiteral("40 x 30  16M") << 0;
    QTest::newRow("next from a record without")
        << 0 << next << 1 << QStringLiteral("40 x 30  16M") << 0;
    QTest::newRow("previous from the last record")
        << 4 << previous << 3 << QStringLiteral("64 x 48  16M") << 0;
}

void TestImageViewer::stepsPassOverRecordsWithoutAPicture() {
    QFETCH(int, start);
    QFETCH(QString, action);
    QVERIFY(records().moveTo(start));
    const auto viewer = openViewer();
    // Action names come from the data table as QString, so they are turned into Latin-1 for the
    // object-name lookup.
    command(*viewer, action.toLatin1().constData())->trigger();
    QTEST(records().recNo(), "row");
    QTEST(label(*viewer, "PnlFormato"), "format");
    QTEST(m_beeps, "beeps");
}

void TestImageViewer::statusBarAndZoomFollowThePicture() {
    QVERIFY(records().moveTo(1));
    const auto viewer = openViewer();
    const qsizetype size = storedPicture(1).size();
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Image Viewer: [Protected Sites: %1]")
                                        .arg(records().value(u"sNombre").toString()));
    QCOMPARE(label(*viewer, "PnlTamano"), QStringLiteral("%1 bytes").arg(size));
    // At real size and no zoom, the zoom panel stays empty.
    QCOMPARE(label(*viewer, "PnlZoom"), QString());
    QCOMPARE(viewer->fitMode(), FitMode::RealSize);
    QVERIFY(command(*viewer, "AccTamanoReal")->isChecked());
    command(*viewer, "AccAumentarZoom")->trigger();
    // One zoom step from real size gives 150 %: the 40 x 30 picture becomes 60 x 45.
    QCOMPARE(label(*viewer, "PnlZoom"), QStringLiteral("150 %"));
    QCOMPARE(viewer->pictureRect().size(), QSize(60, 45));
    // Removing the zoom first makes the reduce step start from 100 %. That yields 70 %, and 40 x
    // 30 becomes 28 x 21.
    command(*viewer, "AccEliminarZoom")->trigger();
    command(*viewer, "AccReducirZoom")->trigger();
    QCOMPARE(label(*viewer, "PnlZoom"), QStringLiteral("70 %"));
    QCOMPARE(viewer->pictureRect().size(), QSize(28, 21));
    // The wheel forwards zooms in one level.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer->findChild<QWidget*>(QStringLiteral("PnlImagen")), &wheel);
    // One wheel notch forward goes from 70 % to the next level up, which is 100 %.
    QCOMPARE(label(*viewer, "PnlZoom"), QStringLiteral("100 %"));
    // A record without a picture empties the status bar and disables the picture commands.
    command(*viewer, "NavPrior")->trigger();
    QCOMPARE(records().recNo(), 0);
    for (const char* name : {"PnlZoom", "PnlFormato", "PnlTamano"})
        QVERIFY2(label(*viewer, name).isEmpty(), name);
    for (const char* name : {"AccAumentarZoom", "AccSalvarImagen", "AccBorrarImagen"})
        QVERIFY2(!command(*viewer, name)->isEnabled(), name);
    // Loading stays enabled on a record without a picture, so one can be added there. Printing,
    // like the other picture commands, is not enabled.
    QVERIFY(command(*viewer, "AccCargarImagen")->isEnabled());
    QVERIFY(!command(*viewer, "AccImprimir")->isEnabled());
}

void TestImageViewer::fittingModesPlaceThePicture() {
    QVERIFY(records().moveTo(3));
    const auto viewer = openViewer();
    const QSize panel = viewer->panelSize();
    command(*viewer, "AccAjustarStretch")->trigger();
    // Stretch fills the whole panel from its top-left corner, whatever the picture's aspect.
    QCOMPARE(viewer->pictureRect(), QRect(QPoint(0, 0), panel));
    command(*viewer, "AccAjustarAspectRatio")->trigger();
    QCOMPARE(viewer->fitMode(), FitMode::Proportional);
    QCOMPARE(viewer->pictureRect(), fittedRect(FitMode::Proportional, QSize(64, 48), panel));
    // A zoom from a fitted picture starts from the scale it is shown at.
    const int shown = viewer->pictureRect().width();
    command(*viewer, "AccAumentarZoom")->trigger();
    // The zoom starts from the shown scale as a rounded percentage of the 64-pixel width; adding
    // 32 (half of 64) rounds to nearest. A shown width of 320, for example, gives (32000 + 32) /
    // 64 = 500 %. The expected level is zoomInLevel applied from level 0 to that percentage.
    QCOMPARE(viewer->zoomLevel(), zoomInLevel(0, (shown * 100 + 32) / 64));
    // Choosing a mode ends the zoom.
    command(*viewer, "AccTamanoReal")->trigger();
    QCOMPARE(viewer->zoomLevel(), 0);
    QCOMPARE(viewer->pictureRect().size(), QSize(64, 48));
}

// Rows 0 and 2 have no picture, so loading there asks nothing. Row 1 already has one, so replacing
// it needs a confirmation. A declined question must leave the stored bytes unchanged.
void TestImageViewer::loadStoresThePictureAsTheEditorDoes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a BMP is stored once as JPEG")
        << 0 << QByteArray("BMP") << true << false << true;
    QTest::newRow("a JPEG keeps its bytes") << 2 << QByteArray("JPEG") << true << false << true;
    QTest::newRow("replacing asks; No keeps the picture")
        << 1 << QByteArray("PNG") << false << true << false;
    QTest::newRow("replacing asks; Yes replaces it")
        << 1 << QByteArray("PNG") << true << true << true;
}

void TestImageViewer::loadStoresThePictureAsTheEditorDoes() {
    QFETCH(int, row);
    QFETCH(QByteArray, format);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    const QByteArray file = encoded(format.constData(), QSize(33, 21));
    const QString path = m_data->path(QStringLiteral("picture.") + QString::fromLatin1(format));
    QVERIFY(test::writeFile(path, file));
    const QByteArray before = storedPicture(row);
    QVERIFY(records().moveTo(row));
    const auto viewer = openViewer();
    QString title;
    // Replaces the open-file dialog: it records the caption it was shown with and returns the file
    // just written.
    viewer->chooseLoadFile = [&](QWidget*, const QString& caption, const QString&, const QString&) {
        title = caption;
        return path;
    };
    // Pre-sets the reply that the fixture's message dialog will give if the viewer asks.
    m_data->dialogs.answer(answer);
    command(*viewer, "AccCargarImagen")->trigger();
    if (asked) {
        QCOMPARE(m_data->dialogs.count(), 1);
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to load a new image from disk into current record?"));
        QCOMPARE(m_data->dialogs.last().caption, QStringLiteral("Load image from disk..."));
    } else {
        QCOMPARE(m_data->dialogs.count(), 0);
    }
    const QByteArray after = storedPicture(row);
    if (!stored) {
        QCOMPARE(after, before);
        // An empty title shows the file chooser was never reached, because declining stops the
        // load before a file is picked.
        QVERIFY(title.isEmpty());
        return;
    }
    QCOMPARE(title, QStringLiteral("Select an image"));
    QCOMPARE(records().recNo(), row);
    QCOMPARE(records().value(u"Imagen").toByteArray(), after);
    // FF D8 FF is the JPEG start marker, so every loaded format ends up stored as JPEG.
    QVERIFY(after.startsWith("\xFF\xD8\xFF"));
    // A JPEG file is stored byte for byte, not re-encoded.
    if (format == "JPEG")
        QCOMPARE(after, file);
    QCOMPARE(QImage::fromData(after).size(), QSize(33, 21));
    QCOMPARE(viewer->picture().size(), QSize(33, 21));
    // The folder of the loaded file is kept in the options as the starting folder for images.
    QCOMPARE(optionsRecord().get(opt::sDirImagenes), m_data->path());
}

// The saved file's suffix, and the filter offered, follow the stored bytes: a PNG kept as PNG is
// saved as .png, not re-encoded to JPEG.
void TestImageViewer::saveWritesTheStoredBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("a PNG stored as it is stays a PNG") << encoded("PNG") << QStringLiteral("png");
    QTest::newRow("a JPEG") << encoded("JPEG") << QStringLiteral("jpg");
}

void TestImageViewer::saveWritesTheStoredBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    setPicture(2, bytes);
    QVERIFY(records().moveTo(2));
    const auto viewer = openViewer();
    QString suggested;
    QString filter;
    // The name returned carries no suffix, so the viewer must append the one that matches the
    // stored format.
    const QString chosen = m_data->path(QStringLiteral("saved")); // no suffix typed
    viewer->chooseSaveFile = [&](QWidget*, const QString&, const QString& name,
                                 const QString& offered) {
        suggested = name;
        filter = offered;
        return chosen;
    };
    command(*viewer, "AccSalvarImagen")->trigger();
    QVERIFY(suggested.endsWith(QStringLiteral("image.") + suffix));
    QVERIFY(filter.contains(QStringLiteral("*.") + suffix));
    // The file must hold exactly the stored bytes under the appended suffix, and saving asks no
    // question.
    QCOMPARE(test::readFile(chosen + QLatin1Char('.') + suffix), bytes);
    QCOMPARE(m_data->dialogs.count(), 0);
}

void TestImageViewer::deleteAsksFirst_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("No keeps the picture") << false;
    QTest::newRow("Yes empties the field") << true;
}

void TestImageViewer::deleteAsksFirst() {
    QFETCH(bool, answer);
    const QByteArray before = storedPicture(3);
    QVERIFY(records().moveTo(3));
    const auto viewer = openViewer();
    m_data->dialogs.answer(answer);
    command(*viewer, "AccBorrarImagen")->trigger();
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("Do you want to delete the image from current record?"));
    // The question's default button is the other one, so an accidental Enter keeps the picture.
    QVERIFY(m_data->dialogs.last().defaultIsOther);
    QCOMPARE(storedPicture(3), answer ? QByteArray() : before);
    QCOMPARE(viewer->picture().isNull(), answer);
    // After a deletion the delete command is disabled, since the record no longer has a picture.
    QCOMPARE(command(*viewer, "AccBorrarImagen")->isEnabled(), !answer);
}

// The countries table has no picture field. Ver_Imagenes refuses, shows one message and leaves no
// modal window open.
void TestImageViewer::tableWithoutPictureFieldWarns() {
    QVERIFY(module().TblPaises.open().ok());
    ImageViewerCall call;
    call.dataSet = &module().TblPaises;
    call.function = FunctionCountries;
    QVERIFY(!Ver_Imagenes(call, nullptr));
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().text,
             QStringLiteral("Current database does not contain an image field"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestImageViewer::afterScrollWaitsUntilTheViewerCloses() {
    int afterScrolls = 0;
    records().afterScroll = [&afterScrolls](engine::DataSet&) { ++afterScrolls; };
    QVERIFY(records().moveTo(0));
    // Moving to row 0 may itself run the handler, so the counter restarts here.
    afterScrolls = 0;
    {
        const auto viewer = openViewer();
        command(*viewer, "AccImgSiguiente")->trigger();
        command(*viewer, "NavLast")->trigger();
        QCOMPARE(records().recNo(), 4);
        // While the viewer is open, its steps move the records without running afterScroll.
        QCOMPARE(afterScrolls, 0);
        viewer->accept();
    }
    // On close the handler runs once, for the record the viewer left current.
    QCOMPARE(afterScrolls, 1);
    records().first();
    // Once the viewer is closed, moves run the handler as usual again.
    QCOMPARE(afterScrolls, 2); // handled again as usual
}

void TestImageViewer::settingsAreKeptBetweenRuns_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<FitMode>("expected");
    QTest::newRow("remembered parameters") << true << FitMode::Stretch;
    QTest::newRow("parameters not remembered") << false << FitMode::RealSize;
}

// Both option flags follow the row. The settings are written on close in either case, as
// stored.saved checks, but a new viewer applies them only when they are remembered.
void TestImageViewer::settingsAreKeptBetweenRuns() {
    QFETCH(bool, remember);
    optionsRecord().set(opt::fParamVentanas, remember);
    optionsRecord().set(opt::fPosicionVentanas, remember);
    QVERIFY(records().moveTo(1));
    QRect closedAt;
    {
        const auto viewer = openViewer();
        command(*viewer, "AccAjustarStretch")->trigger();
        viewer->setGeometry(40, 50, 700, 520);
        closedAt = viewer->geometry();
        viewer->accept();
    }
    const ImageViewerSettings stored =
        ImageViewerSettings::read(optionsRecord().bytes(opt::imageViewer));
    QVERIFY(stored.saved);
    QCOMPARE(stored.fitMode, FitMode::Stretch);
    QCOMPARE(stored.bounds, closedAt);
    ImageViewerCall call;
    call.dataSet = &records();
    // A second viewer over the same records reads the saved settings when it is constructed; it is
    // never shown.
    TFormVerImagenes again(call);
    QTEST(again.fitMode(), "expected");
    if (remember)
        QCOMPARE(again.geometry(), closedAt);
}

void TestImageViewer::fullScreenHidesTheBarsAndKeepsTheBoundsBefore() {
    QVERIFY(records().moveTo(1));
    QRect before;
    {
        const auto viewer = openViewer();
        viewer->setGeometry(60, 70, 640, 480);
        before = viewer->geometry();
        QAction* full = command(*viewer, "AccPantallaCompleta");
        auto* bar = viewer->findChild<QWidget*>(QStringLiteral("ToolBarVerImagenes"));
        auto* status = viewer->findChild<QWidget*>(QStringLiteral("PnlBarraEstado"));
        QCOMPARE(full->text(), QStringLiteral("Full screen"));
        QCOMPARE(full->toolTip(), QStringLiteral("View images in full screen"));
        full->trigger();
        QVERIFY(viewer->isFullScreenOn());
        // Full screen hides the toolbar and the status panel and turns the action into its Normal
        // screen form.
        QVERIFY(!bar->isVisible());
        QVERIFY(!status->isVisible());
        QCOMPARE(full->text(), QStringLiteral("Normal screen"));
        QCOMPARE(full->toolTip(), QStringLiteral("View images in normal screen"));
        full->trigger();
        QVERIFY(!viewer->isFullScreenOn());
        QVERIFY(bar->isVisible());
        QVERIFY(status->isVisible());
        QCOMPARE(full->text(), QStringLiteral("Full screen"));
        // Leaving full screen restores the bounds the window had before it.
        QCOMPARE(viewer->geometry(), before);
        // Entering full screen again before closing checks that the saved bounds are those from
        // before full screen.
        full->trigger();
        viewer->accept();
    }
    // Closed in full screen: the bounds kept are those from before it.
    const ImageViewerSettings stored =
        ImageViewerSettings::read(optionsRecord().bytes(opt::imageViewer));
    QVERIFY(stored.fullScreen);
    QCOMPARE(stored.bounds, before);
}

// The shared AccVerImagen action forwards to the installed ImageViewerAccess with the active
// module's window. With no active module, triggering it does nothing.
void TestImageViewer::sharedActionOpensTheViewerOfTheActiveModule() {
    TFormComun comun;
    RecordingViewer viewer;
    // Installs the recording viewer as the service for this scope only.
    const ScopedService<ImageViewerAccess> installed(viewer);
    QAction* view = comun.action(QStringLiteral("AccVerImagen"));
    QVERIFY(view);
    view->trigger(); // no active module: nothing
    QVERIFY(viewer.opened.isEmpty());
    RecordsModule records(module());
    ActiveModule::instance().set(&records);
    // The action is enabled explicitly, as it would be for a module that has pictures.
    comun.setActionEnabled(QStringLiteral("AccVerImagen"), true);
    QVERIFY(view->isEnabled());
    view->trigger();
    QCOMPARE(viewer.opened, QList<tFormMdi*>{&records});
}

void TestImageViewer::serviceOpensOneViewerWithTheModulesCaption() {
    // RecordViewers::open runs the viewer modally, so the checks run from timers that fire inside
    // its event loop.
    RecordViewers viewers;
    RecordsModule window(module());
    QVERIFY(records().moveTo(3));
    QString caption;
    bool nestedOpened = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<TFormVerImagenes*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        caption = shown->windowTitle();
        // A second request while it is open must not open another one; if it did, this closes
        // it so that the test ends.
        QTimer::singleShot(0, [&nestedOpened, shown] {
            auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (other && other != shown) {
                nestedOpened = true;
                other->reject();
            }
        });
        // A second request while the viewer is shown; it must return without a new dialog so the
        // accept below can close the first.
        viewers.open(window);
        shown->accept();
    });
    viewers.open(window);
    // The caption is read from the modal viewer while it was shown, and compared after open
    // returns.
    QCOMPARE(caption, QStringLiteral("Image Viewer: [Protected Sites: %1]")
                          .arg(records().value(u"sNombre").toString()));
    QVERIFY(!nestedOpened);
}

// QTEST_MAIN supplies the application object and main. The moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestImageViewer)
#include "tst_image_viewer.moc"
