#pragma once

#include "Mark.h"
#include "recognition/image/PixelBuffer.h"

#include <cstdint>
#include <vector>

class InkImage;

// The letters touching a window's frame (a page's text cut off by the edge of a window over it),
// taken apart from the frame.
namespace FrameLetters {

// The letters touching a window's frame as marks of their own: of each frame, the pixels on none of
// its straight runs three letters long nor on a run hanging from one, in their connected parts,
// each as large as a letter at most, no thin line itself (a column's border) and no side of the
// frame from one end of it to the other (the rounded side of a field). labels takes their numbers.
void peel(std::vector<Mark> &marks, PixelBuffer<std::int32_t> &labels, const InkImage &ink,
          int usual);

} // namespace FrameLetters
