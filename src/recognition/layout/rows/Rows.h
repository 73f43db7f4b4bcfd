#pragma once

#include "Row.h"

#include <cstddef>
#include <optional>
#include <vector>

// The rows of a screenshot's marks, and the gaps between their words.
namespace Rows {

// The marks gathered in rows of one area and one height, each row's left to right; tallest marks
// first so that the rows' bands are set by whole letters before accents, dots and dashes join
// them. The specks that join no row of letters are rows of specks alone.
std::vector<Row> of(std::vector<Mark> marks, int usual);

// The gaps between the words of the row that are clearly wider than its spaces between words:
// as wide as the row is high, or half again as wide as its usual space and more than a space
// can be, but after a full stop or a comma (whose space a Chinese one holds in itself).
void findGaps(Row &row);

// The usual height of rows of text (of three marks or more); usual when there are none.
int usualHeight(const std::vector<Row> &rows, int usual);

// The neighbouring row of rows[from] (rows top to bottom), below when step is 1, above when it
// is -1: the next row of the same area, close enough to be of one text.
std::optional<std::size_t> next(const std::vector<Row> &rows, std::size_t from, int step);

} // namespace Rows
