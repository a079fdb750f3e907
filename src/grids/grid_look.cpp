/*
 * Builds a grid appearance from the program's appearance settings and pushes it onto grid widgets.
 * gridLookFrom turns the stored fonts and colours into Qt values, and programGridLook reads those
 * settings from the options store for the active monitor. applyGridLook walks a widget and every
 * item view and card view under it, setting palettes, fonts and the delegate's bold option;
 * colours that come out invalid leave the existing palette as it is.
 */
#include "grids/grid_look.h"

#include "grids/grid_card_view.h"
#include "grids/grid_item_delegate.h"
#include "options/appearance_settings.h"
#include "options/display_metrics.h"
#include "options/options_store.h"
#include "shell/dialog_look.h"
#include "util/colours.h"

#include <QAbstractItemView>
#include <QHeaderView>

namespace tovik::grids {

namespace {

// How much darker the alternate rows are than the background, in percent.
constexpr int kAlternateShade = 4;

// A stored colour as the window system knows it; invalid for "none" or a system colour, which
// leave the palette as it is.
QColor qtColour(quint32 colour) {
    // Values above 0xFFFFFF are the stored forms that give no colour, so an invalid QColor is
    // returned.
    if (colour > 0xFFFFFF)
        return {};
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

void applyToItemView(QAbstractItemView& view, const GridLook& look) {
    view.setFont(look.dataFont);
    QPalette palette = view.palette();
    // The alternate row colour is set only together with the background, so a system background
    // keeps the system alternate colour too.
    if (look.background.isValid()) {
        palette.setColor(QPalette::Base, look.background);
        palette.setColor(QPalette::AlternateBase, look.alternateBackground);
    }
    if (look.textColour.isValid())
        palette.setColor(QPalette::Text, look.textColour);
    view.setPalette(palette);
    // The header font and text colour go to the view's own header children, not through the view's
    // font.
    for (QHeaderView* header : view.findChildren<QHeaderView*>()) {
        header->setFont(look.headerFont);
        if (look.headerTextColour.isValid()) {
            QPalette headerPalette = header->palette();
            headerPalette.setColor(QPalette::ButtonText, look.headerTextColour);
            header->setPalette(headerPalette);
        }
    }
    // Only grids using GridItemDelegate get the bold option; other delegates are left as they are.
    if (auto* delegate = qobject_cast<GridItemDelegate*>(view.itemDelegate()))
        delegate->setBoldImportant(look.boldImportant);
    // The viewport is repainted so that the new palette and fonts show at once.
    view.viewport()->update();
}

} // namespace

GridLook gridLookFrom(const AppearanceSettings& settings, const QFont& base) {
    GridLook look;
    look.dataFont = qtFont(settings.gridFont, base);
    look.headerFont = qtFont(settings.gridHeaderFont, base);
    look.textColour = qtColour(settings.gridFont.colour);
    look.headerTextColour = qtColour(settings.gridHeaderFont.colour);
    look.background = qtColour(settings.gridColour);
    // The alternate colour is derived from the stored grid colour using kAlternateShade, and only
    // when that colour is a real one.
    if (look.background.isValid())
        look.alternateBackground = qtColour(Oscurecer_Color(settings.gridColour, kAlternateShade));
    look.boldImportant = settings.boldGrids;
    return look;
}

GridLook programGridLook(const QFont& base) {
    return gridLookFrom(appearanceFrom(optionsRecord(), activeMonitorMetrics()), base);
}

// The widget itself is styled when it is a non-header item view, then each item view below it, so
// a container holding several grids is covered in one call.
void applyGridLook(QWidget& gridView, const GridLook& look) {
    auto* view = qobject_cast<QAbstractItemView*>(&gridView);
    if (view && !qobject_cast<QHeaderView*>(view))
        applyToItemView(*view, look);
    for (QAbstractItemView* child : gridView.findChildren<QAbstractItemView*>()) {
        // Headers are item views too; they take the header font from their own view.
        if (!qobject_cast<QHeaderView*>(child))
            applyToItemView(*child, look);
    }
    // Card views are collected below the widget and, if it is one, the widget itself; each gets
    // the bold option on its own cell delegate and the header font for its captions.
    QList<GridCardView*> cards = gridView.findChildren<GridCardView*>();
    if (auto* card = qobject_cast<GridCardView*>(&gridView))
        cards.append(card);
    for (GridCardView* card : cards) {
        card->cellDelegate().setBoldImportant(look.boldImportant);
        card->setCaptionFont(look.headerFont);
    }
}

// Uses the widget's current font as the base for fonts the settings do not fully define.
void applyGridLook(QWidget& gridView) {
    applyGridLook(gridView, programGridLook(gridView.font()));
}

} // namespace tovik::grids
