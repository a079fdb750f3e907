#pragma once

#include "grids/grid_view_base.h"

#include <QFrame>
#include <QVariantList>

class QListWidget;
class QListWidgetItem;

// The drop-down of a column's filter button: "(All)", "(Custom...)", "(Blanks)", "(Non blanks)"
// and the column's values with check boxes. Checking values filters at once; the other entries
// choose and close.
namespace tovik::grids {

class FilterPopup : public QFrame {
    Q_OBJECT
public:
    FilterPopup(const QString& caption, const QList<FilterValue>& values,
                const QVariantList& checked, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Where each entry starts: the four fixed ones, then the values.
    static constexpr int kFirstValueRow = 4;

Q_SIGNALS:
    void allChosen();
    void customChosen();
    void blanksChosen();
    void nonBlanksChosen();
    void valuesChosen(const QVariantList& values);

private:
    void itemClicked(QListWidgetItem* item);
    void itemChanged(QListWidgetItem* item);

    QListWidget* m_list;
    QList<FilterValue> m_values;
};

} // namespace tovik::grids
