#pragma once

#include "Row.h"

#include <cstddef>
#include <vector>

class InkImage;

// Where a row of text is cut into lines: at gutters between columns, between a form's labels and
// their values, between words of two colours or far apart, at thin lines down its gaps, before
// the boxes after its words (the buttons of a window's title bar) and at its check boxes.
namespace RowCuts {

// The places where rows[index] (rows top to bottom) is cut; whole for a row kept whole (a
// terminal's, a table's), which is cut only before boxes after its words and at check boxes.
std::vector<int> of(const std::vector<Row> &rows, std::size_t index, const InkImage &ink,
                    bool whole);

} // namespace RowCuts
