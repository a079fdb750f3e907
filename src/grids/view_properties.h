#pragma once

#include "grids/view_layout.h"
#include "util/result.h"

#include <QMap>
#include <QString>

// The stored properties of a view (row indicator, grid lines, hints ...) as settings the view
// applies, and their text form inside a ViewLayout. The defaults are the program's standard look.
namespace tovik::grids {

enum class GridLines { Both = 0, None = 1, Vertical = 2, Horizontal = 3 };

struct ViewSettings {
    bool levelActive = false;
    bool indicator = true;
    bool columnAutoWidth = true;
    bool cellEndEllipsis = false;
    bool cellAutoHeight = true;
    int cellTextMaxLineCount = 10;
    GridLines gridLines = GridLines::Both;
    bool cellHints = true;
    QString previewField;
    int previewMaxLineCount = -1; // -1: no preview shown
    bool columnFiltering = true;
    bool groupsAlwaysExpanded = false;
    bool cellSelect = false;
    bool invertSelect = false;
    bool columnHidingOnGrouping = false;
    bool summariesIgnoreEmpty = false;
    bool navigator = true;
    bool headerAutoHeight = false;

    bool operator==(const ViewSettings&) const = default;
};

// The properties that a view of this kind writes (a property outside a kind's scope is neither
// written nor read).
QMap<QString, QString> settingsToProperties(const ViewSettings& settings, ViewKind kind);

// The settings with the properties read over them; names the kind does not use, and names this
// program does not know, are left alone. A known property with a value that is not of its type
// (not "true"/"false", not a whole number, a grid-lines byte out of range) fails, naming it.
Result<ViewSettings> settingsFromProperties(const ViewSettings& base,
                                            const QMap<QString, QString>& properties,
                                            ViewKind kind);

} // namespace tovik::grids
