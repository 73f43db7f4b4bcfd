/*
 * Merges chains of lines into each chain's first line. byLeft yields line indexes ordered by left
 * edge. join folds each chain's boxes, text heights and marks into the chain's first index, then
 * erases the others from both lines and lineMarks, which must stay index-parallel.
 */
#include "LineChains.h"

#include <algorithm>
#include <numeric>

namespace LineChains {

std::vector<qsizetype> byLeft(const QList<TextLayout::Line> &lines)
{
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    // std::sort is not stable, so lines with equal left edges come out in an unspecified order.
    std::sort(order.begin(), order.end(), [&lines](qsizetype a, qsizetype b) {
        return lines.at(a).box.left() < lines.at(b).box.left();
    });
    return order;
}

void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const std::vector<std::vector<qsizetype>> &chains)
{
    std::vector<bool> joined(size_t(lines.size()), false);
    for (const std::vector<qsizetype> &chain : chains) {
        if (chain.empty())
            continue;
        const qsizetype first = chain.front();
        TextLayout::Line &line = lines[first];
        // A one-element chain changes nothing; only the second and later indexes are merged and
        // marked joined.
        for (auto other = chain.begin() + 1; other != chain.end(); ++other) {
            line.box |= lines.at(*other).box;
            line.textHeight = std::max(line.textHeight, lines.at(*other).textHeight);
            auto &marks = lineMarks[size_t(*other)];
            lineMarks[size_t(first)].insert(lineMarks[size_t(first)].end(), marks.begin(),
                                            marks.end());
            marks.clear();
            joined[size_t(*other)] = true;
        }
    }
    for (qsizetype index = lines.size(); index-- > 0;) {
        if (!joined[size_t(index)])
            continue;
        lines.removeAt(index);
        lineMarks.erase(lineMarks.begin() + index);
    }
}

} // namespace LineChains
