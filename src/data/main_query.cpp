#include "data/main_query.h"

#include "data/catalogue.h"
#include "data/sql_text.h"

namespace tovik {

QStringList mainQuerySqlLines(const QString& externalFilter, const std::optional<GridQuery>& grid) {
    QStringList lines;
    QString sortList;
    const bool gridMode = grid && grid->gridMode;
    if (gridMode)
        sortList = grid->cardView ? QStringLiteral("SNOMBRE") : grid->orderBy;

    if (gridMode && sortList.contains(QStringLiteral("sGrupo "))) {
        // The group's name comes from a join when the grid sorts by it.
        QString extraColumns = QStringLiteral("b.sNombre as sGrupo, ");
        extraColumns.chop(2);
        lines.append(
            QStringLiteral("select a.*, ") + extraColumns +
            QStringLiteral(" from %1 as a ").arg(kBdPpal) +
            QStringLiteral("left outer join %1 as b on (a.pGrupo = b.Id) ").arg(kBdGrupos));
    } else {
        lines.append(QStringLiteral("select * from %1").arg(kBdPpal));
    }

    QString filter = externalFilter;
    if (grid)
        Combinar_Filtros(grid->viewFilter, filter);
    if (!filter.trimmed().isEmpty())
        lines.append(QStringLiteral("where ") + filter);

    if (!sortList.isEmpty()) {
        if (sortList.toUpper().contains(QStringLiteral("SNOMBRE")))
            sortList += QStringLiteral(" NOCASE");
        lines.append(QStringLiteral("order by ") + sortList);
    }
    return lines;
}

} // namespace tovik
