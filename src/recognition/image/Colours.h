#pragma once

#include <QRgb>

#include <algorithm>
#include <cstdlib>

// The colours of the pixels of a mark: vivid hues, and blends of two colours.
namespace Colours {

// Two vivid hues this far apart (in degrees) are different colours.
inline constexpr int hueApart = 90;

// The hue of a vivid colour in degrees, or -1 for a colour that is not vivid (greys, pale and dark
// shades).
int vividHue(QRgb colour);

// The vivid pixels of a mark: how many are of the hue of the first, and how many far from it.
struct HueCounts
{
    int first = -1;
    int near = 0;
    int far = 0;

    void add(int hue)
    {
        if (first < 0)
            first = hue;
        const int apart = std::abs(hue - first);
        (std::min(apart, 360 - apart) >= hueApart ? far : near) += 1;
    }
    // Whether the mark has a fair share of pixels of two different hues.
    bool twoHues() const
    {
        const int least = std::max(3, (near + far) / 10);
        return near >= least && far >= least;
    }
};

// Whether a colour lies, channel by channel, between two others (a blend of them).
bool between(QRgb colour, QRgb a, QRgb b);

} // namespace Colours
