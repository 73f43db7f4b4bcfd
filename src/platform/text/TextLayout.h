#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>

class InkImage;

// The lines of text of a screenshot's ink (InkImage), each to be read as one line.
//
// The marks of the ink (its connected parts) that cannot be letters are left out: specks, rules,
// frames, the edges of filled shapes and pictures far taller than the text around them. The
// others form rows: marks of one background area side by side on one height. On a terminal (text
// on a grid of character cells) a row is one line however wide its gaps, as the terminal copies
// it. Elsewhere a row is cut where a gutter runs through it: a gap at least one and a half times
// as wide as the text is high that stays free through the next row above or below too (two
// columns side by side, a form's labels and their values), and where its marks lie very far
// apart (a window's title and its buttons). Text of two background areas (two windows, a window
// and a button, a panel and the window around it) never shares a line. Lines without a letter's
// height (a row of dots, the ticks of a clock) are left out.
class TextLayout
{
public:
    struct Line
    {
        // In the ink image's pixels.
        QRect box;
        // The height of the line's letters, in pixels.
        int textHeight = 0;
        // Whether the line is a row of a terminal (text on a grid of character cells).
        bool terminal = false;
    };

    // The layout of the ink; an empty one when cancelled answers true between the steps.
    static TextLayout of(const InkImage &ink, const std::function<bool()> &cancelled = {});

    // The lines, top to bottom.
    const QList<Line> &lines() const { return m_lines; }
    // The ink of the lines' letters alone, on white (8-bit grey, as large as the ink): what is
    // no letter is taken out, also where it touches a line's box.
    const QImage &letters() const { return m_letters; }

private:
    QList<Line> m_lines;
    QImage m_letters;
};
