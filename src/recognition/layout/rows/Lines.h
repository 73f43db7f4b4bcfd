#pragma once

#include "Row.h"
#include "recognition/image/PixelBuffer.h"
#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

class InkImage;
class UsualHeights;

// The lines of text cut out of rows of marks.
namespace Lines {

// Cuts the rows (top to bottom) at their cuts (RowCuts) into lines, and puts the numbers of each
// line's marks in lineMarks. Boxes and what lies in them, a ring icon leading a line,
// the box around a key's name, a terminal's hollow cursor, lines without a letter's height and
// lone bars beside text are no letters: their numbers go to noLetters. tableRow tells the rows
// of tables, monospaced the areas of terminals; labels holds the mark of each pixel; usualRow is
// the usual height of rows of text.
void cut(std::vector<Row> &rows, const std::vector<bool> &tableRow,
         const std::unordered_map<std::int32_t, bool> &monospaced, const InkImage &ink,
         const PixelBuffer<std::int32_t> &labels, const UsualHeights &usual, int usualRow,
         QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
         std::vector<std::int32_t> &noLetters);

// The full stop a line ends in, when too small to be a mark of its row (a single grey pixel
// of small print) and a little apart from its last letter, is taken into the line: the only
// mark in the room after the line, within half the text's height of it, a dot on the lower half
// of the line. A terminal's rows keep their cells.
// lineOfMark holds the line of each mark (noLine for none) and takes the full stops'; labels
// holds the mark of each pixel of the width × height image.
void takeInFullStops(QList<TextLayout::Line> &lines, const PixelBuffer<std::int32_t> &labels,
                     std::vector<std::int32_t> &lineOfMark, std::int32_t noLine, int width,
                     int height);

} // namespace Lines
