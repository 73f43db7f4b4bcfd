#pragma once

#include "Windows.h"
#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <unordered_map>

// The blocks of lines that come out together: the lines of a window, a dialog or a panel.
namespace Blocks {

// Gives each line its block by the windows and panels around the background areas (enclosing):
// the lines of each window, and within it of each panel, together; the lines of
// no window (or panel) are one block of their own at each level, bounded by their text.
// Blocks follow each other top to bottom; those whose tops lie within two rows of each
// other left to right.
void assign(QList<TextLayout::Line> &lines,
            const std::unordered_map<std::int32_t, Enclosing> &enclosing, int usualRow);

} // namespace Blocks
