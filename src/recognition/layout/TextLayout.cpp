#include "TextLayout.h"

#include "recognition/image/InkImage.h"
#include "recognition/layout/blocks/Blocks.h"
#include "recognition/layout/blocks/PaneEdges.h"
#include "recognition/layout/blocks/Windows.h"
#include "recognition/layout/marks/FrameLetters.h"
#include "recognition/layout/marks/InlineBoxes.h"
#include "recognition/layout/marks/LetterShapes.h"
#include "recognition/layout/marks/Marks.h"
#include "recognition/layout/marks/UsualHeights.h"
#include "recognition/layout/rows/ButtonBars.h"
#include "recognition/layout/rows/CutLetters.h"
#include "recognition/layout/rows/FormControls.h"
#include "recognition/layout/rows/IconsAndCursors.h"
#include "recognition/layout/rows/Lines.h"
#include "recognition/layout/rows/Rows.h"
#include "recognition/layout/rows/TabBars.h"
#include "recognition/layout/rows/Tables.h"
#include "recognition/layout/rows/TerminalGrids.h"

#include <algorithm>
#include <numeric>

namespace {

// A pixel of the ink image darker than this, within a line's box, may be a pale stroke of its
// letters.
constexpr int paleStrokeLevel = 160;

} // namespace

TextLayout TextLayout::of(const InkImage &ink, const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (ink.isNull() || stop())
        return {};
    PixelBuffer<std::int32_t> labels;
    std::vector<Mark> marks = Marks::of(ink, labels, stop);
    if (stop())
        return {};
    const int usual = UsualHeights::of(marks);
    if (usual == 0 || stop())
        return {};
    FrameLetters::peel(marks, labels, ink, usual);
    const size_t markCount = marks.size();
    // The marks that are no letter: what cannot be one (but specks, which may be the dots of
    // letters), and the rows that are no text.
    std::vector<std::int32_t> noLetters;
    LetterShapes::takeOutNonLetters(marks, usual, noLetters);
    InlineBoxes::join(marks, ink);
    const UsualHeights usualHeights(marks, usual);
    std::vector<Row> rows = Rows::of(std::move(marks), usual);
    if (stop())
        return {};
    // On a terminal every row is one line, as the terminal copies it, and a row of specks is
    // text (the tildes under a compiler's error); elsewhere specks beside no letters are none.
    const std::unordered_map<std::int32_t, CellGrid> grids = TerminalGrids::of(rows, usual);
    std::unordered_map<std::int32_t, bool> monospaced;
    for (const auto &[area, grid] : grids)
        monospaced[area] = grid.pitch > 0;
    TerminalGrids::joinSpecks(rows, monospaced, usual);
    std::erase_if(rows, [&](const Row &row) {
        return specksOnly(row, usual) && (!monospaced.at(row.area) || row.marks.size() < 2);
    });
    FormControls::takeOutOfRows(rows, ink, labels, usual, monospaced, noLetters);
    const int width = ink.pixels().width();
    IconsAndCursors::takeOut(rows, usualHeights, grids, monospaced, labels, ink, noLetters);
    CutLetters::takeOut(rows, ink, noLetters);
    for (Row &row : rows)
        Rows::findGaps(row);
    const int usualRow = Rows::usualHeight(rows, usual);
    // Panes side by side on one background (a side bar beside a list) share no row.
    std::vector<QRect> paneEdges = PaneEdges::parting(PaneEdges::of(ink, usualRow, stop), rows);
    if (stop())
        return {};
    PaneEdges::split(rows, paneEdges);
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.band.top() < b.band.top(); });
    // The windows and panels around each background area.
    const std::unordered_map<std::int32_t, Enclosing> enclosing
        = Windows::around(ink, usualRow, stop);
    if (stop())
        return {};
    const std::vector<bool> tableRow = Tables::join(rows, ink, monospaced, enclosing, paneEdges);
    PaneEdges::reachTitles(paneEdges, rows, tableRow);
    QList<Line> lines;
    std::vector<std::vector<std::int32_t>> lineMarks;
    Lines::cut(rows, tableRow, monospaced, ink, labels, usualHeights, usualRow, lines, lineMarks,
               noLetters);
    TabBars::join(lines, lineMarks, ink);
    ButtonBars::join(lines, lineMarks, ink);
    TerminalGrids::alignTextHeights(lines);
    Blocks::assign(lines, enclosing, paneEdges, usualRow);
    Blocks::setBoxesApart(lines);
    TextLayout layout;
    // Block by block, top to bottom; the marks remember their lines.
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&lines](qsizetype a, qsizetype b) {
        return std::pair(lines.at(a).block, lines.at(a).box.top())
            < std::pair(lines.at(b).block, lines.at(b).box.top());
    });
    QList<Line> sorted;
    layout.m_lineOfMark.assign(markCount, noLine);
    for (const std::int32_t number : noLetters)
        layout.m_lineOfMark[size_t(number)] = noLetter;
    for (const qsizetype index : order) {
        for (const std::int32_t number : lineMarks[size_t(index)])
            layout.m_lineOfMark[size_t(number)] = std::int32_t(sorted.size());
        sorted.append(lines.at(index));
    }
    Lines::takeInFullStops(sorted, labels, layout.m_lineOfMark, noLine, width,
                           ink.pixels().height());
    layout.m_lines = std::move(sorted);
    if (stop())
        return {};
    layout.m_ink = ink.pixels();
    layout.m_marks = std::move(labels);
    return layout;
}

QImage TextLayout::letters(qsizetype line, const QRect &rect) const
{
    const QRect area = rect.intersected(m_ink.rect());
    QImage result(area.size(), QImage::Format_Grayscale8);
    if (result.isNull() || line < 0 || line >= m_lines.size())
        return result;
    result.fill(255);
    const int width = m_ink.width();
    // The line's box, the room above a terminal's row where the dot of an i or a j rises over
    // the row's capitals in a monospace font, and the room after its last letter where a full
    // stop too small to be a mark of the row may follow.
    const Line &own = m_lines.at(line);
    const QRect box = own.box.adjusted(-1, own.terminal ? -std::max(1, own.textHeight / 5) : -1,
                                       std::max(1, own.textHeight / 4), 1);
    // The boxes of the lines that reach into it, with a little room around them.
    std::vector<QRect> otherBoxes;
    for (const Line &other : m_lines) {
        const QRect reach = other.box.adjusted(-1, -2, 1, 2);
        if (&other != &own && reach.intersects(own.box))
            otherBoxes.push_back(reach);
    }
    const auto inOtherLine = [&otherBoxes](int x, int y) {
        return std::any_of(otherBoxes.begin(), otherBoxes.end(),
                           [x, y](const QRect &other) { return other.contains(x, y); });
    };
    // The marks of the line, and the specks beside no line within its box (the dots of its
    // letters, its full stops)...
    std::vector<bool> kept(size_t(area.width()) * size_t(area.height()), false);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::int32_t number = m_marks[size_t(y) * size_t(width) + size_t(x)];
            if (number < 0)
                continue;
            const std::int32_t owner = m_lineOfMark[size_t(number)];
            if (owner == line || (owner == noLine && box.contains(x, y))) {
                kept[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())]
                    = true;
                result.scanLine(y - area.top())[x - area.left()] = m_ink.constScanLine(y)[x];
            }
        }
    }
    // A pale column running down the line's box from above it to below it is a thin line across
    // it (the border between two column titles), no stroke of its letters.
    std::vector<bool> paleRule(size_t(area.width()), false);
    if (own.box.top() > 0 && own.box.bottom() + 1 < m_ink.height()) {
        for (int x = std::max(area.left(), own.box.left());
             x <= std::min(area.right(), own.box.right()); ++x) {
            bool pale = true;
            for (int y = own.box.top() - 1; y <= own.box.bottom() + 1 && pale; ++y)
                pale = m_ink.constScanLine(y)[x] < paleStrokeLevel
                    && m_marks[size_t(y) * size_t(width) + size_t(x)] < 0;
            paleRule[size_t(x - area.left())] = pale;
        }
    }
    // ... with, on a terminal, the pale upright strokes within the line's box that hang on to
    // them and touch no other line (a thin font's stem, smoothed over two columns, is too faint
    // to be a mark: the stem of an L in Nimbus Mono, without which it reads as a rule)
    const auto keptAt = [&](int x, int y) -> std::vector<bool>::reference {
        return kept[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())];
    };
    const auto besideOtherLine = [&](int x, int y) {
        for (int ny = std::max(area.top(), y - 1); ny <= std::min(area.bottom(), y + 1); ++ny) {
            for (int nx = std::max(area.left(), x - 1); nx <= std::min(area.right(), x + 1); ++nx) {
                const std::int32_t number = m_marks[size_t(ny) * size_t(width) + size_t(nx)];
                if (number >= 0 && m_lineOfMark[size_t(number)] != line
                    && m_lineOfMark[size_t(number)] != noLine)
                    return true;
            }
        }
        return false;
    };
    const auto paleStrokeAt = [&](int x, int y) {
        return m_marks[size_t(y) * size_t(width) + size_t(x)] < 0
            && m_ink.constScanLine(y)[x] < paleStrokeLevel && box.contains(x, y)
            && !paleRule[size_t(x - area.left())] && !inOtherLine(x, y) && !besideOtherLine(x, y);
    };
    // -- runs of such pixels up or down a column from one of the letters' pixels that end within
    // the box -- but on a line the picture's edge cuts off, whose strokes run on out of it...
    const int top = std::max(area.top(), own.box.top());
    const int bottom = std::min(area.bottom(), own.box.bottom());
    const bool whole = own.terminal && own.box.top() > 0 && own.box.bottom() + 1 < m_ink.height();
    for (int x = std::max(area.left(), own.box.left());
         whole && x <= std::min(area.right(), own.box.right()); ++x) {
        for (const int step : {1, -1}) {
            for (int y = step > 0 ? top : bottom; y >= top && y <= bottom; y += step) {
                if (!keptAt(x, y))
                    continue;
                int end = y + step;
                while (end >= top && end <= bottom && !keptAt(x, end) && paleStrokeAt(x, end))
                    end += step;
                if (end < top || end > bottom)
                    break;
                for (int stroke = y + step; stroke != end; stroke += step) {
                    keptAt(x, stroke) = true;
                    result.scanLine(stroke - area.top())[x - area.left()]
                        = m_ink.constScanLine(stroke)[x];
                }
            }
        }
    }
    // ... with the faint fringe around them that is no mark of its own (the smoothing of their
    // edges), and, outside a terminal, the pale strokes within the line's box that touch no
    // other line (the light top strokes of small Chinese characters, too faint to be marks).
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (m_marks[size_t(y) * size_t(width) + size_t(x)] >= 0)
                continue;
            bool besideOwn = false;
            for (int ny = std::max(area.top(), y - 1); ny <= std::min(area.bottom(), y + 1); ++ny) {
                for (int nx = std::max(area.left(), x - 1); nx <= std::min(area.right(), x + 1);
                     ++nx)
                    besideOwn = besideOwn || keptAt(nx, ny);
            }
            const bool paleStroke = !own.terminal && own.box.contains(x, y) && paleStrokeAt(x, y);
            if (besideOwn || paleStroke)
                result.scanLine(y - area.top())[x - area.left()] = m_ink.constScanLine(y)[x];
        }
    }
    return result;
}
