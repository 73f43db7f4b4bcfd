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
    std::vector<int> baselines;
    int above = 0;
    int below = 0;
    for (const Row &row : rows) {
        baselines.push_back(baselineOf(row.symbolBoxes));
        above = std::max(above, baselines.back() - row.page.top());
        below = std::max(below, row.page.bottom() - baselines.back());
    }
    struct Sample
    {
        RecognizedSymbol *symbol = nullptr;
        size_t row = 0;
        char32_t character = 0;
        Cell cell;
    };
    std::vector<Sample> read;
    for (size_t r = 0; r < size_t(rows.size()); ++r) {
        const Row &row = rows.at(qsizetype(r));
        const QRect area = row.page & m_page.rect();
        // A symbol whose box shares its cell with another's (the engine's boxes of a word gone
        // astray) may not be what its cell shows.
        const auto sharesItsCell = [&](qsizetype index) {
            const QRect &box = row.symbolBoxes.at(index);
            for (qsizetype other = 0; other < row.symbolBoxes.size(); ++other) {
                const QRect &otherBox = row.symbolBoxes.at(other);
                if (other != index
                    && std::abs(otherBox.left() + otherBox.right() - box.left() - box.right())
                        < m_pitch)
                    return true;
            }
            return false;
        };
        qsizetype index = 0;
        for (RecognizedWord &word : *row.words) {
            for (RecognizedSymbol &symbol : word.symbols) {
                const qsizetype at = index++;
                const QRect &box = row.symbolBoxes.at(at);
                const QList<uint> characters = symbol.text.toUcs4();
                if (characters.size() != 1 || box.width() > m_pitch + 1 || sharesItsCell(at))
                    continue;
                const int left = int(std::lround((box.left() + box.right() + 1 - m_pitch) / 2)) - 1;
                // The columns of the cell's spare pixels that hold a neighbour's ink (a bitmap
                // font's letters fill their cells but for a column) are none of the symbol's.
                const auto neighbours = [&](int pageX) {
                    if (pageX >= box.left() && pageX <= box.right())
                        return false;
                    for (const qsizetype other : {at - 1, at + 1}) {
                        if (other >= 0 && other < row.symbolBoxes.size()
                            && pageX >= row.symbolBoxes.at(other).left()
                            && pageX <= row.symbolBoxes.at(other).right())
                            return true;
                    }
                    return false;
                };
                Cell cell(size_t(above + below + 1), 0);
                bool inked = false;
                for (int y = 0; y < int(cell.size()); ++y) {
                    const int pageY = baselines[r] - above + y;
                    if (pageY < area.top() || pageY > area.bottom())
                        continue;
                    const uchar *line = m_page.constScanLine(pageY);
                    for (int x = 0; x < width; ++x) {
                        const int pageX = left + x;
                        if (pageX >= area.left() && pageX <= area.right() && line[pageX] < inkLevel
                            && !neighbours(pageX))
                            cell[size_t(y)] |= std::uint64_t(1) << x;
                    }
                    inked |= cell[size_t(y)] != 0;
                }
                if (inked)
                    read.push_back({&symbol, r, char32_t(characters.first()), std::move(cell)});
            }
        }
    }
    // Each character's drawing: of the symbols read as it, the one that differs least from most of
    // the others, when most of them are drawn alike.
    std::map<char32_t, std::vector<size_t>> ofCharacter;
    for (size_t i = 0; i < read.size(); ++i)
        ofCharacter[read[i].character].push_back(i);
    std::map<char32_t, const Cell *> drawings;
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
            drawings[character] = &read[best].cell;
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
        alikeDrawn += own != drawings.end() && mismatch(sample.cell, *own->second) <= alike ? 1 : 0;
    }
    if (drawn == 0 || alikeDrawn * 3 < drawn)
        return changed;
    // A symbol unlike its character's drawing (or of a character without one) that is clearly
    // another character's drawing becomes that character.
    for (const Sample &sample : read) {
        const auto own = drawings.find(sample.character);
        if (own != drawings.end() && mismatch(sample.cell, *own->second) < unlike)
            continue;
        double bestMismatch = std::numeric_limits<double>::infinity();
        double nextMismatch = bestMismatch;
        char32_t best = 0;
        for (const auto &[character, drawing] : drawings) {
            const double m = mismatch(sample.cell, *drawing);
            if (m < bestMismatch) {
                nextMismatch = bestMismatch;
                bestMismatch = m;
                best = character;
            } else {
                nextMismatch = std::min(nextMismatch, m);
            }
        }
        if (bestMismatch > alike || nextMismatch < unlike || best == sample.character
            || differByAStroke(sample.cell, *drawings.at(best)))
            continue;
        sample.symbol->text = QString::fromUcs4(&best, 1);
        changed[sample.row] = true;
    }
    return changed;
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
