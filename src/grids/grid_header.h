#pragma once

#include "grids/view_layout.h"

#include <QHeaderView>
#include <QList>
#include <QPoint>

class QToolButton;

// The column header of a table view: a click sorts by a column (Shift+click adds it to the
// sorted ones), each sorted column shows its direction and, with several, its place; filterable
// columns carry a small filter button; a header dragged up and out asks to group by its column.
namespace tovik::grids {

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    // The type of the drag data that names a view column (its logical index as text).
    static QString columnMimeType();

    explicit GridHeader(QWidget* parent = nullptr);

    // Sort marks by logical section: direction and place (from 0) among the sorted columns.
    void setSortMarks(const QList<SortOrder>& orders, const QList<int>& places);
    // Which sections show a filter button, and which of those filter now.
    void setFilterButtons(const QList<bool>& shown, const QList<bool>& filtering,
                          const QStringList& captions);
    QToolButton* filterButton(int logical) const;
    void placeFilterButtons();
    // The narrowest width that shows the column's caption whole beside its filter button.
    int captionWidth(int logical) const;

Q_SIGNALS:
    void sortClicked(int logical, bool addToSorted);
    void filterButtonClicked(int logical);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sectionSizeFromContents(int logical) const override;
    bool viewportEvent(QEvent* event) override;

private:
    int reservedWidth(int logical) const;
    void startGroupDrag(int logical);

    QList<SortOrder> m_orders;
    QList<int> m_places;
    QList<QToolButton*> m_buttons;
    QList<bool> m_buttonShown;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
};

} // namespace tovik::grids
