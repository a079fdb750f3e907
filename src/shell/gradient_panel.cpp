/*
 * Paints the widget as a vertical run of flat colour bands, stepping from the top colour to the
 * bottom colour. The constructor only stores the two colours and the band count. paintEvent works
 * out every band again from the current height each time it paints.
 */
#include "shell/gradient_panel.h"

#include <QPainter>

namespace tovik {

namespace {

// Integer interpolation: band 0 gives from and band bands-1 gives to. For example, from 0, to 255,
// band 2 of 4 gives 0 + 255*2/3 = 170. A single band takes the top colour, and the bands <= 1 test
// avoids dividing by zero.
int step(int from, int to, int band, int bands) {
    return bands <= 1 ? from : from + (to - from) * band / (bands - 1);
}

} // namespace

GradientPanel::GradientPanel(QColor top, QColor bottom, int bands, QWidget* parent)
    : QWidget(parent)
    , m_top(top)
    , m_bottom(bottom)
    , m_bands(bands) {}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = height();
    for (int band = 0; band < m_bands; ++band) {
        const int y0 = band * h / m_bands;
        const int y1 = (band + 1) * h / m_bands;
        // When the panel is shorter than the band count, some bands round to zero height and are
        // skipped.
        if (y1 <= y0)
            continue;
        const QColor colour(step(m_top.red(), m_bottom.red(), band, m_bands),
                            step(m_top.green(), m_bottom.green(), band, m_bands),
                            step(m_top.blue(), m_bottom.blue(), band, m_bands));
        painter.fillRect(0, y0, width(), y1 - y0, colour);
    }
}

} // namespace tovik
