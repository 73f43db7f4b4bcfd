#pragma once

#include "platform/text/RecognizedText.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The characters of one terminal's grid checked against each other. A terminal draws every
// character of its font alike wherever it stands, and each character of a monospace font apart
// from the others (an l from a 1 and an I, an O from a 0 and a D), in whatever font: a symbol
// whose ink differs from what most symbols read as the same character show, and is what most
// symbols read as another character show, pixel for pixel, is that other character. What the
// engine reads as one character on most of the screen is taken as that character's drawing; a
// symbol that matches no drawing of the screen closely (in an underlined word, a bold one), or
// differs from it by a stroke, stays as read. So are the cells whose symbols the engine read
// astray: two symbols read in one cell (a ) read as ?) are the one character the cell clearly
// shows, and a symbol whose box spans two cells or more (a parenthesis joined to the letter after
// it) is the characters they clearly show, when it is one of them.
class GridGlyphs
{
public:
    // A row of the grid: its words as read (corrected in place), the box on the page of each of
    // their symbols (word by word, in order), and the row's rectangle on the page.
    struct Row
    {
        QList<RecognizedWord> *words = nullptr;
        QList<QRect> *symbolBoxes = nullptr;
        QRect page;
    };

    // page: 8-bit grey, dark ink on white; pitch: the distance between neighbouring cells.
    GridGlyphs(const QImage &page, double pitch);

    // Corrects the symbols of the rows (and the texts of their words); for each row, whether any
    // of its symbols changed.
    std::vector<bool> correct(const QList<Row> &rows) const;

private:
    // A symbol's cell: the ink around it as wide as a cell and a pixel more on each side (but the
    // ink of its neighbours' boxes beyond its own), as high
    // as the rows' letters reach above and below their baselines, one bit a pixel, a row of bits
    // a row of pixels.
    using Cell = std::vector<std::uint64_t>;
    using Drawings = std::map<char32_t, Cell>;
    // Where the rows' letters stand: each row's baseline, and how far they reach above and below.
    struct Lines
    {
        std::vector<int> baselines;
        int above = 0;
        int below = 0;
    };
    // The cell of row r whose left column (of its spare pixel) is left on the page; ink in the
    // columns others tells is no part of it.
    Cell cellAt(const Row &row, int baseline, const Lines &lines, int left,
                const std::function<bool(int)> &others) const;
    // The character whose drawing a cell clearly shows: one drawing matches it and no other comes
    // near, and they differ by no stroke.
    static std::optional<char32_t> clearlyDrawn(const Cell &cell, const Drawings &drawings);
    // Reads again the cells of a row the engine read two symbols in, or one symbol over several
    // of; whether it changed any.
    bool readAstrayCells(const Row &row, int baseline, const Lines &lines,
                         const Drawings &drawings) const;
    // The pixels of two cells that differ, at the best of their places a pixel apart.
    static Cell difference(const Cell &a, const Cell &b);
    // The share of two cells' ink that differs.
    static double mismatch(const Cell &a, const Cell &b);
    // Whether the pixels of two cells that differ make a stroke, three in a row or a column (the
    // stem an h has over an n), not a pixel of smoothing here and there.
    static bool differByAStroke(const Cell &a, const Cell &b);

    const QImage &m_page;
    double m_pitch = 0;
};
