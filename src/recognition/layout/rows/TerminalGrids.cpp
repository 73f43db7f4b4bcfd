#include "TerminalGrids.h"

#include <algorithm>
#include <cstdlib>

namespace {

// This many distances between neighbouring letters tell a terminal's grid from proportional text
// even when a fifth of them are off it.
constexpr size_t manyDistances = 100;

} // namespace

namespace TerminalGrids {

std::unordered_map<std::int32_t, CellGrid> of(const std::vector<Row> &rows, int usual)
{
    std::unordered_map<std::int32_t, std::vector<int>> distances;
    // The width of the wider of the two marks of each distance, in half pixels.
    std::unordered_map<std::int32_t, std::vector<int>> widths;
    std::unordered_map<std::int32_t, std::vector<int>> centres;
    for (const Row &row : rows) {
        std::vector<int> &found = distances[row.area];
        if (specksOnly(row, usual))
            continue;
        for (size_t i = 1; i < row.marks.size(); ++i) {
            const QRect &a = row.marks[i - 1].box;
            const QRect &b = row.marks[i].box;
            // Letters of one word, each a mark of its own and of about the same height.
            if (b.left() - a.right() > row.band.height() / 2 || a.bottom() < row.band.center().y()
                || b.bottom() < row.band.center().y())
                continue;
            found.push_back((b.left() + b.right()) - (a.left() + a.right()));
            widths[row.area].push_back(2 * std::max(a.width(), b.width()));
            centres[row.area].push_back(b.left() + b.right());
        }
    }
    const auto commonest = [](const auto &counts) {
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto &a, const auto &b) { return a.second < b.second; })
            ->first;
    };
    std::unordered_map<std::int32_t, CellGrid> grids;
    for (auto &[area, found] : distances) {
        CellGrid &grid = grids[area];
        if (found.size() < 20)
            continue;
        // The pitch: the commonest distance.
        std::unordered_map<int, int> counts;
        for (const int distance : found)
            ++counts[distance];
        const int pitch = commonest(counts);
        if (pitch < 6)
            continue;
        // Letters narrower than their cell sit in it a pixel off now and then, and at twice the
        // scale two pixels (distances here are doubled).
        const int slack = std::max(2, pitch / 8);
        // Parts of one letter less than half a cell apart (a thin font's strokes that its
        // smoothing leaves apart, the dot of an i over its stem) tell nothing of the grid, nor do
        // the strokes of a double-width character (a Chinese one), whose parts lie where its
        // shape puts them within its two cells: a mark wider than a cell is one.
        const std::vector<int> &wider = widths[area];
        const auto tells = [&](std::size_t i) {
            return std::abs(found[i]) * 2 >= pitch && wider[i] <= pitch + slack;
        };
        qsizetype cells = 0;
        qsizetype onGrid = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (!tells(i))
                continue;
            const int off = found[i] % pitch;
            ++cells;
            onGrid += std::min(off, pitch - off) <= slack ? 1 : 0;
        }
        // Many distances show the grid through that, few must show it nearly everywhere.
        const qsizetype share = cells >= qsizetype(manyDistances) ? 8 : 9;
        if (cells < 20 || onGrid * 10 < cells * share)
            continue;
        std::unordered_map<int, int> phases;
        for (const int centre : centres[area])
            ++phases[centre % pitch];
        grid = {pitch, commonest(phases)};
    }
    return grids;
}

void joinSpecks(std::vector<Row> &rows, const std::unordered_map<std::int32_t, bool> &monospaced,
                int usual)
{
    std::unordered_map<std::int32_t, std::vector<Row *>> terminals;
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            terminals[row.area].push_back(&row);
    }
    for (auto &[area, own] : terminals) {
        std::sort(own.begin(), own.end(),
                  [](const Row *a, const Row *b) { return a->band.top() < b->band.top(); });
        std::unordered_map<int, int> distances;
        const Row *previous = nullptr;
        for (const Row *row : own) {
            if (row->marks.size() < 3 || specksOnly(*row, usual))
                continue;
            if (previous)
                ++distances[row->band.top() - previous->band.top()];
            previous = row;
        }
        if (distances.empty())
            continue;
        const int pitch
            = std::max_element(distances.begin(), distances.end(),
                               [](const auto &a, const auto &b) { return a.second < b.second; })
                  ->first;
        if (pitch < usual)
            continue;
        for (size_t i = 0; i < own.size(); ++i) {
            Row &specks = *own[i];
            if (specks.marks.empty() || !specksOnly(specks, usual))
                continue;
            Row *into = nullptr;
            for (const int step : {-1, 1}) {
                for (std::ptrdiff_t j = std::ptrdiff_t(i) + step;
                     j >= 0 && j < std::ptrdiff_t(own.size()); j += step) {
                    Row &other = *own[size_t(j)];
                    if (other.marks.empty())
                        continue;
                    const int together = (other.band | specks.band).height();
                    if (together < pitch
                        && (!into || together < (into->band | specks.band).height()))
                        into = &other;
                    break;
                }
            }
            if (!into)
                continue;
            into->band |= specks.band;
            into->marks.insert(into->marks.end(), specks.marks.begin(), specks.marks.end());
            std::sort(into->marks.begin(), into->marks.end(),
                      [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
            specks.marks.clear();
        }
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
}

void alignTextHeights(QList<TextLayout::Line> &lines)
{
    using Line = TextLayout::Line;
    std::unordered_map<std::int32_t, std::vector<int>> terminalHeights;
    for (const Line &line : std::as_const(lines)) {
        if (line.terminal)
            terminalHeights[line.area].push_back(line.textHeight);
    }
    for (auto &[area, heights] : terminalHeights) {
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                         heights.end());
        heights.assign(1, heights[heights.size() / 2]);
    }
    for (Line &line : lines) {
        if (line.terminal)
            line.textHeight = terminalHeights.at(line.area).front();
    }
}

} // namespace TerminalGrids
