#include "Blocks.h"

#include "recognition/layout/marks/Mark.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Whether two boxes lie side by side: over most of the height of the lower one, apart across.
bool sideBySide(const QRect &a, const QRect &b)
{
    return sharedHeight(a, b) * 2 >= std::min(a.height(), b.height())
        && (a.right() < b.left() || b.right() < a.left());
}

// The part of a window's own text (or of the text of no window) a line lies in, by the panels
// (or windows) within it: the text above them and beside them, the text below the first of
// them, and so on; spans are the panels' heights, top to bottom, none overlapping another.
int partOf(const QRect &line, const std::vector<std::pair<int, int>> &spans)
{
    const int middle = line.center().y();
    return int(std::count_if(spans.begin(), spans.end(),
                             [middle](const auto &span) { return span.second < middle; }));
}

// The heights spanned by the boxes, joined where they overlap, top to bottom.
std::vector<std::pair<int, int>> spansOf(const std::vector<QRect> &boxes)
{
    std::vector<std::pair<int, int>> spans;
    for (const QRect &box : boxes)
        spans.emplace_back(box.top(), box.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto &span : spans) {
        if (!joined.empty() && span.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

// Keys in reading order by their boxes: top to bottom, and among those whose tops lie within
// two rows of each other, each after those wholly left of it (a side bar before the list
// beside it; a window's title before the panel below it, however far left that reaches).
template<typename Key, typename BoxOf>
void inReadingOrder(std::vector<Key> &keys, const BoxOf &boxOf, int usualRow)
{
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const Key &a, const Key &b) { return boxOf(a).top() < boxOf(b).top(); });
    std::vector<Key> ordered;
    ordered.reserve(keys.size());
    for (size_t bandStart = 0; bandStart < keys.size();) {
        size_t bandEnd = bandStart + 1;
        while (bandEnd < keys.size()
               && boxOf(keys[bandEnd]).top() - boxOf(keys[bandStart]).top() <= 2 * usualRow)
            ++bandEnd;
        std::vector<Key> band(keys.begin() + std::ptrdiff_t(bandStart),
                              keys.begin() + std::ptrdiff_t(bandEnd));
        while (!band.empty()) {
            const auto next = std::find_if(band.begin(), band.end(), [&](const Key &key) {
                return std::none_of(band.begin(), band.end(), [&](const Key &other) {
                    return boxOf(other).right() < boxOf(key).left();
                });
            });
            ordered.push_back(*next);
            band.erase(next);
        }
        bandStart = bandEnd;
    }
    keys = std::move(ordered);
}

} // namespace

namespace Blocks {

void assign(QList<TextLayout::Line> &lines,
            const std::unordered_map<std::int32_t, Enclosing> &enclosing,
            const std::vector<QRect> &paneEdges, int usualRow)
{
    using Line = TextLayout::Line;
    const auto enclosingOfLine = [&](const Line &line) {
        const auto found = enclosing.find(line.area);
        return found == enclosing.end() ? Enclosing {} : found->second;
    };
    // A panel within the text of its window's own background, its own text above and below it
    // and none beside it, is part of that text (a table between a page's paragraphs), not a
    // block of its own (a side bar, a terminal beside a list); so is a window within the text
    // of no window (the page a screenshot of a browser's window holds), and the one panel of
    // such a window without text of its own (a list's box between a dialog's question and its
    // buttons). Panels (or windows) side by side are panes, blocks of their own wherever they
    // lie (a side bar and the list beside it).
    std::map<std::int32_t, std::vector<QRect>> ownLines;
    std::map<std::int32_t, std::set<std::int32_t>> panelsWithText;
    std::map<std::int32_t, QRect> boxOfWindow;
    std::map<std::int32_t, std::map<std::int32_t, QRect>> boxOfPanel;
    for (const Line &line : std::as_const(lines)) {
        const Enclosing around = enclosingOfLine(line);
        if (around.panel < 0)
            ownLines[around.window].push_back(line.box);
        else
            panelsWithText[around.window].insert(around.panel);
        if (around.window >= 0)
            boxOfWindow[around.window] = around.windowBox;
        if (around.panel >= 0)
            boxOfPanel[around.window][around.panel] = around.panelBox;
    }
    const auto besideAnother = [](const std::map<std::int32_t, QRect> &boxes, std::int32_t own) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto &other) {
            return other.first != own && sideBySide(other.second, boxes.at(own));
        });
    };
    // Whether the box lies within the text of the lines, between them and beside none.
    const auto withinText = [&ownLines](std::int32_t owner, const QRect &box) {
        const auto found = ownLines.find(owner);
        if (found == ownLines.end())
            return false;
        bool above = false;
        bool below = false;
        for (const QRect &line : found->second) {
            if (sharedHeight(line, box) > 0)
                return false;
            above = above || line.bottom() < box.top();
            below = below || line.top() > box.bottom();
        }
        return above && below;
    };
    // A region that the edge of two panes runs out of, well above or below it, is no window
    // or panel of its own but a patch of the panes' background a shade apart (the top of a side
    // bar and the list beside it, a shade lighter).
    const auto crossedByEdge = [&](const QRect &box) {
        return std::any_of(paneEdges.begin(), paneEdges.end(), [&](const QRect &edge) {
            return box.left() < edge.left() && edge.left() < box.right()
                && sharedHeight(edge, box) > 0
                && (edge.top() < box.top() - usualRow || edge.bottom() > box.bottom() + usualRow);
        });
    };
    // A line of no window lying within a window's box, beside a line of the window's own text,
    // is of that text: a field of the page's colour on a browser's bar (its address beside its
    // menu's button) is no part of the page below. Of windows one within another, the innermost
    // holds it.
    const auto windowHolding = [&](const QRect &box) {
        Enclosing holding;
        for (const auto &[window, windowBox] : boxOfWindow) {
            const auto own = ownLines.find(window);
            if (windowBox.contains(box) && own != ownLines.end()
                && std::any_of(own->second.begin(), own->second.end(),
                               [&box](const QRect &line) { return sideBySide(line, box); })
                && (holding.window < 0 || holding.windowBox.contains(windowBox)))
                holding = {window, -1, windowBox, {}};
        }
        return holding;
    };
    const auto enclosingLine = [&](const Line &line) {
        Enclosing around = enclosingOfLine(line);
        if (around.window < 0)
            around = windowHolding(line.box);
        if (around.window >= 0 && crossedByEdge(around.windowBox))
            around = {};
        else if (around.panel >= 0 && crossedByEdge(around.panelBox))
            around.panel = -1;
        const auto panels = panelsWithText.find(around.window);
        const bool onePanelAlone = !ownLines.contains(around.window)
            && panels != panelsWithText.end() && panels->second.size() == 1;
        if (around.window >= 0 && (around.panel < 0 || onePanelAlone)
            && withinText(-1, around.windowBox) && !besideAnother(boxOfWindow, around.window))
            around = {};
        else if (around.panel >= 0 && withinText(around.window, around.panelBox)
                 && !besideAnother(boxOfPanel[around.window], around.panel))
            around.panel = -1;
        return around;
    };
    std::vector<Enclosing> arounds;
    arounds.reserve(size_t(lines.size()));
    for (const Line &line : std::as_const(lines))
        arounds.push_back(enclosingLine(line));
    // The text of no window, and the own text of each window, comes in parts by the windows (or
    // panels) within it: above and beside them, then below each of them. A window (or panel)
    // with some of that text beside it lies over the text rather than between two parts of it
    // (a dialog over the short lines of an editor): the text runs on past it as one.
    const auto besideOwnText = [&](std::int32_t owner, const QRect &box) {
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const Enclosing &around = arounds[size_t(index)];
            const bool own
                = owner < 0 ? around.window < 0 : around.window == owner && around.panel < 0;
            if (own && sideBySide(lines.at(index).box, box))
                return true;
        }
        return false;
    };
    std::map<std::int32_t, std::vector<QRect>> inner;
    {
        std::set<std::pair<std::int32_t, std::int32_t>> seen;
        for (const Enclosing &around : arounds) {
            if (around.window >= 0 && seen.insert({-1, around.window}).second
                && !besideOwnText(-1, around.windowBox))
                inner[-1].push_back(around.windowBox);
            if (around.panel >= 0 && seen.insert({around.window, around.panel}).second
                && !besideOwnText(around.window, around.panelBox))
                inner[around.window].push_back(around.panelBox);
        }
    }
    // The edges that part the text of a window (or of no window) or of a panel: its lines lie
    // on both sides of them, down their height. An edge parting a window's own text parts it as
    // a panel would: the text above and below the panes is apart from them.
    using Group = std::pair<std::int32_t, std::int32_t>;
    std::vector<std::set<Group>> parted(paneEdges.size());
    for (size_t edge = 0; edge < paneEdges.size(); ++edge) {
        const QRect &along = paneEdges[edge];
        std::map<Group, std::pair<bool, bool>> sides;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const Enclosing &around = arounds[size_t(index)];
            const QRect &box = lines.at(index).box;
            const int middle = box.center().y();
            if (middle < along.top() || middle > along.bottom())
                continue;
            auto &[left, right] = sides[{around.window, around.panel}];
            left = left || box.right() < along.left();
            right = right || box.left() > along.left();
        }
        for (const auto &[group, side] : sides) {
            if (!side.first || !side.second)
                continue;
            parted[edge].insert(group);
            if (group.second < 0)
                inner[group.first].push_back(along);
        }
    }
    // The pane a line of a group lies in: after each edge parting the group left of it.
    const auto paneOf = [&](const QRect &line, const Group &group) {
        const int middle = line.center().y();
        std::int32_t pane = 0;
        for (size_t edge = 0; edge < paneEdges.size(); ++edge) {
            const QRect &along = paneEdges[edge];
            pane += along.top() <= middle && middle <= along.bottom() && along.left() < line.left()
                && parted[edge].contains(group);
        }
        return pane;
    };
    std::map<std::int32_t, std::vector<std::pair<int, int>>> spans;
    for (const auto &[owner, boxes] : inner)
        spans[owner] = spansOf(boxes);
    // Each line's place: its window (or the part of the text of no window it lies in), and
    // within it its panel (or the part of the window's own text), and its pane there.
    using Place = std::pair<std::int32_t, std::int32_t>;
    using Within = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    std::vector<std::pair<Place, Within>> places;
    places.reserve(arounds.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const Enclosing &around = arounds[size_t(index)];
        const QRect &box = lines.at(index).box;
        const auto part = [&](std::int32_t owner) {
            const auto found = spans.find(owner);
            return found == spans.end() ? 0 : partOf(box, found->second);
        };
        const Place outer = around.window >= 0 ? Place(around.window, 0) : Place(-1, part(-1));
        const Place inWindow = around.window < 0 ? Place(-1, 0)
            : around.panel >= 0                  ? Place(around.panel, 0)
                                                 : Place(-1, part(around.window));
        places.emplace_back(
            outer,
            Within(inWindow.first, inWindow.second, paneOf(box, {around.window, around.panel})));
    }
    std::map<Place, QRect> outerBox;
    std::map<std::pair<Place, Within>, QRect> innerBox;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const Enclosing &around = arounds[size_t(index)];
        const auto &[outer, within] = places[size_t(index)];
        const QRect &box = lines.at(index).box;
        outerBox[outer] = around.window >= 0 ? around.windowBox : outerBox[outer] | box;
        // A panel parted by edges is a block per pane, each bounded by its own text.
        const bool wholePanel = around.panel >= 0 && std::get<2>(within) == 0
            && std::none_of(places.begin(), places.end(), [&](const auto &place) {
                                    return place.first == outer
                                        && std::get<0>(place.second) == around.panel
                                        && std::get<2>(place.second) > 0;
                                });
        innerBox[{outer, within}] = wholePanel ? around.panelBox : innerBox[{outer, within}] | box;
    }
    std::vector<Place> outerOrder;
    for (const auto &[outer, box] : outerBox)
        outerOrder.push_back(outer);
    inReadingOrder(
        outerOrder, [&](const Place &outer) { return outerBox.at(outer); }, usualRow);
    std::vector<std::pair<Place, Within>> blocks;
    for (const Place &outer : outerOrder) {
        std::vector<std::pair<Place, Within>> inOuter;
        for (const auto &[key, box] : innerBox) {
            if (key.first == outer)
                inOuter.push_back(key);
        }
        inReadingOrder(
            inOuter, [&](const auto &key) { return innerBox.at(key); }, usualRow);
        blocks.insert(blocks.end(), inOuter.begin(), inOuter.end());
    }
    for (qsizetype index = 0; index < lines.size(); ++index)
        lines[index].block = std::int32_t(
            std::find(blocks.begin(), blocks.end(), places[size_t(index)]) - blocks.begin());
}

void setBoxesApart(QList<TextLayout::Line> &lines)
{
    using Line = TextLayout::Line;
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<qsizetype>> linesOfArea;
    std::map<std::int32_t, int> linesOfBlock;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        linesOfArea[{lines.at(index).block, lines.at(index).area}].push_back(index);
        ++linesOfBlock[lines.at(index).block];
    }
    // Each line's block and, for the lines of a box set apart, the box's top and left within it.
    std::vector<std::tuple<std::int32_t, bool, int, int>> keys;
    keys.reserve(size_t(lines.size()));
    for (const Line &line : std::as_const(lines))
        keys.emplace_back(line.block, false, 0, 0);
    for (auto &[key, members] : linesOfArea) {
        if (members.size() < 2 || 2 * members.size() > size_t(linesOfBlock.at(key.first)))
            continue;
        std::sort(members.begin(), members.end(), [&lines](qsizetype a, qsizetype b) {
            return lines.at(a).box.top() < lines.at(b).box.top();
        });
        // Stacked: each line close below the one before it (less than half a line apart, where
        // the labels of a form's rows lie further apart), over part of its width.
        QRect box = lines.at(members.front()).box;
        bool stacked = true;
        for (size_t i = 1; i < members.size() && stacked; ++i) {
            const QRect &above = lines.at(members[i - 1]).box;
            const QRect &below = lines.at(members[i]).box;
            stacked = above.bottom() < below.top()
                && 2 * (below.top() - above.bottom() - 1)
                    <= std::min(above.height(), below.height())
                && above.left() <= below.right() && below.left() <= above.right();
            box |= below;
        }
        const bool beside = std::any_of(lines.begin(), lines.end(), [&](const Line &other) {
            return other.block == key.first && other.area != key.second
                && sideBySide(other.box, box);
        });
        if (!stacked || !beside)
            continue;
        for (const qsizetype member : members)
            keys[size_t(member)] = {key.first, true, box.top(), box.left()};
    }
    std::vector<std::tuple<std::int32_t, bool, int, int>> blocks(keys.begin(), keys.end());
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (qsizetype index = 0; index < lines.size(); ++index)
        lines[index].block = std::int32_t(
            std::lower_bound(blocks.begin(), blocks.end(), keys[size_t(index)]) - blocks.begin());
}

} // namespace Blocks
