#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

// Colours as the options record stores them: 32-bit values 0x00BBGGRR.
namespace tovik {

using Colour = quint32;

inline constexpr Colour kReadOnlyColour = 0xEEEEEE;  // appearance type 0
inline constexpr Colour kEditableColour = 0xFFFFFF;  // any other type
inline constexpr Colour kSecondaryColour = 0xDDDDDD; // appearance type 2
inline constexpr Colour kDefaultFocusedColour = 0xFFFFE0;
inline constexpr int kDefaultDarkening = 20;

constexpr int redOf(Colour colour) {
    return static_cast<int>(colour & 0xFF);
}
constexpr int greenOf(Colour colour) {
    return static_cast<int>((colour >> 8) & 0xFF);
}
constexpr int blueOf(Colour colour) {
    return static_cast<int>((colour >> 16) & 0xFF);
}
constexpr Colour colourOf(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// Each channel times (100 - p) / 100, rounded; p = percentage, or the default darkening when 0,
// kept within 1-99.
Colour Oscurecer_Color(Colour colour, int percentage);

// Background of an appearance type: 0 read-only, 2 secondary, any other editable.
Colour Color_Tipo(int type);

// The bands a gradient is painted with: side by side from left to right when across, else
// stacked from top to bottom. Each band overlaps the next by one pixel so no gap shows.
struct GradientBand {
    QRect rect;
    Colour colour = 0;
};
QList<GradientBand> gradientBands(Colour from, Colour to, bool across, const QRect& area,
                                  int bands);

} // namespace tovik
