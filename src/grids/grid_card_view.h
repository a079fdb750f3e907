#pragma once

#include "grids/grid_item_delegate.h"
#include "grids/grid_view_base.h"

#include <QFont>
#include <QPointer>
#include <memory>

class QListView;

// A card view: one card per record, 300 pixels wide with a thin border, laid out in columns from
// top to bottom and wrapping to the next column. A card's first row is its caption; the others
// read "Caption: value", and rows without a value are left out unless asked for. The current card
// is the data set's current row, both ways. Only the cards in sight are painted or asked for.
namespace tovik::grids {

// The settings of a card view that its layout stores by name.
struct CardOptions {
    bool emptyRows = false;     // "EmptyRows": rows with empty values shown
    bool cellAutoHeight = true; // "CellAutoHeight": long texts take several lines
    int cellTextMaxLineCount = 10;
    bool cellEndEllipsis = false;
    bool cellHints = true;
    bool navigator = true;
    bool columnFiltering = true;
    bool cellSelect = false;
    bool invertSelect = true;
    bool headerAutoHeight = false;

    bool operator==(const CardOptions&) const = default;
};

class GridCardView : public GridViewBase {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 300;

    explicit GridCardView(QWidget* parent = nullptr);
    ~GridCardView() override;

    ViewKind kind() const override { return ViewKind::Card; }

    void setColumns(const QList<ColumnDesign>& columns) override;
    const QList<ColumnDesign>& columns() const override { return m_columns; }
    // Lookup lists, date formats and text limits of a column, by field name.
    void setCellSettings(const QString& fieldName, const CellSettings& settings);

    void setSource(engine::DataSet* dataSet, QAbstractItemModel* model) override;
    engine::DataSet* dataSet() const override { return m_dataSet; }

    void setGridMode(bool on) override;
    bool gridMode() const override { return m_gridMode; }

    ViewLayout captureLayout() const override;
    Result<void> applyLayout(const ViewLayout& layout) override;

    int currentRecord() const override;
    void setCurrentRecord(int row) override;

    const CardOptions& options() const { return m_options; }
    void setOptions(const CardOptions& options);

    // The font of the row captions ("Caption:"); the view's own font until one is set.
    void setCaptionFont(const QFont& font);
    QFont captionFont() const;

    // The field names of the rows a card shows, in order: the caption row first. With row -1,
    // the rows every card may show (visible, in their order).
    QStringList shownFields(int row = -1) const;
    // Where a record's card stands in the view's viewport (empty when out of range).
    QRect cardRect(int row) const;

    QListView* listView() const { return m_list; }
    GridItemDelegate& cellDelegate() const { return *m_cells; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CardDelegate;
    friend class CardDelegate;

    // One row of the cards: a design column, its place in the model and whether it is shown.
    struct CardRow {
        int design = -1;
        int modelColumn = -1;
        bool visible = true;
    };

    void resolveModelColumns();
    void relayout();
    void followDataSet();
    void onViewCurrentChanged(const QModelIndex& current);
    bool moveDataSetTo(int row);
    void showDataSetRow(int row);
    // The shown rows of the layout, in order (the caption row first).
    QList<CardRow> visibleRows() const;

    QList<ColumnDesign> m_columns;
    QHash<QString, CellSettings> m_cellSettings; // by field name, lower case
    QList<CardRow> m_rows;                       // in their shown order
    ViewFilter m_filter;
    CardOptions m_options;
    bool m_gridMode = false;
    bool m_following = false; // the view is being moved to the data set's row
    int m_lastReported = -1;
    QFont m_captionFont;
    bool m_captionFontSet = false;

    engine::DataSet* m_dataSet = nullptr;
    QPointer<QAbstractItemModel> m_model;
    std::unique_ptr<QObject> m_sourceLinks; // the connections to the source end with it

    QListView* m_list;
    GridItemDelegate* m_cells;
    CardDelegate* m_cardDelegate;
};

} // namespace tovik::grids
