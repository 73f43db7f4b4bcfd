#pragma once

#include "Mark.h"

#include <vector>

class InkImage;

// Boxes around a word or two within a line of text, drawn in a background of their own (code on
// a tinted box, a key cap, a tag).
namespace InlineBoxes {

// The marks of a box around a word or two within a line of text (code on a tinted box, a key
// cap, a tag) are taken into the background area around the box, so that the line is one: a
// small background area no taller than about twice its letters, with the same area either side
// of it (not a table's cell between its neighbours, nor a window's edge), and letters of that
// area beside it on the same height, on both sides unless the box is small. A form's field, far
// taller than its text, and a drop-down list beside its label stay apart from it, as a selected
// row does, which no words of the area around it lie beside.
void join(std::vector<Mark> &marks, const InkImage &ink);

} // namespace InlineBoxes
