#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The SQL of the main records query, rebuilt from the grid's sort order and filters.
namespace tovik {

// What the grid of the active module tells about itself.
struct GridQuery {
    bool gridMode = false; // records fetched on demand, sorted and filtered by SQL
    bool cardView = false;
    QString orderBy;    // the ORDER BY list of the view ("sGrupo ASC, sNombre DESC")
    QString viewFilter; // the SQL text of the view's own filter
};

QStringList mainQuerySqlLines(const QString& externalFilter, const std::optional<GridQuery>& grid);

} // namespace tovik
