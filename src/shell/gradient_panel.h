#pragma once

#include <QColor>
#include <QWidget>

namespace tovik {

// A panel painted as a vertical gradient of a fixed number of flat bands.
class GradientPanel : public QWidget {
public:
    GradientPanel(QColor top, QColor bottom, int bands, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_top;
    QColor m_bottom;
    int m_bands;
};

} // namespace tovik
