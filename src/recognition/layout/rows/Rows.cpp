#include "Rows.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

// The top strokes of small characters lie at most this many pixels above the rest of them.
constexpr int strokeGap = 1;
// A gap between words at least this many twentieths of the row's height wide is wider than a
// space between words.
constexpr int columnGap = 9;

// The top strokes of small characters (the dot and bar of 言, 文, 设) lie apart from the rest of
// them across a pale line of smoothing: specks, or a row of their own. A row just above another,
// each of its marks over one of the other's, joins it where the two are no taller together than
// the usual letters (two lines of text are); the lowest rows first, so that strokes stacked one
// above the other join one by one.
void takeInTopStrokes(std::vector<Row> &rows, int usual)
{
    std::vector<size_t> lowestFirst(rows.size());
    std::iota(lowestFirst.begin(), lowestFirst.end(), 0);
    std::sort(lowestFirst.begin(), lowestFirst.end(), [&rows](size_t a, size_t b) {
        return rows[a].band.bottom() > rows[b].band.bottom();
    });
    // The strokes of a row over a mark of another row, and the bounds of them.
    const auto over = [](const Row &strokes, const Row &row) {
        std::pair<std::vector<Mark>, QRect> found;
        for (const Mark &stroke : strokes.marks) {
            if (std::any_of(row.marks.begin(), row.marks.end(), [&stroke](const Mark &mark) {
                    return stroke.box.left() <= mark.box.right()
                        && mark.box.left() <= stroke.box.right();
                })) {
                found.first.push_back(stroke);
                found.second |= stroke.box;
            }
        }
        return found;
    };
    // A line of larger print (up to twice the usual letters' height, not a picture) takes in
    // strokes a third of its own height above it.
    const auto tallest = [usual](const Row &row) {
        const int own = row.band.height();
        return own <= 2 * usual ? std::max(usual, own + own / 3) : usual;
    };
    for (const size_t index : lowestFirst) {
        Row &strokes = rows[index];
        Row *below = nullptr;
        std::pair<std::vector<Mark>, QRect> joining;
        for (Row &row : rows) {
            if (&row == &strokes || row.marks.empty() || strokes.marks.empty()
                || row.area != strokes.area)
                continue;
            std::pair<std::vector<Mark>, QRect> found = over(strokes, row);
            const QRect &band = found.second;
            if (found.first.empty() || row.band.top() <= band.top()
                || row.band.bottom() <= band.bottom()
                || row.band.top() - band.bottom() - 1 > strokeGap
                || row.band.bottom() - band.top() + 1 > tallest(row))
                continue;
            if (!below || row.band.top() < below->band.top()) {
                below = &row;
                joining = std::move(found);
            }
        }
        if (!below)
            continue;
        below->band = below->band.united(joining.second);
        below->marks.insert(below->marks.end(), joining.first.begin(), joining.first.end());
        // The strokes over no mark of the row below (of a pane beside it) stay a row of their
        // own.
        std::erase_if(strokes.marks, [&joining](const Mark &stroke) {
            return std::any_of(
                joining.first.begin(), joining.first.end(),
                [&stroke](const Mark &joined) { return joined.number == stroke.number; });
        });
        strokes.band = QRect();
        for (const Mark &stroke : strokes.marks)
            strokes.band |= stroke.box;
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
}

// How far across a box lies from the nearest of a row's marks: 0 over one of them.
int distanceAcross(const Row &row, const QRect &box)
{
    int nearest = INT32_MAX;
    for (const Mark &mark : row.marks)
        nearest = std::min(
            nearest, std::max({0, mark.box.left() - box.right(), box.left() - mark.box.right()}));
    return nearest;
}

} // namespace

namespace Rows {

std::vector<Row> of(std::vector<Mark> marks, int usual)
{
    std::sort(marks.begin(), marks.end(),
              [](const Mark &a, const Mark &b) { return a.box.height() > b.box.height(); });
    std::vector<Row> rows;
    std::vector<Row> specks;
    for (const Mark &mark : marks) {
        Row *best = nullptr;
        int bestShared = 0;
        int bestDistance = 0;
        for (Row &row : rows) {
            if (row.area != mark.area)
                continue;
            const int shared = sharedHeight(row.band, mark.box);
            if (shared * 2 < std::min(row.band.height(), mark.box.height()) || shared < bestShared)
                continue;
            // Of two rows it lies on as much, a mark (a full stop on the line between a side
            // bar's row and a list's) is of the one whose letters stand nearest to it.
            const int distance = distanceAcross(row, mark.box);
            if (shared > bestShared || distance < bestDistance) {
                best = &row;
                bestShared = shared;
                bestDistance = distance;
            }
        }
        // An underscore lies below the letters of a row without descenders; it is about as wide
        // as a letter (the dot of an i just above the next row is not).
        if (!best && mark.box.height() * 6 <= usual && mark.box.width() >= 2 * mark.box.height()
            && mark.box.width() * 3 >= usual) {
            for (Row &row : rows) {
                const int below = mark.box.top() - row.band.bottom();
                if (row.area == mark.area && below > 0 && below * 3 <= row.band.height()
                    && row.band.left() <= mark.box.left() && mark.box.right() <= row.band.right())
                    best = &row;
            }
        }
        // The dot of an i or a j over a row of letters no taller than an x lies above the row,
        // over the letter and closer to it than half the row's height; it is no wider than a
        // stroke (a piece of a box's edge is).
        if (!best && isSpeck(mark, usual) && mark.box.width() * 3 <= usual) {
            for (Row &row : rows) {
                const int above = row.band.top() - mark.box.bottom() - 1;
                if (row.area == mark.area && above >= 0 && above * 2 <= row.band.height()
                    && std::any_of(row.marks.begin(), row.marks.end(), [&mark](const Mark &letter) {
                           return letter.box.left() <= mark.box.left()
                               && mark.box.right() <= letter.box.right();
                       }))
                    best = &row;
            }
        }
        if (!best && isSpeck(mark, usual)) {
            specks.push_back({mark.area, mark.box, {mark}, {}});
            continue;
        }
        if (!best) {
            rows.push_back({mark.area, mark.box, {}, {}});
            best = &rows.back();
        }
        best->band = best->band.united(mark.box);
        best->marks.push_back(mark);
    }
    // A speck beside no row is a row of its own while the top strokes join their rows.
    rows.insert(rows.end(), specks.begin(), specks.end());
    takeInTopStrokes(rows, usual);
    for (Row &row : rows)
        std::sort(row.marks.begin(), row.marks.end(),
                  [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
    return rows;
}

void findGaps(Row &row)
{
    const int height = row.band.height();
    struct Space
    {
        std::pair<int, int> gap;
        bool afterStop = false;
    };
    std::vector<Space> spaces;
    int reach = row.marks.front().box.right();
    // Whether the marks ending at reach all lie below the row's middle (a stop, a comma).
    bool low = false;
    for (const Mark &mark : row.marks) {
        const bool markLow = mark.box.top() > row.band.center().y();
        if (mark.box.left() > reach + 1 && (mark.box.left() - reach - 1) * 5 >= height)
            spaces.push_back({{reach + 1, mark.box.left() - 1}, low});
        if (mark.box.right() > reach)
            low = markLow;
        else if (mark.box.right() == reach)
            low = low && markLow;
        reach = std::max(reach, mark.box.right());
    }
    for (size_t index = 0; index < spaces.size(); ++index) {
        const int width = widthOf(spaces[index].gap);
        // The usual space of the row's other gaps.
        std::vector<int> others;
        for (size_t other = 0; other < spaces.size(); ++other) {
            if (other != index)
                others.push_back(widthOf(spaces[other].gap));
        }
        const auto middle = others.begin() + std::ptrdiff_t(others.size() / 2);
        std::nth_element(others.begin(), middle, others.end());
        if (width >= height
            || (!spaces[index].afterStop && width * 20 >= columnGap * height
                && (others.empty() || width * 2 >= *middle * 3)))
            row.gaps.push_back(spaces[index].gap);
    }
}

int usualHeight(const std::vector<Row> &rows, int usual)
{
    std::vector<int> heights;
    for (const Row &row : rows) {
        if (row.marks.size() >= 3)
            heights.push_back(row.band.height());
    }
    if (heights.empty())
        return usual;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                     heights.end());
    return heights[heights.size() / 2];
}

std::optional<std::size_t> next(const std::vector<Row> &rows, std::size_t from, int step)
{
    const Row &row = rows[from];
    for (std::ptrdiff_t i = std::ptrdiff_t(from) + step; i >= 0 && i < std::ptrdiff_t(rows.size());
         i += step) {
        const Row &other = rows[size_t(i)];
        if (other.area != row.area || sharedHeight(other.band, row.band) > 0)
            continue;
        const int apart = step > 0 ? other.band.top() - row.band.bottom()
                                   : row.band.top() - other.band.bottom();
        if (apart > 2 * row.band.height())
            return std::nullopt;
        return size_t(i);
    }
    return std::nullopt;
}

} // namespace Rows
