#include "recognition/checks/TwoStemCapitals.h"

#include "recognition/RecognitionImage.h"
#include "recognition/checks/BitmapInk.h"
#include "recognition/checks/InkStrokes.h"

#include <QPoint>

#include <algorithm>
#include <vector>

namespace {

constexpr int strokeInk = RecognitionImage::strokeInk;
// The smallest glyph whose ink tells the capitals apart.
constexpr int leastHeight = 7;
constexpr int leastWidth = 4;
// A stem's column is ink on at least this share of the glyph's rows.
constexpr double stemShare = 0.75;
// Where ink lies between the stems, as a share of the glyph's height from its top row (0) to its
// bottom row (1). An H's bar is centred between barTop and barBottom, as thick as a bar is (a row
// or two, a fifth of the height in large fonts). The others' ink is one run of rows: an M's starts
// by mTop at both stems (a V hanging from their tops) and ends by mBottom; a W's starts between
// wTop and wHighestTop at neither stem (its middle rising from the bottom, where a U's bottom
// meets its stems) and ends below mBottom; an N's starts by nTop at the left stem and ends below
// nBottom at the right one.
constexpr double barTop = 0.35;
constexpr double barBottom = 0.65;
constexpr double mTop = 0.3;
constexpr double mBottom = 0.65;
constexpr double wTop = 0.35;
constexpr double wHighestTop = 0.7;
constexpr double nTop = 0.4;
constexpr double nBottom = 0.5;

// A glyph's ink, one flag a pixel, row by row.
class GlyphInk
{
public:
    GlyphInk(const QImage &page, const QRect &area)
        : m_rect(area)
        , m_ink(std::size_t(area.width()) * std::size_t(area.height()), false)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar *line = page.constScanLine(y);
            for (int x = area.left(); x <= area.right(); ++x) {
                if (line[x] < strokeInk) {
                    m_ink[index(x, y)] = true;
                    m_bounds |= QRect(x, y, 1, 1);
                }
            }
        }
    }

    bool at(int x, int y) const { return m_rect.contains(x, y) && m_ink[index(x, y)]; }
    QRect bounds() const { return m_bounds; }

private:
    std::size_t index(int x, int y) const
    {
        return std::size_t(y - m_rect.top()) * std::size_t(m_rect.width())
            + std::size_t(x - m_rect.left());
    }

    QRect m_rect;
    std::vector<bool> m_ink;
    QRect m_bounds;
};

// The ink of a row between the stems: whether it holds any, fills them all, and touches the left
// stem or the right one.
struct InnerRow
{
    bool any = false;
    bool full = true;
    bool left = false;
    bool right = false;
};

} // namespace

TwoStemCapitals::TwoStemCapitals(const QImage &page)
    : m_page(page)
{ }

std::optional<QChar> TwoStemCapitals::glyphAt(const QRect &box) const
{
    const QRect area = box & m_page.rect();
    if (area.isEmpty())
        return std::nullopt;
    const GlyphInk ink(m_page, area);
    const QRect glyph = ink.bounds();
    if (glyph.height() < leastHeight || glyph.width() < leastWidth || !isBitmapInk(m_page, area))
        return std::nullopt;
    // All its ink one stroke.
    const std::optional<QList<QList<QPoint>>> strokes
        = inkStrokesIn(m_page, area, qsizetype(area.width()) * area.height());
    if (!strokes || strokes->size() != 1)
        return std::nullopt;
    const auto isStem = [&](int x) {
        int rows = 0;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            rows += ink.at(x, y) ? 1 : 0;
        return rows >= stemShare * glyph.height();
    };
    // The box may take in a column of a neighbour whose ink touches the glyph's (a bold glyph
    // fills its cell): the stems start a column within it.
    int left = glyph.left();
    if (!isStem(left) && isStem(left + 1))
        ++left;
    int right = glyph.right();
    if (!isStem(right) && isStem(right - 1))
        --right;
    int innerLeft = left;
    while (innerLeft <= right && isStem(innerLeft))
        ++innerLeft;
    int innerRight = right;
    while (innerRight >= innerLeft && isStem(innerRight))
        --innerRight;
    if (innerLeft == left || innerRight == right || innerLeft > innerRight)
        return std::nullopt;
    for (int x = innerLeft; x <= innerRight; ++x) {
        if (isStem(x))
            return std::nullopt;
    }

    std::vector<InnerRow> rows;
    for (int y = glyph.top(); y <= glyph.bottom(); ++y) {
        InnerRow row;
        for (int x = innerLeft; x <= innerRight; ++x) {
            row.any = row.any || ink.at(x, y);
            row.full = row.full && ink.at(x, y);
        }
        row.left = ink.at(innerLeft, y);
        row.right = ink.at(innerRight, y);
        rows.push_back(row);
    }
    int first = -1;
    int last = -1;
    int runs = 0;
    bool anyFull = false;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[std::size_t(i)].any)
            continue;
        if (first < 0 || !rows[std::size_t(i - 1)].any)
            ++runs;
        if (first < 0)
            first = i;
        last = i;
        anyFull = anyFull || rows[std::size_t(i)].full;
    }
    // An A's top and its bar, or two bars, are no stroke of these.
    if (first < 0 || runs != 1)
        return std::nullopt;
    const double height = glyph.height() - 1;
    const double top = first / height;
    const double bottom = last / height;
    const double centre = (top + bottom) / 2;
    const int thickestBar = std::max(2, glyph.height() / 5);
    if (anyFull && last - first + 1 <= thickestBar && centre >= barTop && centre <= barBottom)
        return std::nullopt;
    const InnerRow &firstRow = rows[std::size_t(first)];
    const InnerRow &lastRow = rows[std::size_t(last)];
    if (top <= nTop && bottom >= nBottom && firstRow.left && !firstRow.right && lastRow.right
        && !lastRow.left)
        return QLatin1Char('N');
    if (top <= mTop && bottom <= mBottom && firstRow.left && firstRow.right)
        return QLatin1Char('M');
    if (top >= wTop && top <= wHighestTop && bottom > mBottom && !firstRow.left && !firstRow.right)
        return QLatin1Char('W');
    return std::nullopt;
}

void TwoStemCapitals::correct(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const
{
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            if (word.symbols.at(i).text != QLatin1String("H"))
                continue;
            if (const std::optional<QChar> glyph = glyphAt(symbolBoxes.value(first + i))) {
                word.symbols[i].text = QString(*glyph);
                word.text = joinRecognizedSymbols(word.symbols);
            }
        }
        first += word.symbols.size();
    }
}
