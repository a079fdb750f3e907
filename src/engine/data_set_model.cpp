#include "engine/data_set_model.h"

#include "engine/data_set.h"
#include "engine/data_set_notifier.h"

#include <QDateTime>

namespace tovik::engine {

DataSetModel::DataSetModel(DataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(&dataSet) {
    follow();
}

// The model keeps no rows or counts of its own: it reads the data set each time. Qt requires
// begin*Rows() while the rows are still as they were and end*Rows() once they have changed, so the
// model answers the notifier's "about to" signals with begin and its "done" signals with end. A
// model that counted rows itself and reconciled afterwards would be out of step with the data set
// in between, when a view or proxy may already ask for data.
void DataSetModel::follow() {
    const DataSetNotifier* notifier = &m_dataSet->notifier();
    connect(notifier, &DataSetNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(notifier, &DataSetNotifier::rowsReset, this, [this] { endResetModel(); });
    connect(notifier, &DataSetNotifier::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(notifier, &DataSetNotifier::rowInserted, this, [this] { endInsertRows(); });
    connect(notifier, &DataSetNotifier::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(notifier, &DataSetNotifier::rowRemoved, this, [this] { endRemoveRows(); });
    connect(notifier, &DataSetNotifier::rowChanged, this, [this](int row) {
        const int last = columnCount() - 1;
        if (last >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, last));
    });
    // The data set closes (and so resets the model) before its notifier goes.
    connect(notifier, &QObject::destroyed, this, [this] { m_dataSet = nullptr; });
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_dataSet || !m_dataSet->isOpen() ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_dataSet ? 0 : static_cast<int>(m_dataSet->fields().size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Views ask for many roles per cell: only these read the value.
    if (role != ValueRole && role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QVariant value = m_dataSet->valueAt(index.row(), index.column());
    if (role == ValueRole)
        return value;
    const Field& field = m_dataSet->fields().at(index.column());
    if (field.getText)
        return field.getText(value);
    if (field.type == FieldType::Blob)
        return value.isNull()
                   ? QVariant()
                   : QVariant(QStringLiteral("(%1 bytes)").arg(value.toByteArray().size()));
    if (field.type == FieldType::Boolean && !value.isNull())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    const Field& field = m_dataSet->fields().at(section);
    return field.displayLabel.isEmpty() ? field.name : field.displayLabel;
}

void DataSetModel::reload() {
    beginResetModel();
    endResetModel();
}

} // namespace tovik::engine
