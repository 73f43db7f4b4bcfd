#include "Tables.h"

#include "Dividers.h"
#include "Rows.h"

#include <algorithm>
#include <optional>

namespace Tables {

std::vector<bool> join(std::vector<Row> &rows, const InkImage &ink,
                       const std::unordered_map<std::int32_t, bool> &monospaced,
                       const std::unordered_map<std::int32_t, Enclosing> &enclosing,
                       const std::vector<QRect> &paneEdges)
{
    const auto enclosingOfArea
        = [&enclosing](std::int32_t area) { return Windows::of(enclosing, area); };
    std::vector<std::vector<size_t>> cellRows;
    {
        // Whether a thin line down the gap between the two rows parts them, with nothing else
        // between them but other rows' text, thin lines and backgrounds.
        const auto partedByLine = [&](const Row &one, const Row &other) {
            const Row &left = one.band.left() < other.band.left() ? one : other;
            const Row &right = &left == &one ? other : one;
            const QRect band = left.band | right.band;
            const std::pair<int, int> gap {left.band.right() + 1, right.band.left() - 1};
            if (!Dividers::in(ink, band, gap))
                return false;
            std::vector<std::pair<int, int>> words;
            for (const Row &between : rows) {
                if (sharedHeight(between.band, band) > 0)
                    words.emplace_back(between.band.left(), between.band.right());
            }
            return Dividers::onlyLinesIn(ink, band, gap, words);
        };
        std::vector<bool> taken(rows.size(), false);
        for (size_t index = 0; index < rows.size(); ++index) {
            if (taken[index])
                continue;
            std::vector<size_t> members {index};
            const Row &row = rows[index];
            for (size_t other = index + 1;
                 other < rows.size() && rows[other].band.top() <= row.band.bottom(); ++other) {
                const Row &beside = rows[other];
                const bool apart = std::all_of(members.begin(), members.end(), [&](size_t m) {
                    return rows[m].area != beside.area
                        && (beside.band.left() > rows[m].band.right()
                            || beside.band.right() < rows[m].band.left());
                });
                const bool paneEdgeBetween
                    = std::any_of(paneEdges.begin(), paneEdges.end(), [&](const QRect &edge) {
                          return sharedHeight(edge, beside.band) > 0
                              && (edge.left() < beside.band.left())
                              != (edge.left() < row.band.left());
                      });
                if (taken[other] || !apart || paneEdgeBetween || monospaced.at(beside.area)
                    || monospaced.at(row.area))
                    continue;
                const size_t nearest
                    = *std::min_element(members.begin(), members.end(), [&](size_t a, size_t b) {
                          const auto distance = [&](size_t m) {
                              return std::max(rows[m].band.left() - beside.band.right(),
                                              beside.band.left() - rows[m].band.right());
                          };
                          return distance(a) < distance(b);
                      });
                if ((enclosingOfArea(beside.area) == enclosingOfArea(row.area)
                     || partedByLine(rows[nearest], beside))
                    && sharedHeight(beside.band, row.band) * 2
                        >= std::min(beside.band.height(), row.band.height())) {
                    members.push_back(other);
                    taken[other] = true;
                }
            }
            std::sort(members.begin(), members.end(), [&rows](size_t a, size_t b) {
                return rows[a].band.left() < rows[b].band.left();
            });
            cellRows.push_back(members);
        }
    }
    const auto bandOf = [&rows](const std::vector<size_t> &members) {
        QRect band;
        for (const size_t member : members)
            band |= rows[member].band;
        return band;
    };
    // A row of cells across the edge of a pane (a side bar's title beside a list's column titles,
    // parted by the line between the panes) is of two rows when the rows just below it keep
    // apart across that line, one row of cells ending before it and another starting after it,
    // none across it (a bordered table's rows below its titles run across its lines).
    const auto apartBelow = [&](size_t index, int line) {
        const QRect band = bandOf(cellRows[index]);
        bool before = false;
        bool after = false;
        for (size_t other = index + 1; other < cellRows.size(); ++other) {
            const QRect below = bandOf(cellRows[other]);
            if (below.top() > band.bottom() + 2 * band.height())
                break;
            if (below.top() <= band.bottom() || below.right() < band.left()
                || below.left() > band.right())
                continue;
            if (below.left() < line && below.right() > line)
                return false;
            before = before || below.right() < line;
            after = after || below.left() > line;
        }
        return before && after;
    };
    for (size_t index = 0; index < cellRows.size(); ++index) {
        std::vector<size_t> &members = cellRows[index];
        for (size_t m = 1; m < members.size(); ++m) {
            const Row &left = rows[members[m - 1]];
            const Row &right = rows[members[m]];
            const std::optional<int> line = Dividers::in(
                ink, left.band | right.band, {left.band.right() + 1, right.band.left() - 1});
            if (!line || !apartBelow(index, *line))
                continue;
            std::vector<size_t> rest(members.begin() + std::ptrdiff_t(m), members.end());
            members.resize(m);
            cellRows.insert(cellRows.begin() + std::ptrdiff_t(index) + 1, std::move(rest));
            break;
        }
    }
    const auto startsOf = [&rows](const std::vector<size_t> &members) {
        std::vector<int> starts;
        for (const size_t member : members) {
            const std::vector<int> own = cellStarts(rows[member]);
            starts.insert(starts.end(), own.begin(), own.end());
        }
        return starts;
    };
    // The rows of cells near one (just above or below, over its width), and how many of its
    // cells start where theirs do: within a quarter of the row's height, and three pixels at
    // least (a header's padding differs by a pixel or three).
    const auto nearCellRowsOn = [&](size_t index, int step) {
        std::vector<size_t> near;
        const QRect band = bandOf(cellRows[index]);
        for (std::ptrdiff_t i = std::ptrdiff_t(index) + step;
             i >= 0 && i < std::ptrdiff_t(cellRows.size()) && near.size() < columnRows; i += step) {
            const QRect other = bandOf(cellRows[size_t(i)]);
            if (sharedHeight(other, band) > 0 || other.right() < band.left()
                || other.left() > band.right())
                continue;
            const int apart = step > 0 ? other.top() - band.bottom() : band.top() - other.bottom();
            if (apart > 2 * band.height())
                break;
            near.push_back(size_t(i));
        }
        return near;
    };
    const auto nearCellRows = [&](size_t index) {
        std::vector<size_t> near = nearCellRowsOn(index, -1);
        const std::vector<size_t> below = nearCellRowsOn(index, 1);
        near.insert(near.end(), below.begin(), below.end());
        return near;
    };
    const auto sharedStarts = [&](size_t index, size_t other) {
        const std::vector<int> own = startsOf(cellRows[index]);
        const std::vector<int> theirs = startsOf(cellRows[other]);
        const int near = std::max(3, bandOf(cellRows[index]).height() / 4);
        return size_t(std::count_if(own.begin(), own.end(), [&theirs, near](int start) {
            return std::any_of(theirs.begin(), theirs.end(),
                               [&](int their) { return std::abs(their - start) <= near; });
        }));
    };
    // Whether a gap of a row of cells holds the start of a field's box (Dividers::boxEdgesIn).
    const auto fieldEdgeIn = [&](size_t index) {
        const QRect band = bandOf(cellRows[index]);
        std::vector<std::pair<int, int>> gaps;
        for (const size_t member : cellRows[index])
            gaps.insert(gaps.end(), rows[member].gaps.begin(), rows[member].gaps.end());
        for (size_t m = 1; m < cellRows[index].size(); ++m)
            gaps.emplace_back(rows[cellRows[index][m - 1]].band.right() + 1,
                              rows[cellRows[index][m]].band.left() - 1);
        return std::any_of(gaps.begin(), gaps.end(), [&](const std::pair<int, int> &gap) {
            return widthOf(gap) >= band.height() && Dividers::boxEdgesIn(ink, band, gap).starting;
        });
    };
    std::vector<bool> table(cellRows.size(), false);
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (startsOf(cellRows[index]).size() < 3
            || monospaced.at(rows[cellRows[index].front()].area) || fieldEdgeIn(index))
            continue;
        for (const size_t other : nearCellRows(index))
            table[index] = table[index] || sharedStarts(index, other) >= 3;
    }
    // A row of two cells on one background inside a panel (a list's box; no field's box around
    // either cell, as around a form's values, and not the window's own background, as a form's
    // labels and plain values lie on) is a list's of two columns when two rows of cells near it,
    // each closer to the next than the letters are high as a list's rows are, hold two cells
    // on one background in a panel too, starting where its own do.
    const auto twoCellsInAList = [&](size_t index) {
        const std::vector<size_t> &members = cellRows[index];
        const std::int32_t area = rows[members.front()].area;
        return startsOf(members).size() == 2 && enclosingOfArea(area).second >= 0
            && std::all_of(members.begin(), members.end(),
                           [&](size_t m) { return rows[m].area == area; });
    };
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (table[index] || !twoCellsInAList(index)
            || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        const QRect band = bandOf(cellRows[index]);
        const std::vector<size_t> near = nearCellRows(index);
        table[index] = std::count_if(near.begin(), near.end(),
                                     [&](size_t other) {
                                         const QRect theirs = bandOf(cellRows[other]);
                                         const int between = std::max(theirs.top() - band.bottom(),
                                                                      band.top() - theirs.bottom())
                                             - 1;
                                         return twoCellsInAList(other)
                                             && sharedStarts(index, other) == 2
                                             && between < std::min(band.height(), theirs.height());
                                     })
            >= 2;
    }
    // The thin lines down a row of cells that part each of its cells from the next (the borders
    // of a table's column titles), left to right; none when a cell is not parted by one. A gap
    // narrower than the row is high holding none is a space between the words of one title
    // ("Date Modified").
    const auto columnLines = [&](size_t index) -> std::optional<std::vector<int>> {
        const std::vector<size_t> &members = cellRows[index];
        const QRect band = bandOf(members);
        std::vector<std::pair<int, int>> gaps;
        for (size_t m = 0; m < members.size(); ++m) {
            const Row &member = rows[members[m]];
            if (!member.checkBoxes.empty())
                return std::nullopt;
            gaps.insert(gaps.end(), member.gaps.begin(), member.gaps.end());
            if (m + 1 < members.size())
                gaps.emplace_back(member.band.right() + 1, rows[members[m + 1]].band.left() - 1);
        }
        std::vector<int> lines;
        for (const auto &gap : gaps) {
            const std::optional<int> line = Dividers::in(ink, band, gap);
            if (line)
                lines.push_back(*line);
            else if (widthOf(gap) >= band.height())
                return std::nullopt;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Whether the columns between the lines parting a row's cells (its column titles) hold the
    // cells of the other row, the first column one of them and another column one at least: a
    // column's title lies over its column, whether its cells start where it does or lie in its
    // middle (check boxes under a title wider than them), a list's rows may leave columns
    // empty (folders, without a size or a type), and a cell may hold a gap of its own (a date
    // whose month is written in Chinese). The titles are of the size of the cells' text (not
    // the buttons of a bar above the list, framed by its edges).
    const auto overColumns = [&](size_t index, size_t other) {
        const int height = bandOf(cellRows[index]).height();
        const int cellHeight = bandOf(cellRows[other]).height();
        if (2 * height > 3 * cellHeight || 2 * cellHeight > 3 * height)
            return false;
        const std::optional<std::vector<int>> lines = columnLines(index);
        if (!lines || lines->empty())
            return false;
        std::vector<int> held(lines->size() + 1, 0);
        for (const int start : startsOf(cellRows[other]))
            ++held[size_t(std::upper_bound(lines->begin(), lines->end(), start) - lines->begin())];
        return held.front() == 1
            && std::count_if(held.begin(), held.end(), [](int cells) { return cells > 0; }) >= 2;
    };
    // A row of cells parted by thin lines is a bordered table's (of two columns, too) when a row
    // near it holds as many cells, starting where its own do, parted by lines in the same places.
    const auto sameColumns = [&](size_t index, size_t other) {
        const size_t starts = startsOf(cellRows[index]).size();
        if (startsOf(cellRows[other]).size() != starts || sharedStarts(index, other) != starts)
            return false;
        const std::optional<std::vector<int>> own = columnLines(index);
        const std::optional<std::vector<int>> theirs = columnLines(other);
        return own && theirs && !own->empty() && own->size() == theirs->size()
            && std::equal(own->begin(), own->end(), theirs->begin(),
                          [](int a, int b) { return std::abs(a - b) <= 1; });
    };
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (table[index] || startsOf(cellRows[index]).size() < 2
            || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        for (const size_t other : nearCellRows(index))
            table[index] = table[index] || sameColumns(index, other);
    }
    // Whether the first and the last cells of a row start where those of the other do.
    const auto firstStart = [&](size_t index) {
        const std::vector<int> starts = startsOf(cellRows[index]);
        return *std::min_element(starts.begin(), starts.end());
    };
    const auto lastStart = [&](size_t index) {
        const std::vector<int> starts = startsOf(cellRows[index]);
        return *std::max_element(starts.begin(), starts.end());
    };
    const auto outerCellsShared = [&](size_t index, size_t other) {
        const int near = std::max(3, bandOf(cellRows[index]).height() / 4);
        return std::abs(firstStart(index) - firstStart(other)) <= near
            && std::abs(lastStart(index) - lastStart(other)) <= near;
    };
    std::vector<bool> joins(cellRows.size(), false);
    // Whether the rows of cells just above and below a row are a table's, its first cell
    // starting where theirs do and its cells reaching no further right than theirs: a list's
    // row whose long name and wide type leave no gap where the others have one.
    const auto betweenTableRows = [&](size_t index) {
        const std::vector<size_t> above = nearCellRowsOn(index, -1);
        const std::vector<size_t> below = nearCellRowsOn(index, 1);
        if (above.empty() || below.empty())
            return false;
        const QRect band = bandOf(cellRows[index]);
        const int near = std::max(3, band.height() / 4);
        const auto alongside = [&](size_t other) {
            return (table[other] || joins[other])
                && std::abs(firstStart(index) - firstStart(other)) <= near
                && band.right() <= bandOf(cellRows[other]).right() + near;
        };
        return alongside(above.front()) && alongside(below.front());
    };
    // A row of two cells or more, each starting where a cell of a table's row beside it starts,
    // is of the table too (two columns closer than a gutter in a row of three), and so is one
    // whose first and last cells start where those of a table's row beside it do, or of a row
    // joined to one (a column between aligned on its right, as sizes are, its cells starting
    // apart); so is a row of column titles parted by thin lines, over the columns of a table's
    // row, one of them at least starting where a cell of it does; so is a row of two cells or
    // more between two of a table's rows (betweenTableRows). A row so joined is a table's row
    // beside the next: a list's first rows may leave columns empty (folders before files,
    // without a size or a type), as many of them as there are.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t index = 0; index < cellRows.size(); ++index) {
            const size_t starts = startsOf(cellRows[index]).size();
            if (table[index] || joins[index] || starts < 2
                || monospaced.at(rows[cellRows[index].front()].area))
                continue;
            for (const size_t other : nearCellRows(index)) {
                const size_t shared = table[other] || joins[other] ? sharedStarts(index, other) : 0;
                joins[index] = joins[index] || shared == starts
                    || (shared >= 2 && outerCellsShared(index, other))
                    || (shared >= 1 && overColumns(index, other));
            }
            joins[index] = joins[index] || betweenTableRows(index);
            joined = joined || joins[index];
        }
    }
    std::vector<bool> tableRow(rows.size(), false);
    std::vector<bool> mergedAway(rows.size(), false);
    for (size_t index = 0; index < cellRows.size(); ++index) {
        const std::vector<size_t> &members = cellRows[index];
        if (!table[index] && !joins[index])
            continue;
        // The cells become one row, in the window or panel most of them lie in (a list's, not
        // the window's a header's narrow title was measured against).
        Row &first = rows[members.front()];
        tableRow[members.front()] = true;
        const auto alike = [&](size_t member) {
            return std::count_if(members.begin(), members.end(), [&](size_t other) {
                return enclosingOfArea(rows[other].area) == enclosingOfArea(rows[member].area);
            });
        };
        first.area
            = rows[*std::max_element(members.begin(), members.end(), [&](size_t a, size_t b) {
                  return alike(a) < alike(b);
              })].area;
        for (size_t m = 1; m < members.size(); ++m) {
            Row &cell = rows[members[m]];
            first.marks.insert(first.marks.end(), cell.marks.begin(), cell.marks.end());
            first.checkBoxes.insert(first.checkBoxes.end(), cell.checkBoxes.begin(),
                                    cell.checkBoxes.end());
            first.band |= cell.band;
            mergedAway[members[m]] = true;
        }
        if (members.size() > 1) {
            std::sort(first.marks.begin(), first.marks.end(),
                      [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
            first.gaps.clear();
            Rows::findGaps(first);
        }
    }
    // A table's row on a background of its own (a selected row's highlight, reaching the edge
    // of the window) between rows of the table in one window or panel is of that window or
    // panel, as they are.
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (!table[index] && !joins[index])
            continue;
        Row &row = rows[cellRows[index].front()];
        std::optional<std::int32_t> around;
        bool alike = true;
        for (const int step : {-1, 1}) {
            const std::vector<size_t> near = nearCellRowsOn(index, step);
            if (near.empty() || (!table[near.front()] && !joins[near.front()]))
                continue;
            const std::int32_t area = rows[cellRows[near.front()].front()].area;
            alike = alike && (!around || enclosingOfArea(*around) == enclosingOfArea(area));
            around = area;
        }
        if (around && alike && enclosingOfArea(*around) != enclosingOfArea(row.area)
            && !monospaced.at(*around))
            row.area = *around;
    }
    {
        size_t kept = 0;
        for (size_t index = 0; index < rows.size(); ++index) {
            if (mergedAway[index])
                continue;
            tableRow[kept] = tableRow[index];
            if (kept != index)
                rows[kept] = std::move(rows[index]);
            ++kept;
        }
        rows.resize(kept);
        tableRow.resize(kept);
    }
    return tableRow;
}

} // namespace Tables
