/*
 * Implements three strips that sit around a table view. The group panel accepts a dragged column
 * header, reads the column's logical index from the drag data and emits it. It also shows one
 * removable chip per grouped caption, and each chip emits its position when clicked. The footer
 * paints per-column summary texts under the header sections it tracks, and offers a menu of
 * summary kinds for columns marked choosable. The filter bar shows the filter text with toggle,
 * clear and builder controls whose signals it re-emits, and setFilter updates it without echoing
 * the toggle.
 */
#include "grids/grid_view_parts.h"

#include "grids/column_summary.h"
#include "grids/grid_header.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>

namespace tovik::grids {

namespace {

// Returns the logical column carried by a header drag, or -1 when there is no data, the column
// format is absent or the payload is not an integer: a payload of "3" gives 3, one of "x" gives
// -1.
int droppedColumn(const QMimeData* data) {
    if (!data || !data->hasFormat(GridHeader::columnMimeType()))
        return -1;
    bool ok = false;
    const int logical = data->data(GridHeader::columnMimeType()).toInt(&ok);
    return ok ? logical : -1;
}

} // namespace

QString GroupPanel::placeholderText() {
    return QStringLiteral("Drag a column header here to group by that column");
}

GroupPanel::GroupPanel(QWidget* parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_placeholder(new QLabel(placeholderText(), this)) {
    setObjectName(QStringLiteral("GroupPanel"));
    setAccessibleName(QStringLiteral("Group by panel"));
    m_placeholder->setObjectName(QStringLiteral("LblGroupPanel"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setSpacing(6);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    // The layout starts as placeholder then stretch; the trailing stretch keeps the chips packed
    // to the left.
    m_layout->addWidget(m_placeholder);
    m_layout->addStretch(1);
}

void GroupPanel::setGroups(const QStringList& captions) {
    // A chip may be the sender of the click that regroups; it goes once its signal returns.
    for (QToolButton* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // The placeholder shows only when no column is grouped.
    m_placeholder->setVisible(captions.isEmpty());
    for (int place = 0; place < captions.size(); ++place) {
        auto* chip = new QToolButton(this);
        const QString caption = captions.at(place);
        // Only the first chip lacks the leading mark, so each later chip reads as following the
        // one before it.
        chip->setText(place == 0
                          ? caption + QStringLiteral("  \u2715")
                          : QStringLiteral("\u25B8 ") + caption + QStringLiteral("  \u2715"));
        chip->setObjectName(QStringLiteral("GroupChip%1").arg(place));
        chip->setAccessibleName(QStringLiteral("Remove the grouping by %1").arg(caption));
        chip->setToolTip(chip->accessibleName());
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // place is captured by value, so each chip keeps reporting the index it was built with
        // until setGroups replaces it.
        connect(chip, &QToolButton::clicked, this, [this, place] { Q_EMIT ungroupClicked(place); });
        // Inserting at count() - 1 puts each chip just before the stretch and after earlier chips:
        // with placeholder and stretch present, the first chip goes at 1 and the second at 2.
        m_layout->insertWidget(m_layout->count() - 1, chip);
        m_chips << chip;
    }
}

void GroupPanel::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only column-header drags means other drops never reach dropEvent.
    if (droppedColumn(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GroupPanel::dropEvent(QDropEvent* event) {
    const int logical = droppedColumn(event->mimeData());
    if (logical < 0)
        return;
    event->acceptProposedAction();
    Q_EMIT columnDropped(logical);
}

FooterBar::FooterBar(QHeaderView* header, QWidget* parent)
    : QWidget(parent)
    , m_header(header) {
    setObjectName(QStringLiteral("Footer"));
    setAccessibleName(QStringLiteral("Column summaries"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    const auto repaint = [this] { update(); };
    // Section resizes, moves and geometry changes shift where each column sits, so the footer
    // repaints to stay aligned.
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
}

void FooterBar::setTexts(const QStringList& texts, const QList<HorizontalAlignment>& alignments) {
    m_texts = texts;
    m_alignments = alignments;
    QStringList shown;
    for (const QString& text : texts)
        if (!text.isEmpty())
            shown << text;
    // The accessible description lists only non-empty texts: ["", "Sum 5", "Count 3"] gives "Sum
    // 5, Count 3".
    setAccessibleDescription(shown.join(QStringLiteral(", ")));
    update();
}

QSize FooterBar::sizeHint() const {
    // The width is nominal; the height is one text line plus 10 pixels of padding.
    return {100, fontMetrics().height() + 10};
}

void FooterBar::paintEvent(QPaintEvent*) {
    // m_header is a QPointer, so it reads null once the header is destroyed, and then nothing is
    // painted.
    if (!m_header)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    // left is the header viewport's x in footer coordinates, so footer cells line up with header
    // sections even when the two widgets start at different x.
    const int left = mapFromGlobal(m_header->viewport()->mapToGlobal(QPoint(0, 0))).x();
    for (int logical = 0; logical < m_header->count(); ++logical) {
        if (m_header->isSectionHidden(logical))
            continue;
        // sectionViewportPosition already reflects horizontal scrolling and moved sections; with
        // left 20, position 100 and size 80 the cell spans x 120 to 199.
        const int x = left + m_header->sectionViewportPosition(logical);
        const QRect cell(x, 1, m_header->sectionSize(logical), height() - 1);
        painter.setPen(palette().color(QPalette::Midlight));
        // The separator is drawn for every visible column, including those with no text.
        painter.drawLine(cell.right(), cell.top() + 3, cell.right(), cell.bottom() - 3);
        const QString text = m_texts.value(logical);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::ButtonText));
        // Six pixels of padding each side leave 68 pixels of an 80-wide cell, and longer text is
        // elided at the right.
        const QRect inner = cell.adjusted(6, 0, -6, 0);
        painter.drawText(inner,
                         alignmentFlags(m_alignments.value(logical, HorizontalAlignment::Left)),
                         fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

void FooterBar::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_header)
        return;
    const int left = mapFromGlobal(m_header->viewport()->mapToGlobal(QPoint(0, 0))).x();
    // The click x is shifted into header viewport coordinates before looking up the column under
    // it.
    const int logical = m_header->logicalIndexAt(event->pos().x() - left);
    // QList::value yields false past the end, so columns beyond the choosable list get no menu.
    if (logical < 0 || !m_choosable.value(logical))
        return;
    QMenu menu(this);
    const QList<SummaryKind> kinds = {SummaryKind::None, SummaryKind::Count, SummaryKind::Sum,
                                      SummaryKind::Min,  SummaryKind::Max,   SummaryKind::Average};
    for (const SummaryKind kind : kinds) {
        const QString text =
            kind == SummaryKind::None ? QStringLiteral("None") : summaryKindText(kind);
        connect(menu.addAction(text), &QAction::triggered, this,
                [this, logical, kind] { Q_EMIT summaryChosen(logical, kind); });
    }
    // exec blocks until the menu closes; the chosen action emits summaryChosen with the column and
    // kind captured when the menu was built.
    menu.exec(event->globalPos());
}

FilterBar::FilterBar(QWidget* parent)
    : QFrame(parent)
    , m_active(new QCheckBox(this))
    , m_text(new QLabel(this))
    , m_builder(new QToolButton(this))
    , m_clear(new QToolButton(this)) {
    setObjectName(QStringLiteral("FilterBar"));
    setAccessibleName(QStringLiteral("Filter"));
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    m_active->setObjectName(QStringLiteral("FilterActive"));
    m_active->setAccessibleName(QStringLiteral("Apply the filter"));
    m_active->setToolTip(m_active->accessibleName());
    m_text->setObjectName(QStringLiteral("FilterText"));
    // Plain text format shows the filter literally, without rich-text interpretation.
    m_text->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy stops long filter text from widening the bar; the label is cut
    // instead, and the tooltip set in setFilter carries the full text.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_builder->setObjectName(QStringLiteral("FilterBuilder"));
    m_builder->setText(QStringLiteral("Customize..."));
    m_builder->setAccessibleName(QStringLiteral("Show the filter builder dialog"));
    m_builder->setToolTip(m_builder->accessibleName());
    m_builder->setAutoRaise(true);
    m_clear->setObjectName(QStringLiteral("FilterClear"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAccessibleName(QStringLiteral("Clear the filter"));
    m_clear->setToolTip(m_clear->accessibleName());
    m_clear->setAutoRaise(true);
    // Left to right the bar holds clear, check box, text taking the spare width, then builder.
    layout->addWidget(m_clear);
    layout->addWidget(m_active);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_builder);
    connect(m_active, &QCheckBox::toggled, this, &FilterBar::activeToggled);
    connect(m_clear, &QToolButton::clicked, this, &FilterBar::clearClicked);
    connect(m_builder, &QToolButton::clicked, this, &FilterBar::builderClicked);
}

void FilterBar::setFilter(const QString& text, bool active) {
    // Blocking the check box keeps a programmatic update from emitting activeToggled.
    const QSignalBlocker blocker(m_active);
    m_active->setChecked(active);
    m_text->setText(text);
    m_text->setToolTip(text);
    // An inactive filter's text is shown disabled.
    m_text->setEnabled(active);
}

QString FilterBar::text() const {
    return m_text->text();
}

} // namespace tovik::grids
