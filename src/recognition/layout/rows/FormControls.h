#pragma once

#include "Row.h"
#include "recognition/image/PixelBuffer.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class InkImage;

// The controls of a form drawn beside its text that a text-recognition engine would read as
// letters: check boxes, whose mark reads as "V", radio buttons, which read as "O" or "©", and the
// arrows of drop-down lists, which read as "~". They are found by their form in the colours the
// screenshot was drawn in, not only in its ink, as the frames of check boxes are often too pale to
// be ink.
namespace FormControls {

// The check boxes along the band of a row of text: squares about as high as its letters, framed
// in one colour that stands out from both the background around them and their inside (or
// sunken: framed dark above and on the left, lighter below and on the right), checked or not. A
// frame of ink counts only where the inside differs from the background around it, so that a
// character drawn as a square (口) is no check box. Each box is found once, in the image's pixels,
// left to right.
std::vector<QRect> checkBoxesAlong(const InkImage &ink, const QRect &band);

// Whether a mark within box (inMark tells its pixels) is a radio button: a ring about as tall as
// the letters (letterHeight) or taller, round, hollow, and of no character: shaded as if lit from
// a corner (sunken into the page), or clearly taller than the letters with its ring pale, as no
// text is drawn (a button not chosen), or its inside of a colour of its own (the chosen one, on
// a selected row), unlike a round letter (O) drawn strongly on the background around it. Between
// the words of a row (betweenWords), where a pale character may stand, only a shaded ring is one.
bool isRadioButton(const InkImage &ink, const QRect &box,
                   const std::function<bool(int x, int y)> &inMark, int letterHeight,
                   bool betweenWords);

// Whether a mark within box (inMark tells its pixels) is the arrow of a drop-down list: a wide,
// low triangle or chevron pointing down, each row of it narrower than the one above, with the
// right edge of the list's frame close after it (within textHeight) and no ink between.
bool isDropDownArrow(const InkImage &ink, const QRect &box,
                     const std::function<bool(int x, int y)> &inMark, int textHeight);

// Whether a mark within box (inMark tells its pixels) is the arrow of a list's sort order beside
// a column's title or of a spin box: a small filled triangle pointing up or down, wider than high
// and no higher than half the text (textHeight), each row of it one run of ink, narrower than the
// one below it (up) or above it (down), about the same middle. No letter is drawn so. With
// cutFlat, the second row from its base may be as wide as the first (a spin box's arrow cut off
// flat by the edge of a scrolled view).
bool isSortArrow(const QRect &box, const std::function<bool(int x, int y)> &inMark, int textHeight,
                 bool cutFlat);

// Takes the controls of a form out of the rows (but those of a terminal, by monospaced), adding
// their marks' numbers to noLetters: check boxes and their marks, radio buttons (leading a row,
// or between its words set apart from the word after them), the arrows of drop-down lists and
// spin boxes and the corners of their buttons' bevels around them, the arrows of lists' sort
// orders, and the marks leading a row in the column of the boxes of a row
// just above or below it. Each row gets its check boxes, each starting a line of its own; a row
// left without marks is taken out. labels holds the mark of each pixel; usual is the usual height
// of the letters.
void takeOutOfRows(std::vector<Row> &rows, const InkImage &ink,
                   const PixelBuffer<std::int32_t> &labels, int usual,
                   const std::unordered_map<std::int32_t, bool> &monospaced,
                   std::vector<std::int32_t> &noLetters);

} // namespace FormControls
