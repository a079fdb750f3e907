#pragma once

#include "options/display_metrics.h"
#include "options/font_record.h"
#include "options/options_record.h"

// The process-wide appearance derived from the options record: what the window base applies to
// every window it creates.
namespace tovik {

struct AppearanceSettings {
    FontRecord windowFont;
    FontRecord gridHeaderFont;
    FontRecord gridFont;
    FontRecord editFont;
    FontRecord reportFont;
    FontRecord reportMemoFont;
    quint32 gridColour = 0;
    bool boldGrids = false;
    quint32 focusedFieldColour = 0;
    quint32 messageTextColour = 0;
    bool wrapToolbars = false;
    bool confirmDeletions = false;
    bool gradientToolbars = false;
    int dropDownRows = 15;
    bool applyFonts = true;

    bool operator==(const AppearanceSettings&) const = default;
};

AppearanceSettings appearanceFrom(const OptionsRecord& record, const DisplayMetrics& display);

// 25 rows on a monitor wider than 1024 pixels, 20 from 800, else 15.
int dropDownRowsFor(const DisplayMetrics& display);

} // namespace tovik
