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
        // The group's name comes from a join when the grid sorts by it. The join is a table of
        // its own, so that the filters' and the sort's names (sNombre, FechaCreacion ...) mean
        // the record's fields, not either table's.
        lines.append(QStringLiteral("select * from (select a.*, b.sNombre as sGrupo from %1 as a "
                                    "left outer join %2 as b on (a.pGrupo = b.Id))")
                         .arg(kBdPpal, kBdGrupos));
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
