#pragma once

#include <cstddef>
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

} // namespace LinePieces
