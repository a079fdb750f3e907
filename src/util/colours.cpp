/*
 * Darkens colours and builds gradient bands from colours packed as 0x00BBGGRR. Each channel is
 * taken out with redOf/greenOf/blueOf, worked on as an int and packed again with colourOf, and all
 * rounding goes through roundEven.
 */
#include "util/colours.h"

#include <algorithm>
#include <cmath>

namespace tovik {

namespace {

// Halves go to the even neighbour, as the stored colours were computed.
int roundEven(double value) {
    // std::nearbyint follows the current rounding mode, which by default rounds to nearest with
    // ties to even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

int darkened(int channel, int percentage) {
    // Channel 200 darkened by 20 percent gives 200 * 80 / 100 = 160; the clamp keeps the result
    // within 0-255.
    return std::clamp(roundEven(channel * (100.0 - percentage) / 100.0), 0, 255);
}

int step(int from, int to, int n, int bands) {
    // The n-th of bands steps from 'from' towards 'to'. The loop stops before n reaches bands, so
    // the last band stays one step short of 'to': 0 to 255 in 4 bands gives 0, 64, 128, 191.
    return from + roundEven(static_cast<double>(n) * (to - from) / bands);
}

} // namespace

Colour Oscurecer_Color(Colour colour, int percentage) {
    // 0 picks the default of 20; anything else is clamped, so 150 becomes 99 and -5 becomes 1.
    const int p = std::clamp(percentage == 0 ? kDefaultDarkening : percentage, 1, 99);
    return colourOf(darkened(redOf(colour), p), darkened(greenOf(colour), p),
                    darkened(blueOf(colour), p));
}

Colour Color_Tipo(int type) {
    if (type == 0)
        return kReadOnlyColour;
    if (type == 2)
        return kSecondaryColour;
    return kEditableColour;
}

QList<GradientBand> gradientBands(Colour from, Colour to, bool across, const QRect& area,
                                  int bands) {
    // Fewer than one band becomes one, so the division below never divides by zero.
    bands = std::max(bands, 1);
    const double size = static_cast<double>(across ? area.width() : area.height()) / bands;
    // Width 100 in 3 bands gives a size of 33.33, a length of 34 and offsets 0, 33 and 67.
    const int length = roundEven(size) + 1;
    QList<GradientBand> result;
    result.reserve(bands);
    for (int n = 0; n < bands; ++n) {
        GradientBand band;
        band.colour = colourOf(step(redOf(from), redOf(to), n, bands),
                               step(greenOf(from), greenOf(to), n, bands),
                               step(blueOf(from), blueOf(to), n, bands));
        const int offset = roundEven(n * size);
        band.rect = across ? QRect(area.left() + offset, area.top(), length, area.height())
                           : QRect(area.left(), area.top() + offset, area.width(), length);
        result.append(band);
    }
    return result;
}

} // namespace tovik
