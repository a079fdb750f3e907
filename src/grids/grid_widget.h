#pragma once

#include "grids/grid_navigator.h"
#include "grids/grid_view_base.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedWidget;
class QTabBar;

namespace tovik::engine {
class DataSet;
}

// A data grid: one or more levels, each a view of the same data source, with level tabs at the
// top when there are two or more; the active level's view holds the data source. A navigator
// bar under the views moves through the records and shows "Record 3 of 120". The grid reports
// the number of records shown after every open, post, delete, refresh, filter change and level
// change.
namespace tovik::grids {

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    // The grid takes the view; returns the level's index.
    int addLevel(const QString& caption, GridViewBase* view);
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    GridViewBase* view(int level) const;
    QString levelCaption(int level) const;
    void setLevelCaption(int level, const QString& caption);
    int activeLevel() const { return m_active; }
    GridViewBase* activeView() const { return view(m_active); }
    // Moves the data source to the level's view (which then shows it) and reports the count.
    void setActiveLevel(int level);

    // The data source that the active level shows.
    void setSource(engine::DataSet* dataSet, QAbstractItemModel* model);
    engine::DataSet* dataSet() const { return m_dataSet; }

    // The number of records shown, through recordCounter when set (the grid services count in
    // SQL), else the active view's count.
    int recordCount() const;
    std::function<int(GridViewBase* view)> recordCounter;
    void reportRecordCount();

    QTabBar* tabBar() const { return m_tabs; }
    GridNavigator* navigator() const { return m_navigator; }

Q_SIGNALS:
    void activeLevelChanged(int level);
    void recordCountChanged(int count);

private:
    void tabChanged(int level);
    void attachActive();
    void refreshTabs();
    void refreshNavigator();
    void navigatorClicked(NavigatorButton which);
    void watchDataSet();

    struct Level {
        QString caption;
        GridViewBase* view = nullptr;
    };
    QList<Level> m_levels;
    int m_active = -1;
    engine::DataSet* m_dataSet = nullptr;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_dataSetConnections;
    QList<QMetaObject::Connection> m_viewConnections;
    qint64 m_bookmark = 0;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    GridNavigator* m_navigator;
};

} // namespace tovik::grids
