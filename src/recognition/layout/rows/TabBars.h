#pragma once

#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <vector>

class InkImage;

// A bar of tabs: the names of its tabs, each on a tab of a background of its own (the chosen one
// of the page's below it), side by side on one row, each tab's edge abutting the next one's.
namespace TabBars {

// Joins the names of each bar of three tabs or more (or of two, the chosen one's background running
// on under the other: the page it opens onto) into one line, as its tabs are one bar; the
// names' marks (lineMarks of each line) go with them. Between two neighbouring names, along the
// middle of their row, lie their two tabs' backgrounds alone, where a gap of a third background
// parts two buttons, or a label from the field beside it.
void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const InkImage &ink);

} // namespace TabBars
