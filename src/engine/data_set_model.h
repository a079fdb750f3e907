#pragma once

#include <QAbstractTableModel>

// Shows any data set in Qt's item views: one row per record, one column per field, headed by
// the field's display label. The data set stays the owner of the rows; call reload() after it
// was opened, refreshed or changed so the views read it again.
namespace tovik::engine {

class DataSet;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet& dataSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void reload();
    DataSet& dataSet() const { return m_dataSet; }

    // The role that gives the field's value itself rather than its display text.
    static constexpr int ValueRole = Qt::UserRole + 1;

private:
    DataSet& m_dataSet;
};

} // namespace tovik::engine
