#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace tovik {
struct AppearanceSettings;
}

// The program's look for its data grids, from the appearance options: the grid font for the
// cells, the header font for column headers and the row captions of cards, the grid colour as the
// background of the data, and the searchable columns in bold when the "bold grids" option is on.
namespace tovik::grids {

struct GridLook {
    QFont dataFont;
    QFont headerFont;
    QColor textColour;
    QColor headerTextColour;
    QColor background;          // invalid: the palette's own
    QColor alternateBackground; // every other row, a shade darker than the background
    bool boldImportant = false;
};

// The look the settings give, the fonts built over the base font.
GridLook gridLookFrom(const AppearanceSettings& settings, const QFont& base);
// The look of the current options on the active monitor.
GridLook programGridLook(const QFont& base);

// Gives the look to a grid view and every item view inside it: fonts, colours, headers, the cell
// delegates' bold columns and the cards' row captions.
void applyGridLook(QWidget& gridView, const GridLook& look);
// The same with the current options.
void applyGridLook(QWidget& gridView);

} // namespace tovik::grids
