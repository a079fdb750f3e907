// A window with a grid over the sample sites, for looking at the grid: sorted, grouped and
// filtered, with its footer and navigator. Not a test; not installed.
#include "grid_fixture.h"
#include "grids/grid_widget.h"

#include <QApplication>
#include <QTimer>

using namespace tovik;
using namespace tovik::grids;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Builds and fills the sample table; ok is false if any step failed, and the demo then ends
    // with 1.
    test::SiteTable sites;
    if (!sites.ok)
        return 1;
    GridWidget grid;
    auto* table = new GridTableView;
    table->setColumns(test::siteColumns());
    // Both levels get their source in one call, made after both are added.
    grid.addLevel(QStringLiteral("Sites (table)"), table);
    auto* names = new GridTableView;
    names->setColumns(test::siteColumns().mid(0, 2));
    grid.addLevel(QStringLiteral("Names"), names);
    grid.setSource(&sites.table, sites.model.get());
    const QStringList arguments = app.arguments();
    // Grouping by sGrupo is on unless --flat is given; sorting, the NonBlank amount filter and the
    // footer sum apply to the first level either way.
    if (!arguments.contains(QStringLiteral("--flat")))
        (void)table->groupByColumn(QStringLiteral("sGrupo"));
    (void)table->setSorting({{QStringLiteral("sNombre"), SortOrder::Ascending},
                             {QStringLiteral("nImporte"), SortOrder::Descending}});
    (void)table->setColumnFilter(QStringLiteral("nImporte"),
                                 {{QStringLiteral("nImporte"), FilterOperator::NonBlank, {}}});
    table->setFooterSummary(QStringLiteral("nImporte"), SummaryKind::Sum);
    // Makes the third record current.
    sites.table.moveTo(2);
    grid.setWindowTitle(QStringLiteral("Grid"));
    grid.resize(760, 460);
    grid.show();
    if (arguments.contains(QStringLiteral("--builder")))
        QTimer::singleShot(0, table, [table] { table->showFilterBuilder(); });
    if (arguments.contains(QStringLiteral("--popup")))
        table->showFilterPopup(QStringLiteral("sGrupo"));
    return app.exec();
}
