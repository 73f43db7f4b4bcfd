#include "CutLetters.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"

#include <vector>

namespace {

// A piece of a letter is at most a third of its row's height wide (a stem, a curve).
constexpr int sliverShare = 3;
// The edge stands out this much from the row's background, and runs straight down in one colour
// (its pixels closer than the second to each other) for the row's height above and below it: the
// frame of a window, not a letter's stroke nor the border of a field around the text.
constexpr int edgeContrast = 48;
constexpr int sameColour = 8;

// Whether the column x of the ink runs from top to bottom in one colour apart from background.
bool edgeDown(const InkImage &ink, int x, int top, int bottom, QRgb background)
{
    const QImage &pixels = ink.pixels();
    if (x < 0 || x >= pixels.width() || top < 0 || bottom >= pixels.height())
        return false;
    const QRgb colour = ink.colourAt(x, top);
    if (PixelPass::colourDifference(colour, background) < edgeContrast)
        return false;
    for (int y = top + 1; y <= bottom; ++y) {
        if (PixelPass::colourDifference(ink.colourAt(x, y), colour) >= sameColour)
            return false;
    }
    return true;
}

} // namespace

namespace CutLetters {

void takeOut(std::vector<Row> &rows, const InkImage &ink, std::vector<std::int32_t> &noLetters)
{
    const int width = ink.pixels().width();
    for (Row &row : rows) {
        if (row.area < 0)
            continue;
        // An area's number is one of its flat pixels: its colour is the area's.
        const QRgb background = ink.colourAt(row.area % width, row.area / width);
        const int height = row.band.height();
        const int top = row.band.top() - height;
        const int bottom = row.band.bottom() + height;
        // A window over a line cuts it in two: the letters on either side of the window are
        // of one row until the line is cut at its gaps, so a piece may lie within the row.
        const auto cut = [&](const Mark &mark) {
            if (mark.box.width() * sliverShare > height)
                return false;
            // It touches the edge, which cuts through it; a whole letter keeps a pixel of room.
            return edgeDown(ink, mark.box.right() + 1, top, bottom, background)
                || edgeDown(ink, mark.box.left() - 1, top, bottom, background);
        };
        const auto erased = std::erase_if(row.marks, [&](const Mark &mark) {
            if (!cut(mark))
                return false;
            noLetters.push_back(mark.number);
            return true;
        });
        if (erased == 0)
            continue;
        row.band = QRect();
        for (const Mark &mark : row.marks)
            row.band |= mark.box;
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
}

} // namespace CutLetters
