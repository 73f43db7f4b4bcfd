#include "FrameLetters.h"

#include "LetterShapes.h"
#include "recognition/image/InkImage.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using LetterShapes::mayBeLetter;

namespace {

// The pixels of each thin mark that can be no letter and is far longer than one (a frame), by
// the mark's number, in rows top to bottom, each left to right.
std::map<std::int32_t, std::vector<QPoint>> framePixelsOf(const std::vector<Mark> &marks,
                                                          const PixelBuffer<std::int32_t> &labels,
                                                          QSize size, int usual)
{
    std::map<std::int32_t, std::vector<QPoint>> framePixels;
    std::vector<bool> isFrame(marks.size(), false);
    for (const Mark &mark : marks) {
        const QRect &box = mark.box;
        if (std::max(box.width(), box.height()) >= 6 * usual
            && qint64(mark.pixels) <= 8 * qint64(box.width() + box.height())
            && !mayBeLetter(mark, usual)) {
            framePixels[mark.number];
            isFrame[size_t(mark.number)] = true;
        }
    }
    if (framePixels.empty())
        return framePixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const std::int32_t number = labels[size_t(y) * size_t(size.width()) + size_t(x)];
            if (number >= 0 && isFrame[size_t(number)])
                framePixels[number].push_back({x, y});
        }
    }
    return framePixels;
}

qint64 pointKey(QPoint point)
{
    return (qint64(point.y()) << 32) | quint32(point.x());
}

// Which of a frame's points (in rows, each left to right) are on a straight run across or down
// longRun long at least, or on a straight run three long at least hanging from either end of such
// a run of the other direction (the side of a title bar below the frame's top). An upright run
// standing on a run across, no taller than tallestLetter, where the frame goes on below that
// line, is a letter's stroke crossing it (a descender through a link's underline), not one of
// them.
std::vector<bool> onStraightRuns(const std::vector<QPoint> &points, int longRun, int tallestLetter)
{
    std::vector<size_t> rowOrder(points.size());
    std::iota(rowOrder.begin(), rowOrder.end(), size_t(0));
    std::vector<size_t> columnOrder = rowOrder;
    std::sort(columnOrder.begin(), columnOrder.end(), [&points](size_t a, size_t b) {
        return std::pair(points[a].x(), points[a].y()) < std::pair(points[b].x(), points[b].y());
    });
    // The straight runs of an order, as [first, end) of its positions.
    const auto runsOf = [&points](const std::vector<size_t> &order, QPoint step) {
        std::vector<std::pair<size_t, size_t>> runs;
        size_t first = 0;
        for (size_t i = 1; i <= order.size(); ++i) {
            if (i < order.size() && points[order[i]] == points[order[i - 1]] + step)
                continue;
            runs.emplace_back(first, i);
            first = i;
        }
        return runs;
    };
    const auto across = runsOf(rowOrder, {1, 0});
    const auto down = runsOf(columnOrder, {0, 1});
    const auto onLongRuns = [&points, longRun](const std::vector<size_t> &order, const auto &runs) {
        std::vector<bool> on(points.size(), false);
        for (const auto &[first, end] : runs) {
            for (size_t i = first; int(end - first) >= longRun && i < end; ++i)
                on[order[i]] = true;
        }
        return on;
    };
    const std::vector<bool> longAcross = onLongRuns(rowOrder, across);
    const std::vector<bool> longDown = onLongRuns(columnOrder, down);
    std::vector<bool> onRun(points.size(), false);
    // Whether the frame goes on just below a point (a letter's stroke crossing a line).
    std::unordered_set<qint64> placed;
    for (const QPoint &point : points)
        placed.insert(pointKey(point));
    const auto goesOnBelow = [&](size_t index) {
        const QPoint point = points[index];
        for (int x = point.x() - 1; x <= point.x() + 1; ++x) {
            if (placed.count(pointKey(QPoint(x, point.y() + 1))) > 0)
                return true;
        }
        return false;
    };
    const auto markHanging
        = [&](const std::vector<size_t> &order, const auto &runs, const std::vector<bool> &from,
              const std::vector<bool> &own, int tallestStanding) {
              for (const auto &[first, end] : runs) {
                  const int length = int(end - first);
                  const bool standing = length <= tallestStanding && goesOnBelow(order[end - 1]);
                  const bool hangs
                      = length >= 3 && (from[order[first]] || (from[order[end - 1]] && !standing));
                  for (size_t i = first; i < end; ++i)
                      onRun[order[i]] = onRun[order[i]] || hangs || own[order[i]];
              }
          };
    markHanging(columnOrder, down, longAcross, longDown, tallestLetter);
    markHanging(rowOrder, across, longDown, longAcross, 0);
    return onRun;
}

// The connected parts (8-connected) of the points not left out, as their indices.
std::vector<std::vector<size_t>> connectedParts(const std::vector<QPoint> &points,
                                                const std::vector<bool> &leftOut)
{
    std::unordered_map<qint64, size_t> rest;
    const auto key = [](int x, int y) { return pointKey(QPoint(x, y)); };
    for (size_t i = 0; i < points.size(); ++i) {
        if (!leftOut[i])
            rest.emplace(key(points[i].x(), points[i].y()), i);
    }
    std::vector<std::vector<size_t>> parts;
    std::vector<bool> seen(points.size(), false);
    for (const auto &[start, first] : rest) {
        if (seen[first])
            continue;
        std::vector<size_t> part {first};
        seen[first] = true;
        for (size_t next = 0; next < part.size(); ++next) {
            const QPoint p = points[part[next]];
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto neighbour = rest.find(key(p.x() + dx, p.y() + dy));
                    if (neighbour != rest.end() && !seen[neighbour->second]) {
                        seen[neighbour->second] = true;
                        part.push_back(neighbour->second);
                    }
                }
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// The points of a letter (part of parts) with the strokes it carries on through a straight run of
// the frame it touches and out beyond it (a descender crossing a link's underline): of each of
// its columns, the frame's points from just past the letter's end, through the run and on while
// they last, up to half a letter's height, where some beyond the run end them; with the parts
// too small to be letters those touch (the hook of a g below the underline), which are taken.
std::vector<size_t> withStrokesThroughRuns(const std::vector<std::vector<size_t>> &parts,
                                           size_t part, const std::vector<QPoint> &points,
                                           const std::vector<bool> &onRun,
                                           const std::vector<size_t> &partOf,
                                           const std::unordered_map<qint64, size_t> &at,
                                           std::vector<bool> &taken, int usual)
{
    std::vector<size_t> pixels = parts[part];
    const auto pointAt = [&at](int x, int y) {
        const auto found = at.find(pointKey(QPoint(x, y)));
        return found == at.end() ? std::optional<size_t>() : std::optional(found->second);
    };
    const int reach = std::max(3, usual / 2);
    std::vector<size_t> through;
    for (const size_t index : parts[part]) {
        const QPoint p = points[index];
        for (const int step : {1, -1}) {
            const auto next = pointAt(p.x(), p.y() + step);
            if (!next || !onRun[*next])
                continue;
            std::vector<size_t> stroke;
            int y = p.y() + step;
            for (auto point = next; point && onRun[*point] && std::abs(y - p.y()) <= reach;
                 y += step, point = pointAt(p.x(), y))
                stroke.push_back(*point);
            const size_t walked = stroke.size();
            for (int x = p.x() - 1; x <= p.x() + 1; ++x) {
                const auto point = pointAt(x, y);
                if (point && !onRun[*point] && partOf[*point] != part)
                    stroke.push_back(*point);
            }
            const bool beyond = stroke.size() > walked;
            if (beyond)
                through.insert(through.end(), stroke.begin(), stroke.end());
        }
    }
    std::sort(through.begin(), through.end());
    through.erase(std::unique(through.begin(), through.end()), through.end());
    for (const size_t index : through) {
        const size_t other = partOf[index];
        if (other == part || (other != parts.size() && taken[other]))
            continue;
        if (other == parts.size()) {
            pixels.push_back(index);
            continue;
        }
        const QRect bounds = std::accumulate(
            parts[other].begin(), parts[other].end(), QRect(),
            [&points](QRect box, size_t i) { return box | QRect(points[i], QSize(1, 1)); });
        if (std::max(bounds.width(), bounds.height()) > usual / 2 + 1)
            continue;
        taken[other] = true;
        pixels.insert(pixels.end(), parts[other].begin(), parts[other].end());
    }
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

} // namespace

namespace FrameLetters {

void peel(std::vector<Mark> &marks, PixelBuffer<std::int32_t> &labels, const InkImage &ink,
          int usual)
{
    const int width = ink.pixels().width();
    for (const auto &[number, points] : framePixelsOf(marks, labels, ink.pixels().size(), usual)) {
        const QRect frame = marks[size_t(number)].box;
        const std::vector<bool> onRun = onStraightRuns(points, 3 * usual, usual);
        const std::vector<std::vector<size_t>> parts = connectedParts(points, onRun);
        // The part each point is in, and the points by place.
        std::vector<size_t> partOf(points.size(), parts.size());
        for (size_t part = 0; part < parts.size(); ++part) {
            for (const size_t index : parts[part])
                partOf[index] = part;
        }
        std::unordered_map<qint64, size_t> at;
        for (size_t i = 0; i < points.size(); ++i)
            at.emplace(pointKey(points[i]), i);
        const auto letterOf = [&](const std::vector<size_t> &part) {
            const QPoint first = points[part.front()];
            Mark letter {std::int32_t(marks.size()), QRect(), 0, ink.areaAt(first.x(), first.y())};
            for (const size_t index : part)
                letter.add(points[index].x(), points[index].y(), ink);
            return letter;
        };
        std::vector<bool> taken(parts.size(), false);
        for (size_t part = 0; part < parts.size(); ++part) {
            if (taken[part])
                continue;
            const Mark found = letterOf(parts[part]);
            const QRect &box = found.box;
            const bool side = (box.top() <= frame.top() + 2 && box.bottom() >= frame.bottom() - 2)
                || (box.left() <= frame.left() + 2 && box.right() >= frame.right() - 2);
            if (side || box.height() > 2 * usual || box.width() > 2 * usual
                || std::min(box.width(), box.height()) < 3 || !mayBeLetter(found, usual))
                continue;
            taken[part] = true;
            const std::vector<size_t> pixels
                = withStrokesThroughRuns(parts, part, points, onRun, partOf, at, taken, usual);
            const Mark letter = letterOf(pixels);
            for (const size_t index : pixels)
                labels[size_t(points[index].y()) * size_t(width) + size_t(points[index].x())]
                    = letter.number;
            marks.push_back(letter);
        }
    }
}

} // namespace FrameLetters
