#pragma once

#include "PixelBuffer.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// The backgrounds of a screenshot: large, thick regions of flat colour (the desktop, windows,
// panels, buttons, selected rows), against which the rest is measured.
namespace Backgrounds {

// Which pixels lie in a background region: a large and thick region of flat colour. For each
// background pixel, sets becomes the number of its region; plain gets the colour of each plain
// region by its number.
// rgb is opaque, its rows packed one after another. Empty when stop answers true between two
// passes.
std::vector<bool> of(const QImage &rgb, PixelBuffer<std::int32_t> &sets,
                     std::unordered_map<std::int32_t, QRgb> &plain,
                     const std::function<bool()> &stop);

// For every pixel, the background pixel nearest to it (itself for a background pixel), or -1
// when the image has no background; in two passes over the image, each pixel taking the nearest
// of its neighbours' nearest.
void nearest(const std::vector<bool> &background, int width, int height,
             PixelBuffer<std::int32_t> &nearest, const std::function<bool()> &stop);

// The colour most pixels of the image have.
QRgb commonestColour(const QImage &rgb);

} // namespace Backgrounds
