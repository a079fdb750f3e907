/*
 * Shows the records of a model as cards in a wrapping QListView, one item per record, each painted
 * by CardDelegate from the column designs. setColumns and setCellSettings map each design row to a
 * model column, by data-set field index or by a plain model's header text. They also set up the
 * cell delegate that paints and describes single values, and relayout then makes the list measure
 * the cards again. setSource links the list's current item and the data set's current record both
 * ways, with m_following stopping the echo and a record under edit refusing to move. captureLayout
 * and applyLayout save and restore row order, visibility, filter and options as text properties.
 */
#include "grids/grid_card_view.h"

#include "engine/data_set.h"
#include "engine/data_set_notifier.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace tovik::grids {

namespace {

constexpr int kBorder = 1;
constexpr int kPadding = 8;    // inside the card, left and right
constexpr int kCaptionPad = 5; // above and below the caption text
constexpr int kRowPad = 2;     // above and below a row's text
constexpr int kRowsMargin = 4; // between the caption band and the rows, and below them
constexpr int kLabelGap = 6;   // between a row's caption and its value
constexpr int kLabelSlack = 2; // so that a caption measured to the pixel is not cut
constexpr int kSpacing = 5;    // around every card
constexpr int kImageRowHeight = 56;
// For a card of inner width W, the row captions get at most 0.42 × W.
constexpr double kLabelShare = 0.42; // of the card's inner width, at most, for the row captions

// Mixes each channel linearly, so share 0 gives from and share 1 gives to; the result is opaque.
QColor blend(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

// Stored properties are written as these words, and readBool reads them back without regard to
// case.
QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A stored property's text as a boolean or a number; nothing when it reads as neither.
std::optional<bool> readBool(const QString& text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// Surrounding spaces are allowed: " 12 " gives 12, while "1.5" or an empty text gives nothing.
std::optional<int> readInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Ties a property name to a CardOptions member through a pointer-to-member, so one table serves
// both captureLayout and applyLayout.
struct BoolProperty {
    const char* name;
    bool CardOptions::*member;
};

// These names are the keys written into and read from ViewLayout::properties.
constexpr BoolProperty kBoolProperties[] = {
    {"EmptyRows", &CardOptions::emptyRows},
    {"CellAutoHeight", &CardOptions::cellAutoHeight},
    {"CellEndEllipsis", &CardOptions::cellEndEllipsis},
    {"CellHints", &CardOptions::cellHints},
    {"Navigator", &CardOptions::navigator},
    {"ColumnFiltering", &CardOptions::columnFiltering},
    {"CellSelect", &CardOptions::cellSelect},
    {"InvertSelect", &CardOptions::invertSelect},
    {"HeaderAutoHeight", &CardOptions::headerAutoHeight},
};
constexpr char kMaxLinesProperty[] = "CellTextMaxLineCount";

} // namespace

// Paints a whole card in one item of the list: the caption band with the first row's value, then
// a row per field that has something to show.
class GridCardView::CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(GridCardView& view)
        : QStyledItemDelegate(&view)
        , m_view(view) {}

    // design indexes m_columns; cell is invalid when the row's field has no model column.
    struct RowBox {
        int design = -1;
        QModelIndex cell;
        QRect rect; // the row's whole line, inside the card
    };

    struct CardBoxes {
        QRect caption;
        QList<RowBox> rows;
        int labelWidth = 0;
        int height = 0;
    };

    // Outside grid mode a card is measured with its values, so each card's height fits its own
    // rows; in grid mode values are ignored and every card gets the same height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {GridCardView::kCardWidth, layOut(option, index, !m_view.m_gridMode).height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CardBoxes boxes = layOut(option, index, true);
        // The list may give an item more room than it asked for; the card keeps its width.
        const QRect card(option.rect.topLeft(),
                         QSize(GridCardView::kCardWidth - 1, option.rect.height() - 1));
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QPalette& palette = option.palette;
        const bool current = option.state & QStyle::State_Selected;
        const QColor base = palette.color(group, QPalette::Base);
        const QColor text = palette.color(group, QPalette::Text);
        const QColor highlight = palette.color(group, QPalette::Highlight);

        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(card, base);
        // The current card gets a full highlight band; other cards get a faint tint, 12% of the
        // way from base to highlight.
        const QColor band = current ? highlight : blend(base, highlight, 0.12);
        painter->fillRect(boxes.caption, band);
        painter->setPen(blend(band, text, 0.25));
        painter->drawLine(boxes.caption.bottomLeft(), boxes.caption.bottomRight());
        paintCaption(painter, option, index, boxes,
                     current ? palette.color(group, QPalette::HighlightedText) : text);
        paintRows(painter, option, boxes, blend(base, text, 0.55));
        painter->setPen(current ? highlight : blend(base, text, 0.28));
        painter->drawRect(card);
        // The focus frame sits inside the border and below the caption band.
        if (option.state & QStyle::State_HasFocus)
            paintFocus(painter, option,
                       card.adjusted(1, 1, -1, -1).adjusted(0, boxes.caption.height(), 0, 0));
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events go to the base class. A tooltip event is always handled here, and an
        // empty hint hides any tooltip still showing.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = hintAt(option, index, event->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), text, view, option.rect);
        return true;
    }

    // The boxes of a card. Measuring a card in grid mode reads no value, so that the list can
    // size every card from the first without asking the model for rows out of sight; the painted
    // card then leaves its empty rows out and keeps the space below.
    CardBoxes layOut(const QStyleOptionViewItem& option, const QModelIndex& index,
                     bool readValues) const {
        CardBoxes boxes;
        const QList<CardRow> rows = m_view.visibleRows();
        const QFontMetrics captionMetrics(captionFont(option));
        const QFontMetrics labelMetrics(m_view.captionFont());
        const QFontMetrics valueMetrics(option.font);
        const QRect card(option.rect.topLeft(), QSize(GridCardView::kCardWidth, 0));
        // The inner width is the card less the border and padding on both sides; every row spans
        // it.
        const int inner = GridCardView::kCardWidth - 2 * kBorder - 2 * kPadding;
        // A line fits the taller of the two fonts plus padding: fonts 16 and 15 px high give 16 +
        // 2 × 2 = 20.
        const int lineHeight = std::max(labelMetrics.height(), valueMetrics.height()) + 2 * kRowPad;

        boxes.caption = QRect(card.left() + kBorder, card.top() + kBorder,
                              GridCardView::kCardWidth - 2 * kBorder,
                              captionMetrics.height() + 2 * kCaptionPad);
        // Starts at 1 because the first visible row is shown in the caption band, not as a row.
        for (qsizetype i = 1; i < rows.size(); ++i)
            boxes.labelWidth = std::max(
                boxes.labelWidth, labelMetrics.horizontalAdvance(labelText(rows.at(i).design)));
        // The caption column is the widest caption plus 2, capped at 42% of inner: for inner 300
        // the cap is 126, and values then get 300 − 126 − 6 = 168.
        boxes.labelWidth =
            std::min(boxes.labelWidth + kLabelSlack, static_cast<int>(inner * kLabelShare));
        const int valueWidth = inner - boxes.labelWidth - kLabelGap;

        int y = boxes.caption.bottom() + 1 + kRowsMargin;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const CardRow& row = rows.at(i);
            const QModelIndex cell = cellIndex(index, row);
            // Empty rows are dropped only when values are read; a grid-mode measure keeps them, so
            // all cards keep one size.
            if (readValues && !m_view.m_options.emptyRows &&
                (!cell.isValid() || m_view.m_cells->isEmptyCell(cell)))
                continue;
            const EditorKind editor = m_view.m_columns.at(row.design).editor;
            int height = lineHeight;
            // Pictures get a fixed height; wrapping texts take as many value lines as they need up
            // to the maximum, and never less than one line.
            if (editor == EditorKind::Image)
                height = kImageRowHeight;
            else if (readValues && !m_view.m_gridMode && wraps(row) && cell.isValid())
                height = wrappedLines(valueMetrics, m_view.m_cells->cellText(cell), valueWidth) *
                             valueMetrics.lineSpacing() +
                         2 * kRowPad;
            boxes.rows.append(
                {row.design, cell,
                 QRect(card.left() + kBorder + kPadding, y, inner, std::max(height, lineHeight))});
            y += boxes.rows.last().rect.height();
        }
        // The height runs from the card's top to the last row's bottom, plus the lower margin and
        // the border.
        boxes.height = y + kRowsMargin + kBorder - card.top();
        return boxes;
    }

    QFont captionFont(const QStyleOptionViewItem& option) const {
        QFont font = option.font;
        font.setBold(true);
        return font;
    }

private:
    QString labelText(int design) const {
        const ColumnDesign& column = m_view.m_columns.at(design);
        // Falls back to the field name when the caption is empty, and always ends with a colon.
        return (column.caption.isEmpty() ? column.fieldName : column.caption) + QLatin1Char(':');
    }

    QModelIndex cellIndex(const QModelIndex& card, const CardRow& row) const {
        // A row without a model column, or an index without a model, has no cell.
        if (row.modelColumn < 0 || !card.model())
            return {};
        return card.model()->index(card.row(), row.modelColumn);
    }

    // Rows whose long text may take several lines.
    bool wraps(const CardRow& row) const {
        const ColumnDesign& column = m_view.m_columns.at(row.design);
        // Wrapping needs the CellAutoHeight option and a memo or text editor; protected columns
        // never wrap.
        return m_view.m_options.cellAutoHeight && !column.protectedValues &&
               (column.editor == EditorKind::Memo || column.editor == EditorKind::Text);
    }

    int wrappedLines(const QFontMetrics& metrics, const QString& text, int width) const {
        // The text is measured in a box 100000 px tall so only the text limits its height. Lines
        // are that height over the line spacing, clamped between 1 and the maximum (taken as at
        // least 1): 47 px at 15 px spacing gives 3, and a maximum of 2 makes it 2.
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text);
        const int lines = std::max(1, bounds.height() / std::max(metrics.lineSpacing(), 1));
        return std::clamp(lines, 1, std::max(m_view.m_options.cellTextMaxLineCount, 1));
    }

    void paintCaption(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const CardBoxes& boxes,
                      const QColor& colour) const {
        const QList<CardRow> rows = m_view.visibleRows();
        if (rows.isEmpty())
            return;
        const QModelIndex cell = cellIndex(index, rows.first());
        const QString text = cell.isValid() ? m_view.m_cells->cellText(cell) : QString();
        const QFont font = captionFont(option);
        const QRect area = boxes.caption.adjusted(kPadding, 0, -kPadding, 0);
        painter->setFont(font);
        painter->setPen(colour);
        // simplified() folds line breaks, so a value of several lines shows on one line in the
        // band, cut at the right.
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, area.width()));
    }

    void paintRows(QPainter* painter, const QStyleOptionViewItem& option, const CardBoxes& boxes,
                   const QColor& labelColour) const {
        const QFont labelFont = m_view.captionFont();
        for (const RowBox& row : boxes.rows) {
            // The caption keeps one line's height even in a taller row, so it stays at the top of
            // a wrapped value.
            const QRect label(row.rect.left(), row.rect.top(), boxes.labelWidth,
                              QFontMetrics(labelFont).height() + 2 * kRowPad);
            painter->setFont(labelFont);
            painter->setPen(labelColour);
            painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(labelFont).elidedText(labelText(row.design),
                                                                 Qt::ElideRight, label.width()));
            if (!row.cell.isValid())
                continue;
            QStyleOptionViewItem value = option;
            // The value box starts after the caption column and the gap, pulled 3 px to the left,
            // and drops the row padding at top and bottom.
            value.rect = row.rect.adjusted(boxes.labelWidth + kLabelGap - 3, kRowPad, 0, -kRowPad);
            value.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
            value.palette.setColor(QPalette::Text, option.palette.color(QPalette::Text));
            // Rebuilt from the box only to ask wraps, which reads the design alone.
            const CardRow cardRow{row.design, row.cell.column(), true};
            // Wrapping is turned on only for rows laid out taller than one caption line; otherwise
            // it is cleared, because the copied option may carry it.
            if (row.rect.height() > label.height() && wraps(cardRow))
                value.features |= QStyleOptionViewItem::WrapText;
            else
                value.features.setFlag(QStyleOptionViewItem::WrapText, false);
            // A single-line value is centred vertically like its caption; a wrapped one stays
            // aligned to the top.
            if (value.rect.height() <= label.height())
                value.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            painter->setPen(option.palette.color(QPalette::Text));
            m_view.m_cells->paintValue(painter, value, row.cell);
        }
    }

    // A dotted frame just inside the border: the style's own focus frame would tint the card.
    void paintFocus(QPainter* painter, const QStyleOptionViewItem& option,
                    const QRect& area) const {
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area);
    }

    // The tooltip of the row under the pointer: its caption and whole text; nothing for a
    // protected row, a picture or a check box.
    QString hintAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QPoint& pos) const {
        if (!m_view.m_options.cellHints)
            return {};
        // Lays the card out again with values, so the boxes match what paint drew.
        const CardBoxes boxes = layOut(option, index, true);
        const QList<CardRow> rows = m_view.visibleRows();
        // The caption band's hint is the first row's text, without a caption.
        if (boxes.caption.contains(pos) && !rows.isEmpty())
            return hintFor(rows.first().design, cellIndex(index, rows.first()), false);
        for (const RowBox& row : boxes.rows)
            if (row.rect.contains(pos))
                return hintFor(row.design, row.cell, true);
        return {};
    }

    QString hintFor(int design, const QModelIndex& cell, bool withLabel) const {
        const ColumnDesign& column = m_view.m_columns.at(design);
        // Protected values, pictures and check boxes give no hint.
        if (!cell.isValid() || column.protectedValues || column.editor == EditorKind::Image ||
            column.editor == EditorKind::Check)
            return {};
        const QString text = m_view.m_cells->cellText(cell);
        if (text.isEmpty())
            return {};
        return withLabel ? labelText(design) + QLatin1Char(' ') + text : text;
    }

    GridCardView& m_view;
};

GridCardView::GridCardView(QWidget* parent)
    : GridViewBase(parent)
    , m_list(new QListView(this))
    , m_cells(new GridItemDelegate(this)) {
    // Made after m_cells, which the card delegate uses to lay out and paint values.
    m_cardDelegate = new CardDelegate(*this);
    m_list->setObjectName(QStringLiteral("Cards"));
    m_list->setAccessibleName(QStringLiteral("Cards"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    // TopToBottom with wrapping fills a column of cards, then starts the next one to the right.
    m_list->setWrapping(true);
    // Adjust lays the cards out again when the view is resized.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSpacing(kSpacing);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setItemDelegate(m_cardDelegate);
    // The gaps take the window colour, so cards painted in the base colour stand out.
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    // Lets eventFilter catch Return and Enter on the list.
    m_list->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT recordActivated(index.row());
    });
    // Starts with cards of varying height; this also runs the first relayout.
    setGridMode(false);
}

GridCardView::~GridCardView() {
    // The connections to the source go before the list they refer to.
    m_sourceLinks.reset();
}

// Each design column becomes a row, in design order and with the design's visibility; model
// columns are then found again.
void GridCardView::setColumns(const QList<ColumnDesign>& columns) {
    m_columns = columns;
    m_rows.clear();
    for (qsizetype i = 0; i < columns.size(); ++i)
        m_rows.append({static_cast<int>(i), -1, columns.at(i).visible});
    resolveModelColumns();
}

void GridCardView::setCellSettings(const QString& fieldName, const CellSettings& settings) {
    // Keys are lower-cased, so resolveModelColumns finds them without regard to case.
    m_cellSettings.insert(fieldName.toLower(), settings);
    resolveModelColumns();
}

void GridCardView::resolveModelColumns() {
    // Cleared first, so a row that loses its model column keeps no settings from before.
    m_cells->clearColumns();
    for (CardRow& row : m_rows) {
        const ColumnDesign& design = m_columns.at(row.design);
        row.modelColumn = -1;
        if (m_dataSet && m_model) {
            // With a data set, the field's index serves as the model column.
            row.modelColumn = m_dataSet->fieldIndex(design.fieldName);
        } else if (m_model) {
            // A plain model names its columns in its header.
            for (int c = 0; c < m_model->columnCount() && row.modelColumn < 0; ++c)
                if (m_model->headerData(c, Qt::Horizontal)
                        .toString()
                        .compare(design.fieldName, Qt::CaseInsensitive) == 0)
                    row.modelColumn = c;
        }
        // A row whose column is below 0 or past the model's columns gets no cell settings.
        if (row.modelColumn < 0 || (m_model && row.modelColumn >= m_model->columnCount()))
            continue;
        CellSettings settings;
        // Settings given for the field win over those derived from the data set's field.
        if (const auto found = m_cellSettings.constFind(design.fieldName.toLower());
            found != m_cellSettings.cend())
            settings = *found;
        else if (const engine::Field* field =
                     m_dataSet ? m_dataSet->field(design.fieldName) : nullptr)
            settings = cellSettingsFor(*field);
        m_cells->setColumn(row.modelColumn, design, settings);
    }
    relayout();
}

QList<GridCardView::CardRow> GridCardView::visibleRows() const {
    QList<CardRow> rows;
    for (const CardRow& row : m_rows)
        if (row.visible)
            rows.append(row);
    return rows;
}

void GridCardView::relayout() {
    // The cell delegate gets the options before the repaint that uses them.
    m_cells->setCellHints(m_options.cellHints);
    m_cells->setMaxLineCount(m_options.cellTextMaxLineCount);
    // A changed size hint makes the list lay its items out again; the current card stays.
    Q_EMIT m_cardDelegate->sizeHintChanged(QModelIndex());
    m_list->viewport()->update();
}

void GridCardView::setSource(engine::DataSet* dataSet, QAbstractItemModel* model) {
    // A new owner for the connections drops every one made for the previous source.
    m_sourceLinks = std::make_unique<QObject>();
    // A data set passed without a model is ignored.
    m_dataSet = model ? dataSet : nullptr;
    m_model = model;
    m_lastReported = -1;
    // Qt does not delete the old selection model when the model changes, so it is deleted here.
    QItemSelectionModel* previousSelection = m_list->selectionModel();
    m_list->setModel(model);
    if (previousSelection && previousSelection != m_list->selectionModel())
        delete previousSelection;
    // Each item is a model row shown through column 0; the delegates read the other columns
    // themselves.
    m_list->setModelColumn(0);
    resolveModelColumns();
    if (!model)
        return;
    QObject* links = m_sourceLinks.get();
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, links,
            [this](const QModelIndex& current) { onViewCurrentChanged(current); });
    // A reset can change the columns, so rows are mapped again and the data set's current record
    // is selected again.
    connect(model, &QAbstractItemModel::modelReset, links, [this] {
        resolveModelColumns();
        if (m_dataSet)
            showDataSetRow(m_dataSet->recNo());
    });
    if (m_dataSet)
        followDataSet();
}

void GridCardView::followDataSet() {
    const engine::DataSetNotifier* notifier = &m_dataSet->notifier();
    QObject* links = m_sourceLinks.get();
    connect(notifier, &engine::DataSetNotifier::currentChanged, links,
            [this](int row) { showDataSetRow(row); });
    // Once the notifier is destroyed, the view stops following the data set.
    connect(notifier, &QObject::destroyed, links, [this] { m_dataSet = nullptr; });
    showDataSetRow(m_dataSet->recNo());
}

void GridCardView::showDataSetRow(int row) {
    if (!m_model)
        return;
    // A negative row clears the current item.
    const QModelIndex target = row >= 0 ? m_model->index(row, 0) : QModelIndex();
    // Stopping when the item is already current also ends the round trip of notices.
    if (m_list->currentIndex() == target)
        return;
    // m_following marks moves made to follow the data set, so onViewCurrentChanged does not move
    // the data set back; the outer value is restored afterwards.
    const bool following = std::exchange(m_following, true);
    if (target.isValid()) {
        m_list->setCurrentIndex(target);
        m_list->scrollTo(target);
    } else {
        m_list->selectionModel()->clearCurrentIndex();
    }
    m_following = following;
}

bool GridCardView::moveDataSetTo(int row) {
    // A record being edited keeps its row: its changes belong to it.
    const engine::DataSetState state = m_dataSet->state();
    if (state == engine::DataSetState::Edit || state == engine::DataSetState::Insert)
        return false;
    return m_dataSet->moveTo(row);
}

void GridCardView::onViewCurrentChanged(const QModelIndex& current) {
    const int row = current.isValid() ? current.row() : -1;
    // A move the data set refuses puts the view back: with row 3 being edited, a click on card 5
    // makes moveDataSetTo return false, card 3 is selected again, and no change is reported.
    if (!m_following && m_dataSet && row >= 0 && m_dataSet->recNo() != row && !moveDataSetTo(row)) {
        showDataSetRow(m_dataSet->recNo());
        return;
    }
    // A change is reported only when the row differs from the last one reported; -1 means no
    // current card.
    if (row == m_lastReported)
        return;
    m_lastReported = row;
    Q_EMIT currentRecordChanged(row);
}

int GridCardView::currentRecord() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void GridCardView::setCurrentRecord(int row) {
    if (m_dataSet) {
        moveDataSetTo(row); // the view follows the data set's notice
        return;
    }
    // Without a data set, the list is moved directly.
    showDataSetRow(row);
}

void GridCardView::setGridMode(bool on) {
    m_gridMode = on;
    // Every card the size of the first: the list then places cards without asking for their rows.
    m_list->setUniformItemSizes(on);
    // Batched lays out 200 items at a time while card heights vary; grid mode, with its uniform
    // sizes, lays them out in one pass.
    m_list->setLayoutMode(on ? QListView::SinglePass : QListView::Batched);
    m_list->setBatchSize(200);
    relayout();
}

void GridCardView::setOptions(const CardOptions& options) {
    m_options = options;
    relayout();
}

void GridCardView::setCaptionFont(const QFont& font) {
    m_captionFont = font;
    m_captionFontSet = true;
    relayout();
}

QFont GridCardView::captionFont() const {
    // The list's font serves until a caption font is set.
    return m_captionFontSet ? m_captionFont : m_list->font();
}

QStringList GridCardView::shownFields(int row) const {
    QStringList fields;
    const QList<CardRow> rows = visibleRows();
    // With no row or no model, this gives the fields of all visible rows. With a row, it gives the
    // caption's field, then the fields of the rows that card paints.
    if (row < 0 || !m_model) {
        for (const CardRow& shown : rows)
            fields.append(m_columns.at(shown.design).fieldName);
        return fields;
    }
    if (row >= m_model->rowCount() || rows.isEmpty())
        return fields;
    // The option's rect stays empty; only which rows the card keeps is read from the boxes.
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    option.font = m_list->font();
    const CardDelegate::CardBoxes boxes =
        m_cardDelegate->layOut(option, m_model->index(row, 0), true);
    fields.append(m_columns.at(rows.first().design).fieldName);
    for (const CardDelegate::RowBox& box : boxes.rows)
        fields.append(m_columns.at(box.design).fieldName);
    return fields;
}

QRect GridCardView::cardRect(int row) const {
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    // Gives an empty rect for a missing model or a row out of range; otherwise the card's rect
    // within the list's viewport.
    return m_list->visualRect(m_model->index(row, 0));
}

ViewLayout GridCardView::captureLayout() const {
    ViewLayout layout;
    layout.viewName = viewName();
    layout.kind = ViewKind::Card;
    layout.filter = m_filter;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const ColumnDesign& design = m_columns.at(i);
        // setColumns makes one row per design column and applyLayout only reorders the rows, so a
        // row is found for each column. Its index becomes the stored position.
        const auto place = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                        [i](const CardRow& row) { return row.design == i; });
        ColumnLayout column;
        column.name = design.name;
        column.fieldName = design.fieldName;
        column.caption = design.caption;
        column.width = design.width;
        column.alignment = design.alignment;
        column.position = static_cast<int>(place - m_rows.cbegin());
        column.visible = place->visible;
        layout.columns.append(column);
    }
    // Options are stored as "true" or "false" texts under the names in kBoolProperties; the line
    // count is stored as a decimal number.
    for (const BoolProperty& property : kBoolProperties)
        layout.properties.insert(QString::fromLatin1(property.name),
                                 boolText(m_options.*property.member));
    layout.properties.insert(QString::fromLatin1(kMaxLinesProperty),
                             QString::number(m_options.cellTextMaxLineCount));
    return layout;
}

Result<void> GridCardView::applyLayout(const ViewLayout& layout) {
    if (layout.kind != ViewKind::Card)
        return fail(
            tr("The layout of view \"%1\" is not a card view's layout.").arg(layout.viewName));
    // Every property is read before any is applied, so a bad one changes nothing.
    CardOptions options = m_options;
    for (const BoolProperty& property : kBoolProperties) {
        const auto text = layout.properties.constFind(QString::fromLatin1(property.name));
        // A property the layout lacks keeps its current value.
        if (text == layout.properties.cend())
            continue;
        const std::optional<bool> value = readBool(*text);
        if (!value)
            return fail(tr("The property %1 of view \"%2\" is not true or false: \"%3\".")
                            .arg(QString::fromLatin1(property.name), layout.viewName, *text));
        options.*property.member = *value;
    }
    if (const auto text = layout.properties.constFind(QString::fromLatin1(kMaxLinesProperty));
        text != layout.properties.cend()) {
        const std::optional<int> lines = readInt(*text);
        // A text that is not a number, or is negative, fails; 0 is accepted, and wrappedLines
        // treats a maximum below 1 as 1.
        if (!lines || *lines < 0)
            return fail(tr("The property %1 of view \"%2\" is not a line count: \"%3\".")
                            .arg(QString::fromLatin1(kMaxLinesProperty), layout.viewName, *text));
        options.cellTextMaxLineCount = *lines;
    }

    // Rows by their stored place; a design column the layout does not name keeps its order after
    // them, and a stored column the design no longer has is passed over.
    std::multimap<int, CardRow> placed;
    QList<CardRow> unplaced;
    for (const CardRow& row : m_rows) {
        const ColumnDesign& design = m_columns.at(row.design);
        const auto stored = std::find_if(
            layout.columns.cbegin(), layout.columns.cend(), [&design](const ColumnLayout& c) {
                // Matches by name when the stored column has one, otherwise by field name, in both
                // cases without regard to case.
                return !c.name.isEmpty()
                           ? c.name.compare(design.name, Qt::CaseInsensitive) == 0
                           : c.fieldName.compare(design.fieldName, Qt::CaseInsensitive) == 0;
            });
        if (stored == layout.columns.cend()) {
            unplaced.append(row);
            continue;
        }
        CardRow moved = row;
        moved.visible = stored->visible;
        // Rows with equal stored positions keep the order in which they are met: positions 2, 0, 0
        // give the two 0 rows first, in their old order, then the 2 row.
        placed.emplace(stored->position, moved);
    }
    m_rows.clear();
    for (const auto& [position, row] : placed)
        m_rows.append(row);
    // Columns the layout does not name follow the placed rows.
    m_rows.append(unplaced);
    // The stored filter replaces the current one, even when it is empty.
    m_filter = layout.filter;
    m_options = options;
    relayout();
    return {};
}

bool GridCardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on a current card does what a double-click does and is consumed; with no
        // current card the key passes on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            Q_EMIT recordActivated(m_list->currentIndex().row());
            return true;
        }
    }
    return GridViewBase::eventFilter(watched, event);
}

} // namespace tovik::grids
