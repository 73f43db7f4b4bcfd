#pragma once

#include <cstddef>

// How many strokes the glyphs of a box of a grey image cross down a column, on the mean over
// columns that hold ink: Latin letters cross one to three (l, o, e), a Chinese character's
// horizontal strokes three to six. Ink is what is darker than half-way from the box's lightest
// pixel to its darkest, so that faint text (a terminal's dim prompt, ls's dark blue on black)
// counts as much as dark text.
namespace StrokeDensity {

// The most strokes on the mean of any span of window columns of the box [left, right) x [top,
// bottom) of an image of width bytes a row (8-bit grey), at least half of whose columns hold
// ink; 0 when none does (or the box has too little contrast to tell ink from its background).
double densest(const unsigned char *image, std::size_t width, int left, int top, int right,
               int bottom, int window);

} // namespace StrokeDensity
