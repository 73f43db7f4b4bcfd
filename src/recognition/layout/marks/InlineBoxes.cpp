#include "InlineBoxes.h"

#include "recognition/image/InkImage.h"

#include <algorithm>
#include <unordered_map>

namespace {

// A box around a word or two in a line of text, drawn in a background of its own (a command set
// in code on a tinted box, a key cap, a tag), is no more than this many times as tall as its
// tallest letters, and lies at most this many times their height from the line's other words.
constexpr double inlineBoxHeight = 2.2;
constexpr int inlineBoxGap = 2;
// A box with words on one side only (a key cap or a tag ending a line) holds a few letters at
// most: no wider than this many times their height (a drop-down list beside its label is wider).
constexpr int inlineBoxWidth = 6;
// How far out from a box its surroundings are looked at, past its border.
constexpr int inlineBoxMargin = 3;

} // namespace

namespace InlineBoxes {

void join(std::vector<Mark> &marks, const InkImage &ink)
{
    // The bounds of each area's marks, and the height of its tallest.
    std::unordered_map<std::int32_t, QRect> letters;
    std::unordered_map<std::int32_t, int> tallest;
    for (const Mark &mark : marks) {
        letters[mark.area] |= mark.box;
        tallest[mark.area] = std::max(tallest[mark.area], mark.box.height());
    }
    // The bounds of each area holding marks.
    std::unordered_map<std::int32_t, QRect> bounds;
    const QImage &pixels = ink.pixels();
    for (int y = 0; y < pixels.height(); ++y) {
        // Run by run of one area along the row.
        for (int x = 0; x < pixels.width();) {
            const std::int32_t area = ink.areaAt(x, y);
            const int start = x;
            while (x < pixels.width() && ink.areaAt(x, y) == area)
                ++x;
            if (letters.count(area) > 0)
                bounds[area] |= QRect(start, y, x - start, 1);
        }
    }
    // The boxes small enough, each with the area around it on every side.
    std::unordered_map<std::int32_t, std::int32_t> boxed;
    for (const auto &[area, box] : bounds) {
        const int left = box.left() - inlineBoxMargin;
        const int right = box.right() + inlineBoxMargin;
        const int top = box.top() - inlineBoxMargin;
        const int bottom = box.bottom() + inlineBoxMargin;
        if (area < 0 || box.height() > inlineBoxHeight * tallest[area] || left < 0 || top < 0
            || right >= pixels.width() || bottom >= pixels.height())
            continue;
        const int middle = letters[area].center().y();
        const std::int32_t outer = ink.areaAt(left, middle);
        if (outer != area && outer >= 0 && ink.areaAt(right, middle) == outer
            && ink.areaAt(box.center().x(), top) == outer
            && ink.areaAt(box.center().x(), bottom) == outer)
            boxed[area] = outer;
    }
    // The areas of the marks beside each box on its letters' height, before it and after it.
    struct Beside
    {
        std::vector<std::int32_t> before;
        std::vector<std::int32_t> after;
    };
    std::unordered_map<std::int32_t, Beside> besides;
    for (const auto &[area, outer] : boxed) {
        const QRect &box = bounds[area];
        const QRect &band = letters[area];
        const int gap = inlineBoxGap * tallest[area];
        Beside &beside = besides[area];
        for (const Mark &mark : marks) {
            if (mark.area == area || sharedHeight(mark.box, band) * 2 < band.height())
                continue;
            if (mark.box.right() < box.left() && box.left() - mark.box.right() <= gap)
                beside.before.push_back(mark.area);
            else if (mark.box.left() > box.right() && mark.box.left() - box.right() <= gap)
                beside.after.push_back(mark.area);
        }
    }
    // Those with the area's words on both sides, or on one side when no wider than a few
    // letters (a key cap, a tag), the words of boxes taken in already counting as the area's
    // (tags side by side).
    std::unordered_map<std::int32_t, std::int32_t> around;
    for (bool joined = true; joined;) {
        joined = false;
        for (const auto &[area, outer] : boxed) {
            if (around.count(area) > 0)
                continue;
            const auto ofOuter = [&, outer = outer](const std::vector<std::int32_t> &areas) {
                return std::any_of(areas.begin(), areas.end(), [&](std::int32_t other) {
                    const auto taken = around.find(other);
                    return (taken == around.end() ? other : taken->second) == outer;
                });
            };
            const Beside &beside = besides[area];
            const bool before = ofOuter(beside.before);
            const bool after = ofOuter(beside.after);
            if ((before && after)
                || ((before || after) && bounds[area].width() <= inlineBoxWidth * tallest[area])) {
                around[area] = outer;
                joined = true;
            }
        }
    }
    for (Mark &mark : marks) {
        const auto found = around.find(mark.area);
        if (found != around.end())
            mark.area = found->second;
    }
}

} // namespace InlineBoxes
