#pragma once

#include "recognition/image/PixelBuffer.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class InkImage;

// The lines of text of a screenshot's ink (InkImage), each to be read as one line.
//
// The marks of the ink (its connected parts) that cannot be letters are left out: specks, rules,
// frames, the edges of filled shapes and pictures far taller than the text around them, and the
// controls of a form beside its text (FormControls: check boxes and their marks, the arrows of
// drop-down lists); a check box starts a line of its own, its label's. The others form rows:
// marks of one background area side by side on one height. On a terminal (text
// on a grid of character cells) a row is one line however wide its gaps, as the terminal copies
// it. Elsewhere a row is cut where a gutter runs through it: a gap at least one and a half times
// as wide as the text is high that stays free through the next row above or below too (two
// columns side by side, a form's labels and their values), where a gap wider than its spaces
// between words lines up with one in a row above or below (a form's values in a column) or
// parts words of two colours, and where its marks lie very far apart (a window's title and its
// buttons). Text of two background areas (two windows, a window
// and a button, a panel and the window around it) never shares a line. Lines without a letter's
// height (a row of dots, the ticks of a clock) are left out. The lines of each window, dialog
// or panel come out together, as a block: a large region apart from the background around it
// (the desktop, or the window's own background).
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
        // The background area the line lies in (InkImage::areaAt).
        std::int32_t area = -1;
        // The place of the line's block in reading order: the lines of a window, a dialog or a
        // panel (a large region of its own background, apart from the background around it)
        // come out together.
        std::int32_t block = 0;
    };

    // The layout of the ink; an empty one when cancelled answers true between the steps.
    static TextLayout of(const InkImage &ink, const std::function<bool()> &cancelled = {});

    // The lines, block by block, each block's top to bottom. A layout about to go gives them up,
    // so that a loop over a passing layout's lines reads no freed memory.
    const QList<Line> &lines() const & { return m_lines; }
    QList<Line> lines() && { return std::move(m_lines); }
    // The ink of the letters of one line alone within rect (in the ink's pixels), on white
    // (8-bit grey): what is no letter, and the letters of other lines reaching into rect, are
    // taken out; so is all beyond the line's box but the faint edges of its letters.
    QImage letters(qsizetype line, const QRect &rect) const;

private:
    static constexpr std::int32_t noLine = -1;
    static constexpr std::int32_t noLetter = -2;

    QList<Line> m_lines;
    QImage m_ink;
    // The mark of each pixel of the ink (-1 for none), and the line of each mark: noLine for
    // specks beside no line (dots, accents), noLetter for frames, rules, pictures and rows that
    // are no text.
    PixelBuffer<std::int32_t> m_marks;
    std::vector<std::int32_t> m_lineOfMark;
};
