/*
 * Turns a strongly coloured pixel into a hue in degrees, and tests whether a colour could be a
 * blend of two others, each channel allowed growTolerance beyond their range.
 */
#include "Colours.h"

#include "InkThresholds.h"

using namespace InkThresholds;

namespace {

// A colour this far between its strongest and weakest channel is vivid...
constexpr int vividChroma = 96;

} // namespace

namespace Colours {

int vividHue(QRgb colour)
{
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    const int high = std::max({r, g, b});
    const int chroma = high - std::min({r, g, b});
    if (chroma < vividChroma)
        return -1;
    int hue = 0;
    // When two channels tie for highest, red is chosen before green, and green before blue.
    if (high == r)
        hue = 60 * (g - b) / chroma;
    else if (high == g)
        hue = 120 + 60 * (b - r) / chroma;
    else
        hue = 240 + 60 * (r - g) / chroma;
    // A red leaning to blue gives a negative hue: (255, 0, 128) has chroma 255 and hue 60 * -128 /
    // 255 = -30, wrapped here to 330.
    return (hue + 360) % 360;
}

bool between(QRgb colour, QRgb a, QRgb b)
{
    const auto within = [](int value, int one, int other) {
        return std::min(one, other) - growTolerance <= value
            && value <= std::max(one, other) + growTolerance;
    };
    return within(qRed(colour), qRed(a), qRed(b)) && within(qGreen(colour), qGreen(a), qGreen(b))
        && within(qBlue(colour), qBlue(a), qBlue(b));
}

} // namespace Colours
