#pragma once

#include "grids/grid_view_base.h"

#include <QColor>
#include <QIcon>

// Small glyphs of the grid drawn in the palette's colours, so they suit any style and never
// depend on a font having the symbol.
namespace tovik::grids {

// A funnel: the filter buttons of the header and the navigator.
QIcon filterGlyph(const QColor& colour);

// Triangles for the navigator's moves: one (a record), two (a page), one with a bar (the end).
QIcon navigationGlyph(NavigateStep step, const QColor& colour);

} // namespace tovik::grids
