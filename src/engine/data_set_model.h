#pragma once

#include <QAbstractTableModel>

// Shows any data set in Qt's item views: one row per record, one column per field, headed by
// the field's display label. The data set stays the owner of the rows; the model follows its
// notifier, so a posted, inserted or deleted record changes only its own row and the views keep
// their current index, selection and scroll position. Only a real reset of the rows (open, close,
// refresh) resets the model.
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

    // Makes the views read everything again (after a change the notifier does not report, such as
    // new display texts or labels).
    void reload();
    DataSet& dataSet() const { return *m_dataSet; }

    // The role that gives the field's value itself rather than its display text.
    static constexpr int ValueRole = Qt::UserRole + 1;

private:
    void follow();

    DataSet* m_dataSet; // none once the data set is gone
};

} // namespace tovik::engine
