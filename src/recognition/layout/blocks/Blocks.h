#pragma once

#include "Windows.h"
#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The blocks of lines that come out together: the lines of a window, a dialog or a panel.
namespace Blocks {

// Gives each line its block by the windows and panels around the background areas (enclosing)
// and the edges of panes on one background (PaneEdges): the lines of each window, and within it
// of each panel and of each pane, together. The lines of no window (or of a window's own
// background) are blocks of their own at each level, bounded by their text: those above and
// beside the windows (or panels) within them, and those below them; a line of no window
// within a window's box, beside the window's own text, is of that text. Blocks follow each other
// top to bottom; among those whose tops lie within two rows of each other, each comes after
// those wholly left of it.
void assign(QList<TextLayout::Line> &lines,
            const std::unordered_map<std::int32_t, Enclosing> &enclosing,
            const std::vector<QRect> &paneEdges, int usualRow);

// A small box of a background of its own beside its block's other lines, holding lines stacked
// close one over another (the boxes of a tool bar, a count over its label, at its end), is a
// block of its own, read after its block: its lines come together, not row by row with the
// lines beside them. A box most of a block's lines lie in is its background, no small box.
void setBoxesApart(QList<TextLayout::Line> &lines);

} // namespace Blocks
