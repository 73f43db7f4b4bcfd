#pragma once

#include <QRect>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

class InkImage;

// Where a line's block lies: the window around it and the panel within that window (-1 for
// none), with their bounds.
struct Enclosing
{
    std::int32_t window = -1;
    std::int32_t panel = -1;
    QRect windowBox;
    QRect panelBox;
};

// The windows, dialogs and panels of a screenshot: large regions apart from the background
// around them.
namespace Windows {

// The windows around each background area: the parts of the image apart from its outer
// background (the one along most of its edges: the desktop, or a window's own background),
// and within each, the panels apart from that window's own background (a side bar, a
// terminal in a window). Only large parts count: a selected row, a button or a text field stays
// within the window around it.
std::unordered_map<std::int32_t, Enclosing> around(const InkImage &ink, int usualRow,
                                                   const std::function<bool()> &stop);

// The window and the panel around area, by their numbers (-1 for none).
std::pair<std::int32_t, std::int32_t>
of(const std::unordered_map<std::int32_t, Enclosing> &enclosing, std::int32_t area);

} // namespace Windows
