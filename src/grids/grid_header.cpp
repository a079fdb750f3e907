/*
 * Paints every header section itself: the style's background, a left-aligned elided caption and a
 * sort arrow, with a 1-based sort position added when more than one section sorts. The right end
 * of each section is reserved for a filter tool button that lives on the viewport. Callers supply
 * the sort marks and the button states through setSortMarks and setFilterButtons, and the buttons
 * are repositioned after every resize, move, count change or geometry change. Mouse handling tells
 * a short click, which emits sortClicked, apart from dragging a section upward out of the header,
 * which ends the built-in section move and starts a drag carrying the logical index; horizontal
 * drags remain ordinary section moves.
 */
#include "grids/grid_header.h"

#include "grids/grid_glyphs.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolButton>

namespace tovik::grids {

namespace {

constexpr int kButtonSize = 16;
constexpr int kArrowWidth = 14;
constexpr int kPlaceWidth = 8;
constexpr int kTextMargin = 6;

// True when pos lies within the style's grip margin of either edge of the section under it, where
// a press resizes the section; false when no section is under pos.
bool nearSectionEdge(const QHeaderView& header, const QPoint& pos) {
    const int logical = header.logicalIndexAt(pos);
    if (logical < 0)
        return false;
    const int left = header.sectionViewportPosition(logical);
    const int right = left + header.sectionSize(logical);
    const int grip = header.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &header);
    return pos.x() - left <= grip || right - pos.x() <= grip;
}

} // namespace

QString GridHeader::columnMimeType() {
    // startGroupDrag stores the logical index under this type as decimal text.
    return QStringLiteral("application/x-tovik-grid-column");
}

GridHeader::GridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // These four signals cover every way a section's place or size can change, so the buttons
    // follow their sections.
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::placeFilterButtons);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::placeFilterButtons);
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::placeFilterButtons);
    connect(this, &QHeaderView::sectionCountChanged, this, &GridHeader::placeFilterButtons);
}

void GridHeader::setSortMarks(const QList<SortOrder>& orders, const QList<int>& places) {
    m_orders = orders;
    m_places = places;
    viewport()->update();
}

void GridHeader::setFilterButtons(const QList<bool>& shown, const QList<bool>& filtering,
                                  const QStringList& captions) {
    // Buttons are created on demand and never removed; buttons beyond shown.size() stay hidden
    // because m_buttonShown.value() returns false for them.
    while (m_buttons.size() < shown.size()) {
        auto* button = new QToolButton(viewport());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(kButtonSize - 2, kButtonSize - 2));
        button->setFixedSize(kButtonSize, kButtonSize);
        // The index is captured by value, so button k always emits filterButtonClicked(k).
        const int logical = static_cast<int>(m_buttons.size());
        button->setObjectName(QStringLiteral("FilterButton%1").arg(logical));
        connect(button, &QToolButton::clicked, this,
                [this, logical] { Q_EMIT filterButtonClicked(logical); });
        m_buttons << button;
    }
    m_buttonShown = shown;
    for (int logical = 0; logical < m_buttons.size(); ++logical) {
        QToolButton* button = m_buttons.at(logical);
        // Indices beyond filtering or captions read as false and as an empty caption.
        const bool active = filtering.value(logical);
        const QColor colour =
            active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
        button->setIcon(filterGlyph(colour));
        const QString caption = captions.value(logical);
        const QString name = active ? QStringLiteral("Filter the %1 column (filtering)")
                                    : QStringLiteral("Filter the %1 column");
        button->setAccessibleName(name.arg(caption));
        button->setToolTip(name.arg(caption));
    }
    placeFilterButtons();
    viewport()->update();
}

QToolButton* GridHeader::filterButton(int logical) const {
    return logical >= 0 && logical < m_buttons.size() ? m_buttons.at(logical) : nullptr;
}

void GridHeader::placeFilterButtons() {
    for (int logical = 0; logical < m_buttons.size(); ++logical) {
        QToolButton* button = m_buttons.at(logical);
        // A button shows only for an existing, unhidden section at least 32 px wide; a 30 px
        // column hides its button.
        const bool wanted = m_buttonShown.value(logical) && logical < count() &&
                            !isSectionHidden(logical) && sectionSize(logical) >= kButtonSize * 2;
        if (!wanted) {
            button->hide();
            continue;
        }
        const int right = sectionViewportPosition(logical) + sectionSize(logical);
        // The button is right-aligned 3 px inside the section and centred vertically in the
        // viewport.
        button->move(right - kButtonSize - 3, (viewport()->height() - kButtonSize) / 2);
        button->show();
    }
}

// Width kept free at the section's right: 14 for an arrow, 8 more for a position number when more
// than one section sorts, 19 for a button, and 2 spare. A sorted section with two sort columns and
// a button reserves 14+8+19+2 = 43.
int GridHeader::reservedWidth(int logical) const {
    int width = 0;
    if (m_orders.value(logical, SortOrder::None) != SortOrder::None)
        width += kArrowWidth + (m_places.size() > 1 ? kPlaceWidth : 0);
    if (m_buttonShown.value(logical))
        width += kButtonSize + 3;
    return width + 2;
}

int GridHeader::captionWidth(int logical) const {
    // Counts the button's room even when the section's button is hidden, but ignores the sort
    // arrow.
    return QHeaderView::sectionSizeFromContents(logical).width() + kButtonSize + 3 + kTextMargin +
           2;
}

QSize GridHeader::sectionSizeFromContents(int logical) const {
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    // Automatic sizing then leaves room for the reserved area and the left text margin; the height
    // is at least 24 so the button fits.
    size.rwidth() += reservedWidth(logical) + kTextMargin;
    size.rheight() = std::max(size.height(), kButtonSize + 8);
    return size;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logical;
    option.state |= QStyle::State_Raised;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    // The style's own indicator is turned off, because the arrow is painted below.
    option.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const int reserved = reservedWidth(logical);
    QStyleOptionHeader label = option;
    // The caption fills the space between the left margin and the reserved area and is elided on
    // the right to fit it.
    label.rect = rect.adjusted(kTextMargin, 0, -reserved, 0);
    label.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    label.text = fontMetrics().elidedText(model()->headerData(logical, Qt::Horizontal).toString(),
                                          Qt::ElideRight, label.rect.width());
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);

    const SortOrder order = m_orders.value(logical, SortOrder::None);
    if (order != SortOrder::None) {
        const int buttonSpace = m_buttonShown.value(logical) ? kButtonSize + 3 : 0;
        // The arrow sits just left of the button's space; an ascending arrow points up and a
        // descending one points down.
        const int right = rect.right() - buttonSpace - 2;
        const int centreX = right - kArrowWidth / 2;
        const int centreY = rect.center().y();
        QPolygonF arrow;
        if (order == SortOrder::Ascending)
            arrow << QPointF(centreX - 4, centreY + 2) << QPointF(centreX + 4, centreY + 2)
                  << QPointF(centreX, centreY - 3);
        else
            arrow << QPointF(centreX - 4, centreY - 2) << QPointF(centreX + 4, centreY - 2)
                  << QPointF(centreX, centreY + 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(arrow);
        // With places {0, 1}, the section in place 0 shows "1" in the 8 px left of its arrow, in a
        // font 75% of the header's size but never below 6 pt.
        if (m_places.size() > 1 && m_places.value(logical, -1) >= 0) {
            QFont small = font();
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::WindowText));
            const QRect place(right - kArrowWidth - kPlaceWidth, rect.top(), kPlaceWidth,
                              rect.height());
            painter->drawText(place, Qt::AlignCenter, QString::number(m_places.value(logical) + 1));
        }
    }
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    // Only a left press away from a grip records a section; otherwise -1 prevents both a sort
    // click and a drag.
    m_pressed = event->button() == Qt::LeftButton && !nearSectionEdge(*this, m_pressPos)
                    ? logicalIndexAt(m_pressPos)
                    : -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The drag starts once the held pointer goes more than 6 px above the header's top.
    if (m_pressed >= 0 && !m_dragging && (event->buttons() & Qt::LeftButton) && pos.y() < -6) {
        m_dragging = true;
        // End the header's own section move before the drag takes the mouse.
        QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The base class receives a release at the press point, so its own section move ends
        // before the drag takes the mouse.
        QHeaderView::mouseReleaseEvent(&release);
        startGroupDrag(m_pressed);
        // Clearing the index keeps the final release from counting as a click.
        m_pressed = -1;
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A click requires no drag, the same section on release, and less movement than the drag
    // distance; Shift reports an added sort rather than a replacing one.
    const bool click = !m_dragging && m_pressed >= 0 && logicalIndexAt(pos) == m_pressed &&
                       (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance();
    const int logical = m_pressed;
    m_pressed = -1;
    // The base class sees the release before sortClicked is emitted, so the header's press state
    // is already finished when handlers run.
    QHeaderView::mouseReleaseEvent(event);
    if (click)
        Q_EMIT sortClicked(logical, event->modifiers().testFlag(Qt::ShiftModifier));
}

bool GridHeader::viewportEvent(QEvent* event) {
    const bool handled = QHeaderView::viewportEvent(event);
    // A viewport resize can change its height, so the buttons are centred again.
    if (event->type() == QEvent::Resize)
        placeFilterButtons();
    return handled;
}

void GridHeader::startGroupDrag(int logical) {
    auto* data = new QMimeData;
    data->setData(columnMimeType(), QByteArray::number(logical));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect section(sectionViewportPosition(logical), 0, sectionSize(logical),
                        viewport()->height());
    // The drag image is a grab of the section as it is currently painted.
    drag->setPixmap(viewport()->grab(section));
    // QDrag::exec blocks in its own event loop until the drop or cancel, and only a move action is
    // offered.
    drag->exec(Qt::MoveAction);
}

} // namespace tovik::grids
