#pragma once

#include "data/main_query.h"
#include "grids/grid_sql.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovik::engine {
class DataSet;
}

// The services every data grid of the program's windows gets when its window is built: the
// program's look and behaviour for its views, the searchable columns and the default sort order,
// the record count reported to the window, and grid mode, in which the data source sorts,
// filters, counts and summarises in SQL while the grid shows only the rows on screen.
namespace tovik::grids {

class GridViewBase;
class GridWidget;

// What a window gives Configurar_cxGrid.
struct GridSetup {
    QWidget* window = nullptr;
    GridWidget* grid = nullptr;
    int user = 0;
    bool noGridMode = false;
    QString memoField;
    QString defaultSortList; // "SNombre;fechaModif": the first letter's case gives the direction
    QString searchableList;  // "sNombre;mNotas"
    QString title;
    // The texts at the right of a report's page header and the left of its page footer.
    std::function<QString()> headerText;
    std::function<QString()> footerText;
    // Receives the number of records shown.
    std::function<void(int count)> recordCount;
    // The window's double-click handler: the common edit-record command.
    std::function<void()> editRecord;
};

class tInfocxGrid : public QObject {
    Q_OBJECT
public:
    explicit tInfocxGrid(const GridSetup& setup);
    ~tInfocxGrid() override;

    GridWidget* grid() const { return m_grid; }
    QWidget* window() const { return m_window; }
    engine::DataSet* dataSet() const { return m_dataSet; }
    int user() const { return m_user; }
    bool noGridMode() const { return m_noGridMode; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    const QString& memoField() const { return m_memoField; }
    // The data set's fields as they are now (a data set learns them when it opens), with the
    // protected columns marked.
    FieldCatalogue fields() const;
    std::function<QString()> headerText;
    std::function<QString()> footerText;

    void Decidir_Modo_Grid();
    void Poner_Modo_Grid(GridViewBase* view, bool on);
    // The active tab changed: the data source moves to the new view, whose grid mode is decided
    // again; a query in grid mode is rebuilt.
    void Cambio_Nivel(int level);
    void Callback_Ordenacion(GridViewBase* view);
    void Callback_Cambio_Filtro(GridViewBase* view);
    void Callback_Agrupacion(GridViewBase* view);
    int Contar_Registros_Vista(GridViewBase* view) const;

    // The state of the active view that a query is rebuilt from (the data module's hook asks).
    std::optional<GridQuery> gridQuery() const;

private:
    friend tInfocxGrid* Configurar_cxGrid(const GridSetup& setup);
    void applyViewSettings(GridViewBase* view, int level);
    // Protected, unfilterable and unsortable columns; again once the data set knows its fields.
    void markColumns(GridViewBase* view);
    void applySearchableAndSort(GridViewBase* view, const QString& defaultSortList,
                                const QString& searchableList);
    void attachCallbacks(GridViewBase* view);
    void detachCallbacks(GridViewBase* view);
    void rebuildQuery();
    void reportCount();
    void afterScroll();

    QPointer<QWidget> m_window;
    QPointer<GridWidget> m_grid;
    engine::DataSet* m_dataSet = nullptr;
    int m_user = 0;
    bool m_noGridMode = false;
    QString m_title;
    QString m_memoField;
    QStringList m_protected;      // the protected columns' field names
    bool m_columnsMarked = false; // with the data set's fields known
    std::function<void(int)> m_recordCount;
    std::function<void()> m_editRecord;
    QHash<GridViewBase*, QList<QMetaObject::Connection>> m_callbacks;
};

// Sets a grid up for its window and names its services object "InfocxGrid" plus the grid's name,
// a child of the window.
tInfocxGrid* Configurar_cxGrid(const GridSetup& setup);

// The services object of a control, found by its name among the window's children; null when
// it has none.
tInfocxGrid* infoOf(const QWidget* control);

// The control's title: its services object's, or the control's name when it has none.
QString Titulo_Control(const QWidget* control);
void Asignar_Titulo(GridWidget* grid, const QString& text);

} // namespace tovik::grids
