#include "recognition/checks/YenSigns.h"

#include "recognition/RecognitionImage.h"
#include "recognition/checks/BitmapInk.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int strokeInk = RecognitionImage::strokeInk;
// The smallest glyph whose ink tells a V.
constexpr int leastHeight = 5;
constexpr int leastWidth = 4;
// A V's point is at most this share of the width of its arms at the top, and at most this share of
// its rows (or a row) are as narrow: a Y's stem is longer.
constexpr double widestPoint = 0.5;
constexpr double longestPoint = 0.25;

// The ink of a row of a glyph: its first and last column, and how many runs of ink it holds.
struct RowInk
{
    int left = -1;
    int right = -1;
    int runs = 0;

    int width() const { return left < 0 ? 0 : right - left + 1; }
};

} // namespace

YenSigns::YenSigns(const QImage &page)
    : m_page(page)
{ }

bool YenSigns::isAV(const QRect &box) const
{
    const QRect area = box & m_page.rect();
    if (area.isEmpty())
        return false;
    std::vector<RowInk> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *line = m_page.constScanLine(y);
        RowInk row;
        bool inRun = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool ink = line[x] < strokeInk;
            if (ink) {
                if (row.left < 0)
                    row.left = x;
                row.right = x;
                row.runs += inRun ? 0 : 1;
            }
            inRun = ink;
        }
        // Rows without ink above and below the glyph are no part of it; within it, they break it.
        if (row.runs > 0 || !rows.empty())
            rows.push_back(row);
    }
    while (!rows.empty() && rows.back().runs == 0)
        rows.pop_back();
    if (int(rows.size()) < leastHeight || !isBitmapInk(m_page, area))
        return false;
    const RowInk &top = rows.front();
    if (top.runs != 2 || top.width() < leastWidth
        || rows.back().width() > widestPoint * top.width())
        return false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const RowInk &above = rows[i - 1];
        const RowInk &row = rows[i];
        // Each row within the one above it: the arms close in, nothing reaches out.
        if (row.runs == 0 || row.runs > 2 || row.left < above.left || row.right > above.right)
            return false;
    }
    const auto point = std::find_if(rows.crbegin(), rows.crend(), [&](const RowInk &row) {
        return row.width() > rows.back().width();
    });
    return std::distance(rows.crbegin(), point) <= std::max(1.0, longestPoint * rows.size());
}

void YenSigns::correct(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const
{
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            if (word.symbols.at(i).text == QStringLiteral("\u00a5")
                && isAV(symbolBoxes.value(first + i))) {
                word.symbols[i].text = QStringLiteral("V");
                word.text = joinRecognizedSymbols(word.symbols);
            }
        }
        first += word.symbols.size();
    }
}
