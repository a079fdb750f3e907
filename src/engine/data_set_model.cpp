#include "engine/data_set_model.h"

#include "engine/data_set.h"

#include <QDateTime>

namespace tovik::engine {

DataSetModel::DataSetModel(DataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet) {}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_dataSet.isOpen() ? 0 : m_dataSet.recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_dataSet.fields().size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant value = m_dataSet.valueAt(index.row(), index.column());
    if (role == ValueRole)
        return value;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const Field& field = m_dataSet.fields().at(index.column());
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
    const Field& field = m_dataSet.fields().at(section);
    return field.displayLabel.isEmpty() ? field.name : field.displayLabel;
}

void DataSetModel::reload() {
    beginResetModel();
    endResetModel();
}

} // namespace tovik::engine
