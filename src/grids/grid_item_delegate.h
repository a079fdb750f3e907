#pragma once

#include "engine/table_schema.h"
#include "grids/grid_view_base.h"

#include <QByteArray>
#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;

namespace tovik::engine {
struct Field;
}

// How a grid's cells show and edit their values, by the column's editor kind: text, memo with a
// button that opens a larger editor, centred check box, date with a calendar, lookup list and
// picture. Protected columns are painted masked and never appear in tooltips.
namespace tovik::grids {

// One choice of a lookup column: the value stored and the text shown for it.
struct LookupItem {
    QVariant value;
    QString text;

    bool operator==(const LookupItem&) const = default;
};

// What a column's editor needs beyond its kind.
struct CellSettings {
    int maxLength = 0;  // characters a text may hold; 0 when the field sets no limit
    QString dateFormat; // Qt date-time format; empty for kDefaultDateFormat
    QList<LookupItem> lookupItems;
};

inline constexpr char kDefaultDateFormat[] = "yyyy-MM-dd hh:mm";

// What a protected value shows instead of itself: the one fixed mask of every window.
QString maskedText();

// The editor that suits a field of this type.
EditorKind editorKindFor(engine::FieldType type);
// The editor settings a data set's field implies (the size of a text field).
CellSettings cellSettingsFor(const engine::Field& field);

// The raw value of a cell: the data set's own value where the model gives one, else the edit
// value of a plain model.
QVariant cellValue(const QModelIndex& index);

// A picture shown in a cell: stretched to the cell with its proportions kept, and no text. Ctrl+V
// puts the picture on the clipboard in its place and Delete clears it.
class ImageCellEdit : public QWidget {
    Q_OBJECT
public:
    explicit ImageCellEdit(QWidget* parent = nullptr);

    // The picture's file bytes (JPEG, PNG...); empty for none.
    void setImageData(const QByteArray& bytes);
    const QByteArray& imageData() const { return m_bytes; }

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QByteArray m_bytes;
};

class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridItemDelegate(QObject* parent = nullptr);

    // How the model's column shows and edits; a column without a design is shown as plain text.
    void setColumn(int modelColumn, const ColumnDesign& design, const CellSettings& settings = {});
    void clearColumns();
    const ColumnDesign* design(int modelColumn) const;
    CellSettings settings(int modelColumn) const;
    EditorKind kind(int modelColumn) const;

    // Searchable columns drawn in bold (the program's "bold grids" option).
    void setBoldImportant(bool on) { m_boldImportant = on; }
    bool boldImportant() const { return m_boldImportant; }
    // Tooltips with the whole text of a cell that does not fit.
    void setCellHints(bool on) { m_cellHints = on; }
    bool cellHints() const { return m_cellHints; }
    // Lines a memo cell may grow to when its row sizes itself to the contents.
    void setMaxLineCount(int lines) { m_maxLines = lines; }

    // The text a cell shows: masked for protected values, empty for check boxes and pictures.
    QString cellText(const QModelIndex& index) const;
    // A cell with nothing to show.
    bool isEmptyCell(const QModelIndex& index) const;
    // Paints the value alone (no background) into option.rect, as the cells show it.
    void paintValue(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    // The cell's font: the option's, bold for an important column when asked.
    QFont cellFont(const QFont& base, int modelColumn) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Column {
        ColumnDesign design;
        CellSettings settings;
    };
    EditorKind kindOf(const QModelIndex& index) const;
    QString dateFormat(int modelColumn) const;
    QRect checkRect(const QStyleOptionViewItem& option) const;

    QHash<int, Column> m_columns;
    bool m_boldImportant = false;
    bool m_cellHints = true;
    int m_maxLines = 10;
};

// Paints a picture's file bytes into a rectangle, proportions kept, placed by the alignment;
// nothing for bytes that are no picture. Decoded pictures are cached by content and size.
void paintPicture(QPainter* painter, const QRect& rect, const QByteArray& bytes,
                  Qt::Alignment alignment = Qt::AlignCenter);

} // namespace tovik::grids
