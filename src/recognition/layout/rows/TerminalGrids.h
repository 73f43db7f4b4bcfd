#pragma once

#include "Row.h"
#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The grid of character cells a terminal's text sits on, in half pixels (the centres of marks
// are halves): the distance between the centres of neighbouring cells, none (0) for text on no
// grid, and where the centres lie (the remainder of a centre divided by the pitch).
struct CellGrid
{
    int pitch = 0;
    int phase = 0;
};

// Terminals: text on a grid of character cells, whose rows are one line each however wide their
// gaps, as the terminal copies them.
namespace TerminalGrids {

// The grid of the text of each area: the text of an area sits on a grid of character cells, as a
// terminal's does, when the distances between neighbouring letters of its rows (of specks alone)
// are, nearly all, whole numbers of one pitch.
std::unordered_map<std::int32_t, CellGrid> of(const std::vector<Row> &rows, int usual);

// Joins a terminal's specks (the tildes under a compiler's error, the dot of an i rising over its
// row's capitals) each joined to the row above or below it that it lies within one row of the grid
// with (the tilde beside it, the caret the tildes follow, higher up, the i below), the nearer of
// the two: the rows of a terminal follow each other at one distance, the commonest between the
// tops of its neighbouring rows of letters, and two rows of letters together are taller than
// that.
void joinSpecks(std::vector<Row> &rows, const std::unordered_map<std::int32_t, bool> &monospaced,
                int usual);

// Gives the lines of each terminal the same text height: its rows are of one font, and take the
// usual height of its rows alike (whatever their ascenders and descenders), so that their letters
// are enlarged alike.
void alignTextHeights(QList<TextLayout::Line> &lines);

} // namespace TerminalGrids
