/*
 * Draws each glyph as a vector path on a 16 by 16 logical canvas, paints it into a transparent 32
 * by 32 pixmap and wraps that pixmap in an icon. filterGlyph fills a funnel. navigationGlyph
 * chooses one triangle, two triangles or a triangle with a bar according to the step, and mirrors
 * the shape by the direction in which it points.
 */
#include "grids/grid_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tovik::grids {

namespace {

// Logical edge length of every glyph; all coordinates below are in this 16 by 16 space.
constexpr int kSize = 16;

// Paints at twice the size so the glyph stays sharp on high-density screens.
template <class Paint>
QIcon paintedIcon(const Paint& paint) {
    QPixmap pixmap(kSize * 2, kSize * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2.0, 2.0);
    paint(painter);
    painter.end();
    // A device pixel ratio of 2 makes the 32 px pixmap count as 16 logical pixels.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

// A triangle pointing left (or right) whose tip is at x.
QPainterPath triangle(double tipX, bool pointsRight) {
    const double width = 5.0;
    // The base lies 5 px behind the tip; a right-pointing triangle with its tip at 10.5 has its
    // base at 5.5 and spans y from 3.5 to 12.5, centred on 8.
    const double baseX = pointsRight ? tipX - width : tipX + width;
    QPainterPath path;
    path.moveTo(tipX, 8);
    path.lineTo(baseX, 3.5);
    path.lineTo(baseX, 12.5);
    path.closeSubpath();
    return path;
}

} // namespace

QIcon filterGlyph(const QColor& colour) {
    return paintedIcon([&colour](QPainter& painter) {
        QPainterPath path;
        // The top edge runs from x 3 to x 13 at y 4 and narrows to a stem between x 7 and x 9 from
        // y 8.5 down; the left side of the stem ends higher, at y 12.
        path.moveTo(3, 4);
        path.lineTo(13, 4);
        path.lineTo(9, 8.5);
        path.lineTo(9, 13);
        path.lineTo(7, 12);
        path.lineTo(7, 8.5);
        path.closeSubpath();
        painter.fillPath(path, colour);
    });
}

QIcon navigationGlyph(NavigateStep step, const QColor& colour) {
    // Next, NextPage and Last point right; Prior, PriorPage and First point left.
    const bool right =
        step == NavigateStep::Next || step == NavigateStep::NextPage || step == NavigateStep::Last;
    return paintedIcon([&](QPainter& painter) {
        switch (step) {
        case NavigateStep::Prior:
        case NavigateStep::Next:
            // Both directions cover x from 5.5 to 10.5, which centres the single triangle.
            painter.fillPath(triangle(right ? 10.5 : 5.5, right), colour);
            break;
        case NavigateStep::PriorPage:
        case NavigateStep::NextPage:
            // The two triangles are offset by 4.5 px, so they overlap by half a pixel.
            painter.fillPath(triangle(right ? 8.5 : 3, right), colour);
            painter.fillPath(triangle(right ? 13 : 7.5, right), colour);
            break;
        case NavigateStep::First:
        case NavigateStep::Last:
            // The bar sits at the far end, at x 11.5 to 13 or x 3 to 4.5, and the triangle's tip
            // stops just short of it.
            painter.fillRect(QRectF(right ? 11.5 : 3, 3.5, 1.5, 9), colour);
            painter.fillPath(triangle(right ? 11 : 5, right), colour);
            break;
        }
    });
}

} // namespace tovik::grids
