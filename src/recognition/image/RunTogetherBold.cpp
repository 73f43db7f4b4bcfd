#include "RunTogetherBold.h"

#include <algorithm>
#include <numeric>

namespace {

// A pixel darker than this (0 to 255) is ink.
constexpr int inkLevel = 128;
// A word shows its upright strokes as two pixels wide when at least this many rows of them are.
constexpr int telling = 4;

// The words of a line's letters, as their first and last columns: runs of columns holding ink,
// those less than a third of the letters' height apart together.
std::vector<std::pair<int, int>> wordsOf(const QImage &letters, int textHeight)
{
    const auto inked = [&](int x) {
        for (int y = 0; y < letters.height(); ++y) {
            if (letters.constScanLine(y)[x] < inkLevel)
                return true;
        }
        return false;
    };
    const int gap = std::max(2, textHeight / 3);
    std::vector<std::pair<int, int>> words;
    for (int x = 0; x < letters.width(); ++x) {
        if (!inked(x))
            continue;
        if (!words.empty() && x - words.back().second <= gap)
            words.back().second = x;
        else
            words.emplace_back(x, x);
    }
    return words;
}

// The upright strokes of a word: the runs of ink along its rows that start in the same column
// and are as long as a run in the row above, a pixel long and two pixels long.
std::pair<int, int> uprightStrokesIn(const QImage &letters, const std::pair<int, int> &word)
{
    int thin = 0;
    int doubled = 0;
    std::vector<std::pair<int, int>> above;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < letters.height(); ++y) {
        const uchar *line = letters.constScanLine(y);
        runs.clear();
        for (int x = word.first; x <= word.second; ++x) {
            if (line[x] >= inkLevel)
                continue;
            const int start = x;
            while (x < word.second && line[x + 1] < inkLevel)
                ++x;
            runs.emplace_back(start, x);
            const int length = x - start + 1;
            if (length <= 2 && std::find(above.begin(), above.end(), runs.back()) != above.end())
                (length == 1 ? thin : doubled) += 1;
        }
        std::swap(above, runs);
    }
    return {thin, doubled};
}

// Whether a word's upright strokes are two pixels wide, none of them one.
bool boldStrokes(const std::pair<int, int> &strokes)
{
    return strokes.second >= telling && strokes.first * 10 <= strokes.second;
}

} // namespace

void RunTogetherBold::add(const QImage &letters, int left, int textHeight)
{
    m_textHeights = m_textHeights.first == 0
        ? std::pair(textHeight, textHeight)
        : std::pair(std::min(m_textHeights.first, textHeight),
                    std::max(m_textHeights.second, textHeight));
    for (const auto &word : wordsOf(letters, textHeight)) {
        const std::pair<int, int> strokes = uprightStrokesIn(letters, word);
        m_thinStrokes += strokes.first;
        m_doubledStrokes += strokes.second;
        if (boldStrokes(strokes))
            continue;
        // The ink of the words whose strokes are a pixel wide tells which column of a cell the
        // font leaves empty.
        if (m_columnInk.size() < size_t(left + word.second + 1))
            m_columnInk.resize(size_t(left + word.second + 1));
        for (int y = 0; y < letters.height(); ++y) {
            const uchar *line = letters.constScanLine(y);
            for (int x = word.first; x <= word.second; ++x)
                m_columnInk[size_t(left + x)] += line[x] < inkLevel ? 1 : 0;
        }
    }
}

std::optional<RunTogetherBold::Cells> RunTogetherBold::cells()
{
    if (m_cells)
        return *m_cells;
    m_cells.emplace();
    // The narrowest width of cells (a cell is narrower than its letters are high, and wider than a
    // third of it) of which one column holds next to no ink: a twentieth of a column's on the
    // whole.
    const long total = std::accumulate(m_columnInk.begin(), m_columnInk.end(), 0L);
    if (total == 0)
        return std::nullopt;
    for (int width = std::max(3, m_textHeights.first / 3); width <= m_textHeights.second; ++width) {
        std::vector<long> ink(size_t(width), 0);
        for (size_t x = 0; x < m_columnInk.size(); ++x)
            ink[x % size_t(width)] += m_columnInk[x];
        const auto least = std::min_element(ink.begin(), ink.end());
        if (*least * 20 * width <= total) {
            m_cells.emplace(Cells {width, int(least - ink.begin())});
            break;
        }
    }
    return *m_cells;
}

void RunTogetherBold::partLetters(QImage &letters, int left, int textHeight)
{
    // The terminal's font draws its upright strokes a pixel wide: most of them are.
    if (m_thinStrokes <= m_doubledStrokes)
        return;
    const std::optional<Cells> grid = cells();
    if (!grid)
        return;
    const auto emptyColumn = [&](int x) { return (left + x) % grid->width == grid->empty; };
    for (const auto &word : wordsOf(letters, textHeight)) {
        if (!boldStrokes(uprightStrokesIn(letters, word)))
            continue;
        // A bold face that keeps its letters apart reads as it is: only letters run together,
        // ink in most of the empty columns between them, are parted.
        int columns = 0;
        int inked = 0;
        for (int x = word.first + 1; x < word.second; ++x) {
            if (!emptyColumn(x))
                continue;
            ++columns;
            for (int y = 0; y < letters.height(); ++y) {
                if (letters.constScanLine(y)[x] < inkLevel) {
                    ++inked;
                    break;
                }
            }
        }
        if (columns == 0 || inked * 2 < columns)
            continue;
        // The ink of an empty column that touches the next cell's letter joins the two; the rest
        // (the thickened right side of a P's bowl) is the letter's own.
        const QImage drawn = letters.copy();
        const auto ink = [&](int x, int y) {
            return x >= 0 && x < drawn.width() && y >= 0 && y < drawn.height()
                && drawn.constScanLine(y)[x] < inkLevel;
        };
        for (int y = 0; y < letters.height(); ++y) {
            uchar *line = letters.scanLine(y);
            for (int x = word.first; x <= word.second; ++x) {
                if (emptyColumn(x) && (ink(x + 1, y - 1) || ink(x + 1, y) || ink(x + 1, y + 1)))
                    line[x] = 255;
            }
        }
    }
}
