#pragma once

#include "grids/grid_view_base.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The navigator bar under a grid: first / previous page / previous / next / next page / last,
// refresh, mark and go to a bookmark, the filter builder, and the record text
// ("Record 3 of 120"). The buttons that change records are there but hidden.
namespace tovik::grids {

// The moves come first, in the order of NavigateStep.
enum class NavigatorButton {
    First,
    PriorPage,
    Prior,
    Next,
    NextPage,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    SaveBookmark,
    GotoBookmark,
    Filter,
};

class GridNavigator : public QWidget {
    Q_OBJECT
public:
    explicit GridNavigator(QWidget* parent = nullptr);

    QToolButton* button(NavigatorButton which) const;
    // The hint (tooltip and accessible name) of a button.
    static QString hint(NavigatorButton which);
    void setRecord(int position, int count);
    QString recordText() const;

Q_SIGNALS:
    void clicked(tovik::grids::NavigatorButton which);

private:
    QList<QToolButton*> m_buttons;
    QLabel* m_record;
};

} // namespace tovik::grids
