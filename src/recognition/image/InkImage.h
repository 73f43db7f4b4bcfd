#pragma once

#include "PixelBuffer.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

// What is drawn on an image, as dark ink on white, whatever the colours it was drawn in: the form
// of a screenshot that a text-recognition engine reads best.
//
// A screenshot is made of areas of one background each (the desktop, windows, panels, buttons,
// selected rows), each with text of its own colour on it. The areas are found as large, thick
// regions of flat colour (a colour gradient counts as flat), boxes parted by the letters on them
// rather than the strokes of large bold letters on a page; every other pixel is measured
// against the background nearest to it, by the colour channel in which the two differ most, so
// that light text on dark, dark text on light and red, blue, green or yellow words keep their
// contrast alike. Each connected mark is then scaled to full black by its own strongest pixel,
// so that grey small print reads as well as black; marks that never stand out clearly from their
// background (textures, noise, shadows) are left out.
class InkImage
{
public:
    InkImage() = default;

    // The ink of image; a null one when cancelled answers true between the steps, or when image
    // is null. Transparent parts are laid on a background that contrasts with what is drawn on
    // them first.
    static InkImage of(const QImage &image, const std::function<bool()> &cancelled = {});

    bool isNull() const { return m_pixels.isNull(); }
    // 8-bit grey, text black on white, as large as the image.
    const QImage &pixels() const { return m_pixels; }
    // The colour a pixel was drawn in.
    QRgb colourAt(int x, int y) const
    {
        return reinterpret_cast<const QRgb *>(m_colours.constScanLine(y))[x];
    }
    // The background area a pixel lies in or nearest to, by a number of its own (-1 when the
    // image has none): text of two areas never belongs together.
    std::int32_t areaAt(int x, int y) const
    {
        return m_areas.empty() ? -1 : m_areas[size_t(y) * size_t(m_pixels.width()) + size_t(x)];
    }

private:
    QImage m_pixels;
    // The image as drawn (32-bit RGB, opaque).
    QImage m_colours;
    PixelBuffer<std::int32_t> m_areas;
};
