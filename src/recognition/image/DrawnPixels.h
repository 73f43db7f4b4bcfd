#pragma once

#include "InkThresholds.h"
#include "PixelPass.h"

#include <QImage>
#include <QRgb>

#include <cstddef>
#include <cstdint>

// An opaque image's pixels, its rows packed one after another, for reading many of them quickly.
struct DrawnPixels
{
    explicit DrawnPixels(const QImage &rgb)
        : bits(reinterpret_cast<const QRgb *>(rgb.constBits()))
        , width(rgb.width())
        , height(rgb.height())
    {
        Q_ASSERT(rgb.bytesPerLine() == qsizetype(width) * 4);
    }

    QRgb at(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)]; }
    // The pixel by its index in raster order.
    QRgb at(std::int32_t index) const { return bits[size_t(index)]; }
    // Whether a pixel is flat: as its four neighbours are.
    bool isFlat(int x, int y) const
    {
        const QRgb here = at(x, y);
        const auto near = [here](QRgb other) {
            return other == here
                || PixelPass::colourDifference(here, other) <= InkThresholds::flatTolerance;
        };
        return (x == 0 || near(at(x - 1, y))) && (x + 1 == width || near(at(x + 1, y)))
            && (y == 0 || near(at(x, y - 1))) && (y + 1 == height || near(at(x, y + 1)));
    }

    const QRgb *bits;
    int width;
    int height;
};
