#pragma once

#include <QChar>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The narrow upright glyphs (i, j, l, I, 1, L and a bar) told apart by their own ink, where an
// engine reading for words takes one for another. An i and a j have a dot of their own above the
// stem, which none of the others has (an l read where an i's ink lies is left alone: the engine
// gives the symbols after a ligature, fl, the boxes of their neighbours). The foot of an l of many
// monospace fonts curls away to the right, off the stem's column, where the foot of an L or a 1
// meets the stem. An l reaches the ascender line, in many fonts above the capitals and the digits,
// where an I and an L stand as high as the capitals and a 1 as the digits (which some fonts draw
// taller). A glyph whose ink shows none of that plainly stays as read: a plain stem as high as the
// capitals, or a line without capitals, tells nothing; nor does a flag at the top of a stem, which
// a small serif L shows too.
class NarrowGlyphs
{
public:
    // The rows from the top of a line's capitals, of its digits, and of its small letters
    // without ascenders (the x-height), to its baseline; none where not known.
    struct Heights
    {
        std::optional<int> capitals;
        std::optional<int> digits;
        std::optional<int> smallLetters;
    };

    // page: 8-bit grey, dark letters on white; line: the line's rectangle on it; baseline: the row
    // most of its letters end on; textHeight: the height of its letters; heights: those of its
    // capitals and digits, where known (heightOf).
    NarrowGlyphs(const QImage &page, const QRect &line, int baseline, int textHeight,
                 Heights heights);

    // The rows from the top of the tallest of the symbols at boxes (on the page: capitals or
    // digits read surely, isCapital and isDigit) to the baseline; none where fewer than two show
    // it. The tallest: a top row of a capital lighter than the others (a serif's) leaves it lower.
    static std::optional<int> heightOf(const QImage &page, const QRect &line, int baseline,
                                       const QList<QRect> &boxes);

    // The glyph a symbol read as an I, an l, a 1, an L or a bar, at box on the page, is by its
    // ink: an i or a j with a dot above its stem; an l standing higher than the capitals (the
    // digits) or with a curled foot; none when its ink is plainly none of those.
    std::optional<QChar> glyphAt(QChar read, const QRect &box) const;

    // Whether a symbol read as text may be one of these glyphs read wrongly.
    static bool isNarrow(const QString &text);
    // Whether a symbol read as text is a capital, or a digit, whose top shows the capitals'
    // height, or the digits': not an I, an L or a 1, which may be an l read wrongly; nor a C, an O,
    // an S, a U, a V, a W, an X, a Z or a 0, which may be their lower case read wrongly; nor an A
    // or a 4, whose point may fall short of it (a round top reaches a little higher, if anything).
    static bool isCapital(const QString &text);
    static bool isDigit(const QString &text);

private:
    // The strokes of ink within area, each as its points (pixels darker than the level of a
    // stroke, touching by their sides or corners); none when a stroke spreads over more than the
    // line's room.
    std::optional<QList<QList<QPoint>>> strokesIn(const QRect &area) const;
    // Whether the stroke is a stem whose foot curls off to the right: its bottom row lies right
    // of the stem's column and reaches further right.
    static bool curlsRight(const QList<QPoint> &stroke);
    // Whether the stroke of a dot found in a symbol's columns is all of its stroke: the end of
    // a neighbour's arc (an f's, joined to the l after it) reaches further.
    bool standsAlone(const QList<QPoint> &dot) const;
    // Whether a row of area (within the line) holds no pixel darker than a letter's faint edge.
    bool holdsABlankRow(const QRect &area) const;

    const QImage &m_page;
    QRect m_line;
    int m_baseline = 0;
    int m_textHeight = 0;
    // The top row of the capitals' ink, and of the digits'; none where not known.
    std::optional<int> m_capitalTop;
    std::optional<int> m_digitTop;
};
