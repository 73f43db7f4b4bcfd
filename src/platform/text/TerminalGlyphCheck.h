#pragma once

#include "MonospaceGlyphs.h"
#include "RecognizedText.h"

#include <QImage>
#include <QList>
#include <QRect>

// Checks the characters read on a terminal's rows against the system's monospace font, in which a
// terminal draws them. Reading for words, the engine takes a 1 in a file name for an l, a curly
// quote for a straight one, a caret for an A; a monospace font draws each of them clearly apart.
// A symbol read as one of a set of look-alikes becomes the one of its set whose drawing matches
// its ink clearly best, when that drawing matches it well too: a terminal in another font, which
// the drawings do not match, is left as read.
//
// Drawing the font needs a QGuiApplication (its font database): without one, nothing changes.
class TerminalGlyphCheck
{
public:
    // A row of a terminal: its line as read, the box on the page of each of its symbols (word by
    // word, in order) and the row's rectangle on the page.
    struct Row
    {
        RecognizedLine *line = nullptr;
        QList<QRect> symbolBoxes;
        QRect page;
    };

    // page: 8-bit grey, dark ink on white.
    explicit TerminalGlyphCheck(const QImage &page);

    // Corrects the symbols of the rows of one terminal (one grid of cells), and the texts of the
    // words and lines whose symbols change.
    void correct(const QList<Row> &rows);

private:
    bool correct(RecognizedSymbol &symbol, const QRect &box, const QRect &row, double pitch,
                 int pixelSize);
    // A cell of the page as ink (255 full ink, 0 none), and the bounds of its ink.
    struct CellInk
    {
        QImage ink;
        QRect inked;
    };

    CellInk cellInk(const QRect &box, const QRect &row, double pitch) const;
    static double mismatch(const QImage &drawn, const CellInk &seen);

    const QImage &m_page;
    MonospaceGlyphs m_glyphs;
};
