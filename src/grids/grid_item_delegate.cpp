/*
 * Paints and edits the cells of item-view grids according to each model column's editor kind, as
 * registered through setColumn, and otherwise treats a column as plain text unless its value is a
 * bool. Every entry point starts from kindOf and design: cellText, paintValue, paint, sizeHint,
 * createEditor and helpEvent all check protectedValues first, so a protected cell only ever shows
 * the mask. Values are read through cellValue, and written back with setData on the EditRole.
 * Decoded pictures go into QPixmapCache, keyed by their bytes and the size they were scaled to.
 */
#include "grids/grid_item_delegate.h"

#include "engine/data_set.h"
#include "engine/data_set_model.h"
#include "grids/memo_button_edit.h"
#include "util/shown_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QToolTip>

namespace tovik::grids {

namespace {

// Image cells ask for this height and a 4:3 width, so sizeHint returns 64 by 48.
constexpr int kImageCellHeight = 48;
constexpr int kTextMargin = 3;
// The date a date editor shows while its value is empty.
const QDateTime kNoDate(QDate(100, 1, 1), QTime(0, 0));

bool isDateValue(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

// Invalid, null, empty strings and empty byte arrays count as blank; 0 and false do not, so an
// unchecked box still has a value.
bool isBlank(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return false;
}

// Two blanks are equal, and a blank never equals a value; otherwise the variants match as they are
// or as text, so the int 1 matches the string "1".
bool sameValue(const QVariant& a, const QVariant& b) {
    if (isBlank(a) || isBlank(b))
        return isBlank(a) && isBlank(b);
    return a == b || a.toString() == b.toString();
}

// The target size is part of the key, so the same bytes shown in cells of different sizes are
// cached once for each size.
QString pictureKey(const QByteArray& bytes, const QSize& size) {
    return QStringLiteral("tovik-cell-picture:%1:%2:%3x%4")
        .arg(qHash(bytes))
        .arg(bytes.size())
        .arg(size.width())
        .arg(size.height());
}

} // namespace

QString maskedText() {
    return secretMask();
}

// Lookup is never returned here; a column gets it only from its design.
EditorKind editorKindFor(engine::FieldType type) {
    switch (type) {
    case engine::FieldType::Boolean:
        return EditorKind::Check;
    case engine::FieldType::DateTime:
        return EditorKind::Date;
    case engine::FieldType::Memo:
        return EditorKind::Memo;
    case engine::FieldType::Blob:
        return EditorKind::Image;
    default:
        return EditorKind::Text;
    }
}

// Only a string field with a positive size gets a limit; every other field keeps maxLength 0,
// which the text editor reads as no limit.
CellSettings cellSettingsFor(const engine::Field& field) {
    CellSettings settings;
    if (field.type == engine::FieldType::String && field.size > 0)
        settings.maxLength = field.size;
    return settings;
}

// ValueRole is preferred so that a data set's stored value wins over its display form; models that
// return nothing for it fall back to EditRole.
QVariant cellValue(const QModelIndex& index) {
    const QVariant raw = index.data(engine::DataSetModel::ValueRole);
    return raw.isValid() ? raw : index.data(Qt::EditRole);
}

void paintPicture(QPainter* painter, const QRect& rect, const QByteArray& bytes,
                  Qt::Alignment alignment) {
    // Empty bytes, an empty rectangle or bytes that do not decode paint nothing and leave the
    // cache untouched.
    if (bytes.isEmpty() || rect.isEmpty())
        return;
    const QString key = pictureKey(bytes, rect.size());
    QPixmap pixmap;
    // On a cache miss the bytes are decoded, scaled once to fit the rectangle with aspect kept,
    // and stored; later paints of the same cell skip decoding.
    if (!QPixmapCache::find(key, &pixmap)) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return;
        pixmap = QPixmap::fromImage(
            image.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, pixmap);
    }
    // The scaled pixmap is usually smaller than the rectangle on one side, so it is placed inside
    // it by the alignment.
    const QRect target = QStyle::alignedRect(Qt::LeftToRight, alignment, pixmap.size(), rect);
    painter->drawPixmap(target, pixmap);
}

// ---- ImageCellEdit

ImageCellEdit::ImageCellEdit(QWidget* parent)
    : QWidget(parent) {
    // Strong focus lets the editor receive Ctrl+V and Delete, and the Base background makes it
    // look like an input field.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ImageCellEdit::setImageData(const QByteArray& bytes) {
    // Equal bytes return early, so imageChanged fires only on a real change.
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    update();
    Q_EMIT imageChanged();
}

void ImageCellEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPicture(&painter, rect().adjusted(1, 1, -1, -1), m_bytes);
}

void ImageCellEdit::keyPressEvent(QKeyEvent* event) {
    // A clipboard image is re-encoded as JPEG bytes. Without an image, or when encoding fails, the
    // data stays as it was, and the paste key is consumed either way.
    if (event->matches(QKeySequence::Paste)) {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        if (mime && mime->hasImage()) {
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            QByteArray bytes;
            QBuffer buffer(&bytes);
            if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG"))
                setImageData(bytes);
        }
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        setImageData({});
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- GridItemDelegate

GridItemDelegate::GridItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void GridItemDelegate::setColumn(int modelColumn, const ColumnDesign& design,
                                 const CellSettings& settings) {
    // Setting a column again replaces its earlier design and settings.
    m_columns.insert(modelColumn, Column{design, settings});
}

void GridItemDelegate::clearColumns() {
    m_columns.clear();
}

const ColumnDesign* GridItemDelegate::design(int modelColumn) const {
    const auto found = m_columns.constFind(modelColumn);
    return found == m_columns.cend() ? nullptr : &found->design;
}

CellSettings GridItemDelegate::settings(int modelColumn) const {
    // An unregistered column yields a default Column, so its settings are empty: no length limit,
    // default date format, no lookup items.
    return m_columns.value(modelColumn).settings;
}

EditorKind GridItemDelegate::kind(int modelColumn) const {
    const ColumnDesign* column = design(modelColumn);
    return column ? column->editor : EditorKind::Text;
}

// A designed column uses its design's kind. Otherwise the cell's own value decides, so one
// undesigned column can mix check boxes and text from row to row.
EditorKind GridItemDelegate::kindOf(const QModelIndex& index) const {
    if (design(index.column()))
        return kind(index.column());
    // A column nobody designed still shows a yes/no value as a check box.
    return cellValue(index).typeId() == QMetaType::Bool ? EditorKind::Check : EditorKind::Text;
}

// An empty format in the settings falls back to kDefaultDateFormat.
QString GridItemDelegate::dateFormat(int modelColumn) const {
    const QString format = settings(modelColumn).dateFormat;
    return format.isEmpty() ? QString::fromLatin1(kDefaultDateFormat) : format;
}

// Protection is checked before the kind, so even a protected check or picture column shows the
// mask text when it holds a value.
QString GridItemDelegate::cellText(const QModelIndex& index) const {
    const int column = index.column();
    const ColumnDesign* columnDesign = design(column);
    const EditorKind editor = kindOf(index);
    if (columnDesign && columnDesign->protectedValues)
        return isBlank(cellValue(index)) ? QString() : maskedText();
    if (editor == EditorKind::Check || editor == EditorKind::Image)
        return {};
    // When no lookup item matches the value, the display text below is used instead.
    if (editor == EditorKind::Lookup) {
        const QVariant value = cellValue(index);
        for (const LookupItem& item : m_columns.value(column).settings.lookupItems)
            if (sameValue(item.value, value))
                return item.text;
    }
    // The display text first: a data set's field may show its value in a form of its own.
    const QVariant display = index.data(Qt::DisplayRole);
    // Dates are reformatted with the column's format; any other display value is shown as its
    // string.
    if (isDateValue(display))
        return display.toDateTime().toString(dateFormat(column));
    return display.toString();
}

// Check and picture cells are empty only when their raw value is blank, so false still counts as
// content; other cells are empty when their shown text is all whitespace.
bool GridItemDelegate::isEmptyCell(const QModelIndex& index) const {
    const EditorKind editor = kindOf(index);
    if (editor == EditorKind::Check || editor == EditorKind::Image)
        return isBlank(cellValue(index));
    return cellText(index).trimmed().isEmpty();
}

QFont GridItemDelegate::cellFont(const QFont& base, int modelColumn) const {
    const ColumnDesign* column = design(modelColumn);
    // Bold is applied only when the option is on and the column is designed as searchable.
    if (!m_boldImportant || !column || !column->searchable)
        return base;
    QFont bold = base;
    bold.setBold(true);
    return bold;
}

// The indicator is centred by default; left or right alignment moves it to sit kTextMargin from
// that edge. A 13-pixel box in a cell from x=0 to x=99, left aligned, starts at x=3. It is always
// centred vertically.
QRect GridItemDelegate::checkRect(const QStyleOptionViewItem& option) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem check = option;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, option.widget);
    const int align = option.displayAlignment & Qt::AlignHorizontal_Mask;
    const QRect area = option.rect;
    int x = area.center().x() - box.width() / 2;
    if (align & Qt::AlignLeft)
        x = area.left() + kTextMargin;
    else if (align & Qt::AlignRight)
        x = area.right() - kTextMargin - box.width();
    box.moveTo(x, area.center().y() - box.height() / 2);
    return box;
}

void GridItemDelegate::paintValue(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const EditorKind editor = kindOf(index);
    const ColumnDesign* columnDesign = design(index.column());
    const bool masked = columnDesign && columnDesign->protectedValues;
    if (editor == EditorKind::Check && !masked) {
        const QVariant value = cellValue(index);
        QStyleOptionViewItem check = option;
        check.rect = checkRect(option);
        // The style option may already carry a check state, so all three flags are cleared before
        // the value's own state is set.
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        check.state |= value.toBool() ? QStyle::State_On : QStyle::State_Off;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
        return;
    }
    // A masked check or picture cell falls through to the text path and paints the mask.
    if (editor == EditorKind::Image && !masked) {
        paintPicture(painter, option.rect.adjusted(1, 1, -1, -1), cellValue(index).toByteArray(),
                     option.displayAlignment);
        return;
    }
    const QString text = cellText(index);
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(cellFont(option.font, index.column()));
    const QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const bool wraps = option.features.testFlag(QStyleOptionViewItem::WrapText);
    const int flags = int(option.displayAlignment) | (wraps ? Qt::TextWordWrap : 0);
    // Unwrapped text has its newlines turned into spaces and is elided on the right to the
    // margin-reduced width; wrapped text is drawn as it is.
    const QString shown =
        wraps ? text
              : painter->fontMetrics().elidedText(QString(text).replace(QLatin1Char('\n'), u' '),
                                                  Qt::ElideRight, area.width());
    painter->drawText(area, flags, shown);
    painter->restore();
}

// The style draws the background, selection and text first, with the designed alignment and the
// cell's font. Icons are stripped so that nothing sits beside the text. Check boxes and pictures
// are then painted over the cell, centred, by paintValue.
void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int column = index.column();
    const EditorKind editor = kindOf(index);
    const ColumnDesign* columnDesign = design(column);
    const bool masked = columnDesign && columnDesign->protectedValues;
    opt.font = cellFont(opt.font, column);
    opt.icon = {};
    opt.features.setFlag(QStyleOptionViewItem::HasDecoration, false);
    if (columnDesign)
        opt.displayAlignment = alignmentFlags(columnDesign->alignment);
    const bool glyph = !masked && (editor == EditorKind::Check || editor == EditorKind::Image);
    opt.text = glyph ? QString() : cellText(index);
    // Memo cells wrap so that their lines show when rows grow.
    if (editor == EditorKind::Memo)
        opt.features |= QStyleOptionViewItem::WrapText;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (!glyph)
        return;
    // A check box or a picture stands in the middle of its cell.
    QStyleOptionViewItem value = opt;
    value.displayAlignment = Qt::AlignCenter;
    paintValue(painter, value, index);
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const EditorKind editor = kindOf(index);
    // Pictures get a fixed size whatever they hold.
    if (editor == EditorKind::Image)
        return {kImageCellHeight * 4 / 3, kImageCellHeight};
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.font = cellFont(opt.font, index.column());
    // A check cell is sized without text and then widened to fit its box plus margins.
    opt.text = editor == EditorKind::Check ? QString() : cellText(index);
    QSize size = QStyledItemDelegate::sizeHint(opt, index);
    if (editor == EditorKind::Check) {
        const QRect box = checkRect(opt);
        size = size.expandedTo(box.size() + QSize(2 * kTextMargin, 2));
    }
    if (editor == EditorKind::Memo) {
        const int lineHeight = QFontMetrics(opt.font).lineSpacing();
        const int lines = std::max(1, static_cast<int>(opt.text.count(QLatin1Char('\n'))) + 1);
        // A memo's height is capped at its line count, up to m_maxLines, times the line spacing
        // plus 4. With 3 lines and 16-pixel spacing the cap is 52; it never raises the base
        // height.
        size.setHeight(std::min(size.height(), lineHeight * std::min(lines, m_maxLines) + 4));
    }
    return size;
}

// A null return means no editor opens, so the cell cannot be edited through an editor widget.
QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const int column = index.column();
    const ColumnDesign* columnDesign = design(column);
    const CellSettings cell = settings(column);
    const EditorKind editor = kindOf(index);
    // A secret is only ever typed unseen; any other editor would show it.
    if (columnDesign && columnDesign->protectedValues && editor != EditorKind::Text)
        return nullptr;
    switch (editor) {
    case EditorKind::Text: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (cell.maxLength > 0)
            edit->setMaxLength(cell.maxLength);
        // A secret is typed without being shown.
        if (columnDesign && columnDesign->protectedValues)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case EditorKind::Memo: {
        auto* edit = new MemoButtonEdit(parent);
        edit->setLargerEditorTitle(columnDesign ? columnDesign->caption : QString());
        return edit;
    }
    case EditorKind::Check:
        return nullptr; // toggled in place by a click or Space
    case EditorKind::Date: {
        auto* edit = new QDateTimeEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat(column));
        // Making kNoDate the minimum lets QDateTimeEdit show the blank special text when it holds
        // that value, which is how an empty date is displayed and recognised.
        edit->setMinimumDateTime(kNoDate);
        edit->setSpecialValueText(QStringLiteral(" "));
        return edit;
    }
    case EditorKind::Lookup: {
        auto* combo = new QComboBox(parent);
        for (const LookupItem& item : cell.lookupItems)
            combo->addItem(item.text, item.value);
        return combo;
    }
    case EditorKind::Image:
        return new ImageCellEdit(parent);
    }
    // Reached only for a kind not handled in the switch.
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// The branch is chosen by the editor's actual class, so it must match what createEditor made; any
// other widget is handled by the base class.
void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = cellValue(index);
    if (auto* memo = qobject_cast<MemoButtonEdit*>(editor)) {
        memo->setText(value.toString());
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        const QDateTime when = value.toDateTime();
        date->setDateTime(when.isValid() ? when : kNoDate);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A value with no matching item leaves the index at -1, which selects nothing.
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (sameValue(combo->itemData(i), value))
                found = i;
        combo->setCurrentIndex(found);
    } else if (auto* image = qobject_cast<ImageCellEdit*>(editor)) {
        image->setImageData(value.toByteArray());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

// Each branch builds a value and the one setData at the end writes it. A value left invalid stores
// null: an empty date, no lookup choice or a cleared picture.
void GridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    QVariant value;
    if (auto* memo = qobject_cast<MemoButtonEdit*>(editor)) {
        value = memo->text();
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        // The kNoDate placeholder means empty, so it is never written as a real date.
        if (date->dateTime() != kNoDate)
            value = date->dateTime();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        value = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    } else if (auto* image = qobject_cast<ImageCellEdit*>(editor)) {
        if (!image->imageData().isEmpty())
            value = image->imageData();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value = line->text();
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, value, Qt::EditRole);
}

void GridItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const EditorKind editorKind = kindOf(index);
    // A memo editor is at least four line spacings plus 6 tall; with 16-pixel spacing that is 70,
    // even in a 20-pixel row.
    QRect area = option.rect;
    // A memo grows below a one-line cell so that a few lines can be seen while typing.
    if (editorKind == EditorKind::Memo)
        area.setHeight(std::max(area.height(), QFontMetrics(option.font).lineSpacing() * 4 + 6));
    editor->setGeometry(area);
}

// Check cells toggle without an editor: a left release on the box or Space/Select flips the value.
// Every other kind goes through the base class.
bool GridItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (kindOf(index) != EditorKind::Check)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // On a read-only model index all events pass through untouched.
    if (!(model->flags(index) & Qt::ItemIsEditable))
        return false;
    // The hit test uses a centred option because paint draws the box centred, whatever the
    // column's alignment.
    QStyleOptionViewItem centred = option;
    centred.displayAlignment = Qt::AlignCenter;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Swallowed on the box so that a double click does not open the record as well.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton &&
               checkRect(centred).contains(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !checkRect(centred).contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // The stored value is negated as a bool, so a null value becomes true.
    return model->setData(index, !cellValue(index).toBool(), Qt::EditRole);
}

// Tooltips show the whole text only when it does not fit the cell: it has a newline, or it is
// wider than the cell minus both margins.
bool GridItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ColumnDesign* columnDesign = design(index.column());
    const EditorKind editor = kindOf(index);
    // A secret never reaches a tooltip, and a glyph has no text to show.
    const bool silent = (columnDesign && columnDesign->protectedValues) ||
                        editor == EditorKind::Check || editor == EditorKind::Image;
    const QString text = silent || !m_cellHints ? QString() : cellText(index);
    const QFontMetrics metrics(cellFont(option.font, index.column()));
    const bool fits = !text.contains(QLatin1Char('\n')) &&
                      metrics.horizontalAdvance(text) <= option.rect.width() - 2 * kTextMargin;
    // Returning true after hiding also removes a tooltip left over from another cell.
    if (text.isEmpty() || fits) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
}

} // namespace tovik::grids
