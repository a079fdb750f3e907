/*
 * Shows, in a resizable dialog, the image stored in one field of the current record of a data set.
 * The user can step through records, fit, zoom and pan the picture, and load, save or delete the
 * stored bytes. The constructor builds the toolbar, the black picture surface and the status bar,
 * reads the saved settings, and connects the data set's current-record and row-change signals to
 * Refrescar_Registro. Refrescar_Registro rereads and decodes the bytes, clears the zoom, refits,
 * retitles and re-enables the commands. Every fit, zoom, pan or drag works out a new rectangle for
 * the PictureWidget inside PictureSurface and applies it through placePicture. The settings are
 * written once, when the dialog finishes.
 */
#include "records/form_ver_imagenes.h"

#include "data/field_store.h"
#include "engine/data_set_notifier.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "records/record_viewers.h"
#include "shell/control_helpers.h"
#include "shell/picture_storage.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tovik {

namespace {

// The percentage of the monitor's available area that the viewer takes when no saved bounds are
// used.
constexpr int kMonitorPercent = 80;

// Removes '&' mnemonics so a menu caption can serve as a dialog title, e.g. "&Delete image"
// becomes "Delete image".
QString plainCaption(const QAction* action) {
    return action ? QString(action->text()).remove(QLatin1Char('&')) : QString();
}

// Builds the filter from every format the image reader reports. For png and jpg it gives "Images
// (*.png *.jpg);;All files (*)".
QString openFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

// The default value of chooseLoadFile. That member is a function object, so another chooser can
// take its place.
QString askOpenFile(QWidget* parent, const QString& title, const QString& folder,
                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

// The default value of chooseSaveFile, replaceable in the same way.
QString askSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                    const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

// Mono, indexed, 8-bit grey and alpha-only formats always count as few colours. Any other format
// counts only if it carries a colour table of 1 to 256 entries. The result is passed to
// pictureFormatText.
bool fewColours(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return true;
    default:
        return image.colorCount() > 0 && image.colorCount() <= 256;
    }
}

// Returns a centred rectangle covering percent of the available area, rounded to the nearest pixel
// by the +50. For a 1920x1040 area at 80, (153600+50)/100 = 1536 and (83200+50)/100 = 832, placed
// at x+192, y+104. With no screen at all it falls back to 800x600 at the origin.
QRect monitorShare(const QWidget& window, int percent) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, 800, 600};
    const QRect monitor = screen->availableGeometry();
    const int width = (monitor.width() * percent + 50) / 100;
    const int height = (monitor.height() * percent + 50) / 100;
    return {monitor.x() + (monitor.width() - width) / 2,
            monitor.y() + (monitor.height() - height) / 2, width, height};
}

// The picture itself, drawn at whatever size the viewer gives it; dragging it pans.
class PictureWidget final : public QWidget {
public:
    explicit PictureWidget(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("Imagen"));
        setAccessibleName(QStringLiteral("Image"));
        // Not opaque: with no image it paints nothing, so the black surface behind it shows
        // through.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    void setImage(const QImage& image) {
        m_image = image;
        update();
    }
    void setDraggable(bool on) {
        m_draggable = on;
        setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }

    std::function<void(QPoint)> dragged;

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole image is scaled to the widget's rectangle, so the widget's geometry alone
        // decides the scale and any stretch.
        painter.drawImage(rect(), m_image);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A drag starts only with the left button and only when placePicture has marked the
        // picture draggable.
        if (!m_draggable || event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global positions are used because the widget moves under the cursor while it is dragged,
        // which would distort local coordinates.
        m_dragFrom = event->globalPosition().toPoint();
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        const QPoint now = event->globalPosition().toPoint();
        // The origin moves to each new point, so dragged receives only the step since the last
        // move. A press at (100,100) followed by a move to (110,95) sends (10,-5).
        const QPoint delta = now - m_dragFrom;
        m_dragFrom = now;
        if (dragged)
            dragged(delta);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_dragging)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        // The draggable state may have changed during the drag, so the cursor is chosen again.
        setCursor(m_draggable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }

private:
    QImage m_image;
    QPoint m_dragFrom;
    bool m_draggable = false;
    bool m_dragging = false;
};

} // namespace

// The black panel that holds the picture: it passes on its size changes, the wheel and the
// arrow keys.
class PictureSurface final : public QWidget {
public:
    // The viewer fills in the three callbacks. StrongFocus lets the surface receive the arrow
    // keys.
    explicit PictureSurface(QWidget* parent)
        : QWidget(parent)
        , picture(new PictureWidget(this)) {
        setObjectName(QStringLiteral("PnlImagen"));
        setAccessibleName(QStringLiteral("Picture"));
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(160, 120);
    }

    PictureWidget* const picture;
    std::function<void()> resized;
    std::function<void(int)> wheeled;
    std::function<void(int, int)> arrowed;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized)
            resized();
    }
    void wheelEvent(QWheelEvent* event) override {
        // Each wheel event counts as one step, forwards or backwards, whatever its size. The event
        // is accepted so it does not reach the parent.
        const int steps = event->angleDelta().y();
        if (steps != 0 && wheeled)
            wheeled(steps > 0 ? 1 : -1);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        int right = 0;
        int down = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            right = -1;
            break;
        case Qt::Key_Right:
            right = 1;
            break;
        case Qt::Key_Up:
            down = -1;
            break;
        case Qt::Key_Down:
            down = 1;
            break;
        default:
            // Keys other than the arrows go to the base handler, so other keys are left to the
            // rest of the window.
            return QWidget::keyPressEvent(event);
        }
        if (arrowed)
            arrowed(right, down);
        event->accept();
    }
};

TFormVerImagenes::TFormVerImagenes(const ImageViewerCall& call, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , chooseLoadFile(askOpenFile)
    , chooseSaveFile(askSaveFile)
    , beep([] { QApplication::beep(); })
    , m_call(call) {
    setObjectName(QStringLiteral("FormVerImagenes"));
    setProperty(kDynamicTextProperty, true); // the caption names the record
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    fSinPosicion = true; // the viewer keeps its bounds in its own settings
    // The hold is kept in m_afterScrollHold for as long as the viewer lives.
    if (m_call.dataSet)
        m_afterScrollHold = m_call.dataSet->holdEvents(engine::HeldEvent::AfterScroll,
                                                       engine::OnRelease::FireAlways);
    // The widgets and actions have to exist before restoreSettings and the signal handlers can
    // touch them. restoreSettings sets the fit mode that the first Refrescar_Registro applies.
    buildWindow();
    restoreSettings();
    if (m_call.dataSet) {
        const auto& notifier = m_call.dataSet->notifier();
        connect(&notifier, &engine::DataSetNotifier::currentChanged, this,
                [this] { Refrescar_Registro(); });
        connect(&notifier, &engine::DataSetNotifier::rowChanged, this, [this](int row) {
            // A change to another row leaves the picture alone; only a change to the current
            // record triggers a reread.
            if (m_call.dataSet && row == m_call.dataSet->recNo())
                Refrescar_Registro();
        });
    }
    // showEvent refreshes once more on the first show, when the panel has its real size and full
    // screen may already be on.
    Refrescar_Registro();
}

TFormVerImagenes::~TFormVerImagenes() = default;

// --- Building -----------------------------------------------------------------------------------

void TFormVerImagenes::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    // Zero margins and spacing give the picture surface everything between the toolbar and the
    // status bar.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBarVerImagenes = new QToolBar(this);
    ToolBarVerImagenes->setObjectName(QStringLiteral("ToolBarVerImagenes"));
    ToolBarVerImagenes->setIconSize(QSize(22, 22));
    ToolBarVerImagenes->setAccessibleName(QStringLiteral("Image viewer commands"));
    layout->addWidget(ToolBarVerImagenes);
    PnlImagen = new PictureSurface(this);
    layout->addWidget(PnlImagen, 1);
    PnlBarraEstado = new QStatusBar(this);
    PnlBarraEstado->setObjectName(QStringLiteral("PnlBarraEstado"));
    PnlBarraEstado->setSizeGripEnabled(false);
    const auto panel = [this](const char* name, const QString& hint, int width) {
        auto* label = new QLabel(PnlBarraEstado);
        label->setObjectName(QString::fromLatin1(name));
        label->setToolTip(hint);
        label->setAccessibleName(hint);
        label->setMinimumWidth(width);
        label->setContentsMargins(6, 0, 6, 0);
        return label;
    };
    PnlZoom = panel("PnlZoom", QStringLiteral("Zoom"), 70);
    PnlFormato = panel("PnlFormato", QStringLiteral("Image format"), 260);
    PnlTamano = panel("PnlTamano", QStringLiteral("Image size"), 120);
    PnlBarraEstado->addWidget(PnlZoom);
    // The format panel takes the spare width; the size panel is permanent, so it stays at the
    // right.
    PnlBarraEstado->addWidget(PnlFormato, 1);
    PnlBarraEstado->addPermanentWidget(PnlTamano);
    layout->addWidget(PnlBarraEstado);

    PnlImagen->resized = [this] { panelResized(); };
    PnlImagen->wheeled = [this](int direction) { zoomBy(direction); };
    // The arrows pan only while zoomed; a fitted picture stays where fittedRect put it.
    PnlImagen->arrowed = [this](int right, int down) {
        if (m_zoom > 0)
            placePicture(pannedRect(pictureRect(), panelSize(), right, down));
    };
    // This always moves the picture, but PictureWidget reports drags only while placePicture has
    // marked it draggable.
    PnlImagen->picture->dragged = [this](QPoint delta) {
        placePicture(movedPicture(pictureRect(), delta, panelSize()));
    };
    buildActions();
}

QAction* TFormVerImagenes::addCommand(const char* name, const QString& caption, const QString& hint,
                                      const QList<QKeySequence>& shortcuts, const QString& icon,
                                      QStyle::StandardPixmap fallback) {
    auto* command = new QAction(caption, this);
    command->setObjectName(QString::fromLatin1(name));
    command->setToolTip(hint);
    command->setStatusTip(hint);
    command->setShortcuts(shortcuts);
    // Every command is added to the dialog itself, so its shortcut keeps working in full screen
    // while the toolbar is hidden. The object name is how updateActions, applyFit, caption and the
    // context menu find it again.
    command->setShortcutContext(Qt::WindowShortcut);
    command->setIcon(viewerIcon(icon, fallback));
    addAction(command);
    return command;
}

void TFormVerImagenes::buildActions() {
    // Runs first, so the four record buttons lead the toolbar.
    buildNavigator();
    QToolBar* bar = ToolBarVerImagenes;
    const auto connectTo = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QAction* previous = connectTo(addCommand("AccImgAnterior", QStringLiteral("Pre&vious image"),
                                             QStringLiteral("Previous record with an image"),
                                             {QKeySequence(Qt::Key_PageUp)},
                                             QStringLiteral("go-previous"), QStyle::SP_ArrowBack),
                                  [this] { stepPicture(-1); });
    QAction* next = connectTo(addCommand("AccImgSiguiente", QStringLiteral("Ne&xt image"),
                                         QStringLiteral("Next record with an image"),
                                         {QKeySequence(Qt::Key_PageDown)},
                                         QStringLiteral("go-next"), QStyle::SP_ArrowForward),
                              [this] { stepPicture(1); });
    bar->addSeparator();
    bar->addAction(previous);
    bar->addAction(next);
    bar->addSeparator();

    // A QActionGroup is exclusive by default, so only one fit mode is checked at a time.
    m_fitGroup = new QActionGroup(this);
    const auto fitCommand = [this, bar](const char* name, const QString& caption,
                                        const QString& icon, FitMode mode) {
        QAction* command = addCommand(name, caption, QString(caption).remove(QLatin1Char('&')), {},
                                      icon, QStyle::SP_DesktopIcon);
        command->setCheckable(true);
        m_fitGroup->addAction(command);
        connect(command, &QAction::triggered, this, [this, mode] { setFitMode(mode); });
        bar->addAction(command);
        return command;
    };
    // applyFit indexes its own list of these three names by the FitMode value, in this order: real
    // size, stretch, proportional.
    fitCommand("AccTamanoReal", QStringLiteral("View image at &real size"),
               QStringLiteral("zoom-original"), FitMode::RealSize);
    fitCommand("AccAjustarStretch", QStringLiteral("&Fit image to the window"),
               QStringLiteral("image-stretch"), FitMode::Stretch);
    fitCommand("AccAjustarAspectRatio", QStringLiteral("Fit keeping the &proportions"),
               QStringLiteral("zoom-fit-best"), FitMode::Proportional);
    bar->addSeparator();
    // Both Plus and Equal zoom in, so the key works with or without Shift where + and = share a
    // key.
    bar->addAction(connectTo(addCommand("AccAumentarZoom", QStringLiteral("Zoom &in"),
                                        QStringLiteral("Zoom in (+ or the wheel forwards)"),
                                        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
                                        QStringLiteral("zoom-in"), QStyle::SP_ArrowUp),
                             [this] { zoomBy(1); }));
    bar->addAction(connectTo(addCommand("AccReducirZoom", QStringLiteral("Zoom &out"),
                                        QStringLiteral("Zoom out (- or the wheel backwards)"),
                                        {QKeySequence(Qt::Key_Minus)}, QStringLiteral("zoom-out"),
                                        QStyle::SP_ArrowDown),
                             [this] { zoomBy(-1); }));
    bar->addAction(
        connectTo(addCommand("AccEliminarZoom", QStringLiteral("Remove &zoom"),
                             QStringLiteral("Remove zoom"), {QKeySequence(Qt::Key_Asterisk)},
                             QStringLiteral("zoom-remove"), QStyle::SP_DialogResetButton),
                  [this] { removeZoom(); }));
    bar->addSeparator();
    bar->addAction(connectTo(
        addCommand("AccCargarImagen", QStringLiteral("&Load image from disk..."),
                   QStringLiteral("Load image from disk (Ins)"), {QKeySequence(Qt::Key_Insert)},
                   QStringLiteral("document-open"), QStyle::SP_DialogOpenButton),
        [this] { loadPicture(); }));
    bar->addAction(
        connectTo(addCommand("AccSalvarImagen", QStringLiteral("&Save image to disk..."),
                             QStringLiteral("Save image to disk"), {QKeySequence::Save},
                             QStringLiteral("document-save-as"), QStyle::SP_DialogSaveButton),
                  [this] { savePicture(); }));
    bar->addAction(
        connectTo(addCommand("AccBorrarImagen", QStringLiteral("&Delete image"),
                             QStringLiteral("Delete image (Del)"), {QKeySequence(Qt::Key_Delete)},
                             QStringLiteral("edit-delete"), QStyle::SP_TrashIcon),
                  [this] { deletePicture(); }));
    bar->addSeparator();
    QAction* fullScreen =
        addCommand("AccPantallaCompleta", QStringLiteral("Full screen"),
                   QStringLiteral("View images in full screen"), {QKeySequence(Qt::Key_F11)},
                   QStringLiteral("view-fullscreen"), QStyle::SP_TitleBarMaxButton);
    connectTo(fullScreen, [this] { setFullScreen(!m_fullScreen); });
    bar->addAction(fullScreen);
    QAction* print =
        addCommand("AccImprimir", QStringLiteral("&Print..."), QStringLiteral("Print"),
                   {QKeySequence::Print}, QStringLiteral("document-print"), QStyle::SP_FileIcon);
    print->setEnabled(false); // printing comes with the report preview
    bar->addAction(print);
    bar->addSeparator();
    bar->addAction(connectTo(
        addCommand("AccSalir", QStringLiteral("&Close the window"),
                   QStringLiteral("Close the window (Esc)"), {QKeySequence(Qt::Key_Escape)},
                   QStringLiteral("window-close"), QStyle::SP_DialogCloseButton),
        [this] { accept(); }));
    nameToolBarButtons(bar);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MenuVerImagenes"));
    // The names must match those given to addCommand, since each is looked up with findChild; "-"
    // becomes a separator.
    for (const char* name :
         {"AccImgAnterior", "AccImgSiguiente", "-", "AccTamanoReal", "AccAjustarStretch",
          "AccAjustarAspectRatio", "-", "AccAumentarZoom", "AccReducirZoom", "AccEliminarZoom", "-",
          "AccCargarImagen", "AccSalvarImagen", "AccBorrarImagen", "-", "AccPantallaCompleta",
          "AccImprimir", "-", "AccSalir"}) {
        if (qstrcmp(name, "-") == 0)
            m_menu->addSeparator();
        else
            m_menu->addAction(findChild<QAction*>(QString::fromLatin1(name)));
    }
    // CustomContextMenu emits the click point in the panel's own coordinates, which is then mapped
    // to global coordinates for the popup.
    PnlImagen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PnlImagen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(PnlImagen->mapToGlobal(at)); });
}

// The record navigator: first, previous, next and last record.
void TFormVerImagenes::buildNavigator() {
    struct Step {
        const char* name;
        const char* hint;
        const char* icon;
        QStyle::StandardPixmap fallback;
        QKeySequence key;
        // how follows moveRecord's switch: 0 first, 1 prior, 2 next, 3 last.
        int how;
    };
    const Step steps[] = {
        {"NavFirst", "First record", "go-first", QStyle::SP_MediaSkipBackward,
         QKeySequence(Qt::CTRL | Qt::Key_Home), 0},
        {"NavPrior", "Previous record", "go-up", QStyle::SP_MediaSeekBackward,
         QKeySequence(Qt::CTRL | Qt::Key_Up), 1},
        {"NavNext", "Next record", "go-down", QStyle::SP_MediaSeekForward,
         QKeySequence(Qt::CTRL | Qt::Key_Down), 2},
        {"NavLast", "Last record", "go-last", QStyle::SP_MediaSkipForward,
         QKeySequence(Qt::CTRL | Qt::Key_End), 3},
    };
    for (const Step& step : steps) {
        const QString hint = QString::fromLatin1(step.hint);
        QAction* command = addCommand(step.name, hint, hint, {step.key},
                                      QString::fromLatin1(step.icon), step.fallback);
        const int how = step.how;
        connect(command, &QAction::triggered, this, [this, how] { moveRecord(how); });
        ToolBarVerImagenes->addAction(command);
    }
}

// --- Record -------------------------------------------------------------------------------------

bool TFormVerImagenes::hasRecords() const {
    return m_call.dataSet && m_call.dataSet->isOpen() && !m_call.dataSet->isEmpty();
}

void TFormVerImagenes::Refrescar_Registro() {
    const bool records = hasRecords();
    // Without an open data set that has rows, the viewer shows an empty picture and an empty name.
    m_bytes = records ? m_call.dataSet->value(m_call.imageField).toByteArray() : QByteArray();
    m_image = QImage();
    // The picture is read by its own signature: a stored PNG shows as well as a JPEG. An
    // unreadable one leaves the picture empty.
    if (!m_bytes.isEmpty() && !m_image.loadFromData(m_bytes))
        m_image = QImage();
    PnlImagen->picture->setImage(m_image);
    // Every record starts at its fitted size, whatever zoom the previous one had.
    m_zoom = 0;
    applyFit();
    // The caption's name is empty when the data set has no name field.
    const QString name = records && m_call.dataSet->hasField(m_call.nameField)
                             ? m_call.dataSet->value(m_call.nameField).toString()
                             : QString();
    setWindowTitle(imageViewerCaption(m_call.captionFormat, name));
    updateActions();
    updateStatus();
}

void TFormVerImagenes::updateActions() {
    const bool records = hasRecords();
    const int row = records ? m_call.dataSet->recNo() : -1;
    const int last = records ? m_call.dataSet->recordCount() - 1 : -1;
    const bool stored = !m_bytes.isEmpty();
    const bool shown = !m_image.isNull();
    const auto enable = [this](const char* name, bool on) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(on);
    };
    // With 5 records, row 0 disables the previous image, first and prior commands, and row 4
    // disables next image, next and last. With a single record, all six are disabled.
    enable("AccImgAnterior", records && row > 0);
    enable("AccImgSiguiente", records && row < last);
    enable("NavFirst", records && row > 0);
    enable("NavPrior", records && row > 0);
    enable("NavNext", records && row < last);
    enable("NavLast", records && row < last);
    for (const char* name : {"AccAumentarZoom", "AccReducirZoom", "AccEliminarZoom"})
        enable(name, shown);
    // Saving needs only stored bytes, even ones that do not decode. Deleting also needs mayChange;
    // loading needs a record and mayChange.
    enable("AccSalvarImagen", stored);
    enable("AccBorrarImagen", stored && m_call.mayChange);
    enable("AccCargarImagen", records && m_call.mayChange);
    for (QAction* fit : m_fitGroup->actions())
        fit->setEnabled(records);
}

void TFormVerImagenes::updateStatus() {
    // Stored bytes that failed to decode leave all three panels empty.
    if (m_image.isNull()) {
        PnlTamano->clear();
        PnlFormato->clear();
        PnlZoom->clear();
        return;
    }
    PnlTamano->setText(pictureBytesText(m_bytes.size()));
    PnlFormato->setText(pictureFormatText(m_image.size(), fewColours(m_image)));
    PnlZoom->setText(zoomText(m_zoom));
}

void TFormVerImagenes::moveRecord(int how) {
    if (!hasRecords())
        return;
    engine::DataSet& data = *m_call.dataSet;
    switch (how) {
    case 0:
        data.first();
        break;
    case 1:
        data.prior();
        break;
    case 2:
        data.next();
        break;
    // Any value other than 0, 1 or 2 goes to the last record.
    default:
        data.last();
        break;
    }
    Refrescar_Registro();
}

void TFormVerImagenes::stepPicture(int direction) {
    if (!hasRecords())
        return;
    engine::DataSet& data = *m_call.dataSet;
    const int field = data.fieldIndex(m_call.imageField);
    // nearestPictureRow looks from the current row in the given direction, among rows whose image
    // value is neither null nor empty bytes.
    const std::optional<int> row = nearestPictureRow(
        data.recNo(), direction, data.recordCount(), [&data, field](int candidate) {
            return !data.valueAt(candidate, field).isNull() &&
                   !data.valueAt(candidate, field).toByteArray().isEmpty();
        });
    if (!row) {
        // With no such row, the record stays put; the format panel shows why, and beep sounds if
        // one is set.
        PnlFormato->setText(direction < 0 ? kNoPreviousPictures : kNoNextPictures);
        if (beep)
            beep();
        return;
    }
    data.moveTo(*row);
    Refrescar_Registro();
}

// --- Geometry -----------------------------------------------------------------------------------

QRect TFormVerImagenes::pictureRect() const {
    return PnlImagen->picture->geometry();
}

QSize TFormVerImagenes::panelSize() const {
    return PnlImagen->size();
}

void TFormVerImagenes::placePicture(const QRect& rect) {
    PnlImagen->picture->setGeometry(rect);
    // The picture can be dragged only while zoomed and wider or taller than the panel. Zoomed to
    // 1200x500 in an 800x600 panel, it can.
    const bool larger =
        m_zoom > 0 && (rect.width() > panelSize().width() || rect.height() > panelSize().height());
    PnlImagen->picture->setDraggable(larger);
}

void TFormVerImagenes::applyFit() {
    // Every fit action is cleared before the current one is checked, so the checked state matches
    // m_fitMode even after a settings restore.
    for (QAction* fit : m_fitGroup->actions())
        fit->setChecked(false);
    const char* names[] = {"AccTamanoReal", "AccAjustarStretch", "AccAjustarAspectRatio"};
    if (auto* checked =
            findChild<QAction*>(QString::fromLatin1(names[static_cast<int>(m_fitMode)])))
        checked->setChecked(true);
    // With no image the widget is hidden, leaving only the black surface.
    PnlImagen->picture->setVisible(!m_image.isNull());
    placePicture(fittedRect(m_fitMode, m_image.size(), panelSize()));
}

void TFormVerImagenes::setFitMode(FitMode mode) {
    m_fitMode = mode;
    // Choosing a fit drops any zoom, so the picture is placed purely by the new mode.
    m_zoom = 0;
    applyFit();
    updateStatus();
}

void TFormVerImagenes::zoomBy(int direction) {
    if (m_image.isNull())
        return;
    // The current scale is measured from the shown width against the image width, so zooming
    // continues from what the fit displays.
    const int scale = currentScalePercent(m_fitMode, pictureRect().width(), m_image.width());
    m_zoom = direction > 0 ? zoomInLevel(m_zoom, scale) : zoomOutLevel(m_zoom, scale);
    placePicture(zoomedRect(m_image.size(), zoomPercent(m_zoom), panelSize()));
    updateStatus();
}

void TFormVerImagenes::removeZoom() {
    m_zoom = 0;
    // A full refresh: the bytes are decoded again, the picture is refitted with the current mode,
    // and the status is redrawn.
    Refrescar_Registro();
}

void TFormVerImagenes::panelResized() {
    if (m_image.isNull())
        return;
    // With zoom 0 the picture is refitted; otherwise the same zoom percentage is placed again for
    // the new panel size.
    if (m_zoom == 0)
        applyFit();
    else
        placePicture(zoomedRect(m_image.size(), zoomPercent(m_zoom), panelSize()));
}

// --- Load, save, delete -------------------------------------------------------------------------

QString TFormVerImagenes::caption(const char* actionName) const {
    return plainCaption(findChild<QAction*>(QString::fromLatin1(actionName)));
}

QString TFormVerImagenes::pictureFolder() const {
    const OptionsRecord& options = optionsRecord();
    const QString stored = options.get(opt::sDirImagenes);
    // The remembered folder is used only when window parameters are on and it still exists as a
    // directory; otherwise the program folder is used.
    if (options.get(opt::fParamVentanas) && !stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return Directorio_Programa();
}

void TFormVerImagenes::rememberFolder(const QString& filePath) {
    // Stored whatever the window parameters option says; pictureFolder decides whether to use it.
    optionsRecord().set(opt::sDirImagenes, QFileInfo(filePath).absolutePath());
}

void TFormVerImagenes::loadPicture() {
    if (!hasRecords() || !m_call.mayChange)
        return;
    const QString title = caption("AccCargarImagen");
    // Confirmation is asked only when the record already holds an image.
    if (!m_bytes.isEmpty() &&
        !Pedir_Confirmacion(title,
                            QStringLiteral("Do you want to load a new image from disk into "
                                           "current record?"),
                            true))
        return;
    // With no chooser set, the path stays empty and nothing is loaded.
    const QString path = chooseLoadFile ? chooseLoadFile(this, QStringLiteral("Select an image"),
                                                         pictureFolder(), openFilter())
                                        : QString();
    if (path.isEmpty())
        return;
    // The folder is remembered before the file is read, so it is kept even when the file is
    // refused.
    rememberFolder(path);
    const QString failed = QStringLiteral("Error found storing the image in the database");
    const Result<QByteArray> bytes = pictureFileForStorage(path);
    if (!bytes) {
        reportFailure(bytes.failure(), failed);
        return;
    }
    // Writes through storeFieldValue for this call's function. On success the record is read
    // again, so the new picture, status and commands show at once.
    if (auto stored = storeFieldValue(*m_call.dataSet, m_call.function, m_call.imageField, *bytes);
        !stored) {
        reportFailure(stored.failure(), failed);
        return;
    }
    Refrescar_Registro();
}

void TFormVerImagenes::deletePicture() {
    if (!hasRecords() || !m_call.mayChange || m_bytes.isEmpty())
        return;
    const QString title = caption("AccBorrarImagen");
    if (!Pedir_Confirmacion(
            title, QStringLiteral("Do you want to delete the image from current record?"), true))
        return;
    if (auto stored =
            storeFieldValue(*m_call.dataSet, m_call.function, m_call.imageField, QVariant());
        !stored) {
        reportFailure(stored.failure(), title);
        return;
    }
    Refrescar_Registro();
}

// The stored bytes go to the file as they are; the suffix and filter follow their own format.
void TFormVerImagenes::savePicture() {
    if (m_bytes.isEmpty())
        return;
    const QString title = caption("AccSalvarImagen");
    // The suffix, the suggested name "image.<suffix>" and the filter all come from the format of
    // the stored bytes.
    const QByteArray format = storedPictureFormat(m_bytes);
    const QString suffix = pictureSuffix(format);
    const QString suggested = QDir(pictureFolder()).filePath(QStringLiteral("image.") + suffix);
    QString path = chooseSaveFile
                       ? chooseSaveFile(this, title, suggested, pictureSaveFilter(format))
                       : QString();
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets the stored format's suffix appended after a dot.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    if (auto saved = exportPictureBytes(m_bytes, path); !saved) {
        reportFailure(saved.failure(), title);
        return;
    }
    // The folder is remembered only after a successful export.
    rememberFolder(path);
}

// --- Full screen and settings -------------------------------------------------------------------

void TFormVerImagenes::setFullScreen(bool on) {
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    QAction* command = findChild<QAction*>(QStringLiteral("AccPantallaCompleta"));
    if (on) {
        // The bounds are taken before going full screen. normalGeometry is used when the window is
        // maximized, so leaving full screen can maximize again over the right unmaximized size.
        m_maximizedBeforeFullScreen = isMaximized();
        m_boundsBeforeFullScreen = m_maximizedBeforeFullScreen ? normalGeometry() : geometry();
    }
    ToolBarVerImagenes->setVisible(!on);
    PnlBarraEstado->setVisible(!on);
    command->setText(on ? QStringLiteral("Normal screen") : QStringLiteral("Full screen"));
    const QString hint = on ? QStringLiteral("View images in normal screen")
                            : QStringLiteral("View images in full screen");
    command->setToolTip(hint);
    command->setStatusTip(hint);
    if (on) {
        showFullScreen();
        return;
    }
    // showNormal comes first, to leave full screen; then the earlier maximized state or bounds are
    // restored.
    showNormal();
    if (m_maximizedBeforeFullScreen)
        showMaximized();
    else if (m_boundsBeforeFullScreen.isValid())
        setGeometry(m_boundsBeforeFullScreen);
}

void TFormVerImagenes::restoreSettings() {
    const OptionsRecord& options = optionsRecord();
    const ImageViewerSettings saved = ImageViewerSettings::read(options.bytes(opt::imageViewer));
    // Saved bounds apply only when window positions are on and the saved size is positive;
    // otherwise the window takes 80% of the monitor, centred.
    const bool bounds = options.get(opt::fPosicionVentanas) && saved.saved &&
                        saved.bounds.width() > 0 && saved.bounds.height() > 0;
    setGeometry(bounds ? saved.bounds : monitorShare(*this, kMonitorPercent));
    if (bounds && saved.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    const bool parameters = options.get(opt::fParamVentanas) && saved.saved;
    m_fitMode = parameters ? saved.fitMode : FitMode::RealSize;
    // Only recorded here: full screen is switched on in showEvent, once the window is first shown.
    m_startFullScreen = parameters && saved.fullScreen;
}

void TFormVerImagenes::storeSettings() {
    // The guard makes sure the settings are written once, even if done runs more than once.
    if (m_storedSettings)
        return;
    m_storedSettings = true;
    ImageViewerSettings settings;
    settings.saved = true;
    settings.fitMode = m_fitMode;
    settings.fullScreen = m_fullScreen;
    // While in full screen, the bounds from before full screen are saved, so the next viewer does
    // not open at the screen's size.
    if (m_fullScreen) {
        settings.maximized = m_maximizedBeforeFullScreen;
        settings.bounds = m_boundsBeforeFullScreen;
    } else {
        settings.maximized = isMaximized();
        settings.bounds = settings.maximized ? normalGeometry() : geometry();
    }
    settings.write(optionsRecord().bytes(opt::imageViewer));
}

void TFormVerImagenes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sets the focus, applies a saved full-screen start and refreshes with the
    // panel at its real size.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    PnlImagen->setFocus();
    if (m_startFullScreen)
        setFullScreen(true);
    Refrescar_Registro();
}

void TFormVerImagenes::done(int result) {
    // Accept, reject and the window's close button all pass through done, so the settings are
    // stored on every way out.
    storeSettings();
    QDialog::done(result);
}

bool Ver_Imagenes(const ImageViewerCall& call, QWidget* parent) {
    // Returns false when no viewer could be shown: no data set, or a data set with no image field.
    // Otherwise it returns true once the viewer closes, however it was closed.
    if (!call.dataSet)
        return false;
    if (!call.dataSet->hasField(call.imageField)) {
        Mostrar_Aviso(QString(), QStringLiteral("Current database does not contain an image field"),
                      MessageKind::Warning);
        return false;
    }
    TFormVerImagenes viewer(call, parent);
    viewer.exec();
    return true;
}

} // namespace tovik
