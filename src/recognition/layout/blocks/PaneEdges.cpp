#include "PaneEdges.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/layout/rows/Rows.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An edge differs this much in a channel from what lies this many pixels either side of it;
// its pixels are closer than the third to each other, and it is no wider than the fourth (a
// line), or than the fifth (the bar of a pane's handle, between a file manager's side pane and
// its list).
constexpr int edgeContrast = 16;
constexpr int edgeReach = 3;
constexpr int sameColour = 8;
constexpr int widest = 2;
constexpr int widestBar = 6;
// The backgrounds either side of an edge differ less than this in every channel.
constexpr int shade = 32;
// An edge runs down at least this many rows of text, broken for a pixel or two at most where
// something touches it.
constexpr int edgeRows = 5;
constexpr int breaks = 2;
// Panes whose rows lie level: one has at least this many rows past the other's end.
constexpr int pastTheEnd = 2;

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
    // Panes on one background, or nearly (a side bar a shade darker than the list beside it, a
    // list whose rows are shaded in turn): not the border of a window over another, nor of a
    // dialog over a page.
    const int far = std::max(2 * edgeReach, usualRow / 2);
    // The background of a side is the most common colour down it: the icons of a list's rows
    // beside the edge hide it on many of its pixels.
    const auto background = [&](int x, int top, int bottom) {
        std::vector<QRgb> colours;
        colours.reserve(size_t(bottom - top + 1));
        for (int y = top; y <= bottom; ++y)
            colours.push_back(ink.colourAt(x, y) & RGB_MASK);
        std::sort(colours.begin(), colours.end());
        QRgb common = colours.front();
        size_t most = 0;
        for (size_t start = 0, end = 0; start < colours.size(); start = end) {
            while (end < colours.size() && colours[end] == colours[start])
                ++end;
            if (end - start > most) {
                most = end - start;
                common = colours[start];
            }
        }
        return common;
    };
    const auto oneBackground = [&](int x, int top, int bottom) {
        return x >= far && x + far < width
            && PixelPass::colourDifference(background(x - far, top, bottom),
                                           background(x + far, top, bottom))
            < shade;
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
                return at >= 0 && at < width
                    && PixelPass::colourDifference(ink.colourAt(at, y), colour) >= edgeContrast;
            };
            const auto same = [&](int at) {
                return at >= 0 && at < width
                    && PixelPass::colourDifference(ink.colourAt(at, y), colour) < sameColour;
            };
            // The pixel is of a line or a bar: of one colour with its neighbours for a few
            // pixels across, apart from what lies beyond them on both sides. A line goes on
            // where it stands apart on one side only (beside a list's row shaded about as dark
            // as the bar of a pane's handle).
            bool line = false;
            bool oneSide = false;
            if (apart(x - edgeReach) || apart(x + edgeReach)) {
                int left = x;
                int right = x;
                while (left > x - widestBar && same(left - 1))
                    --left;
                while (right < x + widestBar && same(right + 1))
                    ++right;
                if (right - left < widestBar) {
                    const bool before = apart(left - edgeReach);
                    const bool after = apart(right + edgeReach);
                    line = before && after;
                    oneSide = before || after;
                }
            }
            Run &run = runs[size_t(x)];
            const bool goesOn = run.start >= 0
                && PixelPass::colourDifference(colour, run.colour) < sameColour
                && (oneSide || y - run.last <= breaks);
            if (goesOn) {
                run.last = oneSide ? y : run.last;
                continue;
            }
            finish(x, run);
            run = line ? Run {y, colour, y} : Run {};
        }
    }
    for (int x = 0; x < width; ++x)
        finish(x, runs[size_t(x)]);
    // A line two pixels wide, or a bar, is one edge; so are the pieces of a handle's bar above
    // and below its grip (a few dots across the bar, a row or two high).
    std::sort(lines.begin(), lines.end(), [](const QRect &a, const QRect &b) {
        return std::pair(a.left(), a.top()) < std::pair(b.left(), b.top());
    });
    std::vector<QRect> edges;
    for (const QRect &line : lines) {
        const auto twin = std::find_if(edges.begin(), edges.end(), [&](const QRect &edge) {
            return line.left() - edge.right() <= widestBar
                && sharedHeight(edge, line) > -2 * usualRow;
        });
        if (twin == edges.end()) {
            edges.push_back(line);
        } else if (sharedHeight(*twin, line) <= 0) {
            twin->setTop(std::min(twin->top(), line.top()));
            twin->setBottom(std::max(twin->bottom(), line.bottom()));
        } else if (line.height() > twin->height()) {
            *twin = line;
        }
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
        // A side bar's places may lie level with the rows of the list beside it, but one pane
        // goes on for rows past the other's end, where the columns of a table end together.
        const auto beyond = [](const std::vector<QRect> &side, const std::vector<QRect> &other) {
            const auto [first, last] = std::minmax_element(
                other.begin(), other.end(),
                [](const QRect &a, const QRect &b) { return a.center().y() < b.center().y(); });
            return std::count_if(side.begin(), side.end(), [&](const QRect &band) {
                return band.top() > last->bottom() || band.bottom() < first->top();
            });
        };
        if (size_t(alongside) * 2 < fewer.size() || beyond(left, right) >= pastTheEnd
            || beyond(right, left) >= pastTheEnd)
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

void reachTitles(std::vector<QRect> &edges, const std::vector<Row> &rows,
                 const std::vector<bool> &tableRow)
{
    for (QRect &edge : edges) {
        for (size_t index = 0; index < rows.size(); ++index) {
            const QRect &band = rows[index].band;
            const int above = edge.top() - band.bottom() - 1;
            if (tableRow[index] && above >= 0 && above <= band.height()
                && (band.left() > edge.left() || band.right() < edge.left()))
                edge.setTop(std::min(edge.top(), band.top()));
        }
    }
}

} // namespace PaneEdges
