/*
 * Screen-free rules for the picture viewer. The zoom functions step through a fixed table of per
 * cents. The geometry functions place the picture in the panel by a fitting mode or a zoom per
 * cent, and the pan functions then keep it within the panel's edges. The text helpers build the
 * caption and status texts, and the format helpers read the stored bytes' signature to pick a
 * suffix and a save filter. ImageViewerSettings reads and writes the window's block of the options
 * record at fixed offsets.
 */
#include "records/image_view_rules.h"

#include "options/record_bytes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovik {

namespace {

// Indexed by level minus one, so level 1 is 5 % and level 18 is 10000 %; the values rise strictly,
// which the first-above and first-below searches of zoomInLevel and zoomOutLevel rely on.
constexpr std::array<int, kZoomLevels> kZoomPercents = {
    5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500, 700, 1000, 2000, 5000, 10000};

// Byte offsets in the settings block; each int32 field takes four bytes, hence 2, 6, 10 and 14.
constexpr int kMarkerOffset = 0;
constexpr int kStateOffset = 1;
constexpr int kLeftOffset = 2;
constexpr int kTopOffset = 6;
constexpr int kWidthOffset = 10;
constexpr int kHeightOffset = 14;
constexpr int kFitOffset = 18;
constexpr int kFullScreenOffset = 19;
constexpr quint8 kMaximizedState = 2;

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Integer halving of the spare room; a picture larger than the panel gets a negative start, so it
// overhangs both edges about equally.
QRect centred(QSize size, QSize panel) {
    return {(panel.width() - size.width()) / 2, (panel.height() - size.height()) / 2, size.width(),
            size.height()};
}

// Along one side: a picture longer than the panel keeps its start between the panel's length
// less its own and 0.
int clampedStart(int start, int length, int panelLength) {
    // The early return also keeps std::clamp's lower bound from exceeding its upper one. For a
    // length of 1000 in a panel of 600, the start is held within -400..0.
    if (length <= panelLength)
        return start;
    return std::clamp(start, panelLength - length, 0);
}

} // namespace

int zoomPercent(int level) {
    // Level 0 and out-of-range levels give 0, which zoomText turns into an empty text.
    if (level < 1 || level > kZoomLevels)
        return 0;
    return kZoomPercents[static_cast<std::size_t>(level - 1)];
}

int currentScalePercent(FitMode mode, int shownWidth, int pictureWidth) {
    // Guards the division against a zero or negative width. For example, 320 shown over 640 gives
    // 50.
    if (mode == FitMode::RealSize || pictureWidth <= 0)
        return 100;
    return rounded(100.0 * shownWidth / pictureWidth);
}

int zoomInLevel(int level, int currentScale) {
    if (level > 0)
        return std::min(level + 1, kZoomLevels);
    // From level 0 the search runs from the fit's current scale. At 42 % it picks level 7 (50 %);
    // a scale of 10000 or more leaves the top level.
    for (int candidate = 1; candidate <= kZoomLevels; ++candidate) {
        if (zoomPercent(candidate) > currentScale)
            return candidate;
    }
    return kZoomLevels;
}

int zoomOutLevel(int level, int currentScale) {
    if (level > 0)
        return std::max(level - 1, 1);
    // At 42 % this picks level 6 (30 %); a scale of 5 or less ends on level 1.
    for (int candidate = kZoomLevels; candidate >= 1; --candidate) {
        if (zoomPercent(candidate) < currentScale)
            return candidate;
    }
    return 1;
}

QRect fittedRect(FitMode mode, QSize picture, QSize panel) {
    // An empty picture gives a null rectangle, which also keeps the ratio below from dividing by a
    // zero height.
    if (picture.isEmpty())
        return {};
    switch (mode) {
    case FitMode::Stretch:
        return {QPoint(0, 0), panel};
    case FitMode::Proportional: {
        const double ratio = static_cast<double>(picture.width()) / picture.height();
        // The full panel width is tried first, then the full height if the height would overflow.
        // For 640x480 in 800x500, height 600 exceeds 500, so width becomes 667 and the result is
        // 667x499 at (66, 0).
        int width = panel.width();
        int height = rounded(width / ratio);
        if (height > panel.height()) {
            height = panel.height();
            width = rounded(ratio * height);
        }
        return centred(QSize(width, std::max(height - 1, 0)), panel);
    }
    case FitMode::RealSize:
        break;
    }
    return centred(picture, panel);
}

QRect zoomedRect(QSize picture, int percent, QSize panel) {
    // Scaled in floating point before rounding; at 150 % a 333-pixel side becomes 500.
    const QSize size(rounded(picture.width() * percent / 100.0),
                     rounded(picture.height() * percent / 100.0));
    return centred(size, panel);
}

QRect clampedPan(QRect picture, QSize panel) {
    picture.moveTo(clampedStart(picture.x(), picture.width(), panel.width()),
                   clampedStart(picture.y(), picture.height(), panel.height()));
    return picture;
}

QRect movedPicture(QRect picture, QPoint delta, QSize panel) {
    // A side that fits is not dragged at all, so a picture narrower than the panel stays centred
    // horizontally.
    const int dx = picture.width() > panel.width() ? delta.x() : 0;
    const int dy = picture.height() > panel.height() ? delta.y() : 0;
    return clampedPan(picture.translated(dx, dy), panel);
}

QRect pannedRect(QRect picture, QSize panel, int stepsRight, int stepsDown) {
    // The step is a quarter of the panel, truncated: an 800-wide panel moves 200 pixels per step,
    // and negative steps move left or up.
    return movedPicture(
        picture, QPoint(stepsRight * (panel.width() / 4), stepsDown * (panel.height() / 4)), panel);
}

QString imageViewerCaption(const QString& captionFormat, const QString& recordName) {
    QString filled = captionFormat;
    // Only the first "%s" is replaced; a format without one is used unchanged.
    const qsizetype at = filled.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        filled.replace(at, 2, recordName);
    return QStringLiteral("Image Viewer: ") + filled;
}

QString pictureBytesText(qsizetype bytes) {
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString pictureFormatText(QSize size, bool palette256) {
    // The format starts with "%1 x %2 " and the palette text with a space, so two spaces separate
    // the size from the palette.
    return QStringLiteral("%1 x %2 ").arg(size.width()).arg(size.height()) +
           (palette256 ? QStringLiteral(" 256") : QStringLiteral(" 16M"));
}

QString zoomText(int level) {
    const int percent = zoomPercent(level);
    return percent == 0 ? QString() : QString::number(percent) + QStringLiteral(" %");
}

std::optional<int> nearestPictureRow(int from, int direction, int rowCount,
                                     const std::function<bool(int)>& hasPicture) {
    // A direction of 0 finds nothing rather than looping in place.
    if (direction == 0)
        return std::nullopt;
    const int step = direction < 0 ? -1 : 1;
    // The start row itself is never tested; from -1 going forward, the scan begins at row 0.
    for (int row = from + step; row >= 0 && row < rowCount; row += step) {
        if (hasPicture(row))
            return row;
    }
    return std::nullopt;
}

QByteArray storedPictureFormat(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("BM"))
        return "bmp";
    // Explicit lengths keep the zero bytes as part of these signatures; a plain C string would end
    // at them.
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) ||
        bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    // The size check guarantees four bytes at offset 8 for the comparison.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

QString pictureSuffix(const QByteArray& format) {
    // An unknown (empty) format falls back to the JPEG suffix and filter.
    if (format.isEmpty() || format == "jpeg")
        return QStringLiteral("jpg");
    if (format == "tiff")
        return QStringLiteral("tif");
    return QString::fromLatin1(format);
}

QString pictureSaveFilter(const QByteArray& format) {
    if (format.isEmpty() || format == "jpeg")
        return QStringLiteral("JPEG images (*.jpg *.jpeg)");
    const QString suffix = pictureSuffix(format);
    // "png" gives "PNG images (*.png)", and "tiff" gives "TIFF images (*.tif)".
    return QStringLiteral("%1 images (*.%2)").arg(QString::fromLatin1(format).toUpper(), suffix);
}

ImageViewerSettings ImageViewerSettings::read(std::span<const std::uint8_t> block) {
    using namespace recordbytes;
    ImageViewerSettings settings;
    settings.saved = readByte(block, kMarkerOffset) != 0;
    // Only the value 2 reads as maximised; any other non-zero state reads as normal.
    settings.maximized = readByte(block, kStateOffset) == kMaximizedState;
    settings.bounds = QRect(readInt32(block, kLeftOffset), readInt32(block, kTopOffset),
                            readInt32(block, kWidthOffset), readInt32(block, kHeightOffset));
    const quint8 fit = readByte(block, kFitOffset);
    // Fit bytes above the highest mode (2) fall back to real size instead of becoming invalid enum
    // values.
    settings.fitMode = fit <= static_cast<quint8>(FitMode::Proportional) ? static_cast<FitMode>(fit)
                                                                         : FitMode::RealSize;
    settings.fullScreen = readByte(block, kFullScreenOffset) != 0;
    return settings;
}

void ImageViewerSettings::write(std::span<std::uint8_t> block) const {
    using namespace recordbytes;
    writeByte(block, kMarkerOffset, saved ? 1 : 0);
    // Writes back only 0 or 2, which read() maps to the same flag.
    writeByte(block, kStateOffset, maximized ? kMaximizedState : 0);
    writeInt32(block, kLeftOffset, bounds.x());
    writeInt32(block, kTopOffset, bounds.y());
    writeInt32(block, kWidthOffset, bounds.width());
    writeInt32(block, kHeightOffset, bounds.height());
    writeByte(block, kFitOffset, static_cast<quint8>(fitMode));
    writeByte(block, kFullScreenOffset, fullScreen ? 1 : 0);
}

} // namespace tovik
