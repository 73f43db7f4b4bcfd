#include "PaneEdges.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/layout/rows/Rows.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An edge differs this much in a channel from what lies this many pixels either side of it;
// its pixels are closer than the third to each other, and it is no wider than the fourth.
constexpr int edgeContrast = 16;
constexpr int edgeReach = 3;
constexpr int sameColour = 8;
constexpr int widest = 2;
// An edge runs down at least this many rows of text, broken for a pixel or two at most where
// something touches it.
constexpr int edgeRows = 5;
constexpr int breaks = 2;

// The marks of the row on either side of x, by their bounds; empty when there are none.
std::pair<QRect, QRect> sidesOf(const Row &row, int x)
{
    QRect left;
    QRect right;
    for (const Mark &mark : row.marks) {
        if (mark.box.right() < x)
            left |= mark.box;
        else if (mark.box.left() > x)
            right |= mark.box;
    }
    return {left, right};
}

bool across(const Row &row, const QRect &edge)
{
    const int middle = row.band.center().y();
    return middle >= edge.top() && middle <= edge.bottom();
}

} // namespace

namespace PaneEdges {

std::vector<QRect> of(const InkImage &ink, int usualRow, const std::function<bool()> &stop)
{
    const int width = ink.pixels().width();
    const int height = ink.pixels().height();
    const int shortest = edgeRows * usualRow;
    std::vector<QRect> lines;
    if (width <= 2 * edgeReach || height < shortest)
        return lines;
    // Per column, the run of the line down it so far: where it started, its colour, and the
    // last pixel that stood apart from both sides.
    struct Run
    {
        int start = -1;
        QRgb colour = 0;
        int last = -1;
    };
    std::vector<Run> runs(static_cast<size_t>(width));
    // Panes on one background, or nearly (a side bar a shade darker than the list beside it):
    // not the border of a window over another, nor of a dialog over a page.
    const int far = std::max(2 * edgeReach, usualRow / 2);
    const auto oneBackground = [&](int x, int top, int bottom) {
        if (x < far || x + far >= width)
            return false;
        int alike = 0;
        for (int y = top; y <= bottom; ++y)
            alike += PixelPass::colourDifference(ink.colourAt(x - far, y), ink.colourAt(x + far, y))
                < sameColour;
        return alike * 2 >= bottom - top + 1;
    };
    const auto finish = [&](int x, const Run &run) {
        if (run.start >= 0 && run.last - run.start + 1 >= shortest
            && oneBackground(x, run.start, run.last))
            lines.emplace_back(x, run.start, 1, run.last - run.start + 1);
    };
    for (int y = 0; y < height; ++y) {
        if (PixelPass::stopsAt(y, stop))
            return {};
        for (int x = edgeReach; x < width - edgeReach; ++x) {
            const QRgb colour = ink.colourAt(x, y);
            const auto apart = [&](int at) {
                return PixelPass::colourDifference(ink.colourAt(at, y), colour) >= edgeContrast;
            };
            bool line = apart(x - edgeReach) && apart(x + edgeReach);
            if (line) {
                int alike = 0;
                for (int at = x - widest; at <= x + widest; ++at)
                    alike += PixelPass::colourDifference(ink.colourAt(at, y), colour) < sameColour;
                line = alike <= widest;
            }
            Run &run = runs[size_t(x)];
            const bool goesOn = run.start >= 0
                && PixelPass::colourDifference(colour, run.colour) < sameColour
                && (line || y - run.last <= breaks);
            if (goesOn) {
                run.last = line ? y : run.last;
                continue;
            }
            finish(x, run);
            run = line ? Run {y, colour, y} : Run {};
        }
    }
    for (int x = 0; x < width; ++x)
        finish(x, runs[size_t(x)]);
    // A line two pixels wide is one edge.
    std::sort(lines.begin(), lines.end(), [](const QRect &a, const QRect &b) {
        return std::pair(a.left(), a.top()) < std::pair(b.left(), b.top());
    });
    std::vector<QRect> edges;
    for (const QRect &line : lines) {
        const auto twin = std::find_if(edges.begin(), edges.end(), [&](const QRect &edge) {
            return line.left() - edge.right() <= widest && sharedHeight(edge, line) > 0;
        });
        if (twin == edges.end())
            edges.push_back(line);
        else if (line.height() > twin->height())
            *twin = line;
    }
    return edges;
}

std::vector<QRect> parting(const std::vector<QRect> &lines, const std::vector<Row> &rows)
{
    std::vector<QRect> edges;
    for (const QRect &line : lines) {
        const int x = line.left();
        std::vector<QRect> left;
        std::vector<QRect> right;
        bool crossed = false;
        for (const Row &row : rows) {
            if (!across(row, line))
                continue;
            // (Pieces of the edge itself, where something touches it, are no text across it.)
            crossed
                = crossed || std::any_of(row.marks.begin(), row.marks.end(), [x](const Mark &m) {
                      return m.box.left() <= x && x <= m.box.right() && m.box.width() > 2 * widest;
                  });
            const auto [before, after] = sidesOf(row, x);
            if (!before.isEmpty())
                left.push_back(before);
            if (!after.isEmpty())
                right.push_back(after);
        }
        if (crossed || left.empty() || right.empty())
            continue;
        // The cells of a table's row lie on one height; the rows of two panes hardly ever.
        const auto level = [](const QRect &a, const QRect &b) {
            const int near = std::max(2, std::min(a.height(), b.height()) / 4);
            return std::abs(a.center().y() - b.center().y()) <= near;
        };
        const auto fewer = left.size() <= right.size() ? left : right;
        const auto more = left.size() <= right.size() ? right : left;
        const auto alongside = std::count_if(fewer.begin(), fewer.end(), [&](const QRect &band) {
            return std::any_of(more.begin(), more.end(),
                               [&](const QRect &other) { return level(band, other); });
        });
        if (size_t(alongside) * 2 < fewer.size())
            edges.push_back(line);
    }
    return edges;
}

void split(std::vector<Row> &rows, const std::vector<QRect> &edges)
{
    // Pieces of an edge, where something touches it, are no letters.
    for (Row &row : rows) {
        for (const QRect &edge : edges) {
            const auto piece = [&](const Mark &m) {
                return m.box.left() <= edge.left() && edge.left() <= m.box.right()
                    && m.box.width() <= 2 * widest;
            };
            if (!across(row, edge) || std::erase_if(row.marks, piece) == 0)
                continue;
            row.band = QRect();
            for (const Mark &mark : row.marks)
                row.band |= mark.box;
        }
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
    // Halves split off at the end are split again at the edges further right.
    for (size_t index = 0; index < rows.size(); ++index) {
        for (const QRect &edge : edges) {
            const int x = edge.left();
            if (!across(rows[index], edge))
                continue;
            const auto [before, after] = sidesOf(rows[index], x);
            if (before.isEmpty() || after.isEmpty())
                continue;
            Row &row = rows[index];
            Row right;
            right.area = row.area;
            const auto onRight = [x](const QRect &box) { return box.center().x() >= x; };
            for (const Mark &mark : row.marks) {
                if (onRight(mark.box))
                    right.marks.push_back(mark);
            }
            std::erase_if(row.marks, [&](const Mark &mark) { return onRight(mark.box); });
            for (const QRect &box : row.checkBoxes) {
                if (onRight(box))
                    right.checkBoxes.push_back(box);
            }
            std::erase_if(row.checkBoxes, onRight);
            for (Row *half : {&row, &right}) {
                half->band = QRect();
                for (const Mark &mark : half->marks)
                    half->band |= mark.box;
                half->gaps.clear();
                Rows::findGaps(*half);
            }
            rows.push_back(std::move(right));
        }
    }
}

} // namespace PaneEdges
