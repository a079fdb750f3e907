#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// The rules of the image viewer that need no screen: zoom steps, the fitting geometry, panning
// limits, the status texts, the search for the next record with a picture, the stored picture's
// format and the settings kept in the options record.
namespace tovik {

enum class FitMode : int { RealSize = 0, Stretch = 1, Proportional = 2 };

// Zoom levels are numbered 1 to kZoomLevels; 0 means no zoom (the fitting mode applies).
inline constexpr int kZoomLevels = 18;
// The per cent of the picture's own size of a level; 0 for level 0 or one out of range.
int zoomPercent(int level);

// The scale the picture is shown at now, in per cent: 100 in real size, else the shown width
// over the picture's width, rounded.
int currentScalePercent(FitMode mode, int shownWidth, int pictureWidth);
// One step up (down): from level 0 the first level above (below) the current scale, else the
// next level, always within 1..kZoomLevels.
int zoomInLevel(int level, int currentScale);
int zoomOutLevel(int level, int currentScale);

// Where the picture goes in the panel for a fitting mode: its own size centred, the whole
// panel, or the largest size with its proportions (one pixel off the height) centred.
QRect fittedRect(FitMode mode, QSize picture, QSize panel);
// The picture at a per cent of its own size, centred in the panel.
QRect zoomedRect(QSize picture, int percent, QSize panel);
// The rectangle moved back so that a picture larger than the panel never shows past the
// panel's edges; along a side where it is not larger it stays where it is.
QRect clampedPan(QRect picture, QSize panel);
// The picture moved by a drag: only along a side where it is larger than the panel, and never
// past the panel's edges.
QRect movedPicture(QRect picture, QPoint delta, QSize panel);
// One arrow key's move: a quarter of the panel's width or height, in the arrow's direction.
QRect pannedRect(QRect picture, QSize panel, int stepsRight, int stepsDown);

// "Image Viewer: " and the caption format ("[Protected Sites: %s]") filled with the record's name.
QString imageViewerCaption(const QString& captionFormat, const QString& recordName);

// Status bar texts.
QString pictureBytesText(qsizetype bytes);              // "1234 bytes"
QString pictureFormatText(QSize size, bool palette256); // "640 x 480  16M"
QString zoomText(int level);                            // "150 %", empty at level 0
inline const QString kNoPreviousPictures =
    QStringLiteral("There are no previous records with images");
inline const QString kNoNextPictures =
    QStringLiteral("There are no subsequent records with images");

// The row of the nearest record in that direction (-1 back, +1 forward) whose picture is not
// empty, starting after `from`; none when the start or the end is reached first.
std::optional<int> nearestPictureRow(int from, int direction, int rowCount,
                                     const std::function<bool(int)>& hasPicture);

// The format of stored picture bytes by their signature ("jpeg", "png", "gif", "bmp", "tiff",
// "webp"), empty when none is known; the file suffix and the save dialog's filter for it.
QByteArray storedPictureFormat(const QByteArray& bytes);
QString pictureSuffix(const QByteArray& format);
QString pictureSaveFilter(const QByteArray& format);

// The image viewer's block of the options record (170 bytes):
//   0  saved marker (1 once the window stored its settings)
//   1  window state (0 normal, 2 maximised)
//   2  int32 left, 6 top, 10 width, 14 height: the bounds in the normal state
//  18  fitting mode (0 real size, 1 stretch, 2 proportional)
//  19  full screen (1 on)
// The rest stays zero. The last folder of the picture dialogs is sDirImagenes, which the other
// picture commands share.
struct ImageViewerSettings {
    bool saved = false;
    bool maximized = false;
    QRect bounds;
    FitMode fitMode = FitMode::RealSize;
    bool fullScreen = false;

    static ImageViewerSettings read(std::span<const std::uint8_t> block);
    void write(std::span<std::uint8_t> block) const;
};

} // namespace tovik
