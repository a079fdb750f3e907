#pragma once

#include "grids/grid_filter_popup.h"
#include "grids/grid_row_model.h"
#include "grids/grid_view_base.h"
#include "grids/view_properties.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>

class QTreeView;

namespace tovik::grids {

class FilterBar;
class FooterBar;
class GridHeader;
class GroupPanel;

// A grid's table view: its rows under a column header, with sorting by one or several columns,
// a filter (header drop-downs, the filter builder, the filter bar), grouping with group rows,
// footer summaries and a current record kept in step with the data set. In grid mode the data
// source does the sorting, filtering and summaries: the view only shows the rows it is given,
// keeps the sort and filter state and says when they change; it never groups.
class GridTableView : public GridViewBase {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr);
    ~GridTableView() override;

    ViewKind kind() const override { return ViewKind::Table; }
    void setColumns(const QList<ColumnDesign>& columns) override;
    const QList<ColumnDesign>& columns() const override { return m_design; }
    void setSource(engine::DataSet* dataSet, QAbstractItemModel* model) override;
    engine::DataSet* dataSet() const override { return m_dataSet; }
    void setGridMode(bool on) override;
    bool gridMode() const override { return m_gridMode; }
    ViewLayout captureLayout() const override;
    Result<void> applyLayout(const ViewLayout& layout) override;
    int currentRecord() const override;
    void setCurrentRecord(int row) override;
    int currentPosition() const override;
    int shownRecordCount() const override;
    void navigate(NavigateStep step) override;
    bool hasFilterBuilder() const override { return true; }
    void showFilterBuilder() override;
    bool navigatorVisible() const override { return m_settings.navigator; }

    // Sorting: the sorted columns' field names and directions, in sort order.
    QList<QPair<QString, SortOrder>> sorting() const;
    Result<void> setSorting(const QList<QPair<QString, SortOrder>>& sorting);
    // What a click on a column's header does (Shift+click: addToSorted).
    void clickHeader(const QString& fieldName, bool addToSorted);

    // Grouping, refused in grid mode and for protected columns.
    QStringList groupedFields() const;
    Result<void> groupByColumn(const QString& fieldName, int place = -1);
    void ungroupColumn(const QString& fieldName);
    void setGroupPanelVisible(bool on);
    // Whether every change of grouping expands all groups (the options' flag, on by default).
    void setExpandGroupsOnChange(bool on) { m_expandGroups = on; }
    // Opens every group, also those the user closed.
    void expandAllGroups();

    // The filter; conditions may name only fields of the view's data or columns, never a
    // protected column.
    const ViewFilter& filter() const { return m_filter; }
    Result<void> setFilter(const ViewFilter& filter);
    void setFilterActive(bool on);
    void clearFilter();
    QString filterText() const;
    // The entries of a column's filter drop-down (none for a protected column).
    QList<FilterValue> filterValues(const QString& fieldName) const;
    // What choosing values in a column's drop-down does: one value gives an Equal condition,
    // several an InList one, none removes the column's condition.
    Result<void> setColumnFilterValues(const QString& fieldName, const QVariantList& values);
    Result<void> setColumnFilter(const QString& fieldName,
                                 const QList<FilterCondition>& conditions);
    // Opens a column's drop-down under its header button; the open one, if any.
    void showFilterPopup(const QString& fieldName);
    FilterPopup* filterPopup() const { return m_popup; }

    // Footer summaries.
    void setFooterSummary(const QString& fieldName, SummaryKind kind);
    QString footerText(const QString& fieldName) const;

    ViewSettings settings() const { return m_settings; }
    void setSettings(const ViewSettings& settings);

    // The column that typing searches in (the sorted one when it is searchable, else the first
    // searchable column); empty when none.
    QString searchField() const;
    // Grid mode: finds the first record whose field starts with the text and makes it current.
    std::function<bool(const QString& fieldName, const QString& text)> incrementalLocate;

    QTreeView* treeView() const;
    GridHeader* header() const { return m_header; }
    GridRowModel* rowModel() const { return m_rows; }
    GroupPanel* groupPanel() const { return m_groupPanel; }
    FooterBar* footer() const { return m_footer; }
    FilterBar* filterBar() const { return m_filterBar; }
    int columnIndex(const QString& fieldName) const;

private:
    class Tree;

    Result<void> validateFilter(const ViewFilter& filter) const;
    bool knownField(const QString& fieldName) const;
    bool isProtectedField(const QString& fieldName) const;
    QString captionOf(const QString& fieldName) const;
    void bindColumns();
    void sortClicked(int column, bool addToSorted);
    void applySorting();
    void applyGrouping();
    void applyFilter();
    void applySettings();
    void rowsRebuilt();
    void restoreExpansion(const QModelIndex& parent);
    void refreshHeader();
    void refreshFooter();
    void refreshFilterBar();
    void refreshGroupPanel();
    void followDataSet(int row);
    void treeCurrentChanged(const QModelIndex& current);
    void selectSourceRow(int row);
    void activate(const QModelIndex& index);
    void keyboardSearch(const QString& text);
    void headerMenu(const QPoint& pos);
    int pageRows() const;

    QList<ColumnDesign> m_design;
    QList<SortKey> m_sortKeys;
    QList<int> m_groups;
    QList<SummaryKind> m_summaries;
    QList<HorizontalAlignment> m_footerAlignments;
    QList<int> m_hiddenWidths; // the width a hidden column gets back when shown
    ViewFilter m_filter;
    ViewSettings m_settings;
    bool m_gridMode = false;
    bool m_expandGroups = true;
    bool m_groupPanelWanted = false;
    engine::DataSet* m_dataSet = nullptr;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_sourceConnections;
    GridRowModel* m_rows;
    Tree* m_tree;
    GridHeader* m_header;
    GroupPanel* m_groupPanel;
    FooterBar* m_footer;
    FilterBar* m_filterBar;
    QPointer<FilterPopup> m_popup;
    QSet<QString> m_collapsed; // groups closed by the user while groups open by default
    QSet<QString> m_expanded;  // groups opened by the user while groups stay closed by default
    bool m_restoring = false;
    bool m_following = false;
    QString m_typed;
    QElapsedTimer m_typedAt;
};

} // namespace tovik::grids
