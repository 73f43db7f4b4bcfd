/*
 * Labels the ink image's 8-connected parts with a union-find kept in the labels buffer, then
 * numbers and measures them in row order. The first pass joins each ink pixel to its
 * already-visited inked neighbours. After flattening, the second pass gives each root a mark
 * number when it is reached and rewrites every pixel's entry, from a parent index to that number.
 * The third pass counts the pixels on each side of each mark's bounds to set fullTop and outline.
 * A stop before any row ends the work with no marks.
 */
#include "Marks.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/image/PixelSets.h"

#include <array>

namespace {

// A pixel of the ink image darker than this is ink.
constexpr int inkLevel = 128;

} // namespace

namespace Marks {

std::vector<Mark> of(const InkImage &ink, PixelBuffer<std::int32_t> &labels,
                     const std::function<bool()> &stop)
{
    const QImage &pixels = ink.pixels();
    const int width = pixels.width();
    const int height = pixels.height();
    // The union-find tree and the final numbers share one buffer, so each entry holds a pixel
    // index until the second pass rewrites it as a mark number.
    PixelBuffer<std::int32_t> &parents = labels;
    parents.assign(size_t(width) * size_t(height), -1);
    PixelSets sets(parents);
    const uchar *const bits = pixels.constBits();
    const qsizetype stride = pixels.bytesPerLine();
    const auto inked = [bits, stride](int x, int y) { return bits[y * stride + x] < inkLevel; };
    for (int y = 0; y < height; ++y) {
        if (PixelPass::stopsAt(y, stop))
            return {};
        for (int x = 0; x < width; ++x) {
            if (!inked(x, y))
                continue;
            const std::int32_t index = y * width + x;
            parents[size_t(index)] = index;
            // The neighbours already visited: left, and the three above.
            const int before[4][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
            // Looking only left and above meets each neighbouring pair once; dy is never positive,
            // so no lower bound check on ny is needed.
            for (const auto &[dx, dy] : before) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || !inked(nx, ny))
                    continue;
                sets.join(index, ny * width + nx);
            }
        }
    }
    // Every pixel with its root, which the pass below numbers before it meets the root's other
    // pixels.
    sets.flatten();
    std::vector<Mark> marks;
    for (int y = 0; y < height; ++y) {
        if (PixelPass::stopsAt(y, stop))
            return {};
        for (int x = 0; x < width; ++x) {
            const std::int32_t index = y * width + x;
            if (parents[size_t(index)] < 0)
                continue;
            std::int32_t number = 0;
            if (parents[size_t(index)] == index) {
                number = std::int32_t(marks.size());
                // A mark takes the background area of its root, its first pixel in row order.
                marks.push_back({number, QRect(), 0, ink.areaAt(x, y)});
            } else {
                // The root's own entry was already rewritten to its mark number, so looking up the
                // root's entry gives that number.
                number = parents[size_t(parents[size_t(index)])];
            }
            parents[size_t(index)] = number;
            marks[size_t(number)].add(x, y, ink);
        }
    }
    // How much of each side of its bounds each mark covers.
    std::vector<std::array<int, 4>> sides(marks.size(), {0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        if (PixelPass::stopsAt(y, stop))
            return {};
        for (int x = 0; x < width; ++x) {
            const std::int32_t number = parents[size_t(y) * size_t(width) + size_t(x)];
            if (number < 0)
                continue;
            const QRect &box = marks[size_t(number)].box;
            std::array<int, 4> &covered = sides[size_t(number)];
            covered[0] += x == box.left() ? 1 : 0;
            covered[1] += x == box.right() ? 1 : 0;
            covered[2] += y == box.top() ? 1 : 0;
            covered[3] += y == box.bottom() ? 1 : 0;
        }
    }
    for (Mark &mark : marks) {
        const std::array<int, 4> &covered = sides[size_t(mark.number)];
        const int w = mark.box.width();
        const int h = mark.box.height();
        // A 90% share with integer math: a mark 20 wide needs 18 inked top pixels (180 >= 180).
        mark.fullTop = covered[2] * 10 >= w * 9;
        // Marks under 6 pixels either way are never outlines, so small letters such as an o are
        // not counted as boxes.
        mark.outline = w >= 6 && h >= 6 && covered[0] * 10 >= h * 9 && covered[1] * 10 >= h * 9
            && mark.fullTop && covered[3] * 10 >= w * 9;
    }
    return marks;
}

} // namespace Marks
