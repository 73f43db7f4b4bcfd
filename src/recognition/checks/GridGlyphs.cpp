#include "GridGlyphs.h"

#include "SymbolShapeCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace {

// A pixel darker than this (0 to 255) is ink.
constexpr int inkLevel = 128;
// Two drawings of one character differ in at most this share of their ink; a symbol differs from
// a drawing when at least this share of their ink does.
constexpr double alike = 0.12;
constexpr double unlike = 0.35;
// A character's drawing is known from at least this many symbols read as it, and from this many
// at most (taken evenly along the rows).
constexpr std::size_t fewest = 3;
constexpr std::size_t most = 24;
// A grid of fewer rows shows too few of its characters to judge them by.
constexpr qsizetype fewestRows = 3;

} // namespace

GridGlyphs::GridGlyphs(const QImage &page, double pitch)
    : m_page(page)
    , m_pitch(pitch)
{ }

std::vector<bool> GridGlyphs::correct(const QList<Row> &rows) const
{
    std::vector<bool> changed(size_t(rows.size()), false);
    const int width = int(std::lround(m_pitch)) + 2;
    if (m_pitch <= 0 || width > 64 || rows.size() < fewestRows)
        return changed;
    // The rows' letters aligned on their baselines.
    Lines lines;
    for (const Row &row : rows) {
        lines.baselines.push_back(baselineOf(*row.symbolBoxes));
        lines.above = std::max(lines.above, lines.baselines.back() - row.page.top());
        lines.below = std::max(lines.below, row.page.bottom() - lines.baselines.back());
    }
    struct Sample
    {
        RecognizedSymbol *symbol = nullptr;
        size_t row = 0;
        char32_t character = 0;
        Cell cell;
        // The characters of the symbols beside it in its word whose boxes lie mostly in its
        // cell: the engine may have read its ink as one of them already.
        std::u32string inItsCell;
    };
    std::vector<Sample> read;
    for (size_t r = 0; r < size_t(rows.size()); ++r) {
        const Row &row = rows.at(qsizetype(r));
        const QList<QRect> &boxes = *row.symbolBoxes;
        // A symbol whose box shares its cell with another's (the engine's boxes of a word gone
        // astray) may not be what its cell shows.
        const auto sharesItsCell = [&](qsizetype index) {
            const QRect &box = boxes.at(index);
            for (qsizetype other = 0; other < boxes.size(); ++other) {
                const QRect &otherBox = boxes.at(other);
                if (other != index
                    && std::abs(otherBox.left() + otherBox.right() - box.left() - box.right())
                        < m_pitch)
                    return true;
            }
            return false;
        };
        qsizetype index = 0;
        for (RecognizedWord &word : *row.words) {
            for (qsizetype s = 0; s < word.symbols.size(); ++s) {
                RecognizedSymbol &symbol = word.symbols[s];
                const qsizetype at = index++;
                const QRect &box = boxes.at(at);
                const QList<uint> characters = symbol.text.toUcs4();
                if (characters.size() != 1 || box.width() > m_pitch + 1 || sharesItsCell(at))
                    continue;
                const int left = int(std::lround((box.left() + box.right() + 1 - m_pitch) / 2)) - 1;
                // The columns of the cell's spare pixels that hold a neighbour's ink (a bitmap
                // font's letters fill their cells but for a column) are none of the symbol's.
                const auto neighbours = [&](int pageX) {
                    for (const qsizetype other : {at - 1, at + 1}) {
                        if (other >= 0 && other < boxes.size() && pageX >= boxes.at(other).left()
                            && pageX <= boxes.at(other).right())
                            return true;
                    }
                    return false;
                };
                Cell cell = cellAt(row, lines.baselines[r], lines, left, [&](int pageX) {
                    return (pageX < box.left() || pageX > box.right()) && neighbours(pageX);
                });
                if (std::none_of(cell.begin(), cell.end(), [](std::uint64_t bits) { return bits; }))
                    continue;
                std::u32string inItsCell;
                for (const qsizetype beside : {s - 1, s + 1}) {
                    if (beside < 0 || beside >= word.symbols.size())
                        continue;
                    const QRect &other = boxes.at(at + beside - s);
                    const int shared = std::min(other.right(), left + width - 1)
                        - std::max(other.left(), left) + 1;
                    const QList<uint> text = word.symbols.at(beside).text.toUcs4();
                    if (2 * shared > other.width() && text.size() == 1)
                        inItsCell += char32_t(text.first());
                }
                read.push_back({&symbol, r, char32_t(characters.first()), std::move(cell),
                                std::move(inItsCell)});
            }
        }
    }
    // Each character's drawing: of the symbols read as it, the one that differs least from most of
    // the others, when most of them are drawn alike.
    std::map<char32_t, std::vector<size_t>> ofCharacter;
    for (size_t i = 0; i < read.size(); ++i)
        ofCharacter[read[i].character].push_back(i);
    Drawings drawings;
    for (const auto &[character, all] : ofCharacter) {
        if (all.size() < fewest)
            continue;
        std::vector<size_t> some;
        const size_t stride = (all.size() + most - 1) / most;
        for (size_t i = 0; i < all.size(); i += stride)
            some.push_back(all[i]);
        double bestMedian = std::numeric_limits<double>::infinity();
        size_t best = 0;
        for (const size_t candidate : some) {
            std::vector<double> mismatches;
            for (const size_t other : some) {
                if (other != candidate)
                    mismatches.push_back(mismatch(read[candidate].cell, read[other].cell));
            }
            const auto middle = mismatches.begin() + std::ptrdiff_t(mismatches.size() / 2);
            std::nth_element(mismatches.begin(), middle, mismatches.end());
            if (*middle < bestMedian) {
                bestMedian = *middle;
                best = candidate;
            }
        }
        if (bestMedian <= alike)
            drawings[character] = read[best].cell;
    }
    // A terminal draws a character alike wherever it stands: on a grid where few symbols are drawn
    // as their characters' drawings (text drawn at fractions of a pixel, an editor's on no real
    // grid of cells) no symbol is judged by them. Underlined and bold words differ from them on a
    // terminal too.
    std::size_t drawn = 0;
    std::size_t alikeDrawn = 0;
    for (const Sample &sample : read) {
        if (ofCharacter[sample.character].size() < fewest)
            continue;
        ++drawn;
        const auto own = drawings.find(sample.character);
        alikeDrawn += own != drawings.end() && mismatch(sample.cell, own->second) <= alike ? 1 : 0;
    }
    if (drawn == 0 || alikeDrawn * 3 < drawn)
        return changed;
    // A symbol unlike its character's drawing (or of a character without one) that is clearly
    // another character's drawing becomes that character.
    for (const Sample &sample : read) {
        const auto own = drawings.find(sample.character);
        if (own != drawings.end() && mismatch(sample.cell, own->second) < unlike)
            continue;
        // A symbol whose cell shows the character the engine read beside it, over its ink, is
        // that reading's box gone astray, not the character a second time ("upgrade..." read
        // with the e's box half over the d and the first dot's over the e).
        const std::optional<char32_t> shown = clearlyDrawn(sample.cell, drawings);
        if (!shown || *shown == sample.character
            || sample.inItsCell.find(*shown) != std::u32string::npos)
            continue;
        sample.symbol->text = QString::fromUcs4(&*shown, 1);
        changed[sample.row] = true;
    }
    for (size_t r = 0; r < size_t(rows.size()); ++r) {
        if (readAstrayCells(rows.at(qsizetype(r)), lines.baselines[r], lines, drawings))
            changed[r] = true;
    }
    return changed;
}

bool GridGlyphs::readAstrayCells(const Row &row, int baseline, const Lines &lines,
                                 const Drawings &drawings) const
{
    QList<QRect> &boxes = *row.symbolBoxes;
    const auto centreTwice = [](const QRect &box) { return box.left() + box.right() + 1; };
    // The cell's left column (of its spare pixel) centred on a centre.
    const auto leftOf = [&](double centre) { return int(std::lround(centre - m_pitch / 2)) - 1; };
    bool changed = false;
    qsizetype first = 0;
    for (RecognizedWord &word : *row.words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const qsizetype at = first + i;
            // The ink of the symbols before and after the ones read again is none of theirs.
            const auto othersFrom = [&](qsizetype before, qsizetype after) {
                return [&boxes, before, after](int pageX) {
                    for (const qsizetype other : {before, after}) {
                        if (other >= 0 && other < boxes.size() && pageX >= boxes.at(other).left()
                            && pageX <= boxes.at(other).right())
                            return true;
                    }
                    return false;
                };
            };
            // Symbols whose centres lie within half a cell of each other, their boxes within one
            // cell, were read in one cell. A rule's box (an underscore's, a dash's) tells little
            // of its cells (the engine's boxes of the __ of __name__ joined the e before them):
            // the terminal's check parts a rule over several cells by its run of ink.
            const auto isRule = [&](qsizetype s) {
                return QStringLiteral("_-\u2014").contains(word.symbols.at(s).text);
            };
            qsizetype last = i;
            while (last + 1 < word.symbols.size()
                   && std::abs(centreTwice(boxes.at(first + last + 1))
                               - centreTwice(boxes.at(first + last)))
                       < m_pitch)
                ++last;
            QRect united;
            for (qsizetype s = i; s <= last; ++s)
                united |= boxes.at(first + s);
            bool rules = false;
            for (qsizetype s = i; s <= last; ++s)
                rules |= isRule(s);
            if (last > i && united.width() <= m_pitch + 1 && !rules) {
                const Cell cell = cellAt(row, baseline, lines, leftOf(centreTwice(united) / 2.0),
                                         othersFrom(at - 1, first + last + 1));
                const std::optional<char32_t> shown = clearlyDrawn(cell, drawings);
                if (!shown)
                    continue;
                QRect box;
                for (qsizetype s = i; s <= last; ++s)
                    box |= word.symbols.at(s).box;
                word.symbols.remove(i + 1, last - i);
                boxes.remove(at + 1, last - i);
                word.symbols[i] = {QString::fromUcs4(&*shown, 1), box};
                boxes[at] = united;
                changed = true;
                continue;
            }
            // A symbol over several cells: each of them, clearly a drawing, one of them its own.
            // The cells are those of the grid of the symbol beside it, the ink of one of them
            // beyond its columns the next one's.
            const QRect box = boxes.at(at);
            const int count = int(std::lround(box.width() / m_pitch));
            if (count < 2 || box.width() < 1.5 * m_pitch || isRule(i))
                continue;
            const auto fitsACell = [&](qsizetype other) {
                return other >= 0 && other < boxes.size() && boxes.at(other).width() <= m_pitch + 1;
            };
            const qsizetype anchor = fitsACell(at + 1) ? at + 1 : at - 1;
            if (!fitsACell(anchor))
                continue;
            const double anchorCentre = centreTwice(boxes.at(anchor)) / 2.0;
            const double evenCentre = centreTwice(box) / 2.0 - (count - 1) * m_pitch / 2;
            const double firstCentre
                = anchorCentre + std::round((evenCentre - anchorCentre) / m_pitch) * m_pitch;
            const auto beside = othersFrom(at - 1, at + 1);
            std::u32string shown;
            for (int c = 0; c < count; ++c) {
                const int left = leftOf(firstCentre + c * m_pitch);
                const Cell cell = cellAt(row, baseline, lines, left, [&](int pageX) {
                    return beside(pageX)
                        || (pageX >= box.left() && pageX <= box.right()
                            && (pageX <= left || pageX > left + m_pitch));
                });
                if (const std::optional<char32_t> character = clearlyDrawn(cell, drawings))
                    shown += *character;
                else
                    break;
            }
            const QList<uint> own = word.symbols.at(i).text.toUcs4();
            if (int(shown.size()) != count || own.size() != 1
                || shown.find(char32_t(own.first())) == std::u32string::npos)
                continue;
            const QRect original = word.symbols.at(i).box;
            word.symbols.removeAt(i);
            boxes.removeAt(at);
            for (int c = 0; c < count; ++c) {
                const int left = original.left() + original.width() * c / count;
                const int right = original.left() + original.width() * (c + 1) / count;
                word.symbols.insert(i + c,
                                    {QString::fromUcs4(&shown[size_t(c)], 1),
                                     QRect(left, original.top(), right - left, original.height())});
                boxes.insert(at + c,
                             QRect(leftOf(firstCentre + c * m_pitch) + 1, box.top(),
                                   int(std::lround(m_pitch)), box.height()));
            }
            i += count - 1;
            changed = true;
        }
        first += word.symbols.size();
    }
    return changed;
}

GridGlyphs::Cell GridGlyphs::cellAt(const Row &row, int baseline, const Lines &lines, int left,
                                    const std::function<bool(int)> &others) const
{
    const QRect area = row.page & m_page.rect();
    const int width = int(std::lround(m_pitch)) + 2;
    Cell cell(size_t(lines.above + lines.below + 1), 0);
    for (int y = 0; y < int(cell.size()); ++y) {
        const int pageY = baseline - lines.above + y;
        if (pageY < area.top() || pageY > area.bottom())
            continue;
        const uchar *line = m_page.constScanLine(pageY);
        for (int x = 0; x < width; ++x) {
            const int pageX = left + x;
            if (pageX >= area.left() && pageX <= area.right() && line[pageX] < inkLevel
                && !others(pageX))
                cell[size_t(y)] |= std::uint64_t(1) << x;
        }
    }
    return cell;
}

std::optional<char32_t> GridGlyphs::clearlyDrawn(const Cell &cell, const Drawings &drawings)
{
    if (std::none_of(cell.begin(), cell.end(), [](std::uint64_t bits) { return bits; }))
        return std::nullopt;
    double bestMismatch = std::numeric_limits<double>::infinity();
    double nextMismatch = bestMismatch;
    const std::pair<const char32_t, Cell> *best = nullptr;
    for (const auto &drawing : drawings) {
        const double m = mismatch(cell, drawing.second);
        if (m < bestMismatch) {
            nextMismatch = bestMismatch;
            bestMismatch = m;
            best = &drawing;
        } else {
            nextMismatch = std::min(nextMismatch, m);
        }
    }
    if (!best || bestMismatch > alike || nextMismatch < unlike
        || differByAStroke(cell, best->second))
        return std::nullopt;
    return best->first;
}

GridGlyphs::Cell GridGlyphs::difference(const Cell &a, const Cell &b)
{
    const int rows = int(a.size());
    Cell least;
    int leastCount = std::numeric_limits<int>::max();
    Cell differing(a.size());
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int count = 0;
            for (int y = 0; y < rows; ++y) {
                const std::uint64_t shifted = y + dy >= 0 && y + dy < rows
                    ? (dx >= 0 ? b[size_t(y + dy)] << dx : b[size_t(y + dy)] >> -dx)
                    : 0;
                differing[size_t(y)] = a[size_t(y)] ^ shifted;
                count += std::popcount(differing[size_t(y)]);
            }
            if (count < leastCount) {
                leastCount = count;
                least = differing;
            }
        }
    }
    return least;
}

double GridGlyphs::mismatch(const Cell &a, const Cell &b)
{
    const auto count = [](const Cell &cell) {
        int total = 0;
        for (const std::uint64_t bits : cell)
            total += std::popcount(bits);
        return total;
    };
    const int ink = std::max(count(a), count(b));
    return ink == 0 ? 0 : double(count(difference(a, b))) / ink;
}

bool GridGlyphs::differByAStroke(const Cell &a, const Cell &b)
{
    const Cell differing = difference(a, b);
    for (size_t y = 0; y < differing.size(); ++y) {
        const std::uint64_t bits = differing[y];
        if ((bits & (bits >> 1) & (bits >> 2)) != 0
            || (y + 2 < differing.size() && (bits & differing[y + 1] & differing[y + 2]) != 0))
            return true;
    }
    return false;
}
