/*
 * Keeps the list editor's rows as string lists and serves them to views as a table model. Column 0
 * is worked out from the row index, and protected value columns are masked for display unless
 * revealed. Both paths that store text, load and setData, pass it through oneLineSiteValue first.
 * Each change to a value, the rows or their order emits changed() after the model's own signals,
 * and editability is switched through a model reset.
 */
#include "records/grid_memo_rows.h"

#include "security/site_list.h"
#include "util/shown_text.h"

#include <QRegularExpression>

namespace tovik {

namespace {

bool validRow(const QList<QStringList>& rows, int row) {
    return row >= 0 && row < rows.size();
}

} // namespace

QString oneLineSiteValue(const QString& text) {
    static const QRegularExpression endBreaks(QStringLiteral("^[\r\n]+|[\r\n]+$"));
    static const QRegularExpression innerBreaks(QStringLiteral("[\r\n]+"));
    QString value = text;
    // Breaks at the ends are removed before inner runs are replaced, so a trailing break never
    // becomes a space: "a\r\n\r\nb\n" gives "a b".
    value.remove(endBreaks);
    value.replace(innerBreaks, QStringLiteral(" "));
    value.truncate(kMaxSiteValueLength);
    return value;
}

GridMemoRows::GridMemoRows(QStringList captions, QList<int> protectedColumns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_captions(std::move(captions))
    , m_protected(std::move(protectedColumns)) {}

QString GridMemoRows::title(int column) const {
    if (column == 0)
        return QStringLiteral("No.");
    if (column < 1 || column > valueColumns())
        return {};
    const QString caption = m_captions.at(column - 1);
    return isProtected(column) ? QStringLiteral("[%1]").arg(caption) : caption;
}

void GridMemoRows::setEditable(bool editable) {
    // An unchanged value returns early, so the views are not reset for nothing.
    if (m_editable == editable)
        return;
    beginResetModel(); // the flags of every cell change
    m_editable = editable;
    endResetModel();
}

void GridMemoRows::setRevealed(bool revealed) {
    if (m_revealed == revealed)
        return;
    m_revealed = revealed;
    // With no rows, index(0, 1) would be invalid. Only the value columns are signalled, since
    // revealing does not touch the position column.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 1), index(rowCount() - 1, valueColumns()));
}

void GridMemoRows::load(const QList<QStringList>& entries) {
    beginResetModel();
    m_rows.clear();
    for (QStringList entry : entries) {
        // Each entry is cut or padded with empty strings to exactly valueColumns() values, so
        // value() and setData can index into it directly.
        entry = entry.mid(0, valueColumns());
        while (entry.size() < valueColumns())
            entry.append(QString());
        for (QString& value : entry)
            value = oneLineSiteValue(value);
        m_rows.append(entry);
    }
    endResetModel();
}

QString GridMemoRows::value(int row, int column) const {
    if (!validRow(m_rows, row))
        return {};
    if (column == 0)
        return QString::number(row + 1);
    return column >= 1 && column <= valueColumns() ? m_rows.at(row).at(column - 1) : QString();
}

bool GridMemoRows::isBlank(int row) const {
    return validRow(m_rows, row) && m_rows.at(row).join(QString()).trimmed().isEmpty();
}

int GridMemoRows::appendRow() {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    // A list of valueColumns() empty strings.
    m_rows.append(QStringList(valueColumns()));
    endInsertRows();
    Q_EMIT changed();
    return row;
}

bool GridMemoRows::removeRowAt(int row) {
    if (!validRow(m_rows, row))
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The positions of the rows after it follow their new places.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(rowCount() - 1, 0));
    Q_EMIT changed();
    return true;
}

bool GridMemoRows::swapWithNext(int row) {
    if (!validRow(m_rows, row) || !validRow(m_rows, row + 1))
        return false;
    // Views are told that row + 1 moves to just before row, which has the same effect as the swap.
    beginMoveRows({}, row + 1, row + 1, {}, row);
    m_rows.swapItemsAt(row, row + 1);
    endMoveRows();
    // Both rows' positions come from their indexes, so column 0 of each is refreshed.
    Q_EMIT dataChanged(index(row, 0), index(row + 1, 0));
    Q_EMIT changed();
    return true;
}

int GridMemoRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridMemoRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : valueColumns() + 1;
}

QVariant GridMemoRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(m_rows, index.row()))
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    const QString text = value(index.row(), column);
    if (role == Qt::EditRole)
        return text;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // Only display and accessible text are masked. The edit role returns the plain text, so an
        // editor opens on the real value.
        if (isProtected(column) && !m_revealed)
            return maskedSecret(text);
        return text;
    }
    return {};
}

QVariant GridMemoRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    if (role == Qt::TextAlignmentRole && section == 0)
        return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridMemoRows::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The position column never takes edits, even while the rows are editable.
    if (m_editable && index.column() >= 1)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridMemoRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !m_editable || !index.isValid() || index.column() < 1 ||
        !validRow(m_rows, index.row()))
        return false;
    const QString text = oneLineSiteValue(value.toString());
    QString& stored = m_rows[index.row()][index.column() - 1];
    // An unchanged value still returns true but emits nothing, so an edit that changes nothing
    // does not signal changed().
    if (stored == text)
        return true;
    stored = text;
    Q_EMIT dataChanged(index, index);
    Q_EMIT changed();
    return true;
}

} // namespace tovik
