#pragma once

#include "recognition/layout/rows/Row.h"

#include <QRect>

#include <functional>
#include <vector>

class InkImage;

// The edges of panes side by side on one background: a thin line down a window between a side
// bar and the list beside it, or between a list of files and an editor. Text on either side of
// one is of two panes, never of one line.
namespace PaneEdges {

// The thin lines of one colour that run straight down the ink image, each for the height of
// several rows of text at least (usualRow high), apart from what lies a few pixels either side
// of them, with one background (or nearly) on both sides: each as its box, a pixel wide.
std::vector<QRect> of(const InkImage &ink, int usualRow, const std::function<bool()> &stop);

// The lines (of) that part rows of text: text beside them on both sides and none across them,
// the rows of the two sides on heights of their own (the lines between a bordered table's
// columns have cells side by side on every row).
std::vector<QRect> parting(const std::vector<QRect> &lines, const std::vector<Row> &rows);

// Splits each row across an edge in two, at the edge.
void split(std::vector<Row> &rows, const std::vector<QRect> &edges);

// Lengthens each edge up to a table's row lying just above its top on one side of it (a list's
// column titles drawn as buttons, which the edge does not run down between): the titles are of
// the list's pane. tableRow tells the rows of tables.
void reachTitles(std::vector<QRect> &edges, const std::vector<Row> &rows,
                 const std::vector<bool> &tableRow);

} // namespace PaneEdges
