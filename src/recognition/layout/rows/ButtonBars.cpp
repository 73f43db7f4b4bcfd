#include "ButtonBars.h"

#include "LineChains.h"
#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/layout/marks/Mark.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace {

// The labels of two buttons side by side lie at most this many times their height apart (the
// room either side of each label and the edges between).
constexpr int widestGap = 4;
// A button's edge differs this much in a channel from its background, along all but a tenth of
// its label's width (a dotted focus rectangle, a row of letters above, differ along less).
constexpr int edgeContrast = 8;
constexpr int edgeShare = 90;
// The edges between two buttons, and a little room between them, are at most this many pixels
// wide (or a third of the labels' height).
constexpr int edgeWidth = 4;
// A label has at most this many times its height of room beside it on its button.
constexpr int buttonRoom = 2;

// The top and bottom edges of a button: the rows just above and below its background.
struct Box
{
    int top = 0;
    int bottom = 0;
};

// The colour most of the pixels of the box have: the background a label is drawn on.
QRgb backgroundOf(const InkImage &ink, const QRect &box)
{
    std::unordered_map<QRgb, int> counts;
    QRgb most = ink.colourAt(box.left(), box.top());
    int mostCount = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const int count = ++counts[ink.colourAt(x, y)];
            if (count > mostCount) {
                mostCount = count;
                most = ink.colourAt(x, y);
            }
        }
    }
    return most;
}

// The button a label lies on: the nearest rows above and below the label, within half again its
// height, that differ from its background along (nearly) its whole width; none when the
// background runs on above or below (a window's, a pane's, a page's).
std::optional<Box> buttonOf(const TextLayout::Line &line, QRgb background, const InkImage &ink)
{
    const QRect &label = line.box;
    const int height = std::max(line.textHeight, label.height());
    const int reach = height + height / 2;
    const auto isEdge = [&](int y) {
        int differing = 0;
        for (int x = label.left(); x <= label.right(); ++x)
            differing
                += PixelPass::colourDifference(ink.colourAt(x, y), background) >= edgeContrast;
        return 100 * differing >= edgeShare * label.width();
    };
    const auto edgeFrom = [&](int from, int step) -> std::optional<int> {
        for (int y = from; std::abs(y - from) <= reach; y += step) {
            if (y < 0 || y >= ink.pixels().height())
                return std::nullopt;
            if (isEdge(y))
                return y;
        }
        return std::nullopt;
    };
    // Clear of the smoothed edges of the label's letters.
    const std::optional<int> top = edgeFrom(label.top() - 2, -1);
    const std::optional<int> bottom = edgeFrom(label.bottom() + 2, 1);
    if (!top || !bottom)
        return std::nullopt;
    return Box {*top, *bottom};
}

// Whether one thin run of pixels of neither label's background parts the two labels along the
// row's middle (clear of the smoothed edges of their letters): the edge two buttons of one
// background share.
bool oneEdgeBetween(const TextLayout::Line &line, const TextLayout::Line &next, int middle,
                    QRgb background, QRgb nextBackground, const InkImage &ink)
{
    const int widest = std::max(3, std::max(line.textHeight, next.textHeight) / 4);
    int runs = 0;
    int run = 0;
    for (int x = line.box.right() + 2; x <= next.box.left() - 2; ++x) {
        const QRgb colour = ink.colourAt(x, middle);
        const bool edge = PixelPass::colourDifference(colour, background) >= edgeContrast
            && PixelPass::colourDifference(colour, nextBackground) >= edgeContrast;
        if (edge && run == 0)
            ++runs;
        run = edge ? run + 1 : 0;
        if (run > widest)
            return false;
    }
    return runs == 1;
}

// Whether a column between the labels runs in one colour from above the buttons to below them
// (top and bottom their outer edges): the room between two buttons apart, which the edges of
// abutting buttons leave none of.
bool roomBetween(const TextLayout::Line &line, const TextLayout::Line &next, int middle,
                 const Box &buttons, const InkImage &ink)
{
    const int top = std::max(0, buttons.top - 2);
    const int bottom = std::min(ink.pixels().height() - 1, buttons.bottom + 2);
    for (int x = line.box.right() + 1; x < next.box.left(); ++x) {
        const QRgb colour = ink.colourAt(x, middle);
        bool clear = true;
        for (int y = top; y <= bottom && clear; ++y)
            clear = PixelPass::colourDifference(ink.colourAt(x, y), colour) < edgeContrast;
        if (clear)
            return true;
    }
    return false;
}

// The room on the label's background from the label to the first thing drawn beside it, on the
// side step points to, along the row's middle, up to limit pixels (limit + 1 when it runs on).
int roomBeside(const QRect &label, int step, int middle, QRgb background, int limit,
               const InkImage &ink)
{
    const int from = step > 0 ? label.right() + 2 : label.left() - 2;
    int room = 0;
    for (int x = from; room <= limit && x >= 0 && x < ink.pixels().width(); x += step, ++room) {
        if (PixelPass::colourDifference(ink.colourAt(x, middle), background) >= edgeContrast)
            break;
    }
    return room;
}

// Whether next is the label of the button after the line's, in one bar: on one height beside
// it, each a word at least as wide as it is high (not a window's size grip), the two buttons'
// tops and bottoms on one height (a chosen tab may rise a little above its neighbours, or run into
// the line under the bar), no room between the two buttons, and between the labels along their
// middle the two buttons' backgrounds and their edges alone (a single thin line down the gap where
// both buttons are of one background). A label holds its button but for a little room either side:
// a field's value has the field's room after it.
bool oneBar(const TextLayout::Line &line, const TextLayout::Line &next, const InkImage &ink)
{
    const int height = std::max(line.textHeight, next.textHeight);
    const int near = std::max(2, height / 4);
    if (line.terminal || next.terminal || line.box.width() < line.box.height()
        || next.box.width() < next.box.height() || next.box.left() <= line.box.right()
        || next.box.left() - line.box.right() > widestGap * height
        || std::abs(line.box.center().y() - next.box.center().y()) > near
        || 2 * sharedHeight(line.box, next.box) < std::min(line.box.height(), next.box.height()))
        return false;
    const int middle = (std::max(line.box.top(), next.box.top())
                        + std::min(line.box.bottom(), next.box.bottom()))
        / 2;
    // The pixels of another background between them are no more than an edge's.
    const int thinnest = std::max(edgeWidth, height / 3);
    int otherArea = 0;
    for (int x = line.box.right() + 1; x < next.box.left(); ++x) {
        const std::int32_t area = ink.areaAt(x, middle);
        otherArea = area != line.area && area != next.area ? otherArea + 1 : 0;
        if (otherArea > thinnest)
            return false;
    }
    const QRgb background = backgroundOf(ink, line.box);
    const QRgb nextBackground = backgroundOf(ink, next.box);
    if (line.area == next.area
        && !oneEdgeBetween(line, next, middle, background, nextBackground, ink))
        return false;
    const int room = buttonRoom * height;
    if (roomBeside(line.box, -1, middle, background, room, ink) > room
        || roomBeside(next.box, 1, middle, nextBackground, room, ink) > room)
        return false;
    const std::optional<Box> own = buttonOf(line, background, ink);
    if (!own)
        return false;
    const std::optional<Box> other = buttonOf(next, nextBackground, ink);
    const int slack = std::max(2, height / 2);
    return other && std::abs(own->top - other->top) <= slack
        && std::abs(own->bottom - other->bottom) <= slack
        && !roomBetween(line, next, middle,
                        {std::min(own->top, other->top), std::max(own->bottom, other->bottom)},
                        ink);
}

} // namespace

namespace ButtonBars {

void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const InkImage &ink)
{
    const std::vector<qsizetype> order = LineChains::byLeft(lines);
    // Each label's next one in its bar: the nearest line after it on its row, when of one bar.
    std::vector<qsizetype> next(size_t(lines.size()), -1);
    std::vector<bool> follows(size_t(lines.size()), false);
    for (size_t i = 0; i < order.size(); ++i) {
        const TextLayout::Line &line = lines.at(order[i]);
        for (size_t j = i + 1; j < order.size(); ++j) {
            const TextLayout::Line &candidate = lines.at(order[j]);
            if (candidate.box.left() <= line.box.right()
                || 2 * sharedHeight(line.box, candidate.box)
                    < std::min(line.box.height(), candidate.box.height()))
                continue;
            if (!follows[size_t(order[j])] && oneBar(line, candidate, ink)) {
                next[size_t(order[i])] = order[j];
                follows[size_t(order[j])] = true;
            }
            break;
        }
    }
    std::vector<std::vector<qsizetype>> bars;
    for (const qsizetype first : order) {
        if (follows[size_t(first)])
            continue;
        bars.push_back({first});
        while (next[size_t(bars.back().back())] >= 0)
            bars.back().push_back(next[size_t(bars.back().back())]);
    }
    LineChains::join(lines, lineMarks, bars);
}

} // namespace ButtonBars
