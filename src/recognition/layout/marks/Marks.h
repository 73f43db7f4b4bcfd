#pragma once

#include "Mark.h"
#include "recognition/image/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <vector>

class InkImage;

// The marks of a screenshot's ink: its connected parts, each measured (bounds, strength, colour,
// whether it outlines a box).
namespace Marks {

// The ink's connected parts (8-connected), each in the background area of its first pixel;
// labels becomes the number of the mark of each pixel (-1 for none). None when stop answers true
// between two passes.
std::vector<Mark> of(const InkImage &ink, PixelBuffer<std::int32_t> &labels,
                     const std::function<bool()> &stop);

} // namespace Marks
