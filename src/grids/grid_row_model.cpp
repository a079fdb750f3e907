/*
 * Puts a view's rows over a source item model in one of two shapes. When nothing is filtered,
 * sorted or grouped, or pass-through is on, the rows are the source's own: a flat list with null
 * internal pointers and source changes passed through as they come. Otherwise buildRows filters
 * the source rows, stable-sorts them and builds a tree of Node objects owned by m_nodes. Each
 * index's internal pointer is the parent node, so nodeOf finds a row's node from its index without
 * a search. Every full rebuild runs inside a model reset and ends with rowsRebuilt.
 */
#include "grids/grid_row_model.h"

#include "grids/filter_match.h"
#include "util/shown_text.h"

#include <algorithm>

namespace tovik::grids {

// A row of the tree: a group row (groupColumn set) or a data row (sourceRow set). The index of a
// row carries its parent node, so a node is found from its index without a search.
struct GridRowModel::Node {
    // Null only for the root.
    Node* parent = nullptr;
    int row = 0; // place among the parent's children
    // Stays -1 for group rows and the root.
    int sourceRow = -1;
    int groupColumn = -1;
    QString groupText;
    // The parent's key, a 0x1F separator, then this group's text. A group "Bank" at the top gets
    // the separator followed by "Bank", and its sub-groups build on that.
    QString key;
    // The number of data rows under the group, counting every level below it.
    int count = 0;
    std::vector<Node*> children;
};

QString GridRowModel::maskText() {
    return secretMask();
}

GridRowModel::GridRowModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>()) {}

GridRowModel::~GridRowModel() = default;

void GridRowModel::setSource(QAbstractItemModel* source, int sourceValueRole,
                             const QHash<QString, int>& fieldColumns) {
    // The old source's connections are dropped first, so an earlier source no longer drives this
    // model.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    m_sourceValueRole = sourceValueRole;
    m_fieldColumns.clear();
    // Keys are stored in lower case, and passes() lowers the filter's field name too, so field
    // names match in any case.
    for (auto it = fieldColumns.begin(); it != fieldColumns.end(); ++it)
        m_fieldColumns.insert(it.key().toLower(), it.value());
    if (m_source)
        connectSource();
    // This runs even with no source, so the model then resets to empty.
    rebuild();
}

// Without sorting, filtering or grouping the rows are the source's and its row changes pass
// through one by one; otherwise any change builds the rows again.
void GridRowModel::connectSource() {
    QAbstractItemModel* source = m_source;
    m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
        buildRows();
        endResetModel();
        Q_EMIT rowsRebuilt();
    });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex&, int first, int last) {
                                 // Only the flat list can take an insert as it happens. The tree
                                 // waits for rowsInserted and then rebuilds as a whole.
                                 if (m_identity)
                                     beginInsertRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_identity)
            endInsertRows();
        else
            rebuild();
    });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex&, int first, int last) {
                                 if (m_identity)
                                     beginRemoveRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_identity)
            endRemoveRows();
        else
            rebuild();
    });
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                 // In the tree, a changed value can move, hide or regroup a row,
                                 // so the rows are built again.
                                 if (!m_identity) {
                                     rebuild();
                                     return;
                                 }
                                 // View columns map to source columns in any order, so the change
                                 // is widened to every view column of the changed rows.
                                 const int last = columnCount() - 1;
                                 if (last >= 0)
                                     Q_EMIT dataChanged(index(topLeft.row(), 0),
                                                        index(bottomRight.row(), last));
                             });
    m_connections << connect(source, &QAbstractItemModel::layoutChanged, this,
                             [this] { rebuild(); });
}

void GridRowModel::setColumns(const QList<BoundColumn>& columns) {
    // Sort keys, grouping and filter name view columns by index, so they are cleared along with
    // the old column list.
    beginResetModel();
    m_columns = columns;
    m_sortKeys.clear();
    m_groupColumns.clear();
    m_filter = {};
    buildRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

void GridRowModel::setSortKeys(const QList<SortKey>& keys) {
    m_sortKeys = keys;
    rebuild();
}

void GridRowModel::setGroupColumns(const QList<int>& columns) {
    m_groupColumns = columns;
    rebuild();
}

void GridRowModel::setFilter(const ViewFilter& filter) {
    m_filter = filter;
    rebuild();
}

void GridRowModel::setPassThrough(bool on) {
    m_passThrough = on;
    rebuild();
}

void GridRowModel::setCellHints(bool on) {
    m_cellHints = on;
}

bool GridRowModel::identity() const {
    // Pass-through wins over everything. A filter counts only when it is active and has
    // conditions.
    if (m_passThrough)
        return true;
    const bool filtering = m_filter.active && !m_filter.isEmpty();
    return !filtering && m_sortKeys.isEmpty() && m_groupColumns.isEmpty();
}

void GridRowModel::rebuild() {
    beginResetModel();
    buildRows();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

// The callers open and close the reset around this. m_identity is set here first, because index()
// and the other accessors pick their mode by it.
void GridRowModel::buildRows() {
    m_nodes.clear();
    m_root = std::make_unique<Node>();
    m_nodeOfSourceRow.clear();
    m_shown.clear();
    m_identity = identity();
    // In the flat mode the tree stays empty and rows are the source's rows.
    if (!m_source || m_identity)
        return;
    const int count = m_source->rowCount();
    std::vector<int> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        if (passes(row))
            rows.push_back(row);
    // The stable sort keeps source order among rows that compare equal. Grouped columns sort
    // first, so each group's rows end up next to one another, which buildGroups depends on.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](int left, int right) { return compareRows(left, right) < 0; });
    m_shown = rows;
    buildGroups(*m_root, rows, 0);
}

void GridRowModel::buildGroups(Node& parent, const std::vector<int>& rows, int level) {
    // Past the last grouped column the rows become leaf nodes, and m_nodeOfSourceRow records each
    // one for indexOfSourceRow.
    if (level >= m_groupColumns.size()) {
        for (const int row : rows) {
            auto node = std::make_unique<Node>();
            node->parent = &parent;
            node->row = static_cast<int>(parent.children.size());
            node->sourceRow = row;
            parent.children.push_back(node.get());
            m_nodeOfSourceRow.insert(row, node.get());
            m_nodes.push_back(std::move(node));
        }
        return;
    }
    const int column = m_groupColumns.at(level);
    std::size_t start = 0;
    // Splits the sorted rows into runs of equal values in this level's column. For example, values
    // A, A, B give a group of 2 and a group of 1, each grouped again at the next level.
    while (start < rows.size()) {
        const QVariant first = value(rows[start], column);
        std::size_t end = start + 1;
        while (end < rows.size() && compareGridValues(value(rows[end], column), first) == 0)
            ++end;
        auto node = std::make_unique<Node>();
        node->parent = &parent;
        node->row = static_cast<int>(parent.children.size());
        node->groupColumn = column;
        const QString shown = text(rows[start], column);
        // The text comes from the run's first row. Blank values are gathered under "(Blanks)".
        node->groupText = isBlankValue(first) ? QStringLiteral("(Blanks)") : shown;
        node->key = parent.key + QChar(0x1F) + node->groupText;
        node->count = static_cast<int>(end - start);
        parent.children.push_back(node.get());
        Node& group = *node;
        m_nodes.push_back(std::move(node));
        buildGroups(group, std::vector<int>(rows.begin() + start, rows.begin() + end), level + 1);
        start = end;
    }
}

bool GridRowModel::passes(int sourceRow) const {
    // A field with no known source column gives an invalid QVariant to the filter match.
    return matchesFilter(m_filter, [this, sourceRow](const QString& fieldName) -> QVariant {
        const auto it = m_fieldColumns.constFind(fieldName.toLower());
        if (it == m_fieldColumns.constEnd())
            return {};
        return m_source->index(sourceRow, it.value()).data(m_sourceValueRole);
    });
}

// Grouped columns first (ascending unless the column itself is sorted descending), then the
// sort keys in their order.
int GridRowModel::compareRows(int left, int right) const {
    // A grouped column takes the order of a sort key on the same column, or ascending if it has
    // none.
    const auto orderOf = [this](int column) {
        for (const SortKey& key : m_sortKeys)
            if (key.column == column)
                return key.order;
        return SortOrder::Ascending;
    };
    for (const int column : m_groupColumns) {
        const int order = compareGridValues(value(left, column), value(right, column));
        if (order != 0)
            return orderOf(column) == SortOrder::Descending ? -order : order;
    }
    for (const SortKey& key : m_sortKeys) {
        // Keys with no order are skipped, and so are grouped columns, which were compared above.
        if (key.order == SortOrder::None || m_groupColumns.contains(key.column))
            continue;
        const int order = compareGridValues(value(left, key.column), value(right, key.column));
        if (order != 0)
            return key.order == SortOrder::Descending ? -order : order;
    }
    return 0;
}

int GridRowModel::sourceRow(const QModelIndex& index) const {
    // An index from another model gives -1.
    if (!index.isValid() || index.model() != this)
        return -1;
    if (m_identity)
        return index.row();
    return nodeOf(index)->sourceRow;
}

QModelIndex GridRowModel::indexOfSourceRow(int sourceRow, int column) const {
    if (m_identity)
        return index(sourceRow, column);
    // Only rows that passed the filter are in the map, so a filtered-out row gives an invalid
    // index.
    const Node* node = m_nodeOfSourceRow.value(sourceRow);
    if (!node || column < 0 || column >= columnCount())
        return {};
    // The node's own place and its parent node as the pointer, the same shape index() produces.
    return createIndex(node->row, column, node->parent);
}

bool GridRowModel::isGroupRow(const QModelIndex& index) const {
    if (!index.isValid() || m_identity)
        return false;
    return nodeOf(index)->groupColumn >= 0;
}

QList<int> GridRowModel::shownSourceRows() const {
    if (!m_identity)
        return QList<int>(m_shown.begin(), m_shown.end());
    QList<int> rows;
    const int count = m_source ? m_source->rowCount() : 0;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

int GridRowModel::shownRowCount() const {
    if (!m_identity)
        return static_cast<int>(m_shown.size());
    return m_source ? m_source->rowCount() : 0;
}

QVariant GridRowModel::value(int sourceRow, int column) const {
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    // Maps the view column to its source column. An unbound column (-1) gives an invalid value.
    const int sourceColumn = m_columns.at(column).sourceColumn;
    if (sourceColumn < 0)
        return {};
    return m_source->index(sourceRow, sourceColumn).data(m_sourceValueRole);
}

QString GridRowModel::text(int sourceRow, int column) const {
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    const int sourceColumn = m_columns.at(column).sourceColumn;
    if (sourceColumn < 0)
        return {};
    return m_source->index(sourceRow, sourceColumn).data(Qt::DisplayRole).toString();
}

QString GridRowModel::groupKey(const QModelIndex& index) const {
    if (!isGroupRow(index))
        return {};
    return nodeOf(index)->key;
}

GridRowModel::Node* GridRowModel::nodeOf(const QModelIndex& index) const {
    // The internal pointer is the parent, and the index's row picks the child. Flat indexes carry
    // null and get null here.
    const Node* parent = static_cast<const Node*>(index.internalPointer());
    if (!parent || index.row() >= static_cast<int>(parent->children.size()))
        return nullptr;
    return parent->children[index.row()];
}

QModelIndex GridRowModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    if (m_identity)
        return createIndex(row, column, nullptr);
    // Top-level rows hang from the root, and a child's owner is the node of its parent index.
    Node* owner = parent.isValid() ? nodeOf(parent) : m_root.get();
    return createIndex(row, column, owner);
}

QModelIndex GridRowModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || m_identity)
        return {};
    const Node* owner = static_cast<const Node*>(child.internalPointer());
    // Rows whose owner is the root are top-level, so they have no parent.
    if (!owner || owner == m_root.get())
        return {};
    // The parent's index is its place among its own parent's children, in column 0.
    return createIndex(owner->row, 0, owner->parent);
}

int GridRowModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    if (m_identity)
        return parent.isValid() || !m_source ? 0 : m_source->rowCount();
    const Node* node = parent.isValid() ? nodeOf(parent) : m_root.get();
    return node ? static_cast<int>(node->children.size()) : 0;
}

int GridRowModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(m_columns.size());
}

QVariant GridRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_source)
        return {};
    if (isGroupRow(index))
        return groupRowData(*nodeOf(index), index.column() == 0 ? role : -1);
    if (role == GroupRowRole)
        return false;
    return dataRowData(sourceRow(index), index.column(), role);
}

QVariant GridRowModel::dataRowData(int sourceRow, int column, int role) const {
    if (sourceRow < 0 || column < 0 || column >= m_columns.size())
        return {};
    const BoundColumn& bound = m_columns.at(column);
    switch (role) {
    case Qt::DisplayRole:
        // A blank protected cell shows nothing; any other shows the same mask.
        if (bound.protectedValues)
            return isBlankValue(value(sourceRow, column)) ? QVariant() : QVariant(maskText());
        return m_source->index(sourceRow, bound.sourceColumn).data(Qt::DisplayRole);
    case Qt::ToolTipRole: {
        if (!m_cellHints)
            return {};
        // The hint repeats the shown text, already masked for protected cells.
        const QString shown = dataRowData(sourceRow, column, Qt::DisplayRole).toString();
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    case ValueRole:
        return bound.protectedValues ? QVariant() : value(sourceRow, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFlags(bound.alignment));
    default:
        return {};
    }
}

QVariant GridRowModel::groupRowData(const Node& node, int role) const {
    switch (role) {
    case GroupRowRole:
        return true;
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // For example, caption "Bank", text "(Blanks)" and count 12 give "Bank: (Blanks) (12)". A
        // column outside the list gives an empty caption.
        return QStringLiteral("%1: %2 (%3)")
            .arg(m_columns.value(node.groupColumn).caption, node.groupText)
            .arg(node.count);
    default:
        return {};
    }
}

QVariant GridRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && m_cellHints))
        return m_columns.at(section).caption;
    return {};
}

Qt::ItemFlags GridRowModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace tovik::grids
