/*
 * Implements the two viewer services: a memo request goes straight to Ver_Memo, and an image
 * request opens Ver_Imagenes on a module's open table, with a caption and name field taken from
 * the module's function. A flag kept set for the length of the Ver_Imagenes call stops a second
 * image request from opening another viewer meanwhile. viewerIcon picks toolbar pictures in a
 * fixed order: the theme icon, then its symbolic variant, then a picture drawn here for a small
 * set of find and zoom names, and last the style's standard pixmap.
 */
#include "records/record_viewers.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "records/form_ver_imagenes.h"
#include "records/form_ver_memo.h"
#include "shell/form_mdi.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

namespace tovik {

namespace {

// Pictures of the find, zoom and fitting commands, drawn here where the desktop's theme has
// none, so that the fitting modes and the zoom commands never look alike.
QIcon drawnIcon(const QString& name) {
    // Only these names get a drawn picture. Any other name returns a null icon, so viewerIcon
    // falls through to the style's standard icon.
    static const QStringList drawn = {
        QStringLiteral("zoom-in"),       QStringLiteral("zoom-out"),
        QStringLiteral("zoom-original"), QStringLiteral("zoom-fit-best"),
        QStringLiteral("image-stretch"), QStringLiteral("zoom-remove"),
        QStringLiteral("edit-find"),     QStringLiteral("edit-find-next")};
    if (!drawn.contains(name))
        return {};
    // All coordinates below are in this 48 by 48 transparent square.
    constexpr int kSide = 48;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2c, 0x3e, 0x50);
    const QColor accent(0x2e, 0x86, 0xc1);
    painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Every edit-find name gets the lens, and so does every zoom- name except zoom-original and
    // zoom-fit-best. Those two and image-stretch get a window frame instead.
    const bool magnifier =
        name.startsWith(QStringLiteral("edit-find")) ||
        (name.startsWith(QStringLiteral("zoom-")) && name != QLatin1String("zoom-original") &&
         name != QLatin1String("zoom-fit-best"));
    if (magnifier) {
        painter.setBrush(QColor(0xeb, 0xf5, 0xfb));
        painter.drawEllipse(QRectF(5, 5, 28, 28));
        // The handle is a thicker ink stroke from the lens edge toward the corner. The accent pen
        // set next draws the mark inside the lens.
        painter.setPen(QPen(ink, 7, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(31, 31), QPointF(42, 42));
        painter.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
        if (name == QLatin1String("edit-find")) {
            // the lens alone
        } else if (name == QLatin1String("edit-find-next")) {
            // A right-pointing arrow across the lens centre: a shaft and two head strokes that
            // meet at (25,19).
            painter.drawLine(QPointF(13, 19), QPointF(25, 19));
            painter.drawLine(QPointF(20, 14), QPointF(25, 19));
            painter.drawLine(QPointF(20, 24), QPointF(25, 19));
        } else if (name == QLatin1String("zoom-remove")) {
            painter.drawLine(QPointF(13, 13), QPointF(25, 25));
            painter.drawLine(QPointF(25, 13), QPointF(13, 25));
        } else {
            // The horizontal bar alone makes the minus of zoom-out. zoom-in adds the vertical bar
            // to make a plus.
            painter.drawLine(QPointF(12, 19), QPointF(26, 19));
            if (name == QLatin1String("zoom-in"))
                painter.drawLine(QPointF(19, 12), QPointF(19, 26));
        }
        return QIcon(picture);
    }
    // Frame pictures: an outlined rounded rectangle standing for the window, with the mode's mark
    // drawn inside it.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 8, 40, 32), 4, 4);
    if (name == QLatin1String("zoom-original")) {
        QFont font = painter.font();
        font.setPixelSize(17);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(accent);
        painter.drawText(QRectF(4, 8, 40, 32), Qt::AlignCenter, QStringLiteral("1:1"));
    } else if (name == QLatin1String("zoom-fit-best")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        // fit-best is shown as a filled upright block inside the frame.
        painter.drawRect(QRectF(15, 13, 18, 22));
    } else {
        // Arrows to the four corners: stretched to the window.
        painter.setPen(QPen(accent, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF centre(24, 24);
        for (const QPointF corner :
             {QPointF(10, 14), QPointF(38, 14), QPointF(10, 34), QPointF(38, 34)}) {
            // Each arrow runs from 35% to 87.5% of the way from the centre to its corner. For
            // corner (38,14) the tip is (24,24) + (14,-10)*0.875 = (36.25,15.25).
            const QPointF towards = centre + (corner - centre) * 0.875;
            painter.drawLine(centre + (corner - centre) * 0.35, towards);
            // The two head strokes point back toward the centre. For that top-right corner dx is
            // (-6,0) and dy is (0,6).
            const QPointF dx((corner.x() < 24 ? 1 : -1) * 6, 0);
            const QPointF dy(0, (corner.y() < 24 ? 1 : -1) * 6);
            painter.drawLine(towards, towards + dx);
            painter.drawLine(towards, towards + dy);
        }
    }
    return QIcon(picture);
}

} // namespace

RecordViewers::RecordViewers() = default;
RecordViewers::~RecordViewers() = default;

void RecordViewers::open(const MemoBinding& binding) {
    Ver_Memo(binding);
}

// Does nothing while a viewer call is already running, or when the module has no table or its
// table is closed.
void RecordViewers::open(tFormMdi& module) {
    // One image viewer at a time: a second request while it is open does nothing.
    if (m_imageViewerOpen || !module.Tabla || !module.Tabla->isOpen())
        return;
    m_imageViewerOpen = true;
    // Clears the flag whenever this function leaves, including by an exception from Ver_Imagenes,
    // so later requests are not blocked.
    const auto closed = qScopeGuard([this] { m_imageViewerOpen = false; });
    ImageViewerCall call;
    call.dataSet = module.Tabla;
    call.function = module.iFuncion;
    // For a function name N this gives "[N: %s]". The %s is kept as is in the text passed to
    // Ver_Imagenes.
    call.captionFormat =
        QStringLiteral("[") + functionName(module.iFuncion, true) + QStringLiteral(": %s]");
    call.nameField = TFormModuloDatos::Campo_Nombre(module.iFuncion);
    Ver_Imagenes(call, &module);
}

QIcon viewerIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QString symbolic = themeName + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic))
        return QIcon::fromTheme(symbolic);
    if (QIcon drawn = drawnIcon(themeName); !drawn.isNull())
        return drawn;
    return QApplication::style()->standardIcon(fallback);
}

} // namespace tovik
