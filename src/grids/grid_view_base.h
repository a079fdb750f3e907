#pragma once

#include "grids/view_layout.h"
#include "util/result.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAbstractItemModel;

namespace tovik::engine {
class DataSet;
}

// The common face of a grid's views (a table view, a card view): what the grid widget, the grid
// services and the configuration store ask of a view, whatever it shows.
namespace tovik::grids {

// How a column edits its value when the view allows editing.
enum class EditorKind { Text, Memo, Check, Date, Lookup, Image };

// A column as the window designs it; what a layout can change lives in ColumnLayout.
struct ColumnDesign {
    QString name;
    QString fieldName;
    QString caption;
    int width = 100;
    HorizontalAlignment alignment = HorizontalAlignment::Left;
    EditorKind editor = EditorKind::Text;
    bool visible = true;
    bool sortable = true;
    bool filterable = true;
    // A secret (the site list): no value list, no filter, no summary, never shown unmasked.
    bool protectedValues = false;
    // A searchable column (typing jumps in it when it is the sorted one).
    bool searchable = false;

    bool operator==(const ColumnDesign&) const = default;
};

// A move of the current record, in the order the view shows its rows.
enum class NavigateStep { First, PriorPage, Prior, Next, NextPage, Last };

// One entry of a column's filter drop-down.
struct FilterValue {
    QVariant value;
    QString text;
};

class GridViewBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual ViewKind kind() const = 0;
    virtual QString viewName() const { return objectName(); }

    // The design columns, in design order; set before the source.
    virtual void setColumns(const QList<ColumnDesign>& columns) = 0;
    virtual const QList<ColumnDesign>& columns() const = 0;
    virtual int columnCount() const { return static_cast<int>(columns().size()); }

    // The data source: a data set and the item model over it (null for both detaches the view).
    virtual void setSource(engine::DataSet* dataSet, QAbstractItemModel* model) = 0;
    virtual engine::DataSet* dataSet() const = 0;

    // Grid mode: the data source sorts, filters and summarises; the view only shows and asks
    // (sortingChanged / filterChanged) and never groups.
    virtual void setGridMode(bool on) = 0;
    virtual bool gridMode() const = 0;

    virtual ViewLayout captureLayout() const = 0;
    virtual Result<void> applyLayout(const ViewLayout& layout) = 0;

    // The view's current record, as a row of the data set (-1 when none).
    virtual int currentRecord() const = 0;
    virtual void setCurrentRecord(int row) = 0;

    // The current record's place among the rows shown (0-based, -1 when none) and how many rows
    // the view shows; without a filter of its own a view shows every row of its data set.
    virtual int currentPosition() const;
    virtual int shownRecordCount() const;
    // Moves the current record (the navigator's and the keyboard's moves).
    virtual void navigate(NavigateStep step);
    // Views with a filter of their own open their filter builder; others have none.
    virtual bool hasFilterBuilder() const { return false; }
    virtual void showFilterBuilder() {}
    // Whether the view wants the navigator bar under it.
    virtual bool navigatorVisible() const { return true; }

    // Hooks for grid mode, installed by the grid services; without them the view computes from
    // the rows it holds.
    std::function<QList<FilterValue>(const QString& fieldName)> valueListProvider;
    std::function<QList<QVariant>(const QList<ColumnLayout>& footerItems)> summaryProvider;

Q_SIGNALS:
    void currentRecordChanged(int row);
    void sortingChanged();
    void filterChanged();
    void groupingChanged();
    void recordActivated(int row); // double-click or Enter: edit the record
    // A setting that the frame follows (the navigator's visibility) changed.
    void settingsChanged();
};

} // namespace tovik::grids
