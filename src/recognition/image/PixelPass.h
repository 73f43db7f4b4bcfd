#pragma once

#include <QRgb>

#include <algorithm>
#include <cstdlib>
#include <functional>

// What the passes of text recognition over an image's pixels share.
namespace PixelPass {

// Whether to stop at row y: asked every few rows, so that a cancel is answered within a small
// part of a pass over a large image.
inline bool stopsAt(int y, const std::function<bool()> &stop)
{
    return (y & 31) == 0 && stop();
}

// Calls visit(x, y) for each pixel of a width × height image, row by row; false when stop
// answered true between two rows.
template<typename Visit>
bool visitPixels(int width, int height, const std::function<bool()> &stop, Visit visit)
{
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return false;
        for (int x = 0; x < width; ++x)
            visit(x, y);
    }
    return true;
}

// How far apart two colours are: their largest difference in one channel.
inline int colourDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How far a colour is from a grey: the difference between its strongest and weakest channel.
inline int chroma(QRgb colour)
{
    return std::max({qRed(colour), qGreen(colour), qBlue(colour)})
        - std::min({qRed(colour), qGreen(colour), qBlue(colour)});
}

} // namespace PixelPass
