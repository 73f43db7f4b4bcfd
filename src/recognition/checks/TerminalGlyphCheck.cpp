#include "TerminalGlyphCheck.h"

#include "GridGlyphs.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// Characters the engine takes for one another on a terminal (人, which no monospace font draws,
// for a caret; an s for the dollar of a shell's prompt, an I or an l for a bar, an L for an l, an
// at sign, a copyright sign or a nine for a zero with a dot inside, a small letter for its capital
// of the same form).
constexpr std::array lookAlikes {
    std::u32string_view(U"l1LI|"),       std::u32string_view(U"$sS"),
    std::u32string_view(U"0oO@\u00a99"), std::u32string_view(U"'\u2019\u2018"),
    std::u32string_view(U"^A\u4eba"),    std::u32string_view(U"cC"),
    std::u32string_view(U"uU"),          std::u32string_view(U"vV"),
    std::u32string_view(U"wW"),          std::u32string_view(U"xX"),
    std::u32string_view(U"zZ"),
};

// A drawing matches a symbol when at most this share of their ink differs, and matches it clearly
// best when its share is at most this part of every other candidate's. A cell the engine did not
// read matches with a little more (the thin tildes under an error differ in a third of their ink
// when their smoothing falls a pixel apart).
constexpr double goodMismatch = 0.25;
constexpr double goodCellMismatch = 0.34;
constexpr double clearlyBetter = 0.5;
// Marks the engine leaves out after a word (a comma after a brace, the tildes after a caret
// under a compiler error), looked for in the cells after its last symbol.
constexpr std::u32string_view missedMarks = U",.;:~";
// A cell holds a mark when its darkest pixel is at least this much ink (0 to 255).
constexpr int strongInk = 128;
// Two symbols whose centres are less than this many cells apart are in neighbouring cells (a
// space leaves a cell empty between them, two cells apart).
constexpr double neighbouringCells = 1.25;
// Ink fainter than this is no part of a character read cell by cell.
constexpr int faintInk = 32;
// A cell's ink is where it reaches this much of its darkest pixel's.
constexpr int inkLevel = 96;
// A symbol's ink and a drawing are compared this many pixels around their aligned centres.
constexpr int shift = 1;
// The characters a row the engine could not read is read in, cell by cell: those of a terminal
// (printable ASCII, but the space).
constexpr std::u32string_view cellCharacters
    = U"!\"#$%&'()*+,-./"
      U"0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

std::u32string_view lookAlikesOf(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.size() != 1)
        return {};
    for (const std::u32string_view set : lookAlikes) {
        if (set.find(char32_t(characters.first())) != std::u32string_view::npos)
            return set;
    }
    return {};
}

// The distance of neighbouring cells: the usual distance between the centres of neighbouring
// symbols of a word; 0 when too few are read.
double cellPitch(const QList<TerminalGlyphCheck::Row> &rows)
{
    std::vector<double> distances;
    for (const TerminalGlyphCheck::Row &row : rows) {
        qsizetype index = 0;
        for (const RecognizedWord &word : std::as_const(row.line->words)) {
            for (qsizetype i = 1; i < word.symbols.size(); ++i) {
                const QRect previous = row.symbolBoxes.at(index + i - 1);
                const QRect current = row.symbolBoxes.at(index + i);
                distances.push_back(
                    (current.left() + current.right() - previous.left() - previous.right()) / 2.0);
            }
            index += word.symbols.size();
        }
    }
    constexpr std::size_t enough = 8;
    if (distances.size() < enough)
        return 0;
    const auto middle = distances.begin() + std::ptrdiff_t(distances.size() / 2);
    std::nth_element(distances.begin(), middle, distances.end());
    return *middle;
}

// The line of words.
RecognizedLine lineOf(QList<RecognizedWord> words)
{
    RecognizedLine line;
    for (const RecognizedWord &word : std::as_const(words))
        line.box |= word.box;
    line.text = joinRecognizedWords(words);
    line.words = std::move(words);
    return line;
}

} // namespace

TerminalGlyphCheck::TerminalGlyphCheck(const QImage &page,
                                       std::function<QRect(const QRect &)> toOriginal)
    : m_page(page)
    , m_toOriginal(std::move(toOriginal))
{ }

QList<RecognizedLine> TerminalGlyphCheck::correct(const QList<Row> &rows,
                                                  const QList<QRect> &unreadRows)
{
    const double pitch = cellPitch(rows);
    if (pitch <= 0)
        return {};
    // What the grid alone tells holds in any font; what the font's drawings tell, only in the
    // font drawn (without a GUI application there is no font to draw).
    const std::optional<double> fitting
        = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? fittingPixelSize(rows, pitch)
        : std::nullopt;
    const bool drawn = fitting.has_value();
    const double pixelSize = fitting.value_or(0);
    // The symbols checked against the grid's other symbols first, in whatever font (which may
    // part a symbol or join two).
    QList<Row> checked = rows;
    QList<GridGlyphs::Row> gridRows;
    for (Row &row : checked)
        gridRows.append({&row.line->words, &row.symbolBoxes, row.page});
    const std::vector<bool> gridChanged = GridGlyphs(m_page, pitch).correct(gridRows);
    for (qsizetype r = 0; r < checked.size(); ++r) {
        const Row &readRow = checked.at(r);
        if (drawn && (readRow.unsure || leavesInkUnread(readRow))) {
            if (const auto cells = readCells(readRow.page, pitch, pixelSize)) {
                *readRow.line = lineOf(wordsOf(*cells));
                continue;
            }
        }
        Row row = readRow;
        bool lineChanged = gridChanged[size_t(r)];
        qsizetype index = 0;
        for (RecognizedWord &word : row.line->words) {
            for (RecognizedSymbol &symbol : word.symbols) {
                const QRect &box = row.symbolBoxes.at(index++);
                lineChanged |= drawn && correct(symbol, box, row.page, pitch, pixelSize);
            }
        }
        lineChanged |= dropDoubles(row, pitch);
        lineChanged |= splitWideRules(row, pitch);
        lineChanged |= joinNeighbouringWords(row, pitch);
        lineChanged |= drawn && readWordsMissingTheirCells(row, pitch, pixelSize);
        if (lineChanged) {
            for (RecognizedWord &word : row.line->words) {
                word.text.clear();
                for (const RecognizedSymbol &symbol : std::as_const(word.symbols))
                    word.text += symbol.text;
            }
        }
        lineChanged |= drawn && appendMissedMarks(row, pitch, pixelSize);
        if (lineChanged)
            row.line->text = joinRecognizedWords(row.line->words);
    }
    QList<RecognizedLine> read;
    for (qsizetype i = 0; drawn && i < unreadRows.size(); ++i) {
        if (const auto cells = readCells(unreadRows.at(i), pitch, pixelSize))
            read.append(lineOf(wordsOf(*cells)));
    }
    return read;
}

std::vector<std::pair<int, int>> TerminalGlyphCheck::inkRuns(const QRect &row) const
{
    const auto inked = [&](int column) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (m_page.constScanLine(y)[column] < 255 - strongInk)
                return true;
        }
        return false;
    };
    std::vector<std::pair<int, int>> runs;
    for (int x = row.left(); x <= row.right(); ++x) {
        if (!inked(x))
            continue;
        const int left = x;
        while (x < row.right() && inked(x + 1))
            ++x;
        runs.emplace_back(left, x);
    }
    return runs;
}

bool TerminalGlyphCheck::leavesInkUnread(const Row &row) const
{
    const QRect rect = row.page.intersected(m_page.rect());
    for (const auto &[left, right] : inkRuns(rect)) {
        const bool read = std::any_of(row.symbolBoxes.begin(), row.symbolBoxes.end(),
                                      [left = left, right = right](const QRect &box) {
                                          return box.left() <= right && left <= box.right();
                                      });
        if (!read)
            return true;
    }
    return false;
}

std::optional<std::vector<TerminalGlyphCheck::ReadCell>>
TerminalGlyphCheck::readCells(const QRect &rect, double pitch, double pixelSize)
{
    const QRect row = rect.intersected(m_page.rect());
    if (row.isEmpty())
        return std::nullopt;
    // The cells holding ink: the runs of columns with strong ink, those whose middles lie within
    // one pitch of each other's cell together (the two strokes of a quote), each no wider than a
    // cell.
    struct Cell
    {
        int left = 0;
        int right = 0;
        int index = 0;
    };
    std::vector<Cell> cells;
    const auto centreOf = [](int left, int right) { return (left + right) / 2.0; };
    for (const auto &[left, right] : inkRuns(row)) {
        const int index = cells.empty() ? 0
                                        : cells.back().index
                + int(std::lround(
                    (centreOf(left, right) - centreOf(cells.back().left, cells.back().right))
                    / pitch));
        if (!cells.empty() && index == cells.back().index)
            cells.back().right = right;
        else
            cells.push_back({left, right, index});
        if (cells.back().right - cells.back().left + 1 > int(std::ceil(pitch)) + 1)
            return std::nullopt;
    }
    if (cells.empty())
        return std::nullopt;
    const auto faintlyInked = [&](int column) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (m_page.constScanLine(y)[column] < 255 - faintInk)
                return true;
        }
        return false;
    };
    // A cell between two that holds faint ink only (a thin underscore) is no space: the row is
    // left as read.
    for (size_t i = 1; i < cells.size(); ++i) {
        const Cell &before = cells[i - 1];
        for (int skipped = before.index + 1; skipped < cells[i].index; ++skipped) {
            const double centre
                = centreOf(before.left, before.right) + (skipped - before.index) * pitch;
            for (int x = int(std::lround(centre - pitch / 4));
                 x <= int(std::lround(centre + pitch / 4)); ++x) {
                if (faintlyInked(x))
                    return std::nullopt;
            }
        }
    }
    // Each cell takes in the fainter ink right beside its strong ink (the smoothed outer strokes
    // of an M, which fills its cell), up to its neighbours' and as wide as a cell at most.
    const int cellWidth = int(std::lround(pitch));
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell &cell = cells[i];
        const int first = i > 0 ? cells[i - 1].right + 1 : row.left();
        const int last = i + 1 < cells.size() ? cells[i + 1].left - 1 : row.right();
        while (cell.left > first && cell.right - cell.left + 1 < cellWidth
               && faintlyInked(cell.left - 1))
            --cell.left;
        while (cell.right < last && cell.right - cell.left + 1 < cellWidth
               && faintlyInked(cell.right + 1))
            ++cell.right;
    }
    std::vector<ReadCell> read;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells[i];
        const QRect box(cell.left, row.top(), cell.right - cell.left + 1, row.height());
        const std::optional<char32_t> character
            = bestMatch(cellCharacters, cellInk(box, row, pitch, std::pair(cell.left, cell.right)),
                        pixelSize, goodCellMismatch);
        if (!character)
            return std::nullopt;
        read.push_back({box, *character, i > 0 && cell.index > cells[i - 1].index + 1});
    }
    return read;
}

QList<RecognizedWord> TerminalGlyphCheck::wordsOf(const std::vector<ReadCell> &cells) const
{
    QList<RecognizedWord> words;
    for (const ReadCell &cell : cells) {
        if (words.isEmpty() || cell.afterSpace)
            words.append(RecognizedWord {});
        RecognizedWord &word = words.last();
        const QRect original = m_toOriginal(cell.box);
        word.symbols.append(RecognizedSymbol {QString::fromUcs4(&cell.character, 1), original});
        word.text += word.symbols.constLast().text;
        word.box |= original;
    }
    return words;
}

bool TerminalGlyphCheck::readWordsMissingTheirCells(Row &row, double pitch, double pixelSize)
{
    const auto centreOf = [](const QRect &box) { return (box.left() + box.right()) / 2.0; };
    bool read = false;
    QList<RecognizedWord> &words = row.line->words;
    qsizetype index = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const qsizetype count = words[w].symbols.size();
        std::optional<std::vector<ReadCell>> cells;
        if (count >= 2) {
            const QRect first = row.symbolBoxes.at(index);
            const QRect last = row.symbolBoxes.at(index + count - 1);
            if (std::lround((centreOf(last) - centreOf(first)) / pitch) + 1 != count)
                cells = readCells(QRect(QPoint(first.left(), row.page.top()),
                                        QPoint(last.right(), row.page.bottom())),
                                  pitch, pixelSize);
        }
        if (!cells) {
            index += count;
            continue;
        }
        const QList<RecognizedWord> cellWords = wordsOf(*cells);
        words.remove(w, 1);
        row.symbolBoxes.remove(index, count);
        for (qsizetype i = 0; i < cellWords.size(); ++i)
            words.insert(w + i, cellWords[i]);
        for (std::size_t i = 0; i < cells->size(); ++i)
            row.symbolBoxes.insert(index + qsizetype(i), (*cells)[i].box);
        w += cellWords.size() - 1;
        index += qsizetype(cells->size());
        read = true;
    }
    return read;
}

bool TerminalGlyphCheck::dropDoubles(Row &row, double pitch)
{
    bool dropped = false;
    qsizetype index = 0;
    for (RecognizedWord &word : row.line->words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i, ++index) {
            if (i == 0 || word.symbols[i].text != word.symbols[i - 1].text)
                continue;
            const QRect previous = row.symbolBoxes.at(index - 1);
            const QRect current = row.symbolBoxes.at(index);
            const double apart
                = (current.left() + current.right() - previous.left() - previous.right()) / 2.0;
            if (apart * 2 >= pitch)
                continue;
            word.symbols.removeAt(i);
            row.symbolBoxes.removeAt(index);
            --i;
            --index;
            dropped = true;
        }
    }
    return dropped;
}

bool TerminalGlyphCheck::splitWideRules(Row &row, double pitch) const
{
    const auto isRule = [](const QString &text) {
        return text == QLatin1String("_") || text == QLatin1String("-")
            || text == QStringLiteral("\u2013") || text == QStringLiteral("\u2014");
    };
    const std::vector<std::pair<int, int>> runs = inkRuns(row.page.intersected(m_page.rect()));
    // The engine's box of an underscore may end a pixel or two short of its ink.
    const auto near = [](const QRect &box, const std::pair<int, int> &run) {
        return run.first <= box.right() + 2 && box.left() - 2 <= run.second;
    };
    // Whether the run's ink is a rule a pixel or two high, as an underscore is (not characters
    // touching each other).
    const auto rule = [&](const std::pair<int, int> &run) {
        int inkedRows = 0;
        for (int y = row.page.top(); y <= row.page.bottom(); ++y) {
            const uchar *line = m_page.constScanLine(y);
            inkedRows += std::any_of(line + run.first, line + run.second + 1,
                                     [](uchar level) { return level < 255 - strongInk; })
                ? 1
                : 0;
        }
        return inkedRows <= std::max(2, int(pitch / 4));
    };
    bool split = false;
    qsizetype index = 0;
    for (RecognizedWord &word : row.line->words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i, ++index) {
            if (!isRule(word.symbols[i].text))
                continue;
            // A dash over two cells or more is as many hyphens (two of the hyphens man draws
            // for an option's dashes join in some fonts).
            const QString cellText = word.symbols[i].text == QLatin1String("_")
                ? QStringLiteral("_")
                : QStringLiteral("-");
            const QRect box = row.symbolBoxes.at(index);
            // A dash's ink may run on into the letter after it (two bold hyphens and the h of
            // --help): its run is the columns beside its middle inked on its rows alone.
            std::vector<std::pair<int, int>> dashRun;
            if (cellText == QLatin1String("-")) {
                if (const auto flat = flatRunAt(row.page, box.center().x(), pitch))
                    dashRun.push_back(*flat);
            }
            for (const auto &run : cellText == QLatin1String("-") ? dashRun : runs) {
                const int width = run.second - run.first + 1;
                const int count = int(std::lround(width / pitch));
                if (count < 2 || std::abs(width - count * pitch) > 1 || !near(box, run)
                    || !rule(run))
                    continue;
                // The run is this symbol's alone.
                qsizetype others = 0;
                qsizetype at = 0;
                for (const RecognizedWord &other : std::as_const(row.line->words)) {
                    for (const RecognizedSymbol &symbol : other.symbols) {
                        others += at != index && isRule(symbol.text)
                                && near(row.symbolBoxes.at(at), run)
                            ? 1
                            : 0;
                        ++at;
                    }
                }
                if (others > 0)
                    break;
                word.symbols.removeAt(i);
                row.symbolBoxes.removeAt(index);
                for (int part = 0; part < count; ++part) {
                    const int left = run.first + int(std::lround(part * pitch));
                    const int right = run.first + int(std::lround((part + 1) * pitch)) - 1;
                    const QRect cell(left, box.top(), right - left + 1, box.height());
                    word.symbols.insert(i + part, RecognizedSymbol {cellText, m_toOriginal(cell)});
                    row.symbolBoxes.insert(index + part, cell);
                }
                i += count - 1;
                index += count - 1;
                split = true;
                break;
            }
        }
    }
    return split;
}

std::optional<std::pair<int, int>> TerminalGlyphCheck::flatRunAt(const QRect &rowRect, int column,
                                                                 double pitch) const
{
    const QRect rect = rowRect.intersected(m_page.rect());
    if (column < rect.left() || column > rect.right())
        return std::nullopt;
    // The rows holding strong ink in a column, as the first and the last of them.
    const auto inkedRows = [&](int x) -> std::optional<std::pair<int, int>> {
        std::optional<std::pair<int, int>> rows;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (m_page.constScanLine(y)[x] >= 255 - strongInk)
                continue;
            if (!rows)
                rows = std::pair(y, y);
            rows->second = y;
        }
        return rows;
    };
    const std::optional<std::pair<int, int>> rule = inkedRows(column);
    if (!rule || rule->second - rule->first + 1 > std::max(2, int(pitch / 4)))
        return std::nullopt;
    const auto flat = [&](int x) {
        const std::optional<std::pair<int, int>> rows = inkedRows(x);
        return rows && rows->first >= rule->first - 1 && rows->second <= rule->second + 1;
    };
    int left = column;
    int right = column;
    while (left > rect.left() && flat(left - 1))
        --left;
    while (right < rect.right() && flat(right + 1))
        ++right;
    return std::pair(left, right);
}

bool TerminalGlyphCheck::joinNeighbouringWords(Row &row, double pitch)
{
    bool joined = false;
    QList<RecognizedWord> &words = row.line->words;
    qsizetype index = 0;
    for (qsizetype w = 0; w + 1 < words.size();) {
        index += words[w].symbols.size();
        if (words[w].symbols.isEmpty() || words[w + 1].symbols.isEmpty()) {
            ++w;
            continue;
        }
        const QRect last = row.symbolBoxes.at(index - 1);
        const QRect next = row.symbolBoxes.at(index);
        const double centres = (next.left() + next.right() - last.left() - last.right()) / 2.0;
        if ((next.left() - last.right() - 1) * 3 >= pitch && centres >= neighbouringCells * pitch) {
            ++w;
            continue;
        }
        index -= words[w].symbols.size();
        words[w].symbols.append(words[w + 1].symbols);
        words[w].box |= words[w + 1].box;
        words.removeAt(w + 1);
        joined = true;
    }
    return joined;
}

bool TerminalGlyphCheck::correct(RecognizedSymbol &symbol, const QRect &box, const QRect &row,
                                 double pitch, double pixelSize)
{
    const std::u32string_view set = lookAlikesOf(symbol.text);
    if (set.empty())
        return false;
    const std::optional<char32_t> best
        = bestMatch(set, cellInk(box, row, pitch), pixelSize, goodMismatch);
    if (!best)
        return false;
    const QString text = QString::fromUcs4(&*best, 1);
    if (text == symbol.text)
        return false;
    symbol.text = text;
    return true;
}

bool TerminalGlyphCheck::appendMissedMarks(const Row &row, double pitch, double pixelSize)
{
    const int step = int(std::lround(pitch));
    if (step < 1)
        return false;
    bool appended = false;
    qsizetype index = 0;
    QList<RecognizedWord> &words = row.line->words;
    for (qsizetype w = 0; w < words.size(); ++w) {
        index += words[w].symbols.size();
        if (words[w].symbols.isEmpty())
            continue;
        const int end = w + 1 < words.size() ? row.symbolBoxes.at(index).left() : row.page.right();
        QRect last = row.symbolBoxes.at(index - 1);
        RecognizedWord &word = words[w];
        for (;;) {
            const int centre = (last.left() + last.right()) / 2 + step;
            if (centre + step / 2 > end)
                break;
            const CellInk seen = cellInk(QRect(centre, row.page.top(), 1, 1), row.page, pitch);
            if (seen.ink.isNull() || seen.strength < strongInk)
                break;
            const std::optional<char32_t> mark
                = bestMatch(missedMarks, seen, pixelSize, goodMismatch);
            if (!mark)
                break;
            last = last.translated(step, 0);
            const QRect box = m_toOriginal(last);
            word.symbols.append(RecognizedSymbol {QString::fromUcs4(&*mark, 1), box});
            word.text += word.symbols.constLast().text;
            word.box = word.box.united(box);
            row.line->box = row.line->box.united(box);
            appended = true;
        }
    }
    return appended;
}

std::optional<char32_t> TerminalGlyphCheck::bestMatch(std::u32string_view set, const CellInk &seen,
                                                      double pixelSize, double good)
{
    if (seen.ink.isNull())
        return std::nullopt;
    constexpr double none = std::numeric_limits<double>::infinity();
    char32_t best = 0;
    double bestMismatch = none;
    double otherMismatch = none;
    for (const char32_t candidate : set) {
        double candidateMismatch = none;
        for (const QImage &drawn : m_glyphs.inks(candidate, pixelSize))
            candidateMismatch = std::min(candidateMismatch, mismatch(drawn, seen));
        if (candidateMismatch < bestMismatch) {
            otherMismatch = bestMismatch;
            bestMismatch = candidateMismatch;
            best = candidate;
        } else {
            otherMismatch = std::min(otherMismatch, candidateMismatch);
        }
    }
    if (bestMismatch > good || bestMismatch > clearlyBetter * otherMismatch)
        return std::nullopt;
    return best;
}

std::optional<double> TerminalGlyphCheck::fittingPixelSize(const QList<Row> &rows, double pitch)
{
    const QList<double> sizes = MonospaceGlyphs::pixelSizesForPitch(pitch);
    if (sizes.isEmpty())
        return std::nullopt;
    // The symbols of the rows read surely as a character of a terminal that has no look-alike,
    // with their cells' ink: at most samples of them, taken evenly along the rows.
    struct Sample
    {
        char32_t character = 0;
        QRect box;
        QRect row;
    };
    std::vector<Sample> read;
    for (const Row &row : rows) {
        if (row.unsure)
            continue;
        qsizetype index = 0;
        for (const RecognizedWord &word : std::as_const(row.line->words)) {
            for (const RecognizedSymbol &symbol : word.symbols) {
                const QRect &box = row.symbolBoxes.at(index++);
                const QList<uint> characters = symbol.text.toUcs4();
                if (characters.size() == 1
                    && cellCharacters.find(char32_t(characters.first()))
                        != std::u32string_view::npos
                    && lookAlikesOf(symbol.text).empty())
                    read.push_back({char32_t(characters.first()), box, row.page});
            }
        }
    }
    constexpr std::size_t samples = 48;
    std::vector<std::pair<char32_t, CellInk>> seen;
    const std::size_t stride = std::max<std::size_t>(1, (read.size() + samples - 1) / samples);
    for (std::size_t i = 0; i < read.size() && seen.size() < samples; i += stride) {
        CellInk ink = cellInk(read[i].box, read[i].row, pitch);
        if (!ink.ink.isNull())
            seen.emplace_back(read[i].character, std::move(ink));
    }
    if (seen.empty())
        return sizes.first();
    // The size whose drawings of the characters read differ least from their cells in all. A
    // row in another font, whose drawings match its symbols worse on the whole than a look-alike's
    // drawing must match its symbol, is no terminal's.
    double best = sizes.first();
    double bestMismatch = std::numeric_limits<double>::infinity();
    for (const double size : sizes) {
        double total = 0;
        for (const auto &[character, ink] : seen) {
            double least = 1;
            for (const QImage &drawn : m_glyphs.inks(character, size))
                least = std::min(least, mismatch(drawn, ink));
            total += least;
        }
        if (total < bestMismatch) {
            bestMismatch = total;
            best = size;
        }
    }
    if (bestMismatch > goodMismatch * double(seen.size()))
        return std::nullopt;
    return best;
}

// The ink of the symbol's cell (as wide as the pitch, centred on the symbol, as high as the row)
// as strong as a drawing's, its darkest pixel full ink; null when it holds none.
TerminalGlyphCheck::CellInk
TerminalGlyphCheck::cellInk(const QRect &box, const QRect &row, double pitch,
                            std::optional<std::pair<int, int>> inkColumns) const
{
    const int cellLeft = int(std::lround((box.left() + box.right() + 1 - pitch) / 2));
    const QRect cell = QRect(cellLeft, row.top(), int(std::lround(pitch)), row.height())
                           .intersected(m_page.rect());
    if (cell.isEmpty())
        return {};
    QImage ink = m_page.copy(cell);
    if (inkColumns) {
        for (int y = 0; y < ink.height(); ++y) {
            uchar *line = ink.scanLine(y);
            for (int x = 0; x < ink.width(); ++x) {
                if (cell.left() + x < inkColumns->first || cell.left() + x > inkColumns->second)
                    line[x] = 255;
            }
        }
    }
    int darkest = 255;
    for (int y = 0; y < ink.height(); ++y) {
        const uchar *line = ink.constScanLine(y);
        darkest = std::min<int>(darkest, *std::min_element(line, line + ink.width()));
    }
    if (darkest >= 255)
        return {};
    QRect inked;
    for (int y = 0; y < ink.height(); ++y) {
        uchar *line = ink.scanLine(y);
        for (int x = 0; x < ink.width(); ++x) {
            line[x] = uchar(std::min(255, (255 - line[x]) * 255 / (255 - darkest)));
            if (line[x] >= inkLevel)
                inked |= QRect(x, y, 1, 1);
        }
    }
    return {ink, inked, 255 - darkest};
}

// How much a drawing and a cell's ink differ: the share of their ink that differs, the drawing's
// centre laid on the centre of the cell's ink, give or take a pixel.
double TerminalGlyphCheck::mismatch(const QImage &drawn, const CellInk &seen)
{
    const QRect &inked = seen.inked;
    const QPoint centred(int(std::lround(inked.left() + (inked.width() - drawn.width()) / 2.0)),
                         int(std::lround(inked.top() + (inked.height() - drawn.height()) / 2.0)));
    // The drawing's ink outside the cell differs all of it; inside, it is compared pixel by pixel.
    int drawnTotal = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const uchar *line = drawn.constScanLine(y);
        drawnTotal = std::accumulate(line, line + drawn.width(), drawnTotal);
    }
    const QRect cell = seen.ink.rect();
    double best = std::numeric_limits<double>::infinity();
    for (int dy = -shift; dy <= shift; ++dy) {
        for (int dx = -shift; dx <= shift; ++dx) {
            const QRect place(centred + QPoint(dx, dy), drawn.size());
            int differing = drawnTotal;
            int total = drawnTotal;
            for (int y = 0; y < cell.height(); ++y) {
                const uchar *seenLine = seen.ink.constScanLine(y);
                const bool drawnRow = y >= place.top() && y <= place.bottom();
                const uchar *drawnLine = drawnRow ? drawn.constScanLine(y - place.top()) : nullptr;
                for (int x = 0; x < cell.width(); ++x) {
                    const int seenInk = seenLine[x];
                    if (drawnRow && x >= place.left() && x <= place.right()) {
                        const int drawnInk = drawnLine[x - place.left()];
                        differing += std::abs(drawnInk - seenInk) - drawnInk;
                        total += std::max(drawnInk, seenInk) - drawnInk;
                    } else {
                        differing += seenInk;
                        total += seenInk;
                    }
                }
            }
            if (total > 0)
                best = std::min(best, double(differing) / total);
        }
    }
    return best;
}
