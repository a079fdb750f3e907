#pragma once

#include "grids/view_layout.h"
#include "shell/form_base.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QLabel;
class QVBoxLayout;

// The filter builder: one row per condition (column, operator, value), an And/Or choice and the
// filter's text as it will read. Only the columns given are offered.
namespace tovik::grids {

class FilterBuilderDialog : public QDialog, public tFormBase {
    Q_OBJECT
public:
    // columns: field name and caption of each column that may be filtered.
    FilterBuilderDialog(const QList<QPair<QString, QString>>& columns, const ViewFilter& filter,
                        QWidget* parent = nullptr);

    // The filter as the rows stand; conditions on fields not offered are kept as they were.
    ViewFilter filter() const;
    // Replaces the rows with the filter's conditions on the columns offered.
    void setFilter(const ViewFilter& filter);
    void addCondition(const FilterCondition& condition);
    QStringList offeredFields() const;
    int conditionCount() const { return static_cast<int>(m_rows.size()); }
    QString previewText() const;

private:
    struct Row;
    void removeRow(QWidget* row);
    void refreshPreview();
    QString captionOf(const QString& fieldName) const;

    QList<QPair<QString, QString>> m_columns;
    ViewFilter m_kept; // conditions the dialog does not show
    QComboBox* m_join;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_preview;
    QList<Row*> m_rows;
};

} // namespace tovik::grids
