#include "Backgrounds.h"

#include "DrawnPixels.h"
#include "InkThresholds.h"
#include "PixelPass.h"
#include "PixelSets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <unordered_set>

using namespace InkThresholds;

namespace {

// A background region has at least this many pixels...
constexpr qint64 backgroundArea = 600;
// ... and is thick: its area is at least this many times the sum of its width and height (a
// rule or a frame is flat and long but thin).
constexpr qint64 backgroundThickness = 4;
// The outline of a large character's stroke lies within this many pixels of the page around it.
constexpr int strokeEdge = 4;
// A large character fits in a square this many pixels wide.
constexpr int characterSize = 64;
// A grey band of a page this light at least (in grey, its channels this close at most) is a
// background of its own beside another as light, even when their colours lie within
// flatTolerance (a tinted box, bluer, stays of its page).
constexpr int lightBand = 208;
constexpr int greyBand = 15;
// Every this many pixels across and down, a background's pixel is sampled for its colours.
constexpr int plainSampling = 4;

using PixelPass::stopsAt;
using PixelPass::visitPixels;

struct Region
{
    qint64 area = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Takes out of the plain background regions (nine in ten of their pixels of one colour: no
// gradient, no texture) the groups of 8-connected pixels clearly darker than its colour that are
// small as letters and stand out less than twice as far as ink must: pale grey text drawn
// smoothed steps away from its page by less than flatTolerance a pixel, and its page's region
// took its strokes in. A long group (the edge of a window beside it) or one of strong colour (a
// scroll bar's handle, joined to its window's region along its smoothed edge) stays of the
// region, and so does what is lighter than it (the faint fringe of a light letter on a dark
// page). Sets plain to the colour of each plain region by its number. False when stopped.
bool takeOutPaleStrokes(const DrawnPixels &image, std::vector<bool> &background,
                        PixelBuffer<std::int32_t> &sets,
                        std::unordered_map<std::int32_t, QRgb> &plain,
                        const std::function<bool()> &stop)
{
    const int width = image.width;
    const int height = image.height;
    // The commonest colour of each plain region, from a sample of its pixels.
    std::unordered_map<std::int32_t, std::unordered_map<QRgb, qint64>> colours;
    for (int y = 0; y < height; y += plainSampling) {
        if (stopsAt(y, stop))
            return false;
        for (int x = 0; x < width; x += plainSampling) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (background[index])
                ++colours[sets[index]][image.at(x, y)];
        }
    }
    for (const auto &[region, counts] : colours) {
        qint64 total = 0;
        for (const auto &entry : counts)
            total += entry.second;
        const QRgb commonest
            = std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                  return a.second < b.second;
              })->first;
        qint64 alike = 0;
        for (const auto &[colour, count] : counts)
            alike += PixelPass::colourDifference(colour, commonest) <= growTolerance ? count : 0;
        if (alike * 10 >= total * 9)
            plain.emplace(region, commonest);
    }
    // Whether a pixel lies in a plain region, clearly darker than its colour (the last region's
    // colour is kept, as neighbours mostly share one).
    std::int32_t lastRegion = -1;
    std::optional<QRgb> lastColour;
    const auto offPlain = [&](size_t index, int x, int y) {
        if (!background[index])
            return false;
        if (sets[index] != lastRegion) {
            lastRegion = sets[index];
            const auto found = plain.find(lastRegion);
            lastColour = found == plain.end() ? std::nullopt : std::optional(found->second);
        }
        const QRgb colour = image.at(x, y);
        return lastColour && qGray(colour) < qGray(*lastColour)
            && PixelPass::colourDifference(colour, *lastColour) >= markLevel;
    };
    // Those pixels in raster order, and their groups: each one's parent among them, as
    // PixelSets keeps them.
    std::vector<bool> off(sets.size(), false);
    std::vector<std::int32_t> candidates;
    if (!visitPixels(width, height, stop, [&](int x, int y) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (offPlain(index, x, y)) {
                off[index] = true;
                candidates.push_back(std::int32_t(index));
            }
        }))
        return false;
    const auto position = [&candidates](std::int32_t index) {
        return std::int32_t(std::lower_bound(candidates.begin(), candidates.end(), index)
                            - candidates.begin());
    };
    PixelBuffer<std::int32_t> parents(candidates.size(), 0);
    for (std::int32_t at = 0; at < std::int32_t(candidates.size()); ++at)
        parents[size_t(at)] = at;
    PixelSets groups(parents);
    for (std::int32_t at = 0; at < std::int32_t(candidates.size()); ++at) {
        const int x = candidates[size_t(at)] % width;
        const int y = candidates[size_t(at)] / width;
        const int next[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto &[dx, dy] : next) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && nx < width && ny < height
                && off[size_t(ny) * size_t(width) + size_t(nx)])
                groups.join(at, position(ny * width + nx));
        }
    }
    struct Group
    {
        int peak = 0;
        QRect box;
    };
    std::unordered_map<std::int32_t, Group> groupOf;
    for (std::int32_t at = 0; at < std::int32_t(candidates.size()); ++at) {
        const std::int32_t index = candidates[size_t(at)];
        Group &group = groupOf[groups.find(at)];
        const int x = index % width;
        const int y = index / width;
        group.peak = std::max(
            group.peak, PixelPass::colourDifference(image.at(x, y), plain.at(sets[size_t(index)])));
        group.box |= QRect(x, y, 1, 1);
    }
    for (std::int32_t at = 0; at < std::int32_t(candidates.size()); ++at) {
        const std::int32_t index = candidates[size_t(at)];
        const Group &group = groupOf.at(groups.find(at));
        if (group.peak < 2 * inkContrast && group.box.height() <= paleLetterHeight
            && group.box.width() <= 4 * paleLetterHeight) {
            background[size_t(index)] = false;
            sets[size_t(index)] = -1;
        }
    }
    return true;
}

} // namespace

namespace Backgrounds {

std::vector<bool> of(const QImage &rgb, PixelBuffer<std::int32_t> &sets,
                     std::unordered_map<std::int32_t, QRgb> &plain,
                     const std::function<bool()> &stop)
{
    const int width = rgb.width();
    const int height = rgb.height();
    const DrawnPixels image(rgb);
    const auto pixel = [&image](int x, int y) { return image.at(x, y); };
    sets.assign(size_t(width) * size_t(height), -1);
    const bool flatFound = visitPixels(width, height, stop, [&](int x, int y) {
        if (image.isFlat(x, y))
            sets[size_t(y) * size_t(width) + size_t(x)] = y * width + x;
    });
    if (!flatFound)
        return {};
    PixelSets regions(sets);
    // A clear step between two light grey runs of one colour each (the edge of a light grey band
    // on a white page) parts two backgrounds, though it is within flatTolerance: the pale text on
    // the band is measured against the band's own colour.
    const auto lightGrey = [](QRgb colour) {
        const int r = qRed(colour);
        const int g = qGreen(colour);
        const int b = qBlue(colour);
        return qGray(colour) >= lightBand && std::max({r, g, b}) - std::min({r, g, b}) <= greyBand;
    };
    // So does such a step through one pixel of a grey between the two (the light edge of a
    // white field sunk into a grey window).
    const auto crispStep = [&](int x, int y, int dx, int dy) {
        const QRgb here = pixel(x, y);
        const QRgb next = pixel(x + dx, y + dy);
        const int beforeX = x - dx;
        const int beforeY = y - dy;
        if (here == next || !lightGrey(here) || !lightGrey(next) || beforeX < 0 || beforeY < 0
            || pixel(beforeX, beforeY) != here)
            return false;
        const auto runAfter = [&](int steps, QRgb colour) {
            const int afterX = x + steps * dx;
            const int afterY = y + steps * dy;
            return afterX < width && afterY < height && pixel(afterX, afterY) == colour;
        };
        if (PixelPass::colourDifference(here, next) > growTolerance && runAfter(2, next))
            return true;
        if (!runAfter(3, pixel(std::min(x + 2 * dx, width - 1), std::min(y + 2 * dy, height - 1))))
            return false;
        const QRgb beyond = pixel(x + 2 * dx, y + 2 * dy);
        const int edge = qGray(next);
        return lightGrey(beyond) && PixelPass::colourDifference(here, beyond) > growTolerance
            && edge != qGray(beyond) && (edge - qGray(here)) * (qGray(beyond) - edge) > 0;
    };
    const bool joined = visitPixels(width, height, stop, [&](int x, int y) {
        const std::int32_t index = y * width + x;
        if (sets[size_t(index)] < 0)
            return;
        if (x + 1 < width && sets[size_t(index) + 1] >= 0 && !crispStep(x, y, 1, 0))
            regions.join(index, index + 1);
        if (y + 1 < height && sets[size_t(index) + size_t(width)] >= 0 && !crispStep(x, y, 0, 1))
            regions.join(index, index + width);
    });
    if (!joined)
        return {};
    regions.flatten();
    std::unordered_map<std::int32_t, Region> found;
    // The region of the last pixel measured: runs of pixels mostly share one.
    std::int32_t measuredRoot = -1;
    Region *measuredRegion = nullptr;
    const bool measured = visitPixels(width, height, stop, [&](int x, int y) {
        const std::int32_t index = y * width + x;
        if (sets[size_t(index)] < 0)
            return;
        const std::int32_t root = regions.find(index);
        if (root != measuredRoot) {
            const auto [it, added] = found.try_emplace(root);
            if (added) {
                it->second.left = it->second.right = x;
                it->second.top = it->second.bottom = y;
            }
            measuredRoot = root;
            measuredRegion = &it->second;
        }
        Region &region = *measuredRegion;
        ++region.area;
        region.left = std::min(region.left, x);
        region.right = std::max(region.right, x);
        region.top = std::min(region.top, y);
        region.bottom = std::max(region.bottom, y);
    });
    if (!measured)
        return {};
    const auto largeAndThick = [](const Region &region) {
        const qint64 extent
            = qint64(region.right - region.left + 1) + region.bottom - region.top + 1;
        return region.area >= backgroundArea && region.area >= backgroundThickness * extent;
    };
    const auto boxOf = [](const Region &region) {
        return QRect(QPoint(region.left, region.top), QPoint(region.right, region.bottom));
    };
    std::unordered_map<std::int32_t, const Region *> thick;
    for (const auto &[root, region] : found) {
        if (largeAndThick(region))
            thick.emplace(root, &region);
    }
    // The thick strokes of a large bold character are flat and thick too. But they fill less
    // than three quarters of their bounds; their bounds are no more than twice as long as wide
    // and they reach along at most two sides of them (a background is a box, maybe with rounded
    // corners, parted by the letters on it; a stroke is at most an upright and a bar, as an R's),
    // unless they are of one colour and fit in a character's square (口, 目, the narrow 占 of 贴;
    // an icon's tile is of a gradient); and half their outline or more lies within a few pixels
    // of smoothed edge of the page around them, of a clearly different colour (a background's
    // outline runs mostly around the letters on it), or of the page's colour within their bounds
    // (the small counters a Chinese character's strokes close in: 册, 题).
    const auto isStroke = [&](std::int32_t own, const Region &region) {
        const QRect box = boxOf(region);
        const bool characterSized = box.width() <= characterSize && box.height() <= characterSize;
        const bool upright = box.width() <= 2 * box.height() && box.height() <= 2 * box.width();
        if (region.area * 4 >= qint64(box.width()) * box.height() * 3
            || (!characterSized && !upright))
            return false;
        // The regions around it.
        std::vector<std::int32_t> around;
        for (const auto &[root, other] : thick) {
            if (root != own && boxOf(*other).contains(box)
                && PixelPass::colourDifference(image.at(root), image.at(own)) >= inkContrast)
                around.push_back(root);
        }
        if (around.empty())
            return false;
        const auto ofAroundColour = [&](std::int32_t index) {
            return std::any_of(around.begin(), around.end(), [&](std::int32_t root) {
                return PixelPass::colourDifference(image.at(index), image.at(root))
                    <= growTolerance;
            });
        };
        const auto ownAt = [&](int x, int y) {
            return box.contains(x, y) && sets[size_t(y) * size_t(width) + size_t(x)] >= 0
                && regions.find(y * width + x) == own;
        };
        std::array<int, 4> sides {};
        qint64 outline = 0;
        qint64 alongAround = 0;
        // How far its colour strays from the colour it is numbered by (a gradient's far).
        int spread = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!ownAt(x, y))
                    continue;
                spread
                    = std::max(spread, PixelPass::colourDifference(image.at(x, y), image.at(own)));
                sides[0] += x == box.left() ? 1 : 0;
                sides[1] += x == box.right() ? 1 : 0;
                sides[2] += y == box.top() ? 1 : 0;
                sides[3] += y == box.bottom() ? 1 : 0;
                if (ownAt(x - 1, y) && ownAt(x + 1, y) && ownAt(x, y - 1) && ownAt(x, y + 1))
                    continue;
                ++outline;
                bool near = false;
                for (int ny = std::max(0, y - strokeEdge);
                     ny <= std::min(height - 1, y + strokeEdge) && !near; ++ny) {
                    for (int nx = std::max(0, x - strokeEdge);
                         nx <= std::min(width - 1, x + strokeEdge) && !near; ++nx) {
                        const std::int32_t other = ny * width + nx;
                        near = (sets[size_t(other)] >= 0
                                && std::find(around.begin(), around.end(), regions.find(other))
                                    != around.end())
                            || (box.contains(nx, ny) && ofAroundColour(other));
                    }
                }
                alongAround += near ? 1 : 0;
            }
        }
        const int halfSides = (sides[0] * 2 >= box.height() ? 1 : 0)
            + (sides[1] * 2 >= box.height() ? 1 : 0) + (sides[2] * 2 >= box.width() ? 1 : 0)
            + (sides[3] * 2 >= box.width() ? 1 : 0);
        const bool boxedCharacter = characterSized && spread <= flatTolerance;
        return ((upright && halfSides <= 2) || boxedCharacter) && alongAround * 2 >= outline;
    };
    std::unordered_set<std::int32_t> backgrounds;
    for (const auto &[root, region] : thick) {
        if (!isStroke(root, *region))
            backgrounds.insert(root);
    }
    if (stop())
        return {};
    std::vector<bool> background(sets.size(), false);
    std::int32_t lastRoot = -1;
    bool lastIsBackground = false;
    for (std::int32_t index = 0; index < std::int32_t(sets.size()); ++index) {
        if (sets[size_t(index)] < 0)
            continue;
        const std::int32_t root = regions.find(index);
        if (root != lastRoot) {
            lastRoot = root;
            lastIsBackground = backgrounds.contains(root);
        }
        if (lastIsBackground) {
            background[size_t(index)] = true;
            sets[size_t(index)] = root;
        }
    }
    // A background reaches further, over the pixels of its own colour that are not flat only
    // for lying beside something else (the thin strips of a selected row between its letters
    // and its edge): each such pixel joins the area of the flat pixel it is reached from, when
    // its colour is close to that pixel's. Two regions of one colour that meet so are one area:
    // a bar hardly taller than its text is cut into regions where letters reach across it from
    // edge to edge, but it is one background all the same.
    PixelBuffer<std::int32_t> origins;
    std::vector<std::int32_t> queue;
    origins.assign(sets.size(), -1);
    // Only the background's pixels beside others can reach further.
    const auto besideOthers = [&](int x, int y) {
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        return (x > 0 && !background[index - 1]) || (x + 1 < width && !background[index + 1])
            || (y > 0 && !background[index - size_t(width)])
            || (y + 1 < height && !background[index + size_t(width)]);
    };
    const bool seeded = visitPixels(width, height, stop, [&](int x, int y) {
        const std::int32_t index = y * width + x;
        if (!background[size_t(index)])
            return;
        origins[size_t(index)] = index;
        if (besideOthers(x, y))
            queue.push_back(index);
    });
    if (!seeded)
        return {};
    bool joinedAny = false;
    for (size_t next = 0; next < queue.size(); ++next) {
        const std::int32_t index = queue[next];
        const int x = index % width;
        const int y = index / width;
        const QRgb origin = image.at(origins[size_t(index)]);
        // Two regions meet only where one of them has grown (flat pixels side by side are of
        // one region).
        const bool grown = origins[size_t(index)] != index;
        const int beside[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto &[dx, dy] : beside) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const std::int32_t other = ny * width + nx;
            if (background[size_t(other)]) {
                if (grown && sets[size_t(other)] != sets[size_t(index)]
                    && PixelPass::colourDifference(pixel(nx, ny), origin) <= growTolerance
                    && PixelPass::colourDifference(origin, image.at(origins[size_t(other)]))
                        <= growTolerance) {
                    regions.join(sets[size_t(index)], sets[size_t(other)]);
                    joinedAny = true;
                }
                continue;
            }
            if (PixelPass::colourDifference(pixel(nx, ny), origin) > growTolerance)
                continue;
            background[size_t(other)] = true;
            sets[size_t(other)] = sets[size_t(index)];
            origins[size_t(other)] = origins[size_t(index)];
            queue.push_back(other);
        }
    }
    for (std::int32_t index = 0; joinedAny && index < std::int32_t(sets.size()); ++index) {
        if (background[size_t(index)])
            sets[size_t(index)] = regions.find(sets[size_t(index)]);
    }
    if (!takeOutPaleStrokes(image, background, sets, plain, stop))
        return {};
    return background;
}

void nearest(const std::vector<bool> &background, int width, int height,
             PixelBuffer<std::int32_t> &nearest, const std::function<bool()> &stop)
{
    nearest.assign(background.size(), -1);
    for (std::int32_t index = 0; index < std::int32_t(background.size()); ++index) {
        if (background[size_t(index)])
            nearest[size_t(index)] = index;
    }
    const auto distance = [width](int x, int y, std::int32_t other) {
        const int dx = x - other % width;
        const int dy = y - other / width;
        return dx * dx + dy * dy;
    };
    const auto pass = [&](int step) {
        const int firstY = step > 0 ? 0 : height - 1;
        const int firstX = step > 0 ? 0 : width - 1;
        // The neighbours already visited in this pass.
        const int neighbours[4][2] = {{-step, 0}, {-step, -step}, {0, -step}, {step, -step}};
        for (int y = firstY; y >= 0 && y < height; y += step) {
            if (stopsAt(y, stop))
                return;
            for (int x = firstX; x >= 0 && x < width; x += step) {
                const size_t index = size_t(y) * size_t(width) + size_t(x);
                if (background[index])
                    continue;
                std::int32_t best = nearest[index];
                int bestDistance = best < 0 ? INT32_MAX : distance(x, y, best);
                for (const auto &[dx, dy] : neighbours) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const std::int32_t candidate = nearest[size_t(ny) * size_t(width) + size_t(nx)];
                    if (candidate < 0)
                        continue;
                    const int candidateDistance = distance(x, y, candidate);
                    if (candidateDistance < bestDistance) {
                        best = candidate;
                        bestDistance = candidateDistance;
                    }
                }
                nearest[index] = best;
            }
        }
    };
    pass(1);
    pass(-1);
}

QRgb commonestColour(const QImage &rgb)
{
    std::unordered_map<QRgb, int> counts;
    const int step = std::max(1, int(qint64(rgb.width()) * rgb.height() / 100'000));
    for (qint64 index = 0; index < qint64(rgb.width()) * rgb.height(); index += step)
        ++counts[reinterpret_cast<const QRgb *>(
            rgb.constScanLine(int(index / rgb.width())))[index % rgb.width()]];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto &a, const auto &b) { return a.second < b.second; })
        ->first;
}

} // namespace Backgrounds
