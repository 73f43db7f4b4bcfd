#pragma once

#include "Row.h"

#include <cstdint>
#include <vector>

class InkImage;

// The pieces of letters that a window lying over a line of text leaves where it cuts the line:
// a sliver of a letter against the window's edge (the left curve of a 0, the last stem of a w),
// which the engine reads as another letter or a mark ("!", "y"). What is read of a hidden line is
// the characters shown whole.
namespace CutLetters {

// Takes them out of the rows (a row left without marks goes), adding their numbers to noLetters.
void takeOut(std::vector<Row> &rows, const InkImage &ink, std::vector<std::int32_t> &noLetters);

} // namespace CutLetters
