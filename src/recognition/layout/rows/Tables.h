#pragma once

#include "Row.h"
#include "recognition/layout/blocks/Windows.h"

#include <QRect>

#include <cstdint>
#include <unordered_map>
#include <vector>

class InkImage;

// Tables and lists: their rows are one line each, cells in order.
namespace Tables {

// The rows of a table or a list are one line each, cells in order. A row of cells is made of
// the rows side by side on one height within one window or panel, each in a background area
// of its own (the cells of a bordered table), or of one row (a list's); a cell parted from
// its neighbour by a thin line down the row is of that row whatever background it was
// measured against (the title of a header's narrow column, too small a cell to be a
// background of its own). It is a table's when three of its cells at least start where those
// of a row of cells just above or below start (whatever its background: a selected row, a
// header). Two cells beside two are a form's labels and values, or two columns of text.
//
// The cells of each row of a table or a list become one row (rows are top to bottom, and stay
// so); the result tells which of the rows are a table's or a list's. A terminal's rows (by
// monospaced) are none, nor are rows apart across the edge of a pane (PaneEdges).
std::vector<bool> join(std::vector<Row> &rows, const InkImage &ink,
                       const std::unordered_map<std::int32_t, bool> &monospaced,
                       const std::unordered_map<std::int32_t, Enclosing> &enclosing,
                       const std::vector<QRect> &paneEdges);

} // namespace Tables
