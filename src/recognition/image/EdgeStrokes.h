#pragma once

#include "PixelBuffer.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

// The strokes of letters reaching into a background area from the edge of another.
namespace EdgeStrokes {

// The pixels of letters' strokes reaching into an area from the edge of another, taken
// into that other area: where white letters on a coloured bar hardly taller than them touch the
// white page above it, their tops would otherwise be grown into the page's background, or taken
// for the bar's blended edge. A stroke lies between the area's background on both sides along
// its row or its column, a run of that background on each side longer than the stroke is wide
// (between a W's strokes, the page's pixels are the strokes'), and none of its pixels is flat.
// It is found where it crosses a sharp edge (the area's background on both sides of it meeting
// the other's beside it), then followed along: first its pixels that were taken for background,
// then those of no background beside them. Each such pixel is measured against the area it lies
// in.
// rgb is opaque, its rows packed one after another; background tells the background pixels,
// areas the area of each pixel, nearest the background pixel nearest to each.
std::vector<bool> across(const QImage &rgb, std::vector<bool> &background,
                         PixelBuffer<std::int32_t> &areas, PixelBuffer<std::int32_t> &nearest,
                         const std::function<bool()> &stop);

} // namespace EdgeStrokes
