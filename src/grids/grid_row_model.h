#pragma once

#include "grids/view_layout.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

// The rows a table view shows, over the item model of its data set: the view's columns in design
// order, the rows that pass the view's filter, sorted by its sort keys and gathered under group
// rows ("Group: Bank (12)") when columns are grouped. In pass-through mode (grid mode, where the
// data source sorts and filters) the rows are the source's own, one for one.
namespace tovik::grids {

// A view column bound to a column of the source model (-1 when the source lacks its field).
struct BoundColumn {
    QString fieldName;
    QString caption;
    int sourceColumn = -1;
    HorizontalAlignment alignment = HorizontalAlignment::Left;
    bool protectedValues = false;
};

struct SortKey {
    int column = -1; // a view column
    SortOrder order = SortOrder::Ascending;
    bool operator==(const SortKey&) const = default;
};

class GridRowModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The role of the value itself (as the source model's value role), and whether a row is a
    // group row.
    static constexpr int ValueRole = Qt::UserRole + 1;
    static constexpr int GroupRowRole = Qt::UserRole + 20;
    // What a protected cell shows instead of its value; the same whatever the value's length.
    static QString maskText();

    explicit GridRowModel(QObject* parent = nullptr);
    ~GridRowModel() override;

    // The source's value role gives raw values; fieldColumns maps every field name (any case)
    // that a filter may name to its source column.
    void setSource(QAbstractItemModel* source, int sourceValueRole,
                   const QHash<QString, int>& fieldColumns);
    QAbstractItemModel* source() const { return m_source; }
    void setColumns(const QList<BoundColumn>& columns);
    const QList<BoundColumn>& boundColumns() const { return m_columns; }

    // Each setter rebuilds the rows once.
    void setSortKeys(const QList<SortKey>& keys);
    void setGroupColumns(const QList<int>& columns);
    void setFilter(const ViewFilter& filter);
    void setPassThrough(bool on);
    void setCellHints(bool on);
    bool passThrough() const { return m_passThrough; }
    // True when the rows are the source's, one for one, in its order.
    bool showsSourceRows() const { return m_identity; }

    // The source row of a data row; -1 for a group row or an invalid index.
    int sourceRow(const QModelIndex& index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    bool isGroupRow(const QModelIndex& index) const;
    // The source rows shown, in the order shown (group rows left out).
    QList<int> shownSourceRows() const;
    int shownRowCount() const;
    // The raw value and the display text of a view column in a source row (protected ones too:
    // for the view's own use, never for showing).
    QVariant value(int sourceRow, int column) const;
    QString text(int sourceRow, int column) const;
    // A key naming a group row by its column values, stable across rebuilds.
    QString groupKey(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The rows were built again (a reset of this model): views restore expansion and current.
    void rowsRebuilt();

private:
    struct Node;

    bool identity() const;
    void rebuild();
    void buildRows();
    void buildGroups(Node& parent, const std::vector<int>& rows, int level);
    bool passes(int sourceRow) const;
    int compareRows(int left, int right) const;
    Node* nodeOf(const QModelIndex& index) const;
    QVariant dataRowData(int sourceRow, int column, int role) const;
    QVariant groupRowData(const Node& node, int role) const;
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    int m_sourceValueRole = ValueRole;
    QHash<QString, int> m_fieldColumns; // field names in lower case
    QList<BoundColumn> m_columns;
    QList<SortKey> m_sortKeys;
    QList<int> m_groupColumns;
    ViewFilter m_filter;
    bool m_passThrough = false;
    bool m_cellHints = true;
    bool m_identity = true; // the rows are the source's, one for one
    std::unique_ptr<Node> m_root;
    std::vector<std::unique_ptr<Node>> m_nodes;
    QHash<int, Node*> m_nodeOfSourceRow;
    std::vector<int> m_shown;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tovik::grids
