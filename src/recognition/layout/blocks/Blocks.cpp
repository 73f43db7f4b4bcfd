#include "Blocks.h"

#include "recognition/layout/marks/Mark.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace Blocks {

void assign(QList<TextLayout::Line> &lines,
            const std::unordered_map<std::int32_t, Enclosing> &enclosing, int usualRow)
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
    // buttons).
    std::map<std::int32_t, std::vector<QRect>> ownLines;
    std::map<std::int32_t, std::set<std::int32_t>> panelsWithText;
    for (const Line &line : std::as_const(lines)) {
        const Enclosing around = enclosingOfLine(line);
        if (around.panel < 0)
            ownLines[around.window].push_back(line.box);
        else
            panelsWithText[around.window].insert(around.panel);
    }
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
    const auto enclosingLine = [&](const Line &line) {
        Enclosing around = enclosingOfLine(line);
        const auto panels = panelsWithText.find(around.window);
        const bool onePanelAlone = !ownLines.contains(around.window)
            && panels != panelsWithText.end() && panels->second.size() == 1;
        if (around.window >= 0 && (around.panel < 0 || onePanelAlone)
            && withinText(-1, around.windowBox))
            around = {};
        else if (around.panel >= 0 && withinText(around.window, around.panelBox))
            around.panel = -1;
        return around;
    };
    std::map<std::int32_t, QRect> windowBox;
    std::map<std::pair<std::int32_t, std::int32_t>, QRect> panelBox;
    for (const Line &line : std::as_const(lines)) {
        const Enclosing around = enclosingLine(line);
        windowBox[around.window]
            = around.window >= 0 ? around.windowBox : windowBox[around.window] | line.box;
        const std::pair key(around.window, around.panel);
        panelBox[key] = around.panel >= 0 ? around.panelBox : panelBox[key] | line.box;
    }
    // Keys in reading order by their boxes.
    const auto inReadingOrder = [usualRow](auto &keys, const auto &boxOf) {
        std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
            return boxOf(a).top() < boxOf(b).top();
        });
        for (size_t bandStart = 0; bandStart < keys.size();) {
            size_t bandEnd = bandStart + 1;
            while (bandEnd < keys.size()
                   && boxOf(keys[bandEnd]).top() - boxOf(keys[bandStart]).top() <= 2 * usualRow)
                ++bandEnd;
            std::stable_sort(
                keys.begin() + std::ptrdiff_t(bandStart), keys.begin() + std::ptrdiff_t(bandEnd),
                [&](const auto &a, const auto &b) { return boxOf(a).left() < boxOf(b).left(); });
            bandStart = bandEnd;
        }
    };
    std::vector<std::int32_t> windowOrder;
    for (const auto &[window, box] : windowBox)
        windowOrder.push_back(window);
    inReadingOrder(windowOrder, [&](std::int32_t window) { return windowBox.at(window); });
    std::vector<std::pair<std::int32_t, std::int32_t>> blocks;
    for (const std::int32_t window : windowOrder) {
        std::vector<std::pair<std::int32_t, std::int32_t>> panels;
        for (const auto &[key, box] : panelBox) {
            if (key.first == window)
                panels.push_back(key);
        }
        inReadingOrder(panels, [&](const auto &key) { return panelBox.at(key); });
        blocks.insert(blocks.end(), panels.begin(), panels.end());
    }
    for (Line &line : lines) {
        const Enclosing around = enclosingLine(line);
        line.block = std::int32_t(
            std::find(blocks.begin(), blocks.end(), std::pair(around.window, around.panel))
            - blocks.begin());
    }
}

} // namespace Blocks
