#pragma once

#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <vector>

class InkImage;

// A bar of buttons: buttons of one height side by side on one row, each abutting the next one
// (a path bar's folders, two tabs, a segmented button), their labels on one height. A bar reads
// as one line, as its labels are one bar.
namespace ButtonBars {

// Joins the labels of the buttons of each bar into one line; the labels' marks (lineMarks of
// each line) go with them. Two labels are of one bar when each lies on a box of its own
// background closed a little above and below it, the two boxes' tops and bottoms on one height,
// and between them along their row's middle lie the two boxes' backgrounds alone, parted by
// their edges: a third background between them (the window's, between two buttons of a dialog a
// few pixels apart), a label on the window beside its field, text on a pane or a page (whose
// background reaches far above and below it) are no bar.
void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const InkImage &ink);

} // namespace ButtonBars
