#include "Highlights.h"

#include "InkThresholds.h"
#include "PixelPass.h"

#include <QRect>

#include <algorithm>
#include <vector>

using namespace InkThresholds;

namespace {

// A highlight behind selected text is a letter high at least, this many times as wide as high
// at least, and covers this share (in percent) of its bounds at least, in one colour, leaving
// this share at least to its letters.
constexpr int highlightMinimumHeight = 8;
constexpr int highlightAspect = 3;
constexpr qint64 highlightCover = 50;
constexpr qint64 highlightLetters = 10;
// A highlight stands apart: less than this share (in percent) of the pixels just around it are
// of its colour (a part of a bold character boxed in by its strokes, as 常's top, has its
// other strokes going on beyond it).
constexpr qint64 highlightSpill = 25;

using PixelPass::stopsAt;

} // namespace

namespace Highlights {

bool inkSelectedText(QImage &ink, const DrawnPixels &drawn, const PixelBuffer<std::int32_t> &marks,
                     const std::function<bool()> &stop)
{
    const int width = drawn.width;
    const int height = drawn.height;
    const auto alikeTo = [&drawn](int x, int y, QRgb colour) {
        return PixelPass::colourDifference(drawn.at(x, y), colour) < markLevel;
    };
    std::vector<QRect> highlights;
    const auto highlightFrom = [&](int left, int right, int top) {
        const QRgb colour = drawn.at(left, top);
        int bottom = top;
        while (bottom + 1 < height
               && (alikeTo(left, bottom + 1, colour) || alikeTo(right, bottom + 1, colour)))
            ++bottom;
        // Letters as tall as the highlight part its first row where they touch it: it goes on
        // as far as its first or its last row does.
        while (left > 0 && (alikeTo(left - 1, top, colour) || alikeTo(left - 1, bottom, colour)))
            --left;
        while (right + 1 < width
               && (alikeTo(right + 1, top, colour) || alikeTo(right + 1, bottom, colour)))
            ++right;
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        if (box.height() < highlightMinimumHeight || box.width() < highlightAspect * box.height())
            return;
        qint64 alike = 0;
        qint64 edge = 0;
        int clearest = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const int distance = PixelPass::colourDifference(drawn.at(x, y), colour);
                const bool same = distance < markLevel;
                alike += same ? 1 : 0;
                edge += same && (y == top || y == bottom || x == left || x == right) ? 1 : 0;
                clearest = std::max(clearest, distance);
            }
        }
        const qint64 area = qint64(box.width()) * box.height();
        if (alike * 100 < highlightCover * area || (area - alike) * 100 < highlightLetters * area
            || edge * 5 < 4 * 2 * qint64(box.width() + box.height() - 2))
            return;
        const QRect around = box.adjusted(-1, -1, 1, 1) & QRect(0, 0, width, height);
        qint64 ring = 0;
        qint64 spilled = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if (box.contains(x, y))
                    continue;
                ++ring;
                spilled += alikeTo(x, y, colour) ? 1 : 0;
            }
        }
        if (spilled * 100 >= highlightSpill * ring)
            return;
        for (int y = top; y <= bottom; ++y) {
            uchar *row = ink.scanLine(y);
            for (int x = left; x <= right; ++x) {
                const int distance = PixelPass::colourDifference(drawn.at(x, y), colour);
                row[x] = distance < markLevel
                    ? 255
                    : uchar(255 - std::min(255, distance * 255 * 5 / (clearest * 4)));
            }
        }
        highlights.push_back(box);
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return false;
        for (int x = 0; x < width;) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (marks[index] < 0) {
                ++x;
                continue;
            }
            const QRgb colour = drawn.at(x, y);
            int end = x;
            while (end + 1 < width && marks[index + size_t(end + 1 - x)] >= 0
                   && alikeTo(end + 1, y, colour))
                ++end;
            const bool within = std::any_of(highlights.begin(), highlights.end(),
                                            [&](const QRect &box) { return box.contains(x, y); });
            if (end - x + 1 >= highlightAspect * highlightMinimumHeight && !within)
                highlightFrom(x, end, y);
            x = end + 1;
        }
    }
    return true;
}

} // namespace Highlights
