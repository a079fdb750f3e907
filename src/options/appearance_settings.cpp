/*
 * Builds the process-wide appearance from the options record and the active monitor's width.
 * appearanceFrom copies each font, colour and switch from its record field, and dropDownRowsFor
 * picks the drop-down list length from the width.
 */
#include "options/appearance_settings.h"

namespace tovik {

int dropDownRowsFor(const DisplayMetrics& display) {
    // The first test is strictly greater, so a width of exactly 1024 gives 20 rows, 800 also gives
    // 20, and 799 gives 15.
    if (display.monitorWidth > 1024)
        return 25;
    if (display.monitorWidth >= 800)
        return 20;
    return 15;
}

AppearanceSettings appearanceFrom(const OptionsRecord& record, const DisplayMetrics& display) {
    using namespace opt;
    AppearanceSettings settings;
    settings.windowFont = record.get(rFontForms);
    settings.gridHeaderFont = record.get(rFontCabeceraGrids);
    settings.gridFont = record.get(rFontGrids);
    settings.editFont = record.get(rFontEdicion);
    settings.reportFont = record.get(rFontImp);
    settings.reportMemoFont = record.get(rFontMemoImp);
    settings.gridColour = record.get(cGrids);
    settings.boldGrids = record.get(fGridsBold);
    settings.focusedFieldColour = record.get(cCamposConFoco);
    settings.messageTextColour = record.get(cTextoResaltado);
    settings.wrapToolbars = record.get(fWrapToolBars);
    // Deletions count as confirmed when either verification switch is on, so this is false only
    // when both are off.
    settings.confirmDeletions = record.get(fConfirmarBorrar) || record.get(fVerRegBorrar);
    settings.gradientToolbars = record.get(fDegradado);
    settings.dropDownRows = dropDownRowsFor(display);
    settings.applyFonts = true;
    return settings;
}

} // namespace tovik
