#include "UsualHeights.h"

#include <algorithm>

namespace {

// A background area with at least this many marks has letters of its own height (a window's
// title bar: its icon, a title of a few characters and its buttons); one with fewer (the twelve
// ticks of a clock) is measured against the whole image's.
constexpr size_t areaLetters = 16;

} // namespace

int UsualHeights::of(const std::vector<Mark> &marks)
{
    std::vector<int> heights;
    for (const Mark &mark : marks) {
        if (mark.box.height() >= 4 && mark.pixels >= 4)
            heights.push_back(mark.box.height());
    }
    if (heights.empty())
        return 0;
    const auto quartile = heights.begin() + std::ptrdiff_t(heights.size() * 3 / 4);
    std::nth_element(heights.begin(), quartile, heights.end());
    return *quartile;
}

UsualHeights::UsualHeights(const std::vector<Mark> &marks, int usual)
    : m_usual(usual)
{
    std::unordered_map<std::int32_t, std::vector<Mark>> byArea;
    for (const Mark &mark : marks)
        byArea[mark.area].push_back(mark);
    for (const auto &[area, own] : byArea) {
        if (own.size() >= areaLetters)
            m_areaUsual[area] = of(own);
    }
}

int UsualHeights::in(std::int32_t area) const
{
    const auto found = m_areaUsual.find(area);
    return found == m_areaUsual.end() || found->second == 0 ? m_usual
                                                            : std::min(m_usual, found->second);
}
