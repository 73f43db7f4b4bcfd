#pragma once

#include "platform/text/RecognizedText.h"
#include "recognition/checks/NarrowGlyphs.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>

#include <optional>
#include <vector>

// Checks the marks read on a line of proportional text against the shape of their ink on the
// page, where the engine, reading for words, takes one mark for another: a middle dot between a
// footer's links for a hyphen, a colon or an angle bracket, the stem of an l for an exclamation
// mark, a slash kerned close to its letters for a semicolon. A mark becomes another only when its
// ink plainly has the other's shape; what it cannot tell at the size of the line's letters stays as
// read.
class SymbolShapeCheck
{
public:
    // page: 8-bit grey, dark letters on white; line: the line's rectangle on it; textHeight: the
    // height of its letters.
    SymbolShapeCheck(const QImage &page, const QRect &line, int textHeight);

    // Corrects the line's words. symbolBoxes holds the box on the page of each of their symbols
    // (word by word, in order) and confidences the engine's confidence in each word: both are
    // kept in step with the words.
    void correct(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes,
                 std::vector<int> &confidences) const;
    // Only the checks that hold on a terminal's grid of cells too, in any monospace font: a full
    // stop read as a comma, a comma read as a full stop, or as both over the same ink; a colon
    // read as a semicolon and a semicolon as a colon.
    void correctFullStops(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes) const;
    // Also in any font: a narrow upright glyph read as another, which its ink tells apart
    // (NarrowGlyphs): KiB as KIB, ls as 1s or Ls. heights: those of the capitals and digits of
    // the line's font, where known (of a terminal, from all its rows).
    void readNarrowGlyphs(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes,
                          NarrowGlyphs::Heights heights) const;
    // Also in any font: a letter whose capital is the small letter drawn taller read in the
    // other case, or a small o read as a zero amid letters, which the height of its ink tells
    // (LetterCase): Videos as videos, .ods as .0ds.
    void readLetterCase(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes,
                        NarrowGlyphs::Heights heights) const;
    // The heights of the line's capitals, digits and small letters.
    NarrowGlyphs::Heights letterHeights(const QList<RecognizedWord> &words,
                                        const QList<QRect> &symbolBoxes) const;
    // On a terminal's grid: a parenthesis of a bitmap font read as a letter or a mark (a t, an l,
    // a C, a question mark, a brace).
    void readParentheses(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const;

private:
    void readMiddleDots(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes,
                        std::vector<int> &confidences) const;
    void readStemsAsL(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const;
    // Whether a word is a number with the symbol at symbol among its digits: beside a digit, every
    // other symbol a digit or a point, comma or colon between them.
    static bool isInANumber(const RecognizedWord &word, qsizetype symbol);
    // The baseline of the line's ink: the lowest row of most of its symbols' ink.
    std::optional<int> inkBaseline(const QList<QRect> &symbolBoxes) const;
    // Whether the ink (pixels darker than level) of a mark on the baseline (the bottom of the
    // line's letters' ink) bends as a comma's tail does, its lower half left of its upper half,
    // or is a dot; none when the box holds no small mark alone on the baseline, or its shape is
    // neither plainly.
    std::optional<bool> bendsAsAComma(const QRect &pageBox, int baseline, int level) const;
    // How the pixels of a stroke touch: by their sides, or by their corners too (a thin slant's
    // darkest pixels, a step apart from row to row).
    enum class Touch
    {
        sides,
        corners
    };
    // The darkest pixel of a box of the page (within the line), if one is darker than level.
    std::optional<QPoint> darkestIn(const QRect &box, int level) const;
    // The points of the stroke of the darkest pixel a box holds: those connected to it darker
    // than level, within the line; none when the box holds no such pixel or the stroke spreads
    // over more than a letter's room.
    std::optional<QSet<QPoint>> strokeAt(const QRect &pageBox, int level) const;
    // ... of the pixel start, within area.
    std::optional<QSet<QPoint>> strokeFrom(QPoint start, int level, Touch touch,
                                           const QRect &area) const;

    const QImage &m_page;
    QRect m_line;
    int m_textHeight = 0;
};

// The baseline of a line on the page, given the boxes of its symbols: where most of them end.
int baselineOf(const QList<QRect> &symbolBoxes);
