#pragma once

#include <QList>
#include <QRect>

#include <functional>

class InkImage;

// The lines of text of a screenshot's ink (InkImage), each to be read as one line.
//
// The marks of the ink (its connected parts) that cannot be letters are left out: rules, frames,
// and pictures far taller than the text around them. The others form rows: marks of one
// background area side by side on one height. A row stays whole however wide the gaps between its
// words (a terminal's listing, a table, a compiler's message), except where a gutter runs through
// it: a gap, at least twice as wide as the text is high, that stays free through at least three
// neighbouring rows with text on both of its sides (two columns of text side by side). Text of two
// background areas (two windows, a window and a button, a panel and the window around it) never
// shares a line.
class TextLayout
{
public:
    struct Line
    {
        // In the ink image's pixels.
        QRect box;
        // The height of the line's letters, in pixels.
        int textHeight = 0;
    };

    // The lines of the ink, top to bottom; none when cancelled answers true between the steps.
    static QList<Line> linesOf(const InkImage &ink, const std::function<bool()> &cancelled = {});
};
