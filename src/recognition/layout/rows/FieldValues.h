#pragma once

#include "Row.h"

#include <optional>

class InkImage;

// A form's value in a field of its own (an entry, a spin box, a combo box) beside its label on
// one row of text: "Copies: [2 ]" is the label "Copies:" and the value "2", where a key's name
// in a box within a sentence ("press [Enter] to") is a word of it.
namespace FieldValues {

// The right end of the field whose left edge runs down a gap of the row at x
// (Dividers::boxEdgesIn), or none when the box there is no field. A field holds its value at
// its left, close to its edge, and has room after it (for more of it, a spin box's buttons, a
// drop-down's arrow): far more room after its value than before it, at least the row's height.
// A box drawn around a word (a key cap, a tag) is as wide on both sides of it.
std::optional<int> endOf(const Row &row, const InkImage &ink, int x);

} // namespace FieldValues
