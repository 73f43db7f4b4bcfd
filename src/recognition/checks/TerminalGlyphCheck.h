#pragma once

#include "MonospaceGlyphs.h"
#include "platform/text/RecognizedText.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Checks the characters read on a terminal's rows against the system's monospace font, in which a
// terminal draws them. Reading for words, the engine takes a 1 in a file name for an l, a curly
// quote for a straight one, a caret for an A; a monospace font draws each of them clearly apart.
// A symbol read as one of a set of look-alikes becomes the one of its set whose drawing matches
// its ink clearly best, when that drawing matches it well too: a terminal in another font, which
// the drawings do not match, is left as read. The font is drawn at the size, of those that advance
// by the grid's pitch, whose drawings match the other symbols read on the rows best. Marks the
// engine leaves out right after a word (a comma, the tildes under a compiler error) are added the
// same way. A row the engine could not read at all, read unsurely or left ink of unread (a row of
// carets and tildes under an error) is read cell by cell: each character cell holding ink is the
// character of the font whose drawing matches it clearly best, and the row is read so only when
// every cell is. So is a word whose symbols do not fill the cells it spans one each.
//
// What the grid alone tells holds in any font: a symbol drawn as most symbols of the grid read as
// another character are is that character (GridGlyphs), a character read twice in one cell is read
// once, an underscore or a dash over several cells is one a cell, and words without an empty cell
// between them are one.
//
// Drawing the font needs a QGuiApplication (its font database): without one, only the grid is
// checked.
class TerminalGlyphCheck
{
public:
    // A row of a terminal: its line as read, the box on the page of each of its symbols (word by
    // word, in order), the row's rectangle on the page, and whether the engine read a word of it
    // unsurely (the row is then read cell by cell too, and that reading kept when every cell is
    // read).
    struct Row
    {
        RecognizedLine *line = nullptr;
        QList<QRect> symbolBoxes;
        QRect page;
        bool unsure = false;
    };

    // page: 8-bit grey, dark ink on white; toOriginal maps a box of the page to the image read.
    TerminalGlyphCheck(const QImage &page, std::function<QRect(const QRect &)> toOriginal);

    // Corrects the symbols of the rows of one terminal (one grid of cells), and the texts of the
    // words and lines whose symbols change. Reads the rows of that terminal the engine could not
    // read (their rectangles on the page), by the grid of the rows it read: the lines read, in
    // the image's pixels.
    QList<RecognizedLine> correct(const QList<Row> &rows, const QList<QRect> &unreadRows = {});

private:
    // A cell of the page as ink (255 full ink, 0 none), the bounds of its ink, and how dark its
    // darkest pixel was.
    struct CellInk
    {
        QImage ink;
        QRect inked;
        int strength = 0;
    };

    // Drops a symbol read a second time in the cell of the one before it (a 1 read as 11); whether
    // it dropped any.
    static bool dropDoubles(Row &row, double pitch);
    // Makes an underscore or a dash read over a run of ink as wide as two cells or more (the
    // engine reads the two of __name__ as one, and two joined hyphens as a dash) that many
    // underscores or hyphens; whether it made any.
    bool splitWideRules(Row &row, double pitch) const;
    // The run of columns around column within the row's rectangle on the page whose strong ink
    // lies on the few rows of a rule's (a dash's) alone; none when column holds no such ink.
    std::optional<std::pair<int, int>> flatRunAt(const QRect &rowRect, int column,
                                                 double pitch) const;
    // Reads again cell by cell each word of the row that holds more symbols than the cells it
    // spans (two read in one cell: a zero alone in a column read as (0, a 1 as 1l) or fewer (a
    // space read as none, 0 ? as 0?), and puts the words read in its place; whether it read any.
    bool readWordsMissingTheirCells(Row &row, double pitch, double pixelSize);
    // Joins two words the engine parted with no empty cell between them, their letters a third
    // of a cell apart at most or in neighbouring cells (a space leaves a cell empty, and a space
    // of proportional text is wider too): i f is if, NetworkManager [733] is NetworkManager[733];
    // whether it joined any.
    static bool joinNeighbouringWords(Row &row, double pitch);
    bool correct(RecognizedSymbol &symbol, const QRect &box, const QRect &row, double pitch,
                 double pixelSize);
    // Appends to each word of the row the marks in the cells right after it that the engine left
    // out; whether it appended any.
    bool appendMissedMarks(const Row &row, double pitch, double pixelSize);
    // The runs of columns holding strong ink within the row's rectangle on the page.
    std::vector<std::pair<int, int>> inkRuns(const QRect &row) const;
    // Whether the row holds ink beside all the symbols the engine read on it (marks it left out).
    bool leavesInkUnread(const Row &row) const;
    // A cell read on its own: its box on the page, the character read in it, and whether an
    // empty cell comes before it.
    struct ReadCell
    {
        QRect box;
        char32_t character = 0;
        bool afterSpace = false;
    };
    // The cells holding ink within rect on the page, each read; none unless every cell is read.
    std::optional<std::vector<ReadCell>> readCells(const QRect &rect, double pitch,
                                                   double pixelSize);
    // The words of cells, in the image's pixels.
    QList<RecognizedWord> wordsOf(const std::vector<ReadCell> &cells) const;
    // The candidate whose drawing matches the ink clearly best, and well (differing in at most
    // the share good of their ink); none when none does.
    std::optional<char32_t> bestMatch(std::u32string_view set, const CellInk &seen,
                                      double pixelSize, double good);
    // Of the font's pixel sizes that advance by the pitch, the one whose drawings match the
    // symbols read on the rows best; none when the rows are in another font.
    std::optional<double> fittingPixelSize(const QList<Row> &rows, double pitch);

    // The ink of the cell as wide as the pitch centred on box, as high as row; only the columns
    // from the first to the second of inkColumns, when given.
    CellInk cellInk(const QRect &box, const QRect &row, double pitch,
                    std::optional<std::pair<int, int>> inkColumns = {}) const;
    static double mismatch(const QImage &drawn, const CellInk &seen);

    const QImage &m_page;
    std::function<QRect(const QRect &)> m_toOriginal;
    MonospaceGlyphs m_glyphs;
};
