#include "FieldValues.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"

#include <algorithm>
#include <climits>

namespace {

// A box's border differs this much in a channel from the background around it.
constexpr int borderContrast = 16;
// A field is at most this many times as wide as its row is high.
constexpr int widestField = 40;

} // namespace

namespace FieldValues {

std::optional<int> endOf(const Row &row, const InkImage &ink, int x)
{
    const int height = row.band.height();
    const int width = ink.pixels().width();
    if (x < 2 || x >= width)
        return std::nullopt;
    const auto differs = [&](int atX, int atY, QRgb colour) {
        return PixelPass::colourDifference(ink.colourAt(atX, atY), colour) >= borderContrast;
    };
    // The top of the box's left edge: where its border along the top starts (the background
    // before the box beside it).
    const int reach = std::max(0, row.band.top() - height);
    int top = row.band.top();
    while (top > reach && differs(x, top - 1, ink.colourAt(x - 2, top - 1)))
        --top;
    if (top <= reach)
        return std::nullopt;
    // The border along the top, to the box's right end (a pixel higher past a rounded corner).
    const QRgb background = ink.colourAt(x - 2, top);
    const int farthest = std::min(width - 1, x + widestField * height);
    const auto border = [&](int atX) {
        return differs(atX, top - 1, background) || differs(atX, top, background)
            || differs(atX, top + 1, background);
    };
    int end = x;
    while (end < farthest && border(end + 1))
        ++end;
    if (end == farthest)
        return std::nullopt;
    // The value: the row's marks within the box.
    int first = INT_MAX;
    int last = INT_MIN;
    for (const Mark &mark : row.marks) {
        if (mark.box.left() > x && mark.box.right() < end) {
            first = std::min(first, mark.box.left());
            last = std::max(last, mark.box.right());
        }
    }
    if (first > last)
        return std::nullopt;
    const int before = first - x;
    const int after = end - last;
    if (after < height || after < 3 * before)
        return std::nullopt;
    return end;
}

} // namespace FieldValues
