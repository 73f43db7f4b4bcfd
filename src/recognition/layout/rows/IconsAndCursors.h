#pragma once

#include "Row.h"
#include "TerminalGrids.h"
#include "recognition/image/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class UsualHeights;

// The marks leading or ending a row that are no letters: text cursors and the bars beside blocks
// of text, icons (solid squares, rings, a window's icon before its title, a dialog's picture, a
// file's or a place's icon before its name, also at the start of a list's row beside a side
// bar) and the bullets of lists, and the close crosses ending tabs' names; and the rows that are
// no text: a tool bar's icons, a path bar's arrows.
namespace IconsAndCursors {

// Takes them out of the rows (and the rows that are no text), adding their numbers to
// noLetters. A terminal's rows lose only a cursor or a bar. labels holds the mark of each pixel of
// the ink.
void takeOut(std::vector<Row> &rows, const UsualHeights &usual,
             const std::unordered_map<std::int32_t, CellGrid> &grids,
             const std::unordered_map<std::int32_t, bool> &monospaced,
             const PixelBuffer<std::int32_t> &labels, const InkImage &ink,
             std::vector<std::int32_t> &noLetters);

// Whether a mark leading a row is an icon drawn as a ring around other marks (the information
// sign before a browser's address): about as wide as high, round (ink at the middle of each
// side of its bounds, none in their corners, unlike a character's square such as 回), taller
// than the letters after it, marks of the row inside it, and apart from what follows them.
// inMark tells the ring's pixels.
bool isRingIcon(const Row &row, const std::function<bool(int x, int y)> &inMark);

} // namespace IconsAndCursors
