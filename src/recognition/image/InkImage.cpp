#include "InkImage.h"

#include "PixelPass.h"
#include "PixelSets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Neighbouring pixels this close in every channel belong to one flat area (a gradient, or a
// texture of faint lines, is flat too; the edges of letters are steeper).
constexpr int flatTolerance = 28;
// A background region has at least this many pixels...
constexpr qint64 backgroundArea = 600;
// ... and is thick: its area is at least this many times the sum of its width and height (a
// rule or a frame is flat and long but thin).
constexpr qint64 backgroundThickness = 4;
// A pixel this far from its background belongs to a mark...
constexpr int markLevel = 16;
// ... and a mark is ink when its strongest pixel is at least this far from its background.
constexpr int inkContrast = 56;
// Pale text stands out less: a mark at least the first far from its background is a pale letter
// beside one at least the second far (see paleLetters).
constexpr int paleContrast = 32;
constexpr int paleInk = 40;
// Pale text of low contrast (#ccc on #eee) has no mark standing out paleInk: a mark at least
// faintContrast far from its background with this many such marks alike beside it along a line
// is a letter of it, and so are the marks of a chain of such marks beside each other holding
// more than this many at least the second high (see paleLetters).
constexpr int faintContrast = 24;
constexpr size_t faintRun = 3;
constexpr int faintLetterHeight = 4;
// A pale letter is at most this many pixels high and four times as wide.
constexpr int paleLetterHeight = 64;
// The outline of a large character's stroke lies within this many pixels of the page around it.
constexpr int strokeEdge = 4;
// A large character fits in a square this many pixels wide.
constexpr int characterSize = 64;
// A pixel this close in colour to the background it touches is of that background.
constexpr int growTolerance = 12;
// A grey band of a page this light at least (in grey, its channels this close at most) is a
// background of its own beside another as light, even when their colours lie within
// flatTolerance (a tinted box, bluer, stays of its page).
constexpr int lightBand = 208;
constexpr int greyBand = 15;
// Every this many pixels across and down, a background's pixel is sampled for its colours.
constexpr int plainSampling = 4;
// A pixel this close to the backgrounds of two areas lies on the edge between them.
constexpr int edgeReach = 3;
// A letter's stroke is at most this wide.
constexpr int strokeWidth = 8;
// A mark with at least this share (in percent) of its ink lighter than its background and as
// much darker may be a letter with its shadow.
constexpr qint64 shadowShare = 5;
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

// A colour this far between its strongest and weakest channel is vivid...
constexpr int vividChroma = 96;
// ... and two vivid hues this far apart (in degrees) are different colours.
constexpr int hueApart = 90;

// The hue of a vivid colour in degrees, or -1 for a colour that is not vivid (greys, pale and dark
// shades).
int vividHue(QRgb colour)
{
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    const int high = std::max({r, g, b});
    const int chroma = high - std::min({r, g, b});
    if (chroma < vividChroma)
        return -1;
    int hue = 0;
    if (high == r)
        hue = 60 * (g - b) / chroma;
    else if (high == g)
        hue = 120 + 60 * (b - r) / chroma;
    else
        hue = 240 + 60 * (r - g) / chroma;
    return (hue + 360) % 360;
}

// The vivid pixels of a mark: how many are of the hue of the first, and how many far from it.
struct HueCounts
{
    int first = -1;
    int near = 0;
    int far = 0;

    void add(int hue)
    {
        if (first < 0)
            first = hue;
        const int apart = std::abs(hue - first);
        (std::min(apart, 360 - apart) >= hueApart ? far : near) += 1;
    }
    // Whether the mark has a fair share of pixels of two different hues.
    bool twoHues() const
    {
        const int least = std::max(3, (near + far) / 10);
        return near >= least && far >= least;
    }
};

// Whether a colour lies, channel by channel, between two others (a blend of them).
bool between(QRgb colour, QRgb a, QRgb b)
{
    const auto within = [](int value, int one, int other) {
        return std::min(one, other) - growTolerance <= value
            && value <= std::max(one, other) + growTolerance;
    };
    return within(qRed(colour), qRed(a), qRed(b)) && within(qGreen(colour), qGreen(a), qGreen(b))
        && within(qBlue(colour), qBlue(a), qBlue(b));
}

using PixelPass::stopsAt;
using PixelPass::visitPixels;

// The image opaque: transparent parts are laid on black when what is drawn on them is light
// (light text on a transparent background would vanish on white), on white otherwise.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel()) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // Rows packed one after another, so that a pixel is found by its index alone.
        return rgb.bytesPerLine() == qsizetype(rgb.width()) * 4 ? rgb : rgb.copy();
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    double weightedLightness = 0;
    double weight = 0;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            weightedLightness += double(qAlpha(row[x])) * qGray(row[x]);
            weight += qAlpha(row[x]);
        }
    }
    const int background = weight > 0 && weightedLightness / weight > 127.5 ? 0 : 255;
    QImage result(argb.size(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(row[x]);
            const auto mix = [&](int channel) {
                return (alpha * channel + (255 - alpha) * background + 127) / 255;
            };
            out[x] = qRgb(mix(qRed(row[x])), mix(qGreen(row[x])), mix(qBlue(row[x])));
        }
    }
    return result;
}

// An opaque image's pixels, its rows packed one after another, for reading many of them quickly.
struct Pixels
{
    explicit Pixels(const QImage &rgb)
        : bits(reinterpret_cast<const QRgb *>(rgb.constBits()))
        , width(rgb.width())
        , height(rgb.height())
    {
        Q_ASSERT(rgb.bytesPerLine() == qsizetype(width) * 4);
    }

    QRgb at(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)]; }
    // The pixel by its index in raster order.
    QRgb at(std::int32_t index) const { return bits[size_t(index)]; }
    // Whether a pixel is flat: as its four neighbours are.
    bool isFlat(int x, int y) const
    {
        const QRgb here = at(x, y);
        const auto near = [here](QRgb other) {
            return other == here || PixelPass::colourDifference(here, other) <= flatTolerance;
        };
        return (x == 0 || near(at(x - 1, y))) && (x + 1 == width || near(at(x + 1, y)))
            && (y == 0 || near(at(x, y - 1))) && (y + 1 == height || near(at(x, y + 1)));
    }

    const QRgb *bits;
    int width;
    int height;
};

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
bool takeOutPaleStrokes(const Pixels &image, std::vector<bool> &background,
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

// Which pixels lie in a background region: a large and thick region of flat colour. For each
// background pixel, sets becomes the number of its region; plain gets the colour of each plain
// region by its number.
std::vector<bool> backgroundOf(const QImage &rgb, PixelBuffer<std::int32_t> &sets,
                               std::unordered_map<std::int32_t, QRgb> &plain,
                               const std::function<bool()> &stop)
{
    const int width = rgb.width();
    const int height = rgb.height();
    const Pixels image(rgb);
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
    const auto crispStep = [&](int x, int y, int dx, int dy) {
        const QRgb here = pixel(x, y);
        const QRgb next = pixel(x + dx, y + dy);
        if (here == next || PixelPass::colourDifference(here, next) <= growTolerance
            || !lightGrey(here) || !lightGrey(next))
            return false;
        const int beforeX = x - dx;
        const int beforeY = y - dy;
        const int afterX = x + 2 * dx;
        const int afterY = y + 2 * dy;
        return beforeX >= 0 && beforeY >= 0 && afterX < width && afterY < height
            && pixel(beforeX, beforeY) == here && pixel(afterX, afterY) == next;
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

// For every pixel, the background pixel nearest to it (itself for a background pixel), or -1
// when the image has no background; in two passes over the image, each pixel taking the nearest
// of its neighbours' nearest.
void nearestBackground(const std::vector<bool> &background, int width, int height,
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

// Where two areas meet: the pixels beside a pixel of another area, and the tiles of tileSize
// pixels square that hold such a pixel or lie beside one that does.
class AreasMeeting
{
public:
    static constexpr int tileSize = 8;

    AreasMeeting(const PixelBuffer<std::int32_t> &areas, int width, int height)
        : m_width(width)
        , m_height(height)
        , m_columns((width + tileSize - 1) / tileSize)
        , m_at(areas.size(), false)
        , m_tiles(size_t(m_columns) * size_t((height + tileSize - 1) / tileSize), false)
    {
        std::vector<bool> holding(m_tiles.size(), false);
        for (int y = 0; y < height; ++y) {
            const std::int32_t *row = areas.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const bool right = x + 1 < width && row[x + 1] != row[x];
                const bool below = y + 1 < height && row[x + width] != row[x];
                if (!right && !below)
                    continue;
                m_at[size_t(y) * size_t(width) + size_t(x)] = true;
                if (right)
                    m_at[size_t(y) * size_t(width) + size_t(x) + 1] = true;
                if (below)
                    m_at[size_t(y + 1) * size_t(width) + size_t(x)] = true;
                holding[tile(x, y)] = true;
            }
        }
        const int rows = int(m_tiles.size()) / m_columns;
        for (int ty = 0; ty < rows; ++ty) {
            for (int tx = 0; tx < m_columns; ++tx) {
                for (int ny = std::max(0, ty - 1); ny <= std::min(rows - 1, ty + 1); ++ny) {
                    for (int nx = std::max(0, tx - 1); nx <= std::min(m_columns - 1, tx + 1);
                         ++nx) {
                        if (holding[size_t(ny) * size_t(m_columns) + size_t(nx)])
                            m_tiles[size_t(ty) * size_t(m_columns) + size_t(tx)] = true;
                    }
                }
            }
        }
    }

    // Whether the tile of (x, y) may lie within reach of a meeting (reach at most tileSize).
    bool tileNear(int x, int y) const { return m_tiles[tile(x, y)]; }
    // Whether a pixel beside another area's lies within reach of (x, y), counted along rows and
    // columns.
    bool near(int x, int y, int reach) const
    {
        if (!tileNear(x, y))
            return false;
        for (int dy = -reach; dy <= reach; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= m_height)
                continue;
            const int across = reach - std::abs(dy);
            for (int nx = std::max(0, x - across); nx <= std::min(m_width - 1, x + across); ++nx) {
                if (m_at[size_t(ny) * size_t(m_width) + size_t(nx)])
                    return true;
            }
        }
        return false;
    }

private:
    size_t tile(int x, int y) const
    {
        return size_t(y / tileSize) * size_t(m_columns) + size_t(x / tileSize);
    }

    int m_width;
    int m_height;
    int m_columns;
    std::vector<bool> m_at;
    std::vector<bool> m_tiles;
};

// Which pixels are of letters' strokes reaching into an area from the edge of another, taken
// into that other area: where white letters on a coloured bar hardly taller than them touch the
// white page above it, their tops would otherwise be grown into the page's background, or taken
// for the bar's blended edge. A stroke lies between the area's background on both sides along
// its row or its column, a run of that background on each side longer than the stroke is wide
// (between a W's strokes, the page's pixels are the strokes'), and none of its pixels is flat.
// It is found where it crosses a sharp edge (the area's background on both sides of it meeting
// the other's beside it), then followed along: first its pixels that were taken for background,
// then those of no background beside them. Each such pixel is measured against the area it lies
// in.
std::vector<bool> strokesAcross(const QImage &rgb, std::vector<bool> &background,
                                PixelBuffer<std::int32_t> &areas,
                                PixelBuffer<std::int32_t> &nearest,
                                const std::function<bool()> &stop)
{
    const int width = rgb.width();
    const int height = rgb.height();
    std::vector<bool> inside(background.size(), false);
    const Pixels image(rgb);
    // Whether a pixel is of the background of the area of found, or of its colour and of no
    // background (a pocket of it too small to be found as background: between the strokes of a
    // W).
    const auto sameBackground = [&](int x, int y, std::int32_t found) {
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        return background[index]
            ? areas[index] == areas[size_t(found)]
            : PixelPass::colourDifference(image.at(x, y), image.at(found)) <= growTolerance;
    };
    // Going from (x, y) by (dx, dy), past the pixels of no background and those of skipped (the
    // stroke, counted in own): the first pixel of another area's background (or, once one side
    // is found, of that side's background), when within a stroke's width; -1 otherwise.
    const auto pastStroke
        = [&](int x, int y, int dx, int dy, std::int32_t skipped, std::int32_t side, int &own) {
              for (int step = 1; step <= strokeWidth; ++step) {
                  const int cx = x + step * dx;
                  const int cy = y + step * dy;
                  if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                      return -1;
                  const std::int32_t index = cy * width + cx;
                  if (side >= 0 && sameBackground(cx, cy, side))
                      return index;
                  if (!background[size_t(index)])
                      continue;
                  if (areas[size_t(index)] != skipped)
                      return side >= 0 ? -1 : index;
                  // A stroke is thin: none of its own pixels is flat.
                  if (image.isFlat(cx, cy))
                      return -1;
                  ++own;
              }
              return -1;
          };
    // Whether the background from index on by (dx, dy) is that of side for more than count
    // pixels.
    const auto runLonger = [&](std::int32_t index, int dx, int dy, int count, std::int32_t side) {
        const int x = index % width;
        const int y = index / width;
        for (int step = 1; step <= count; ++step) {
            const int cx = x + step * dx;
            const int cy = y + step * dy;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height || !sameBackground(cx, cy, side))
                return false;
        }
        return true;
    };
    // The background on both sides of (x, y) along a row or a column, when of one area other than
    // skipped, each side's run of it longer than the stroke's own where a stroke is found (seed):
    // the one found first; -1 otherwise (between the strokes of a letter touching the edge, the
    // other area's pixels are the stroke's). A stroke once found goes on between narrower runs
    // (an h's stem beside its arch).
    const auto within = [&](int x, int y, std::int32_t skipped, bool seed) {
        const int axes[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &[dx, dy] : axes) {
            int own = skipped < 0 ? 0 : 1;
            const std::int32_t before = pastStroke(x, y, -dx, -dy, skipped, -1, own);
            if (before < 0)
                continue;
            const std::int32_t after = pastStroke(x, y, dx, dy, skipped, before, own);
            const int run = seed ? own : 0;
            if (after >= 0 && runLonger(before, -dx, -dy, run, before)
                && runLonger(after, dx, dy, run, before))
                return before;
        }
        return -1;
    };
    // Whether a pixel beside (x, y) is so.
    const auto anyBeside = [&](int x, int y, const auto &isSo) {
        const int beside[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto &[dx, dy] : beside) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height
                && isSo(size_t(ny) * size_t(width) + size_t(nx)))
                return true;
        }
        return false;
    };
    // Whether a background pixel meets another area's beside it, sharply.
    const auto meetsSharply = [&](std::int32_t index) {
        return anyBeside(index % width, index / width, [&](size_t other) {
            return background[other] && areas[other] != areas[size_t(index)];
        });
    };
    // Strokes are found only near where two areas meet, then followed as far as they reach (the
    // stem of an h all down the bar, not only its top by the edge).
    const AreasMeeting meeting(areas, width, height);
    std::vector<std::int32_t> queue;
    for (int pass = 0; pass < 2; ++pass) {
        // The pixels the pass looks at (seed: where a stroke is found), and the area a stroke's
        // pixels are of (none in the second pass).
        const auto stroke = [&](int x, int y, bool seed) -> std::optional<std::int32_t> {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (inside[index] || background[index] != (pass == 0))
                return std::nullopt;
            if (pass == 0) {
                const bool edgeOfOwn = anyBeside(x, y, [&](size_t other) {
                    return !background[other] || areas[other] != areas[index];
                });
                if (!edgeOfOwn || image.isFlat(x, y))
                    return std::nullopt;
            }
            if (seed && !meeting.near(x, y, edgeReach + 1))
                return std::nullopt;
            return pass == 0 ? areas[index] : -1;
        };
        const auto take = [&](std::int32_t index, std::int32_t other) {
            inside[size_t(index)] = true;
            background[size_t(index)] = false;
            nearest[size_t(index)] = other;
            areas[size_t(index)] = areas[size_t(other)];
            queue.push_back(index);
        };
        for (int y = 0; y < height; ++y) {
            if (stopsAt(y, stop))
                return inside;
            for (int x = 0; x < width; ++x) {
                if (!meeting.tileNear(x, y)) {
                    x += AreasMeeting::tileSize - 1 - x % AreasMeeting::tileSize;
                    continue;
                }
                const std::optional<std::int32_t> own = stroke(x, y, true);
                if (!own)
                    continue;
                const std::int32_t other = within(x, y, *own, true);
                if (other >= 0 && meetsSharply(other))
                    take(y * width + x, other);
            }
        }
        for (size_t next = 0; next < queue.size(); ++next) {
            const int x = queue[next] % width;
            const int y = queue[next] / width;
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::optional<std::int32_t> own = stroke(nx, ny, false);
                    if (!own)
                        continue;
                    const std::int32_t other = within(nx, ny, *own, false);
                    if (other >= 0)
                        take(ny * width + nx, other);
                }
            }
        }
    }
    return inside;
}

// The colour most pixels of the image have.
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

// A mark that may be a pale letter: its bounds and how far its strongest pixel lies from its
// background.
struct PaleMark
{
    std::int32_t mark = 0;
    QRect box;
    int peak = 0;
};

// The marks among those given that are letters of pale text (light grey on white: a date, a
// hint, a footer), standing out less than ink does and the thin stems of their letters (an l, an
// i) the least: those from paleContrast to inkContrast beside a mark along a line of text
// (sharing half the lower one's height, apart by no more than the taller one's height) that
// stands out paleInk at least and no more than twice as far as they do, and the letters of runs
// of faint marks. A lone pale mark (the edge of a frame, a faint texture) and pale smudges beside
// clearly darker letters stay no ink. Each letter comes with the peak of its line: the strongest
// of the marks alongside it, one beside the next.
std::unordered_map<std::int32_t, int> paleLetters(std::vector<PaleMark> marks)
{
    std::sort(marks.begin(), marks.end(),
              [](const PaleMark &a, const PaleMark &b) { return a.box.left() < b.box.left(); });
    // Whether two marks lie side by side along a line of text: sharing half the lower one's
    // height, apart by no more than the taller one's height.
    const auto sideBySide = [](const QRect &a, const QRect &b) {
        const int lower = std::min(a.height(), b.height());
        const int taller = std::max(a.height(), b.height());
        const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
        const int apart = std::max(a.left(), b.left()) - std::min(a.right(), b.right()) - 1;
        return shared * 2 >= lower && apart <= taller;
    };
    const auto lightsUp = [&sideBySide](const PaleMark &pale, const PaleMark &other) {
        return pale.peak >= paleContrast && pale.peak < inkContrast && other.peak >= paleInk
            && other.peak <= 2 * pale.peak && sideBySide(pale.box, other.box);
    };
    // Each two marks a letter's height apart at most, across, by their places in marks.
    const auto eachNearPair = [&marks](const auto &visit) {
        for (size_t first = 0; first < marks.size(); ++first) {
            for (size_t second = first + 1; second < marks.size()
                 && marks[second].box.left() <= marks[first].box.right() + paleLetterHeight + 1;
                 ++second)
                visit(first, second);
        }
    };
    std::unordered_set<std::int32_t> letters;
    // Text of low contrast has no mark standing out paleInk: a mark with faintRun marks alike
    // beside it along a line (standing out no more than twice as far as each other, not around
    // or within each other: a greyed button's frame around its arrow) is a letter, and so are
    // they.
    const auto alongside = [&sideBySide](const PaleMark &a, const PaleMark &b) {
        return b.peak <= 2 * a.peak && a.peak <= 2 * b.peak && sideBySide(a.box, b.box)
            && !a.box.contains(b.box) && !b.box.contains(a.box);
    };
    std::vector<std::vector<size_t>> beside(marks.size());
    eachNearPair([&](size_t first, size_t second) {
        const PaleMark &a = marks[first];
        const PaleMark &b = marks[second];
        if (lightsUp(a, b))
            letters.insert(a.mark);
        if (lightsUp(b, a))
            letters.insert(b.mark);
        if (alongside(a, b)) {
            beside[first].push_back(second);
            beside[second].push_back(first);
        }
    });
    // Calls visit with each group of marks beside each other, one beside the next, as far as
    // linked(one, next) lets a group reach.
    const auto eachGroup = [&beside](const auto &linked, const auto &visit) {
        std::vector<bool> reached(beside.size(), false);
        std::vector<size_t> group;
        for (size_t start = 0; start < beside.size(); ++start) {
            if (reached[start])
                continue;
            group.assign(1, start);
            reached[start] = true;
            for (size_t next = 0; next < group.size(); ++next) {
                for (const size_t other : beside[group[next]]) {
                    if (!reached[other] && linked(group[next], other)) {
                        reached[other] = true;
                        group.push_back(other);
                    }
                }
            }
            visit(group);
        }
    };
    for (size_t at = 0; at < marks.size(); ++at) {
        if (beside[at].size() < faintRun)
            continue;
        letters.insert(marks[at].mark);
        for (const size_t other : beside[at])
            letters.insert(marks[other].mark);
    }
    // Wide digits and whole letters have no such mark, each with only its two neighbours within
    // a letter's height ("500 of 500", "2026"): a chain of marks each beside the next, no more
    // than twice as tall as it (a greyed button's frame is far taller than the arrow of the
    // button beside it), is of letters when more than faintRun of them are faintLetterHeight
    // high at least (a dotted line's dots are not).
    eachGroup(
        [&marks](size_t a, size_t b) {
            const int height = marks[a].box.height();
            const int otherHeight = marks[b].box.height();
            return otherHeight <= 2 * height && height <= 2 * otherHeight;
        },
        [&](const std::vector<size_t> &chain) {
            const auto high = std::count_if(chain.begin(), chain.end(), [&marks](size_t member) {
                return marks[member].box.height() >= faintLetterHeight;
            });
            if (size_t(high) > faintRun) {
                for (const size_t member : chain)
                    letters.insert(marks[member].mark);
            }
        });
    // A small pale mark just above a pale letter, within its width, is of it: the dot of an i or
    // a j, the top stroke of 文 (it shares no row with the letters beside it). It stands out as
    // little as the faintest letters do (an i's dot in #bbb on #ddd, read as a 1 without it).
    const auto dotOf = [](const PaleMark &dot, const PaleMark &letter) {
        const int gap = letter.box.top() - dot.box.bottom() - 1;
        return dot.peak >= faintContrast && dot.peak < inkContrast
            && dot.box.left() <= letter.box.right() && dot.box.right() >= letter.box.left()
            && gap >= 0 && gap * 2 <= letter.box.height()
            && dot.box.height() * 2 <= letter.box.height()
            && dot.box.width() <= letter.box.height();
    };
    // So is a small pale mark at the foot of a pale letter, right after it: a comma or a full
    // stop (hanging below the letter's foot, it shares too few rows with it to be beside it).
    const auto footOf = [](const PaleMark &stop, const PaleMark &letter) {
        const int gap = stop.box.left() - letter.box.right() - 1;
        return stop.peak >= paleContrast && stop.peak < inkContrast && gap >= 0
            && gap * 2 <= letter.box.height()
            && stop.box.top() * 2 >= letter.box.top() * 2 + letter.box.height()
            && stop.box.top() <= letter.box.bottom() + 1
            && stop.box.height() * 2 <= letter.box.height()
            && stop.box.width() * 2 <= letter.box.height();
    };
    std::unordered_set<std::int32_t> dots;
    eachNearPair([&](size_t first, size_t second) {
        const PaleMark &a = marks[first];
        const PaleMark &b = marks[second];
        if (letters.contains(b.mark) && !letters.contains(a.mark) && dotOf(a, b))
            dots.insert(a.mark);
        if (letters.contains(a.mark) && !letters.contains(b.mark) && (dotOf(b, a) || footOf(b, a)))
            dots.insert(b.mark);
    });
    letters.insert(dots.begin(), dots.end());
    std::vector<int> linePeaks(marks.size(), 0);
    eachGroup([](size_t, size_t) { return true; },
              [&](const std::vector<size_t> &line) {
                  const auto strongest
                      = std::max_element(line.begin(), line.end(), [&marks](size_t a, size_t b) {
                            return marks[a].peak < marks[b].peak;
                        });
                  for (const size_t member : line)
                      linePeaks[member] = marks[*strongest].peak;
              });
    std::unordered_map<std::int32_t, int> peaksOfLetters;
    for (size_t at = 0; at < marks.size(); ++at) {
        if (letters.contains(marks[at].mark))
            peaksOfLetters.emplace(marks[at].mark, linePeaks[at]);
    }
    return peaksOfLetters;
}

// Joins to the faint marks (a peak under inkContrast) the pixels beside them that stand out from
// their plain page as a mark's do but were measured against a tinted pixel of it: a background
// grows over the smoothed edge of a faint stroke, and the pixels of the stroke nearest to that
// edge then lie less than markLevel from it (a pale Chinese character's horizontal stroke drawn
// across two rows, the lighter one taken into the page: the darker one was left out, and the
// character lost the stroke). Such a pixel, darker than its plain page and at least half as far
// from it as the marks it touches, beside no stronger mark, becomes of those marks, measured
// against its page; a pass each way along the rows follows a stroke either way. Only the rows
// of faint marks are looked at (faintRows: the first and last of them on each row). False when
// stopped.
bool joinFaintEdges(const Pixels &drawn, const std::vector<bool> &background,
                    const PixelBuffer<std::int32_t> &areas,
                    const std::unordered_map<std::int32_t, QRgb> &plain,
                    const std::vector<std::pair<int, int>> &faintRows, QImage &ink,
                    PixelSets &marks, PixelBuffer<std::int32_t> &pixels, PixelBuffer<uchar> &peaks,
                    const std::function<bool()> &stop)
{
    const int width = drawn.width;
    const int height = drawn.height;
    const auto join = [&](int x, int y) {
        const std::int32_t index = y * width + x;
        if (pixels[size_t(index)] >= 0 || background[size_t(index)])
            return;
        // The strongest of the faint marks the pixel touches (none: 0).
        int strongest = 0;
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const std::int32_t other = ny * width + nx;
                if (pixels[size_t(other)] < 0)
                    continue;
                const std::int32_t mark = marks.find(other);
                if (peaks[size_t(mark)] >= inkContrast)
                    return;
                strongest = std::max<int>(strongest, peaks[size_t(mark)]);
            }
        }
        if (strongest == 0)
            return;
        const auto page = plain.find(areas[size_t(index)]);
        if (page == plain.end())
            return;
        const QRgb colour = drawn.at(x, y);
        const int measured = PixelPass::colourDifference(colour, page->second);
        if (measured < markLevel || measured * 2 < strongest || measured >= inkContrast
            || qGray(colour) >= qGray(page->second))
            return;
        // The pixel joins every mark it touches: the strokes of a character it lies between.
        int peak = measured;
        pixels[size_t(index)] = index;
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const std::int32_t other = ny * width + nx;
                if (other != index && pixels[size_t(other)] >= 0) {
                    peak = std::max<int>(peak, peaks[size_t(marks.find(other))]);
                    marks.join(index, other);
                }
            }
        }
        peaks[size_t(marks.find(index))] = uchar(peak);
        ink.scanLine(y)[x] = uchar(measured);
    };
    // Only beside the rows' faint marks.
    const auto span = [&](int y) {
        std::pair<int, int> near(width, -1);
        for (int row = std::max(0, y - 1); row <= std::min(height - 1, y + 1); ++row) {
            near.first = std::min(near.first, faintRows[size_t(row)].first - 1);
            near.second = std::max(near.second, faintRows[size_t(row)].second + 1);
        }
        return std::pair(std::max(0, near.first), std::min(width - 1, near.second));
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return false;
        const auto [left, right] = span(y);
        for (int x = left; x <= right; ++x)
            join(x, y);
    }
    for (int y = height - 1; y >= 0; --y) {
        if (stopsAt(y, stop))
            return false;
        const auto [left, right] = span(y);
        for (int x = right; x >= left; --x)
            join(x, y);
    }
    return true;
}

} // namespace

InkImage InkImage::of(const QImage &image, const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (image.isNull() || stop())
        return {};
    const QImage rgb = opaque(image);
    QImage ink(rgb.size(), QImage::Format_Grayscale8);
    if (rgb.isNull() || ink.isNull() || stop())
        return {};
    const int width = rgb.width();
    const int height = rgb.height();
    PixelBuffer<std::int32_t> pixels;
    std::unordered_map<std::int32_t, QRgb> plain;
    std::vector<bool> background = backgroundOf(rgb, pixels, plain, stop);
    if (stop())
        return {};
    // The background regions' numbers, for the areas of the pixels nearest to them.
    PixelBuffer<std::int32_t> areas(pixels.size(), -1);
    for (std::int32_t index = 0; index < std::int32_t(pixels.size()); ++index) {
        if (background[size_t(index)])
            areas[size_t(index)] = pixels[size_t(index)];
    }
    nearestBackground(background, width, height, pixels, stop);
    for (std::int32_t index = 0; index < std::int32_t(pixels.size()); ++index) {
        const std::int32_t near = pixels[size_t(index)];
        areas[size_t(index)] = near < 0 ? -1 : areas[size_t(near)];
    }
    const std::vector<bool> inside = strokesAcross(rgb, background, areas, pixels, stop);
    if (stop())
        return {};
    const QRgb fallback = commonestColour(rgb);

    // Each pixel's distance from its background, for now in ink's bytes, and whether it is
    // lighter than its background.
    const Pixels drawn(rgb);
    std::vector<bool> lighter(pixels.size(), false);
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t near = pixels[size_t(y) * size_t(width) + size_t(x)];
            const QRgb base = near < 0 ? fallback : drawn.at(near);
            out[x] = uchar(PixelPass::colourDifference(row[x], base));
            lighter[size_t(y) * size_t(width) + size_t(x)] = qGray(row[x]) > qGray(base);
        }
    }
    if (stop())
        return {};

    // Where two background areas meet (the edge of a panel, a selected row, a filled shape),
    // what lies between them in colour is their edge, not ink (but a letter reaching near it,
    // with its own background between it and the other area: the descenders of white letters
    // on a coloured bar, a row of the bar above the page; or a stroke reaching across it).
    const auto ownBackgroundBetween = [&](int x, int y, int toX, int toY, std::int32_t own) {
        const int stepX = toX > x ? 1 : toX < x ? -1 : 0;
        const int stepY = toY > y ? 1 : toY < y ? -1 : 0;
        for (int cx = x + stepX, cy = y + stepY; cx != toX || cy != toY;) {
            const size_t between = size_t(cy) * size_t(width) + size_t(cx);
            if (background[between] && areas[between] == own)
                return true;
            if (cx != toX)
                cx += stepX;
            if (cy != toY)
                cy += stepY;
        }
        return false;
    };
    const auto colourOf
        = [&drawn](std::int32_t index) { return index < 0 ? QRgb(0) : drawn.at(index); };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        uchar *row = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (background[index] || row[x] == 0 || inside[index])
                continue;
            const std::int32_t own = areas[index];
            bool edge = false;
            for (int ny = std::max(0, y - edgeReach);
                 ny <= std::min(height - 1, y + edgeReach) && !edge; ++ny) {
                for (int nx = std::max(0, x - edgeReach); nx <= std::min(width - 1, x + edgeReach);
                     ++nx) {
                    const size_t other = size_t(ny) * size_t(width) + size_t(nx);
                    if (background[other] && areas[other] != own
                        && !ownBackgroundBetween(x, y, nx, ny, own)
                        && between(reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x],
                                   colourOf(pixels[index]), colourOf(std::int32_t(other)))) {
                        edge = true;
                        break;
                    }
                }
            }
            if (edge)
                row[x] = 0;
        }
    }
    if (stop())
        return {};

    // The marks: 8-connected pixels standing out from their background, each with its peak.
    PixelSets marks(pixels);
    // A pixel of ink, as the passes below read and change it.
    uchar *const inkBits = ink.bits();
    const qsizetype inkStride = ink.bytesPerLine();
    const auto inkAt
        = [inkBits, inkStride](int x, int y) -> uchar & { return inkBits[y * inkStride + x]; };
    // Calls visit(x, y, index) for every pixel of a mark, row by row; false when stopped.
    const auto eachMarkPixel = [&](const auto &visit) {
        for (int y = 0; y < height; ++y) {
            if (stopsAt(y, stop))
                return false;
            for (int x = 0; x < width; ++x) {
                const std::int32_t index = y * width + x;
                if (pixels[size_t(index)] >= 0)
                    visit(x, y, index);
            }
        }
        return true;
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)]
                = inkAt(x, y) >= markLevel ? y * width + x : -1;
    }
    const bool joined = eachMarkPixel([&](int x, int y, std::int32_t index) {
        const int next[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto &[dx, dy] : next) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && nx < width && ny < height
                && pixels[size_t(ny) * size_t(width) + size_t(nx)] >= 0)
                marks.join(index, ny * width + nx);
        }
    });
    if (!joined || stop())
        return {};
    marks.flatten();
    // A mark both lighter and darker than its background (a letter and its shadow) is the side
    // with the more ink, when the other lies along it (the shadow, a pixel off the letter, blurs
    // it; a picture's outline and its inside are not one of them).
    struct Sides
    {
        qint64 light = 0;
        qint64 dark = 0;
        // The pixels of the side with less ink, and those of them beside the other side.
        qint64 fewer = 0;
        qint64 beside = 0;
    };
    std::unordered_map<std::int32_t, Sides> sides;
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            Sides &mark = sides[marks.find(index)];
            (lighter[size_t(index)] ? mark.light : mark.dark) += inkAt(x, y);
        }))
        return {};
    // The side of the mark to take out: lighter (true) or darker (false); none.
    const auto shadowSide = [&sides](std::int32_t mark) -> std::optional<bool> {
        const Sides &found = sides.at(mark);
        if (std::min(found.light, found.dark) * 100 < shadowShare * (found.light + found.dark))
            return std::nullopt;
        return found.light < found.dark;
    };
    const auto besideOther = [&](int x, int y, bool side) {
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const size_t other = size_t(ny) * size_t(width) + size_t(nx);
                if (pixels[other] >= 0 && lighter[other] != side)
                    return true;
            }
        }
        return false;
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
                const std::int32_t mark = marks.find(index);
                const std::optional<bool> side = shadowSide(mark);
                if (!side || *side != lighter[size_t(index)])
                    return;
                Sides &found = sides.at(mark);
                if (pass == 0) {
                    ++found.fewer;
                    found.beside += besideOther(x, y, *side) ? 1 : 0;
                } else if (found.beside * 10 >= found.fewer * 9) {
                    inkAt(x, y) = 0;
                }
            }))
            return {};
    }
    PixelBuffer<uchar> peaks(pixels.size(), 0);
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            uchar &peak = peaks[size_t(marks.find(index))];
            peak = std::max(peak, inkAt(x, y));
        }))
        return {};
    // A faint mark is measured against the colour of its plain background region rather than
    // against the pixel of it nearest to it, which may be tinted by its own smoothed edge (the
    // comma of pale print stands out from the pale fringe of the digit beside it by less than
    // from the page).
    std::unordered_map<std::int32_t, int> faintPeaks;
    // Where on each row those faint marks lie: from the first to the last (none when past it).
    std::vector<std::pair<int, int>> faintRows(size_t(height), {width, -1});
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            const std::int32_t mark = marks.find(index);
            if (peaks[size_t(mark)] >= inkContrast)
                return;
            const auto found = plain.find(areas[size_t(index)]);
            if (found == plain.end())
                return;
            const int measured = PixelPass::colourDifference(drawn.at(x, y), found->second);
            uchar &value = inkAt(x, y);
            value = uchar(std::max<int>(value, std::min(measured, 255)));
            faintRows[size_t(y)].first = std::min(faintRows[size_t(y)].first, x);
            faintRows[size_t(y)].second = std::max(faintRows[size_t(y)].second, x);
            int &peak = faintPeaks[mark];
            peak = std::max(peak, int(value));
        }))
        return {};
    for (const auto &[mark, peak] : faintPeaks)
        peaks[size_t(mark)] = uchar(std::max<int>(peaks[size_t(mark)], peak));
    if (!joinFaintEdges(drawn, background, areas, plain, faintRows, ink, marks, pixels, peaks,
                        stop))
        return {};
    // A mark drawn in two clearly different hues (red and blue) is a picture, an icon: text is
    // drawn in one colour, blended into its background (and maybe a grey shadow) at its edges.
    // The same pass bounds the marks that may be pale letters and counts their pixels.
    std::unordered_map<std::int32_t, HueCounts> hues;
    struct PaleExtent
    {
        QRect box;
        qint64 pixels = 0;
    };
    std::unordered_map<std::int32_t, PaleExtent> paleBounds;
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            const std::int32_t mark = marks.find(index);
            const int peak = peaks[size_t(mark)];
            const int hue = vividHue(reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x]);
            if (hue >= 0 && inkAt(x, y) * 2 >= peak)
                hues[mark].add(hue);
            if (peak >= faintContrast && peak < 2 * inkContrast) {
                PaleExtent &extent = paleBounds[mark];
                extent.box |= QRect(x, y, 1, 1);
                ++extent.pixels;
            }
        }))
        return {};
    for (const auto &[mark, counts] : hues) {
        if (counts.twoHues())
            peaks[size_t(mark)] = 0;
    }
    std::vector<PaleMark> pale;
    for (const auto &[mark, extent] : paleBounds) {
        const QRect &box = extent.box;
        // A pale block wider and taller than a stroke, filled nine tenths at least, is a greyed
        // icon or a swatch, never a letter, though it stands beside them.
        const bool solid = box.width() > strokeWidth && box.height() > strokeWidth
            && extent.pixels * 10 >= qint64(box.width()) * box.height() * 9;
        if (peaks[size_t(mark)] >= faintContrast && box.height() <= paleLetterHeight
            && box.width() <= 4 * paleLetterHeight && !solid)
            pale.push_back({mark, box, peaks[size_t(mark)]});
    }
    const std::unordered_map<std::int32_t, int> paleInkMarks = paleLetters(std::move(pale));
    // Ink at full strength from four fifths of its mark's peak; marks that never stand out
    // clearly, and the faint fringes around marks, stay (almost) white.
    // The letters of a line of low contrast (no mark of it stands out inkContrast) are measured
    // against the line's peak instead, and so are the pixels around them darker than their plain
    // page, as if the line were drawn in full contrast: each of its marks scaled to full black on
    // its own, and its smoothed edges, under markLevel or taken into the page, left white, made
    // its strokes thin, hard and alike, and the engine read such a line worse than the same text
    // in black, or not at all.
    std::vector<std::pair<std::int32_t, uchar>> lowLineEdges;
    const auto addLowLineEdges = [&](int x, int y, int linePeak) {
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const std::int32_t other = ny * width + nx;
                if (pixels[size_t(other)] >= 0)
                    continue;
                const auto page = plain.find(areas[size_t(other)]);
                if (page == plain.end())
                    continue;
                const QRgb colour = drawn.at(nx, ny);
                if (qGray(colour) >= qGray(page->second))
                    continue;
                const int measured = PixelPass::colourDifference(colour, page->second);
                lowLineEdges.emplace_back(other,
                                          uchar(255 - std::min(255, measured * 255 / linePeak)));
            }
        }
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        uchar *row = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t index = y * width + x;
            const int distance = row[x];
            if (pixels[size_t(index)] < 0) {
                row[x] = uchar(255 - std::min(255, distance * 2));
                continue;
            }
            const std::int32_t mark = marks.find(index);
            const int peak = peaks[size_t(mark)];
            const auto letter = paleInkMarks.find(mark);
            if (peak < inkContrast && letter == paleInkMarks.end()) {
                row[x] = 255;
                continue;
            }
            const bool lowLine = letter != paleInkMarks.end() && letter->second < inkContrast;
            row[x] = uchar(255 - std::min(255, distance * 255 / (lowLine ? letter->second : peak)));
            if (lowLine)
                addLowLineEdges(x, y, letter->second);
        }
    }
    for (const auto &[index, level] : lowLineEdges) {
        uchar &pixel = inkAt(index % width, index / width);
        pixel = std::min(pixel, level);
    }
    // Text selected in a field: letters of the field's colour cut out of a highlight too small to
    // be a background of its own (hardly taller than them, their tops reaching its edge), which
    // is ink. A box of ink of one colour along four fifths of its edges at least (letters touch
    // them: digits as tall as it), its first row a run of it, that holds other colours (letters)
    // and stands apart from what is around it is such a highlight: within it, what differs from
    // its colour is the ink, at the strength of the clearest, and the highlight none.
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
            return {};
        for (int x = 0; x < width;) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (pixels[index] < 0) {
                ++x;
                continue;
            }
            const QRgb colour = drawn.at(x, y);
            int end = x;
            while (end + 1 < width && pixels[index + size_t(end + 1 - x)] >= 0
                   && alikeTo(end + 1, y, colour))
                ++end;
            const bool within = std::any_of(highlights.begin(), highlights.end(),
                                            [&](const QRect &box) { return box.contains(x, y); });
            if (end - x + 1 >= highlightAspect * highlightMinimumHeight && !within)
                highlightFrom(x, end, y);
            x = end + 1;
        }
    }
    InkImage result;
    result.m_pixels = std::move(ink);
    result.m_colours = rgb;
    result.m_areas = std::move(areas);
    return result;
}
