#pragma once

#include "recognition/layout/marks/Mark.h"

#include <QRect>

#include <cstdint>
#include <utility>
#include <vector>

// A row of marks: the marks of one background area side by side on one height, left to right.
struct Row
{
    std::int32_t area = -1;
    QRect band;
    std::vector<Mark> marks;
    // Gaps between the row's words, left to right: [left, right] of each, in pixels.
    std::vector<std::pair<int, int>> gaps;
    // The check boxes along the row, left to right: each starts a line of its own.
    std::vector<QRect> checkBoxes;
};

// Marks of one row further apart than this many times its height are of two lines.
inline constexpr int farApart = 4;
// A form's values line up with those of rows this many rows above or below.
inline constexpr int columnRows = 2;

// The width of a gap of a row.
int widthOf(const std::pair<int, int> &gap);
// Whether a row holds specks alone (dots, accents, the tildes under a compiler's error).
bool specksOnly(const Row &row, int usual);
// The bounds of the row's marks but mark.
QRect boundsBesides(const Row &row, const Mark &mark);
// Where the cells of a row start: at its first mark, at each of its check boxes and after each
// of its gaps wider than a space between words.
std::vector<int> cellStarts(const Row &row);
