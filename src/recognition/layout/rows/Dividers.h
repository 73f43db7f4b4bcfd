#pragma once

#include <QRect>

#include <optional>
#include <utility>
#include <vector>

class InkImage;

// Thin lines down the gaps of rows of text: the borders of tabs side by side, of a table's
// columns, of a field beside its label.
namespace Dividers {

// Where a thin line of one colour runs down a gap of a row of text (its band) across its whole
// height, with the row's background either side of it (the borders of two tabs side by side, of
// a table's columns), or with one of nearly the background's colour on its right, the line and
// both backgrounds reaching half the row's height above and below it (the border of a field a
// shade darker than the window beside its label; not a key cap's box around its name, nor the
// page between two tinted boxes side by side, a space wide): the line's left edge; none when
// there is none.
std::optional<int> in(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap);

// The edges of boxes standing on the background beside a gap of a row of text (its band): of a
// field around a value beside its label (a drop-down's, a spin box's), of buttons side by side.
// An edge is a thin line of one colour down the gap from above the row's text to below it, on
// the flat background on one side, that ends on that background within the row's height above
// and below it. The border between two columns of a table runs on through the rows above and
// below, or ends on another background (a header's, over the list below it).
struct BoxEdges
{
    // The left edge of a box after the background (a box starts in the gap).
    bool starting = false;
    // The right edge of a box before the background (a box ends in the gap).
    bool ending = false;
    // The first left edge of a box down the gap, as a field's may be: reaching past the row's
    // text by no more than its border (a field cut off by a scrolled view, one whose value's
    // descenders reach its rounded corners) and close before the text after the gap; -1 for
    // none.
    int fieldStart = -1;
};
BoxEdges boxEdgesIn(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap);

// Whether the gap of a row of text (its band) holds nothing but the words of other rows (their
// spans), thin lines and the backgrounds either side of it along the row's middle: the lines
// between the cells of a table, not the edges of two windows side by side.
bool onlyLinesIn(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap,
                 const std::vector<std::pair<int, int>> &words);

} // namespace Dividers
