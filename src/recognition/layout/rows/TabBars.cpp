#include "TabBars.h"

#include "Dividers.h"
#include "LineChains.h"
#include "recognition/image/InkImage.h"
#include "recognition/layout/marks/Mark.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A bar has this many tabs at least, or two where the chosen one opens onto the page under the
// other; a label beside its field, two buttons abutting, are two.
constexpr int fewestTabs = 3;
// The names of two tabs side by side lie at most this many times their height apart (the room
// either side of a name, and a button to close its tab).
constexpr int widestGap = 6;

// How the next line follows the line as the name of the next tab.
enum class Link
{
    None,
    Abutting,
    Parted
};

// Whether the next line is a tab's name beside the line's, on the tab abutting its tab: on one
// height (their middles within a quarter of the text's height: a tab's name is centred), of
// another background, the two backgrounds alone between them; parted from it by a thin line
// down the gap (the tabs' edges) where neither tab is the chosen one, whose background is the
// page's below it.
Link linkOf(const TextLayout::Line &line, const TextLayout::Line &next, const InkImage &ink)
{
    const int height = std::max(line.textHeight, next.textHeight);
    const int near = std::max(2, height / 4);
    if (line.terminal || next.terminal || line.area == next.area
        || next.box.left() <= line.box.right()
        || next.box.left() - line.box.right() > widestGap * height
        || std::abs(line.box.center().y() - next.box.center().y()) > near
        || 2 * sharedHeight(line.box, next.box) < std::min(line.box.height(), next.box.height()))
        return Link::None;
    const int top = std::min(line.box.top(), next.box.top());
    const int bottom = std::max(line.box.bottom(), next.box.bottom());
    const int middle = (std::max(line.box.top(), next.box.top())
                        + std::min(line.box.bottom(), next.box.bottom()))
        / 2;
    for (int x = line.box.right() + 1; x < next.box.left(); ++x) {
        const std::int32_t area = ink.areaAt(x, middle);
        if (area != line.area && area != next.area)
            return Link::None;
    }
    const QRect band(line.box.left(), top, 1, bottom - top + 1);
    return Dividers::in(ink, band, {line.box.right() + 1, next.box.left() - 1}) ? Link::Parted
                                                                                : Link::Abutting;
}

// Whether the tab of the line is the chosen one beside the other's: the other's background is a
// tab hardly taller than its name (ending within the name's height above and below it), and the
// line's background runs on right under it, along its width (the page the chosen tab opens
// onto), but not over it; the line's tab ends above its name too. A field beside its label has
// the label's background (the window's) all around it; two buttons side by side have the window's
// background under them; a side bar's background runs on beside a list's selected row.
bool opensUnder(const TextLayout::Line &line, const TextLayout::Line &other, const InkImage &ink)
{
    const QRect &box = other.box;
    const int reach = other.textHeight;
    // Each a name of a few letters at least (not a window's size grip beside a status bar's box).
    if (line.box.width() < 2 * line.textHeight || box.width() < 2 * other.textHeight)
        return false;
    const int height = ink.pixels().height();
    const auto otherAt = [&](int x, int y) {
        const std::int32_t area = ink.areaAt(x, y);
        return area < 0 || area == other.area;
    };
    // The chosen tab ends above its name too, where the other tab does (a side bar beside a
    // list's selected row runs on).
    const int middle = line.box.center().x();
    const int over = line.box.top() - 3 * line.textHeight / 2;
    int top = line.box.top() - 1;
    while (top >= 0 && top >= over && ink.areaAt(middle, top) == line.area)
        --top;
    if (top < 0 || top < over)
        return false;
    for (const int x :
         {box.left() + box.width() / 4, box.center().x(), box.right() - box.width() / 4}) {
        int y = box.bottom() + 1;
        while (y < height && y <= box.bottom() + reach && otherAt(x, y))
            ++y;
        if (y >= height || ink.areaAt(x, y) != line.area)
            return false;
        y = box.top() - 1;
        while (y >= 0 && y >= box.top() - reach && otherAt(x, y))
            --y;
        if (y < 0 || y < box.top() - reach || ink.areaAt(x, y) == line.area
            || std::abs(y - top) > std::max(2, line.textHeight / 4))
            return false;
    }
    return true;
}

} // namespace

namespace TabBars {

void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const InkImage &ink)
{
    const std::vector<qsizetype> order = LineChains::byLeft(lines);
    // Each line's next tab: the nearest line after it that is one, if any, and how it follows.
    std::vector<qsizetype> next(size_t(lines.size()), -1);
    std::vector<Link> links(size_t(lines.size()), Link::None);
    std::vector<bool> follows(size_t(lines.size()), false);
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            const Link link = linkOf(lines.at(order[i]), lines.at(order[j]), ink);
            if (link == Link::None)
                continue;
            if (!follows[size_t(order[j])]) {
                next[size_t(order[i])] = order[j];
                links[size_t(order[i])] = link;
                follows[size_t(order[j])] = true;
            }
            break;
        }
    }
    std::vector<std::vector<qsizetype>> bars;
    for (const qsizetype first : order) {
        if (follows[size_t(first)] || next[size_t(first)] < 0)
            continue;
        std::vector<qsizetype> bar {first};
        while (next[size_t(bar.back())] >= 0)
            bar.push_back(next[size_t(bar.back())]);
        // The tabs but the chosen one are parted by their edges: the links without an edge
        // are those either side of one tab.
        std::vector<size_t> abutting;
        for (size_t tab = 0; tab + 1 < bar.size(); ++tab) {
            if (links[size_t(bar[tab])] == Link::Abutting)
                abutting.push_back(tab);
        }
        const bool oneChosen = abutting.size() < 2
            || (abutting.size() == 2 && abutting.back() == abutting.front() + 1);
        const bool twoTabs = bar.size() == 2
            && (opensUnder(lines.at(bar[0]), lines.at(bar[1]), ink)
                || opensUnder(lines.at(bar[1]), lines.at(bar[0]), ink));
        if (!twoTabs
            && (bar.size() < size_t(fewestTabs) || !oneChosen
                || bar.size() - 1 - abutting.size() < size_t(fewestTabs) - 1))
            continue;
        bars.push_back(std::move(bar));
    }
    LineChains::join(lines, lineMarks, bars);
}

} // namespace TabBars
