#pragma once

#include <QImage>

#include <optional>
#include <utility>
#include <vector>

// The letters of a terminal's bold face that run together: a terminal whose font has no bold face
// draws man's headings and options struck twice, the second time one pixel to the right, and some
// bold bitmap faces are drawn so too. Every upright stroke of such a letter is a pixel wider than
// the font's, and it fills the column its font leaves empty between two cells, so that the letters
// of a word run together into one shape the engine cannot part (SYNOPSIS read as STHOPSIS).
//
// A word is of such a face when next to none of its upright strokes is one pixel wide while most of
// those of the terminal's other words are (its font's strokes are a pixel wide, as a bitmap font's
// are), and its ink fills most of the empty columns between its cells: the column of each cell the
// terminal's other words leave empty. Its letters are parted again there, where the ink of an
// empty column touches the next cell's letter. A bold face that keeps its letters apart, and a
// terminal whose font leaves no column of its cells empty, keep their letters as drawn.
class RunTogetherBold
{
public:
    // Takes in the letters of one line of the terminal (8-bit grey, dark ink on white), left being
    // the column of the whole picture its first column is, and the height of its letters.
    void add(const QImage &letters, int left, int textHeight);
    // Parts the letters run together of the bold words of one line of the terminal (taken in
    // before).
    void partLetters(QImage &letters, int left, int textHeight);

private:
    // The cells' width and the column of each cell (the remainder of its column in the picture
    // divided by the width) its font leaves empty.
    struct Cells
    {
        int width = 0;
        int empty = 0;
    };
    std::optional<Cells> cells();

    // How many rows of upright strokes of the words taken in are a pixel wide and two pixels, the
    // ink in each column of the picture of the words whose strokes are a pixel wide, and the
    // heights of their letters, least and most.
    int m_thinStrokes = 0;
    int m_doubledStrokes = 0;
    std::vector<int> m_columnInk;
    std::pair<int, int> m_textHeights {0, 0};
    std::optional<std::optional<Cells>> m_cells;
};
