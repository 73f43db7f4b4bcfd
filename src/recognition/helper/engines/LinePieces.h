#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The pieces of a line's crop between its wide blank gaps, each to be read on its own: a
// table's row read whole turns the wide gaps between its cells into marks.
namespace LinePieces {

// Columns [left, right) of the crop.
struct Piece
{
    int left = 0;
    int right = 0;
};

// The pieces of a grey crop (width * height bytes, row after row at stride, dark text on a
// light background) between blank gaps wider than its height, each from its first column of
// ink to its last, with room columns of the crop around it. None when it holds no ink.
std::vector<Piece> of(const unsigned char *pixels, int width, int height, std::size_t stride,
                      int room);

// Rows [top, bottom) of a grey crop (as above) that hold its text, whose letters are textHeight
// high: all but a thin band of ink at its top or bottom edge (at most a fifth of the letters'
// height), far from the rest (a third of it at least): a focus ring's dots over a button's label,
// a rule under a heading. The crop is cut half-way across the blank beside such a band.
std::pair<int, int> textRows(const unsigned char *pixels, int width, int height, std::size_t stride,
                             int textHeight);

} // namespace LinePieces
