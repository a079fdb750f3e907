#pragma once

#include "engine/data_set.h"
#include "records/image_view_rules.h"
#include "shell/form_base.h"

#include <QDialog>
#include <QImage>
#include <QStyle>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace tovik {

class PictureSurface;

// What the image viewer shows: a data set's picture field, one record at a time.
struct ImageViewerCall {
    engine::DataSet* dataSet = nullptr;
    int function = 0;      // the record function, for changes through its table
    QString captionFormat; // "[Protected Sites: %s]"
    QString nameField;     // the field that names a record
    bool mayChange = true; // load and delete are offered
    QString imageField = QStringLiteral("Imagen");
};

// The image viewer: the picture of the current record with zoom, three fitting modes, panning,
// full screen, navigation that passes over records without a picture, and load, save and delete.
// While it is open the data set's after-scroll handler is held back; it runs once afterwards.
class TFormVerImagenes final : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormVerImagenes(const ImageViewerCall& call, QWidget* parent = nullptr);
    ~TFormVerImagenes() override;

    // The file dialogs, replaceable by tests: an empty answer cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)>
        chooseLoadFile;
    std::function<QString(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filter)>
        chooseSaveFile;
    std::function<void()> beep;

    FitMode fitMode() const { return m_fitMode; }
    int zoomLevel() const { return m_zoom; }
    bool isFullScreenOn() const { return m_fullScreen; }
    // Where the picture is inside the panel now.
    QRect pictureRect() const;
    QSize panelSize() const;
    const QImage& picture() const { return m_image; }

    // Reads the current record's picture and brings the window up to date.
    void Refrescar_Registro();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QAction* addCommand(const char* name, const QString& caption, const QString& hint,
                        const QList<QKeySequence>& shortcuts, const QString& icon,
                        QStyle::StandardPixmap fallback);
    void buildActions();
    void buildNavigator();
    void updateActions();
    void updateStatus();
    void applyFit();
    void setFitMode(FitMode mode);
    void zoomBy(int direction);
    void removeZoom();
    void placePicture(const QRect& rect);
    void panelResized();
    void stepPicture(int direction);
    void moveRecord(int how);
    void loadPicture();
    void savePicture();
    void deletePicture();
    void setFullScreen(bool on);
    void restoreSettings();
    void storeSettings();
    QString pictureFolder() const;
    void rememberFolder(const QString& filePath);
    bool hasRecords() const;
    QString caption(const char* actionName) const;

    ImageViewerCall m_call;
    engine::EventHold m_afterScrollHold;
    QToolBar* ToolBarVerImagenes = nullptr;
    PictureSurface* PnlImagen = nullptr;
    QStatusBar* PnlBarraEstado = nullptr;
    QLabel* PnlZoom = nullptr;
    QLabel* PnlFormato = nullptr;
    QLabel* PnlTamano = nullptr;
    QMenu* m_menu = nullptr;
    QActionGroup* m_fitGroup = nullptr;
    QByteArray m_bytes;
    QImage m_image;
    FitMode m_fitMode = FitMode::RealSize;
    int m_zoom = 0;
    bool m_fullScreen = false;
    bool m_startFullScreen = false;
    bool m_shownOnce = false;
    bool m_storedSettings = false;
    QRect m_boundsBeforeFullScreen;
    bool m_maximizedBeforeFullScreen = false;
};

// Shows the picture field of a data set in the image viewer, modally; false (with the warning
// "Current database does not contain an image field") when the data set has no such field.
bool Ver_Imagenes(const ImageViewerCall& call, QWidget* parent);

} // namespace tovik
