#include "TextLayout.h"

#include "FormControls.h"
#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/image/PixelSets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// A pixel of the ink image darker than this is ink; one darker than the second, within a line's
// box, may be a pale stroke of its letters.
constexpr int inkLevel = 128;
constexpr int paleStrokeLevel = 160;
// The top strokes of small characters lie at most this many pixels above the rest of them.
constexpr int strokeGap = 1;
// Marks of one row further apart than this many times its height are of two lines.
constexpr int farApart = 4;
// A gutter between columns is at least this many half heights of the text wide, through this
// many neighbouring rows.
constexpr int gutterWidth = 3;
constexpr int gutterRows = 2;
// A gap between words at least this many twentieths of the row's height wide is wider than a
// space between words.
constexpr int columnGap = 9;
// Words whose colours differ this much in a channel are of two colours.
constexpr int otherColour = 96;
// A window's icon differs this much in a channel from the letters of the title beside it.
constexpr int iconColour = 48;
// A line parting two words differs this much in a channel from the background around it, which
// lies this many pixels either side of it; pixels closer than the third are of one colour.
constexpr int dividerContrast = 16;
constexpr int dividerReach = 3;
constexpr int sameColour = 8;
// A form's values line up with those of rows this many rows above or below.
constexpr int columnRows = 2;
// A background area with at least this many marks has letters of its own height (a window's
// title bar: its icon, a title of a few characters and its buttons); one with fewer (the twelve
// ticks of a clock) is measured against the whole image's.
constexpr size_t areaLetters = 16;
// This many distances between neighbouring letters tell a terminal's grid from proportional text
// even when a fifth of them are off it.
constexpr size_t manyDistances = 100;

struct Mark
{
    // The mark's number: the pixels of the mark hold it in the labels of marksOf.
    std::int32_t number = -1;
    QRect box;
    int pixels = 0;
    std::int32_t area = -1;
    // The colour of its strongest ink, and how strong its strongest and weakest ink are (the
    // ink image's levels: the lower the stronger).
    QRgb colour = 0;
    int strongest = 256;
    int weakest = 0;
    // Whether the mark is the outline of a box: ink all along the four sides of its bounds (the
    // frame of a window's button, of a check box).
    bool outline = false;
    // Whether it has ink all along the top of its bounds.
    bool fullTop = false;

    // Takes the ink pixel at (x, y) in.
    void add(int x, int y, const InkImage &ink)
    {
        box |= QRect(x, y, 1, 1);
        ++pixels;
        const int level = ink.pixels().constScanLine(y)[x];
        if (level < strongest) {
            strongest = level;
            colour = ink.colourAt(x, y);
        }
        weakest = std::max(weakest, level);
    }
};

struct Row
{
    std::int32_t area = -1;
    QRect band;
    std::vector<Mark> marks;
    // Gaps between the row's words, left to right: [left, right] of each, in pixels.
    std::vector<std::pair<int, int>> gaps;
    // The check boxes along the row, left to right: each starts a line of its own.
    std::vector<QRect> checkBoxes;
};

// The grid of character cells a terminal's text sits on, in half pixels (the centres of marks
// are halves): the distance between the centres of neighbouring cells, none (0) for text on no
// grid, and where the centres lie (the remainder of a centre divided by the pitch).
struct CellGrid
{
    int pitch = 0;
    int phase = 0;
};

// The ink's connected parts (8-connected), each in the background area of its first pixel;
// labels becomes the number of the mark of each pixel (-1 for none).
std::vector<Mark> marksOf(const InkImage &ink, PixelBuffer<std::int32_t> &labels,
                          const std::function<bool()> &stop)
{
    const QImage &pixels = ink.pixels();
    const int width = pixels.width();
    const int height = pixels.height();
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
                marks.push_back({number, QRect(), 0, ink.areaAt(x, y)});
            } else {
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
        mark.fullTop = covered[2] * 10 >= w * 9;
        mark.outline = w >= 6 && h >= 6 && covered[0] * 10 >= h * 9 && covered[1] * 10 >= h * 9
            && mark.fullTop && covered[3] * 10 >= w * 9;
    }
    return marks;
}

// The usual height of the marks that may be letters: the upper quartile, as the letters of a
// line are as high as it or lower (x-height letters, the strokes of Chinese characters that are
// marks of their own, dots).
int usualHeight(const std::vector<Mark> &marks)
{
    std::vector<int> heights;
    for (const Mark &mark : marks) {
        if (mark.box.height() >= 4 && mark.pixels >= 4)
            heights.push_back(mark.box.height());
    }
    if (heights.empty())
        return 0;
    const auto quartile = heights.begin() + std::ptrdiff_t(heights.size() * 3 / 4);
    std::nth_element(heights.begin(), quartile, heights.end());
    return *quartile;
}

// Whether a mark is a block: as high as a letter or more, upright but no more than three times
// as high as wide (a character cell), at least half as wide as a letter is high, and solid (a
// terminal's cursor; not the stem of a bold l, even of a heading's large letters, nor a stroke
// of a Chinese character).
bool isBlock(const Mark &mark, int usual)
{
    const int width = mark.box.width();
    const int height = mark.box.height();
    return height * 3 >= usual * 2 && width * 2 >= usual && height * 2 >= width * 3
        && height <= 3 * width && qint64(mark.pixels) * 10 >= 9 * qint64(width) * height;
}

// The blocks among marks that are the stems of an i, a dot as wide as each just above it (the i
// of a bold heading far larger than the usual letters).
std::vector<std::int32_t> stemsOfI(const std::vector<Mark> &marks, int usual)
{
    std::vector<std::int32_t> stems;
    for (const Mark &stem : marks) {
        if (!isBlock(stem, usual))
            continue;
        const QRect &box = stem.box;
        const bool dotted = std::any_of(marks.begin(), marks.end(), [&box](const Mark &dot) {
            const QRect &over = dot.box;
            return over.bottom() < box.top() && box.top() - over.bottom() <= box.width()
                && std::abs(over.left() - box.left()) <= 1
                && std::abs(over.right() - box.right()) <= 1 && over.height() <= box.width() + 1;
        });
        if (dotted)
            stems.push_back(stem.number);
    }
    return stems;
}

// Whether a mark may be part of a letter: no speck, rule, block, frame or picture.
bool mayBeLetter(const Mark &mark, int usual)
{
    const int width = mark.box.width();
    const int height = mark.box.height();
    const int thin = std::max(2, usual / 6);
    if (mark.pixels < 2)
        return false;
    if (height > 5 * usual)
        return false;
    if ((height <= thin && width >= 3 * usual) || (width <= thin && height >= 3 * usual))
        return false;
    // Nor is a rule at the top of a mark far wider than a letter, with what hangs from it (the
    // edges of the frame around a window's title bar): letters rise above a line they touch (an
    // underline).
    if (mark.fullTop && width >= 3 * usual)
        return false;
    // An upright edge far taller than the letters (of a text field, a list, a toolbar's button),
    // straight but for its rounded corners, is no bar of a letter.
    if (height >= 2 * usual
        && (width <= thin || (2 * width <= usual && 2 * mark.pixels <= 5 * height)))
        return false;
    if (isBlock(mark, usual))
        return false;
    // A frame: large and hollow.
    return !(height >= 3 * usual / 2 && width >= 3 * usual / 2
             && qint64(mark.pixels) * 100 < 15 * qint64(width) * height);
}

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

// Which of a frame's points (in rows, each left to right) are on a straight run across or down
// longRun long at least, or on a straight run three long at least hanging from either end of such
// a run of the other direction (the side of a title bar below the frame's top).
std::vector<bool> onStraightRuns(const std::vector<QPoint> &points, int longRun)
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
    const auto markHanging = [&onRun](const std::vector<size_t> &order, const auto &runs,
                                      const std::vector<bool> &from, const std::vector<bool> &own) {
        for (const auto &[first, end] : runs) {
            const bool hangs = end - first >= 3 && (from[order[first]] || from[order[end - 1]]);
            for (size_t i = first; i < end; ++i)
                onRun[order[i]] = onRun[order[i]] || hangs || own[order[i]];
        }
    };
    markHanging(columnOrder, down, longAcross, longDown);
    markHanging(rowOrder, across, longDown, longAcross);
    return onRun;
}

// The connected parts (8-connected) of the points not left out, as their indices.
std::vector<std::vector<size_t>> connectedParts(const std::vector<QPoint> &points,
                                                const std::vector<bool> &leftOut)
{
    std::unordered_map<qint64, size_t> rest;
    const auto key = [](int x, int y) { return (qint64(y) << 32) | quint32(x); };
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

// The letters touching a window's frame (a page's text cut off by the edge of a window over it)
// as marks of their own: of each frame, the pixels on none of its straight runs three letters
// long nor on a run hanging from one, in their connected parts, each as large as a letter at
// most, no thin line itself (a column's border) and no side of the frame from one end of it to
// the other (the rounded side of a field). labels takes their numbers.
void peelLettersOffFrames(std::vector<Mark> &marks, PixelBuffer<std::int32_t> &labels,
                          const InkImage &ink, int usual)
{
    const int width = ink.pixels().width();
    for (const auto &[number, points] : framePixelsOf(marks, labels, ink.pixels().size(), usual)) {
        const QRect frame = marks[size_t(number)].box;
        for (const std::vector<size_t> &part :
             connectedParts(points, onStraightRuns(points, 3 * usual))) {
            const QPoint first = points[part.front()];
            Mark letter {std::int32_t(marks.size()), QRect(), 0, ink.areaAt(first.x(), first.y())};
            for (const size_t index : part)
                letter.add(points[index].x(), points[index].y(), ink);
            const QRect &box = letter.box;
            const bool side = (box.top() <= frame.top() + 2 && box.bottom() >= frame.bottom() - 2)
                || (box.left() <= frame.left() + 2 && box.right() >= frame.right() - 2);
            if (side || box.height() > 2 * usual || box.width() > 2 * usual
                || std::min(box.width(), box.height()) < 3 || !mayBeLetter(letter, usual))
                continue;
            for (const size_t index : part)
                labels[size_t(points[index].y()) * size_t(width) + size_t(points[index].x())]
                    = letter.number;
            marks.push_back(letter);
        }
    }
}

int sharedHeight(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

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

// The marks of a box around a word or two within a line of text (code on a tinted box, a key
// cap, a tag) are taken into the background area around the box, so that the line is one: a
// small background area no taller than about twice its letters, with the same area either side
// of it (not a table's cell between its neighbours, nor a window's edge), and letters of that
// area beside it on the same height, on both sides unless the box is small. A form's field, far
// taller than its text, and a drop-down list beside its label stay apart from it, as a selected
// row does, which no words of the area around it lie beside.
void joinInlineBoxes(std::vector<Mark> &marks, const InkImage &ink)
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

// Whether a mark is too low to start a row of letters: a dot, an accent, a stroke.
bool isSpeck(const Mark &mark, int usual)
{
    return mark.box.height() * 10 < usual * 3;
}

// The top strokes of small characters (the dot and bar of 言, 文, 设) lie apart from the rest of
// them across a pale line of smoothing: specks, or a row of their own. A row just above another,
// each of its marks over one of the other's, joins it where the two are no taller together than
// the usual letters (two lines of text are); the lowest rows first, so that strokes stacked one
// above the other join one by one.
void takeInTopStrokes(std::vector<Row> &rows, int usual)
{
    std::vector<size_t> lowestFirst(rows.size());
    std::iota(lowestFirst.begin(), lowestFirst.end(), 0);
    std::sort(lowestFirst.begin(), lowestFirst.end(), [&rows](size_t a, size_t b) {
        return rows[a].band.bottom() > rows[b].band.bottom();
    });
    const auto over = [](const Row &strokes, const Row &row) {
        return std::all_of(strokes.marks.begin(), strokes.marks.end(), [&row](const Mark &stroke) {
            return std::any_of(row.marks.begin(), row.marks.end(), [&stroke](const Mark &mark) {
                return stroke.box.left() <= mark.box.right()
                    && mark.box.left() <= stroke.box.right();
            });
        });
    };
    // A line of larger print (up to twice the usual letters' height, not a picture) takes in
    // strokes a third of its own height above it.
    const auto tallest = [usual](const Row &row) {
        const int own = row.band.height();
        return own <= 2 * usual ? std::max(usual, own + own / 3) : usual;
    };
    for (const size_t index : lowestFirst) {
        Row &strokes = rows[index];
        Row *below = nullptr;
        for (Row &row : rows) {
            if (&row == &strokes || row.marks.empty() || strokes.marks.empty()
                || row.area != strokes.area || row.band.top() <= strokes.band.top()
                || row.band.bottom() <= strokes.band.bottom()
                || row.band.top() - strokes.band.bottom() - 1 > strokeGap
                || row.band.bottom() - strokes.band.top() + 1 > tallest(row) || !over(strokes, row))
                continue;
            if (!below || row.band.top() < below->band.top())
                below = &row;
        }
        if (!below)
            continue;
        below->band = below->band.united(strokes.band);
        below->marks.insert(below->marks.end(), strokes.marks.begin(), strokes.marks.end());
        strokes.marks.clear();
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
}

// Whether a row holds specks alone (dots, accents, the tildes under a compiler's error).
bool specksOnly(const Row &row, int usual)
{
    return std::all_of(row.marks.begin(), row.marks.end(),
                       [usual](const Mark &mark) { return isSpeck(mark, usual); });
}

// The marks gathered in rows of one area and one height, each row's left to right; tallest marks
// first so that the rows' bands are set by whole letters before accents, dots and dashes join
// them. The specks that join no row of letters are rows of specks alone.
std::vector<Row> rowsOf(std::vector<Mark> marks, int usual)
{
    std::sort(marks.begin(), marks.end(),
              [](const Mark &a, const Mark &b) { return a.box.height() > b.box.height(); });
    std::vector<Row> rows;
    std::vector<Row> specks;
    for (const Mark &mark : marks) {
        Row *best = nullptr;
        int bestShared = 0;
        for (Row &row : rows) {
            if (row.area != mark.area)
                continue;
            const int shared = sharedHeight(row.band, mark.box);
            if (shared * 2 >= std::min(row.band.height(), mark.box.height())
                && shared > bestShared) {
                best = &row;
                bestShared = shared;
            }
        }
        // An underscore lies below the letters of a row without descenders; it is about as wide
        // as a letter (the dot of an i just above the next row is not).
        if (!best && mark.box.height() * 6 <= usual && mark.box.width() >= 2 * mark.box.height()
            && mark.box.width() * 3 >= usual) {
            for (Row &row : rows) {
                const int below = mark.box.top() - row.band.bottom();
                if (row.area == mark.area && below > 0 && below * 3 <= row.band.height()
                    && row.band.left() <= mark.box.left() && mark.box.right() <= row.band.right())
                    best = &row;
            }
        }
        // The dot of an i or a j over a row of letters no taller than an x lies above the row,
        // over the letter and closer to it than half the row's height; it is no wider than a
        // stroke (a piece of a box's edge is).
        if (!best && isSpeck(mark, usual) && mark.box.width() * 3 <= usual) {
            for (Row &row : rows) {
                const int above = row.band.top() - mark.box.bottom() - 1;
                if (row.area == mark.area && above >= 0 && above * 2 <= row.band.height()
                    && std::any_of(row.marks.begin(), row.marks.end(), [&mark](const Mark &letter) {
                           return letter.box.left() <= mark.box.left()
                               && mark.box.right() <= letter.box.right();
                       }))
                    best = &row;
            }
        }
        if (!best && isSpeck(mark, usual)) {
            specks.push_back({mark.area, mark.box, {mark}, {}});
            continue;
        }
        if (!best) {
            rows.push_back({mark.area, mark.box, {}, {}});
            best = &rows.back();
        }
        best->band = best->band.united(mark.box);
        best->marks.push_back(mark);
    }
    // A speck beside no row is a row of its own while the top strokes join their rows.
    rows.insert(rows.end(), specks.begin(), specks.end());
    takeInTopStrokes(rows, usual);
    for (Row &row : rows)
        std::sort(row.marks.begin(), row.marks.end(),
                  [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
    return rows;
}

int widthOf(const std::pair<int, int> &gap)
{
    return gap.second - gap.first + 1;
}

// The gaps between the words of the row that are clearly wider than its spaces between words:
// as wide as the row is high, or half again as wide as its usual space and more than a space
// can be, but after a full stop or a comma (whose space a Chinese one holds in itself).
void findGaps(Row &row)
{
    const int height = row.band.height();
    struct Space
    {
        std::pair<int, int> gap;
        bool afterStop = false;
    };
    std::vector<Space> spaces;
    int reach = row.marks.front().box.right();
    // Whether the marks ending at reach all lie below the row's middle (a stop, a comma).
    bool low = false;
    for (const Mark &mark : row.marks) {
        const bool markLow = mark.box.top() > row.band.center().y();
        if (mark.box.left() > reach + 1 && (mark.box.left() - reach - 1) * 5 >= height)
            spaces.push_back({{reach + 1, mark.box.left() - 1}, low});
        if (mark.box.right() > reach)
            low = markLow;
        else if (mark.box.right() == reach)
            low = low && markLow;
        reach = std::max(reach, mark.box.right());
    }
    for (size_t index = 0; index < spaces.size(); ++index) {
        const int width = widthOf(spaces[index].gap);
        // The usual space of the row's other gaps.
        std::vector<int> others;
        for (size_t other = 0; other < spaces.size(); ++other) {
            if (other != index)
                others.push_back(widthOf(spaces[other].gap));
        }
        const auto middle = others.begin() + std::ptrdiff_t(others.size() / 2);
        std::nth_element(others.begin(), middle, others.end());
        if (width >= height
            || (!spaces[index].afterStop && width * 20 >= columnGap * height
                && (others.empty() || width * 2 >= *middle * 3)))
            row.gaps.push_back(spaces[index].gap);
    }
}

// The bounds of the row's marks but mark.
QRect boundsBesides(const Row &row, const Mark &mark)
{
    QRect others;
    for (const Mark &other : row.marks) {
        if (other.number != mark.number)
            others |= other.box;
    }
    return others;
}

// Whether the mark leading (or, last, ending) a row is a text cursor (an I-beam) or a bar drawn
// beside a block of text (a line of code's, a quote's): an upright bar a pixel or two wide (a
// bar half as tall again as the row's other marks together, up to a third of the letters'
// height), solid and of one strength all along (not smoothed at its ends as a character's
// stroke is), as tall as a line with its spacing, which is clearly more than the usual height
// of the letters and reaches above and below all the row's other marks (a character's bar, from
// the top of the capitals to the bottom of the descenders, does not). On a grid of cells it lies
// between two cells, where no character's middle lies.
bool isCursorOrBar(const Row &row, bool last, int usual, const CellGrid &grid)
{
    // A bar between two backgrounds (the page's and a tinted box's) is inked a little more
    // strongly on one side than on the other.
    constexpr int oneStrength = 32;
    const Mark &mark = last ? row.marks.back() : row.marks.front();
    const QRect &box = mark.box;
    const QRect others = boundsBesides(row, mark);
    const bool bar = 2 * box.height() >= 3 * others.height() && 3 * box.width() <= usual;
    if ((box.width() > std::max(1, usual / 10) && !bar) || 10 * box.height() < 13 * usual
        || mark.pixels != box.width() * box.height() || mark.weakest - mark.strongest > oneStrength)
        return false;
    if (box.top() >= others.top() || box.bottom() <= others.bottom())
        return false;
    if (grid.pitch == 0)
        return true;
    const int off = std::abs((box.left() + box.right()) % grid.pitch - grid.phase);
    return 4 * std::min(off, grid.pitch - off) >= grid.pitch;
}

// Whether the mark leading (or, last, ending) a row is an icon drawn as a solid square (a greyed
// sign before a status line, a colour's swatch before its label): about as wide as high, all
// ink, at least two thirds as tall as the row's other marks (a bullet is smaller) and apart from
// them by more than a space between words. No character is a solid square that tall.
bool isSolidIcon(const Row &row, bool last)
{
    const Mark &icon = last ? row.marks.back() : row.marks.front();
    const QRect &box = icon.box;
    const QRect others = boundsBesides(row, icon);
    if (4 * box.width() < 3 * box.height() || 4 * box.height() < 3 * box.width()
        || qint64(icon.pixels) * 10 < 9 * qint64(box.width()) * box.height()
        || 3 * box.height() < 2 * others.height())
        return false;
    const int apart = last ? box.left() - others.right() : others.left() - box.right();
    return apart > std::max(box.width() / 2, others.height() / 3);
}

// Whether a mark leading a row is a list's bullet: a small solid dot about as wide as it is high,
// between the top of the row's letters and their baseline, well apart from what follows it.
bool isBullet(const Mark &mark, const Mark &next, const QRect &band)
{
    const QRect &box = mark.box;
    const int middle = box.center().y() - band.top();
    return box.height() * 20 <= band.height() * 9 && box.height() >= 3
        && 3 * box.width() >= 2 * box.height() && 3 * box.height() >= 2 * box.width()
        && qint64(mark.pixels) * 10 >= 6 * qint64(box.width()) * box.height()
        && 5 * middle >= band.height() && 4 * middle <= 3 * band.height()
        && next.box.left() - box.right() > std::max(box.width(), band.height() / 3);
}

// Whether a mark leading a row is an icon drawn as a ring around other marks (the information
// sign before a browser's address): about as wide as high, round (ink at the middle of each
// side of its bounds, none in their corners, unlike a character's square such as 回), taller
// than the letters after it, marks of the row inside it, and apart from what follows them.
// inMark tells the ring's pixels.
bool isRingIcon(const Row &row, const std::function<bool(int x, int y)> &inMark)
{
    const Mark &ring = row.marks.front();
    const QRect &box = ring.box;
    if (box.width() < 8 || 4 * box.width() < 3 * box.height() || 4 * box.height() < 3 * box.width())
        return false;
    const auto inkWithin = [&inMark](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (inMark(x, y))
                    return true;
            }
        }
        return false;
    };
    const int corner = std::max(1, box.width() / 6);
    const QPoint middle = box.center();
    const bool round = inkWithin(QRect(box.left(), middle.y() - 1, 2, 3))
        && inkWithin(QRect(box.right() - 1, middle.y() - 1, 2, 3))
        && inkWithin(QRect(middle.x() - 1, box.top(), 3, 2))
        && inkWithin(QRect(middle.x() - 1, box.bottom() - 1, 3, 2))
        && !inkWithin(QRect(box.topLeft(), QSize(corner, corner)))
        && !inkWithin(QRect(box.right() - corner + 1, box.top(), corner, corner))
        && !inkWithin(QRect(box.left(), box.bottom() - corner + 1, corner, corner))
        && !inkWithin(QRect(box.right() - corner + 1, box.bottom() - corner + 1, corner, corner));
    if (!round)
        return false;
    // Taller than the letters after it, unlike a character of the row.
    int tallestAfter = 0;
    for (const Mark &mark : row.marks) {
        if (!box.contains(mark.box))
            tallestAfter = std::max(tallestAfter, mark.box.height());
    }
    if (20 * box.height() < 23 * tallestAfter)
        return false;
    bool holds = false;
    for (size_t i = 1; i < row.marks.size(); ++i) {
        const QRect &inner = row.marks[i].box;
        if (box.contains(inner) && inner != box) {
            holds = true;
            continue;
        }
        return holds && inner.left() - box.right() > box.width() / 4;
    }
    return false;
}

// How many marks leading a row are a picture (a dialog's icon beside its text): a mark at least
// twice as tall as every mark after it, with those within its bounds, clearly apart from what
// follows (no letter is twice as tall as the rest of its row and set apart from it). None (0)
// when the row starts with no picture.
size_t leadingPicture(const Row &row)
{
    const QRect &box = row.marks.front().box;
    size_t inside = 1;
    while (inside < row.marks.size() && box.contains(row.marks[inside].box))
        ++inside;
    if (inside == row.marks.size()
        || row.marks[inside].box.left() - box.right() <= std::max(box.width() / 4, 2))
        return 0;
    for (size_t i = inside; i < row.marks.size(); ++i) {
        if (2 * row.marks[i].box.height() > box.height())
            return 0;
    }
    return inside;
}

// Whether a mark leading a row is a window's icon before its title: one mark about as wide as
// high, in a colour clearly of its own beside every mark after it (a coloured picture before a
// grey or white title), and far apart from them (the icon sits at the bar's edge, the title in
// its middle; a word or a table's cell in the colour of a link lies nearer to what follows it, or
// is of more than one mark).
bool isTitleIcon(const Row &row)
{
    const Mark &icon = row.marks.front();
    const QRect &box = icon.box;
    const Mark &next = row.marks[1];
    if (4 * box.width() < 3 * box.height() || 4 * box.height() < 3 * box.width()
        || next.box.left() - box.right() <= farApart * row.band.height())
        return false;
    return std::all_of(row.marks.begin() + 1, row.marks.end(), [&icon](const Mark &mark) {
        return PixelPass::colourDifference(mark.colour, icon.colour) >= iconColour;
    });
}

// Where the cells of a row start: at its first mark, at each of its check boxes and after each
// of its gaps wider than a space between words.
std::vector<int> cellStarts(const Row &row)
{
    std::vector<int> starts {row.marks.front().box.left()};
    for (const QRect &checkBox : row.checkBoxes)
        starts.push_back(checkBox.left());
    for (const auto &gap : row.gaps)
        starts.push_back(gap.second + 1);
    return starts;
}

// Dotted lines, across or down (a focus rectangle around a selected row, a dotted rule): at least
// this many specks of a pixel or two in a line, each at most the second figure from the next.
constexpr size_t dottedRun = 4;
constexpr int dotStep = 3;

// The marks of the dotted lines among marks.
std::vector<std::int32_t> dottedLines(const std::vector<Mark> &marks)
{
    std::map<int, std::vector<std::pair<int, std::int32_t>>> down;
    std::map<int, std::vector<std::pair<int, std::int32_t>>> across;
    for (const Mark &mark : marks) {
        if (mark.box.width() > 2 || mark.box.height() > 2)
            continue;
        down[mark.box.left()].push_back({mark.box.top(), mark.number});
        across[mark.box.top()].push_back({mark.box.left(), mark.number});
    }
    std::vector<std::int32_t> dotted;
    for (auto *lines : {&down, &across}) {
        for (auto &[place, dots] : *lines) {
            std::sort(dots.begin(), dots.end());
            for (size_t start = 0; start < dots.size();) {
                size_t end = start + 1;
                while (end < dots.size() && dots[end].first - dots[end - 1].first <= dotStep)
                    ++end;
                if (end - start >= dottedRun) {
                    for (size_t i = start; i < end; ++i)
                        dotted.push_back(dots[i].second);
                }
                start = end;
            }
        }
    }
    return dotted;
}

// The grid of the text of each area: the text of an area sits on a grid of character cells, as a
// terminal's does, when the distances between neighbouring letters of its rows (of specks alone)
// are, nearly all, whole numbers of one pitch.
std::unordered_map<std::int32_t, CellGrid> cellGridsOf(const std::vector<Row> &rows, int usual)
{
    std::unordered_map<std::int32_t, std::vector<int>> distances;
    std::unordered_map<std::int32_t, std::vector<int>> centres;
    for (const Row &row : rows) {
        std::vector<int> &found = distances[row.area];
        if (specksOnly(row, usual))
            continue;
        for (size_t i = 1; i < row.marks.size(); ++i) {
            const QRect &a = row.marks[i - 1].box;
            const QRect &b = row.marks[i].box;
            // Letters of one word, each a mark of its own and of about the same height.
            if (b.left() - a.right() > row.band.height() / 2 || a.bottom() < row.band.center().y()
                || b.bottom() < row.band.center().y())
                continue;
            found.push_back((b.left() + b.right()) - (a.left() + a.right()));
            centres[row.area].push_back(b.left() + b.right());
        }
    }
    const auto commonest = [](const auto &counts) {
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto &a, const auto &b) { return a.second < b.second; })
            ->first;
    };
    std::unordered_map<std::int32_t, CellGrid> grids;
    for (auto &[area, found] : distances) {
        CellGrid &grid = grids[area];
        if (found.size() < 20)
            continue;
        // The pitch: the commonest distance.
        std::unordered_map<int, int> counts;
        for (const int distance : found)
            ++counts[distance];
        const int pitch = commonest(counts);
        if (pitch < 6)
            continue;
        // Letters narrower than their cell sit in it a pixel off now and then, and at twice the
        // scale two pixels (distances here are doubled).
        const int slack = std::max(2, pitch / 8);
        const auto onGrid = std::count_if(found.begin(), found.end(), [pitch, slack](int distance) {
            const int off = distance % pitch;
            return std::min(off, pitch - off) <= slack;
        });
        // Many distances show the grid through that, few must show it nearly everywhere.
        const qsizetype share = found.size() >= manyDistances ? 8 : 9;
        if (onGrid * 10 < qsizetype(found.size()) * share)
            continue;
        std::unordered_map<int, int> phases;
        for (const int centre : centres[area])
            ++phases[centre % pitch];
        grid = {pitch, commonest(phases)};
    }
    return grids;
}

// A terminal's specks (the tildes under a compiler's error, the dot of an i rising over its row's
// capitals) each joined to the row above or below it that it lies within one row of the grid
// with (the tilde beside it, the caret the tildes follow, higher up, the i below), the nearer of
// the two: the rows of a terminal follow each other at one distance, the commonest between the
// tops of its neighbouring rows of letters, and two rows of letters together are taller than
// that.
void joinTerminalSpecks(std::vector<Row> &rows,
                        const std::unordered_map<std::int32_t, bool> &monospaced, int usual)
{
    std::unordered_map<std::int32_t, std::vector<Row *>> terminals;
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            terminals[row.area].push_back(&row);
    }
    for (auto &[area, own] : terminals) {
        std::sort(own.begin(), own.end(),
                  [](const Row *a, const Row *b) { return a->band.top() < b->band.top(); });
        std::unordered_map<int, int> distances;
        const Row *previous = nullptr;
        for (const Row *row : own) {
            if (row->marks.size() < 3 || specksOnly(*row, usual))
                continue;
            if (previous)
                ++distances[row->band.top() - previous->band.top()];
            previous = row;
        }
        if (distances.empty())
            continue;
        const int pitch
            = std::max_element(distances.begin(), distances.end(),
                               [](const auto &a, const auto &b) { return a.second < b.second; })
                  ->first;
        if (pitch < usual)
            continue;
        for (size_t i = 0; i < own.size(); ++i) {
            Row &specks = *own[i];
            if (specks.marks.empty() || !specksOnly(specks, usual))
                continue;
            Row *into = nullptr;
            for (const int step : {-1, 1}) {
                for (std::ptrdiff_t j = std::ptrdiff_t(i) + step;
                     j >= 0 && j < std::ptrdiff_t(own.size()); j += step) {
                    Row &other = *own[size_t(j)];
                    if (other.marks.empty())
                        continue;
                    const int together = (other.band | specks.band).height();
                    if (together < pitch
                        && (!into || together < (into->band | specks.band).height()))
                        into = &other;
                    break;
                }
            }
            if (!into)
                continue;
            into->band |= specks.band;
            into->marks.insert(into->marks.end(), specks.marks.begin(), specks.marks.end());
            std::sort(into->marks.begin(), into->marks.end(),
                      [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
            specks.marks.clear();
        }
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
}

// Where a thin line of one colour runs down a gap of a row of text (its band) across its whole
// height, with the row's background either side of it (the borders of two tabs side by side, of
// a table's columns), or with one of nearly the background's colour on its right, the line and
// both backgrounds reaching half the row's height above and below it (the border of a field a
// shade darker than the window beside its label; not a key cap's box around its name, nor the
// page between two tinted boxes side by side, a space wide): the line's left edge; none when
// there is none.
std::optional<int> dividerIn(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap)
{
    const int middle = band.center().y();
    const QRgb background = ink.colourAt(gap.first + 1, middle);
    const auto columnOf = [&](int x, QRgb colour, int reach) {
        const int top = std::max(band.top() - reach, 0);
        const int bottom = std::min(band.bottom() + reach, ink.pixels().height() - 1);
        for (int y = top; y <= bottom; ++y) {
            if (PixelPass::colourDifference(ink.colourAt(x, y), colour) >= sameColour)
                return false;
        }
        return true;
    };
    // A line is a pixel or two wide (more at a larger scale), where the gap between two tinted
    // boxes side by side (tags) is a space wide.
    const int widest = std::max(2, band.height() / 8);
    const auto thin = [&](int x, QRgb colour) {
        int width = 1;
        for (const int step : {-1, 1}) {
            for (int at = x + step; std::abs(at - x) <= widest
                 && PixelPass::colourDifference(ink.colourAt(at, middle), colour) < sameColour;
                 at += step)
                ++width;
        }
        return width <= widest;
    };
    for (int x = gap.first + dividerReach; x <= gap.second - dividerReach; ++x) {
        const QRgb line = ink.colourAt(x, middle);
        const QRgb beyond = ink.colourAt(x + dividerReach, middle);
        const bool same = PixelPass::colourDifference(beyond, background) < sameColour;
        const QRgb right = same ? background : beyond;
        const int reach = same ? 1 : std::max(1, band.height() / 2);
        if (PixelPass::colourDifference(line, background) >= dividerContrast
            && PixelPass::colourDifference(line, right) >= dividerContrast
            && PixelPass::colourDifference(right, background) < dividerContrast
            && columnOf(x, line, reach) && columnOf(x - dividerReach, background, reach)
            && columnOf(x + dividerReach, right, reach) && thin(x, line))
            return x;
    }
    return std::nullopt;
}

// Whether the gap of a row of text (its band) holds nothing but the words of other rows (their
// spans), thin lines and the backgrounds either side of it along the row's middle: the lines
// between the cells of a table, not the edges of two windows side by side.
bool onlyLinesIn(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap,
                 const std::vector<std::pair<int, int>> &words)
{
    const int middle = band.center().y();
    const QRgb before = ink.colourAt(gap.first + 1, middle);
    const QRgb after = ink.colourAt(gap.second - 1, middle);
    int run = 0;
    for (int at = gap.first + 1; at < gap.second; ++at) {
        const QRgb colour = ink.colourAt(at, middle);
        const bool inWord = std::any_of(words.begin(), words.end(), [at](const auto &word) {
            return word.first <= at && at <= word.second;
        });
        run = !inWord && PixelPass::colourDifference(colour, before) >= dividerContrast
                && PixelPass::colourDifference(colour, after) >= dividerContrast
            ? run + 1
            : 0;
        if (run >= dividerReach)
            return false;
    }
    return true;
}

// Whether the row's marks right of x are all boxes and what lies in them.
bool onlyBoxesAfter(const Row &row, int x)
{
    const auto inBox = [&row](const Mark &mark) {
        return mark.outline
            || std::any_of(row.marks.begin(), row.marks.end(), [&](const Mark &box) {
                   return box.outline && box.box.contains(mark.box);
               });
    };
    return std::all_of(row.marks.begin(), row.marks.end(),
                       [&](const Mark &mark) { return mark.box.left() <= x || inBox(mark); });
}

// Where the text before the row's gap starts: after the gutter before it, if any.
int startBefore(const Row &row, size_t gap)
{
    for (size_t i = gap; i-- > 0;) {
        if (widthOf(row.gaps[i]) * 2 >= gutterWidth * row.band.height())
            return row.gaps[i].second + 1;
    }
    return row.marks.front().box.left();
}

// The gap of the row holding the point x, or none.
const std::pair<int, int> *gapAt(const Row &row, int x)
{
    for (const auto &gap : row.gaps) {
        if (gap.first <= x && x <= gap.second)
            return &gap;
    }
    return nullptr;
}

// A window, dialog or panel holds at least this many usual rows of text in height and width.
constexpr int blockRows = 4;
// Background areas this close in colour are of one background (a window's, parted by a selected
// row across it); two backgrounds a little apart are not (a terminal on a dark desktop).
constexpr int backgroundTolerance = 2;

// Where a line's block lies: the window around it and the panel within that window (-1 for
// none), with their bounds.
struct Enclosing
{
    std::int32_t window = -1;
    std::int32_t panel = -1;
    QRect windowBox;
    QRect panelBox;
};

// The parts of a grid made of the points of one group each (-1 for none), joined with their
// four neighbours of the same group; parts becomes the part of each point (-1 for none). The
// parts of at least minimum points in height and width are large: they are true in the result,
// and largeBounds holds their bounds.
std::vector<bool> partsOf(const PixelBuffer<std::int32_t> &groups, int width,
                          PixelBuffer<std::int32_t> &parts, int minimum,
                          std::unordered_map<std::int32_t, QRect> &largeBounds)
{
    parts.assign(groups.size(), -1);
    for (size_t index = 0; index < groups.size(); ++index) {
        if (groups[index] >= 0)
            parts[index] = std::int32_t(index);
    }
    PixelSets sets(parts);
    for (std::int32_t index = 0; index < std::int32_t(groups.size()); ++index) {
        if (groups[size_t(index)] < 0)
            continue;
        const bool rowGoesOn = (index + 1) % width != 0;
        for (const std::int32_t other : {rowGoesOn ? index + 1 : -1, index + width}) {
            if (other < 0 || size_t(other) >= groups.size()
                || groups[size_t(other)] != groups[size_t(index)])
                continue;
            sets.join(index, other);
        }
    }
    // The bounds of each part, run by run of one part along each row.
    std::unordered_map<std::int32_t, QRect> bounds;
    const int height = int(groups.size() / size_t(width));
    for (int y = 0; y < height; ++y) {
        std::int32_t *row = parts.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            if (row[x] < 0) {
                ++x;
                continue;
            }
            const std::int32_t part = parts[size_t(row[x])];
            const int start = x;
            while (x < width && row[x] >= 0 && parts[size_t(row[x])] == part)
                row[x++] = part;
            QRect &box = bounds[part];
            box |= QRect(start, y, x - start, 1);
        }
    }
    std::vector<bool> large(parts.size(), false);
    for (const auto &[part, box] : bounds) {
        large[size_t(part)] = box.width() >= minimum && box.height() >= minimum;
        if (large[size_t(part)])
            largeBounds[part] = box;
    }
    return large;
}

// The windows around each background area: the parts of the image apart from its outer
// background (the one along most of its edges: the desktop, or a window's own background),
// and within each, the panels apart from that window's own background (a side bar, a
// terminal in a window). Only large parts count: a selected row, a button or a text field stays
// within the window around it.
std::unordered_map<std::int32_t, Enclosing> enclosingOf(const InkImage &ink, int usualRow,
                                                        const std::function<bool()> &stop)
{
    // Every other pixel across and down is enough to find regions that large.
    const int width = (ink.pixels().width() + 1) / 2;
    const int height = (ink.pixels().height() + 1) / 2;
    const auto areaAt = [&ink](int x, int y) { return ink.areaAt(2 * x, 2 * y); };
    // An area's number is one of its flat pixels: its colour is the area's.
    const int fullWidth = ink.pixels().width();
    const auto colourOf = [&ink, fullWidth](std::int32_t area) {
        return ink.colourAt(area % fullWidth, area / fullWidth);
    };
    const auto sameColour
        = [](QRgb a, QRgb b) { return PixelPass::colourDifference(a, b) <= backgroundTolerance; };
    std::unordered_map<std::int32_t, int> alongEdges;
    for (int x = 0; x < width; ++x) {
        ++alongEdges[areaAt(x, 0)];
        ++alongEdges[areaAt(x, height - 1)];
    }
    for (int y = 0; y < height; ++y) {
        ++alongEdges[areaAt(0, y)];
        ++alongEdges[areaAt(width - 1, y)];
    }
    const std::int32_t outer
        = std::max_element(alongEdges.begin(), alongEdges.end(), [](const auto &a, const auto &b) {
              return a.second < b.second;
          })->first;
    if (outer < 0 || stop())
        return {};
    // The outer background is every area of its colour (the desktop between two windows).
    const QRgb outerColour = colourOf(outer);
    const int minimum = blockRows * usualRow / 2;
    PixelBuffer<std::int32_t> groups(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            groups[size_t(y) * size_t(width) + size_t(x)]
                = sameColour(colourOf(areaAt(x, y)), outerColour) ? -1 : 0;
    }
    PixelBuffer<std::int32_t> windows;
    std::unordered_map<std::int32_t, QRect> windowBounds;
    const std::vector<bool> largeWindow = partsOf(groups, width, windows, minimum, windowBounds);
    if (stop())
        return {};
    // Each window's own background: the colour of the area along most of its edges.
    std::unordered_map<std::int32_t, std::unordered_map<std::int32_t, int>> areasOfWindow;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const std::int32_t window = windows[index];
            if (window < 0 || !largeWindow[size_t(window)])
                continue;
            const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height
                || windows[index - 1] != window || windows[index + 1] != window
                || windows[index - size_t(width)] != window
                || windows[index + size_t(width)] != window;
            if (edge)
                ++areasOfWindow[window][areaAt(x, y)];
        }
    }
    std::unordered_map<std::int32_t, QRgb> ownColour;
    for (const auto &[window, counts] : areasOfWindow)
        ownColour[window] = colourOf(
            std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                return a.second < b.second;
            })->first);
    std::int32_t lastWindow = -1;
    QRgb lastOwnColour = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const std::int32_t window = windows[index];
            groups[index] = -1;
            if (window < 0 || !largeWindow[size_t(window)])
                continue;
            if (window != lastWindow) {
                lastWindow = window;
                lastOwnColour = ownColour.at(window);
            }
            if (!sameColour(colourOf(areaAt(x, y)), lastOwnColour))
                groups[index] = window;
        }
    }
    PixelBuffer<std::int32_t> panels;
    std::unordered_map<std::int32_t, QRect> panelBounds;
    const std::vector<bool> largePanel = partsOf(groups, width, panels, minimum, panelBounds);
    if (stop())
        return {};
    // An area's number is one of its pixels.
    std::unordered_map<std::int32_t, Enclosing> enclosing;
    std::int32_t previous = -1;
    for (size_t index = 0; index < windows.size(); ++index) {
        const std::int32_t area = areaAt(int(index % size_t(width)), int(index / size_t(width)));
        if (area < 0 || area == previous || enclosing.contains(area))
            continue;
        previous = area;
        Enclosing &found = enclosing[area];
        const auto inPixels = [](const QRect &box) {
            return QRect(2 * box.left(), 2 * box.top(), 2 * box.width(), 2 * box.height());
        };
        if (windows[index] >= 0 && largeWindow[size_t(windows[index])]) {
            found.window = windows[index];
            found.windowBox = inPixels(windowBounds.at(found.window));
        }
        if (panels[index] >= 0 && largePanel[size_t(panels[index])]) {
            found.panel = panels[index];
            found.panelBox = inPixels(panelBounds.at(found.panel));
        }
    }
    return enclosing;
}

// The full stop a line ends in, when too small to be a mark of its row (a single grey pixel
// of small print) and a little apart from its last letter, is taken into the line: the only
// mark in the room after the line, within half the text's height of it, a dot on the lower half
// of the line. A terminal's rows keep their cells.
void takeInFullStops(QList<TextLayout::Line> &lines, const PixelBuffer<std::int32_t> &labels,
                     std::vector<std::int32_t> &lineOfMark, std::int32_t noLine, int width,
                     int height)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        TextLayout::Line &line = lines[index];
        if (line.terminal)
            continue;
        const int reach = std::max(2, line.textHeight / 2);
        const int dot = std::max(2, line.textHeight / 4);
        // The room after the line, with a pixel more to the right and below to see where a mark
        // in it ends.
        const QRect room
            = QRect(line.box.right() + 1, line.box.top(), reach + 1, line.box.height() + 1)
                  .intersected(QRect(0, 0, width, height));
        std::int32_t stop = -1;
        QRect stopBox;
        bool alone = true;
        for (int y = room.top(); y <= room.bottom() && alone; ++y) {
            for (int x = room.left(); x <= room.right() && alone; ++x) {
                const std::int32_t number = labels[size_t(y) * size_t(width) + size_t(x)];
                if (number < 0)
                    continue;
                alone = (stop < 0 || number == stop) && lineOfMark[size_t(number)] == noLine;
                stop = number;
                stopBox |= QRect(x, y, 1, 1);
            }
        }
        if (stop < 0 || !alone || stopBox.right() >= room.right()
            || stopBox.bottom() >= room.bottom() || stopBox.width() > dot || stopBox.height() > dot
            || 2 * (stopBox.top() - line.box.top()) < line.box.height())
            continue;
        line.box |= stopBox;
        lineOfMark[size_t(stop)] = std::int32_t(index);
    }
}

} // namespace

TextLayout TextLayout::of(const InkImage &ink, const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (ink.isNull() || stop())
        return {};
    PixelBuffer<std::int32_t> labels;
    std::vector<Mark> marks = marksOf(ink, labels, stop);
    if (stop())
        return {};
    const int usual = usualHeight(marks);
    if (usual == 0 || stop())
        return {};
    peelLettersOffFrames(marks, labels, ink, usual);
    const size_t markCount = marks.size();
    // The marks that are no letter: what cannot be one (but specks, which may be the dots of
    // letters), and the rows that are no text.
    std::vector<std::int32_t> noLetters;
    // A dotted line is no ink: it hides no text (a focus rectangle around a selected row).
    const std::vector<std::int32_t> dotted = dottedLines(marks);
    noLetters.insert(noLetters.end(), dotted.begin(), dotted.end());
    std::erase_if(marks, [&dotted](const Mark &mark) {
        return std::find(dotted.begin(), dotted.end(), mark.number) != dotted.end();
    });
    const std::vector<std::int32_t> stems = stemsOfI(marks, usual);
    std::erase_if(marks, [usual, &noLetters, &stems](const Mark &mark) {
        if (mayBeLetter(mark, usual)
            || std::find(stems.begin(), stems.end(), mark.number) != stems.end())
            return false;
        if (mark.pixels >= 2)
            noLetters.push_back(mark.number);
        return true;
    });
    joinInlineBoxes(marks, ink);
    // The usual height of the letters of each background area that holds enough of them: the
    // title of a window has letters of its own size, far smaller than a page's at twice the
    // scale.
    std::unordered_map<std::int32_t, int> areaUsual;
    {
        std::unordered_map<std::int32_t, std::vector<Mark>> byArea;
        for (const Mark &mark : marks)
            byArea[mark.area].push_back(mark);
        for (const auto &[area, own] : byArea) {
            if (own.size() >= areaLetters)
                areaUsual[area] = usualHeight(own);
        }
    }
    const auto usualIn = [&areaUsual, usual](std::int32_t area) {
        const auto found = areaUsual.find(area);
        return found == areaUsual.end() || found->second == 0 ? usual
                                                              : std::min(usual, found->second);
    };
    std::vector<Row> rows = rowsOf(std::move(marks), usual);
    if (stop())
        return {};
    // On a terminal every row is one line, as the terminal copies it, and a row of specks is
    // text (the tildes under a compiler's error); elsewhere specks beside no letters are none.
    const std::unordered_map<std::int32_t, CellGrid> grids = cellGridsOf(rows, usual);
    std::unordered_map<std::int32_t, bool> monospaced;
    for (const auto &[area, grid] : grids)
        monospaced[area] = grid.pitch > 0;
    joinTerminalSpecks(rows, monospaced, usual);
    std::erase_if(rows, [&](const Row &row) {
        return specksOnly(row, usual) && (!monospaced.at(row.area) || row.marks.size() < 2);
    });
    // The controls of a form beside its text are no letters: check boxes and their marks, and
    // the arrows of drop-down lists.
    const int width = ink.pixels().width();
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int height = row.band.height();
        row.checkBoxes = FormControls::checkBoxesAlong(
            ink, row.band.adjusted(-std::max(height, usual), 0, 0, 0));
        const auto inMarkOf = [&labels, width](const Mark &mark) {
            return [&labels, &mark, width](int x, int y) {
                return labels[size_t(y) * size_t(width) + size_t(x)] == mark.number;
            };
        };
        // A radio button leading the row is a check box of its own kind.
        if (!row.marks.empty()
            && FormControls::isRadioButton(ink, row.marks.front().box, inMarkOf(row.marks.front()),
                                           usual))
            row.checkBoxes.insert(row.checkBoxes.begin(), row.marks.front().box);
        const auto isControl = [&](const Mark &mark) {
            const auto inMark = inMarkOf(mark);
            return std::any_of(row.checkBoxes.begin(), row.checkBoxes.end(),
                               [&mark](const QRect &box) { return box.contains(mark.box); })
                || FormControls::isDropDownArrow(ink, mark.box, inMark, std::max(height, usual));
        };
        std::erase_if(row.marks, [&](const Mark &mark) {
            if (!isControl(mark))
                return false;
            noLetters.push_back(mark.number);
            return true;
        });
        row.band = QRect();
        for (const Mark &mark : row.marks)
            row.band |= mark.box;
    }
    // A mark leading a row within the column of the check boxes or radio buttons of a row just
    // above or below it, apart from the row's text, is one too, drawn otherwise: a checked box
    // filled with the accent colour, or on a selected row a chosen button's dot on a ring of the
    // row's colour. It starts a cell of the row as a box does.
    {
        std::vector<std::pair<QRect, QRect>> controls; // each box, and its row's band
        for (const Row &row : rows) {
            for (const QRect &box : row.checkBoxes)
                controls.emplace_back(box, row.band);
        }
        for (Row &row : rows) {
            if (controls.empty() || row.marks.size() < 2 || !row.checkBoxes.empty())
                continue;
            const QRect lead = row.marks.front().box;
            const bool inColumn
                = std::any_of(controls.begin(), controls.end(), [&](const auto &control) {
                      const auto &[box, band] = control;
                      const int apart = std::max(band.top() - row.band.bottom(),
                                                 row.band.top() - band.bottom());
                      return apart >= 0 && apart <= 2 * box.height() && box.left() <= lead.left()
                          && lead.right() <= box.right() && lead.height() <= box.height()
                          && row.marks[1].box.left() > box.right() + box.width() / 2;
                  });
            if (!inColumn)
                continue;
            noLetters.push_back(row.marks.front().number);
            row.checkBoxes.push_back(lead);
            row.marks.erase(row.marks.begin());
            row.band = QRect();
            for (const Mark &mark : row.marks)
                row.band |= mark.box;
        }
    }
    std::erase_if(rows, [](const Row &row) { return row.marks.empty(); });
    // A text cursor, a block's bar or (but on a terminal) a solid square icon leading or ending a
    // row is no letter.
    for (Row &row : rows) {
        if (row.marks.size() < 2)
            continue;
        for (const bool last : {false, true}) {
            if (!isCursorOrBar(row, last, usualIn(row.area), grids.at(row.area))
                && (monospaced.at(row.area) || !isSolidIcon(row, last)))
                continue;
            const Mark &end = last ? row.marks.back() : row.marks.front();
            noLetters.push_back(end.number);
            row.marks.erase(last ? row.marks.end() - 1 : row.marks.begin());
            row.band = QRect();
            for (const Mark &mark : row.marks)
                row.band |= mark.box;
            break;
        }
    }
    // A list's bullet, an icon drawn as a ring, a window's icon and a picture leading a row are
    // no letters.
    for (Row &row : rows) {
        if (monospaced.at(row.area) || row.marks.size() < 2)
            continue;
        size_t leading = 0;
        if (isBullet(row.marks[0], row.marks[1], row.band)) {
            leading = 1;
        } else if (isRingIcon(row, [&labels, &row, width](int x, int y) {
                       return labels[size_t(y) * size_t(width) + size_t(x)]
                           == row.marks.front().number;
                   })) {
            while (leading < row.marks.size()
                   && row.marks.front().box.contains(row.marks[leading].box))
                ++leading;
        } else if (isTitleIcon(row)) {
            leading = 1;
        } else {
            leading = leadingPicture(row);
        }
        if (leading == 0 || leading == row.marks.size())
            continue;
        for (size_t i = 0; i < leading; ++i)
            noLetters.push_back(row.marks[i].number);
        row.marks.erase(row.marks.begin(), row.marks.begin() + std::ptrdiff_t(leading));
        row.band = QRect();
        for (const Mark &mark : row.marks)
            row.band |= mark.box;
    }
    for (Row &row : rows)
        findGaps(row);
    // The usual height of rows of text (of three marks or more).
    const int usualRow = [&rows, usual] {
        std::vector<int> heights;
        for (const Row &row : rows) {
            if (row.marks.size() >= 3)
                heights.push_back(row.band.height());
        }
        if (heights.empty())
            return usual;
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                         heights.end());
        return heights[heights.size() / 2];
    }();
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.band.top() < b.band.top(); });

    // Neighbouring rows: the next row of the same area below, close enough to be of one text.
    const auto next = [&rows](size_t from, int step) -> std::optional<size_t> {
        const Row &row = rows[from];
        for (std::ptrdiff_t i = std::ptrdiff_t(from) + step;
             i >= 0 && i < std::ptrdiff_t(rows.size()); i += step) {
            const Row &other = rows[size_t(i)];
            if (other.area != row.area || sharedHeight(other.band, row.band) > 0)
                continue;
            const int apart = step > 0 ? other.band.top() - row.band.bottom()
                                       : row.band.top() - other.band.bottom();
            if (apart > 2 * row.band.height())
                return std::nullopt;
            return size_t(i);
        }
        return std::nullopt;
    };

    // The windows and panels around each background area.
    const std::unordered_map<std::int32_t, Enclosing> enclosing = enclosingOf(ink, usualRow, stop);
    if (stop())
        return {};
    const auto enclosingOfArea = [&enclosing](std::int32_t area) {
        const auto found = enclosing.find(area);
        return found == enclosing.end() ? std::pair(-1, -1)
                                        : std::pair(found->second.window, found->second.panel);
    };
    // The rows of a table or a list are one line each, cells in order. A row of cells is made of
    // the rows side by side on one height within one window or panel, each in a background area
    // of its own (the cells of a bordered table), or of one row (a list's); a cell parted from
    // its neighbour by a thin line down the row is of that row whatever background it was
    // measured against (the title of a header's narrow column, too small a cell to be a
    // background of its own). It is a table's when three of its cells at least start where those
    // of a row of cells just above or below start (whatever its background: a selected row, a
    // header). Two cells beside two are a form's labels and values, or two columns of text.
    std::vector<std::vector<size_t>> cellRows;
    {
        // Whether a thin line down the gap between the two rows parts them, with nothing else
        // between them but other rows' text, thin lines and backgrounds.
        const auto partedByLine = [&](const Row &one, const Row &other) {
            const Row &left = one.band.left() < other.band.left() ? one : other;
            const Row &right = &left == &one ? other : one;
            const QRect band = left.band | right.band;
            const std::pair<int, int> gap {left.band.right() + 1, right.band.left() - 1};
            if (!dividerIn(ink, band, gap))
                return false;
            std::vector<std::pair<int, int>> words;
            for (const Row &between : rows) {
                if (sharedHeight(between.band, band) > 0)
                    words.emplace_back(between.band.left(), between.band.right());
            }
            return onlyLinesIn(ink, band, gap, words);
        };
        std::vector<bool> taken(rows.size(), false);
        for (size_t index = 0; index < rows.size(); ++index) {
            if (taken[index])
                continue;
            std::vector<size_t> members {index};
            const Row &row = rows[index];
            for (size_t other = index + 1;
                 other < rows.size() && rows[other].band.top() <= row.band.bottom(); ++other) {
                const Row &beside = rows[other];
                const bool apart = std::all_of(members.begin(), members.end(), [&](size_t m) {
                    return rows[m].area != beside.area
                        && (beside.band.left() > rows[m].band.right()
                            || beside.band.right() < rows[m].band.left());
                });
                if (taken[other] || !apart || monospaced.at(beside.area) || monospaced.at(row.area))
                    continue;
                const size_t nearest
                    = *std::min_element(members.begin(), members.end(), [&](size_t a, size_t b) {
                          const auto distance = [&](size_t m) {
                              return std::max(rows[m].band.left() - beside.band.right(),
                                              beside.band.left() - rows[m].band.right());
                          };
                          return distance(a) < distance(b);
                      });
                if ((enclosingOfArea(beside.area) == enclosingOfArea(row.area)
                     || partedByLine(rows[nearest], beside))
                    && sharedHeight(beside.band, row.band) * 2
                        >= std::min(beside.band.height(), row.band.height())) {
                    members.push_back(other);
                    taken[other] = true;
                }
            }
            std::sort(members.begin(), members.end(), [&rows](size_t a, size_t b) {
                return rows[a].band.left() < rows[b].band.left();
            });
            cellRows.push_back(members);
        }
    }
    const auto bandOf = [&rows](const std::vector<size_t> &members) {
        QRect band;
        for (const size_t member : members)
            band |= rows[member].band;
        return band;
    };
    const auto startsOf = [&rows](const std::vector<size_t> &members) {
        std::vector<int> starts;
        for (const size_t member : members) {
            const std::vector<int> own = cellStarts(rows[member]);
            starts.insert(starts.end(), own.begin(), own.end());
        }
        return starts;
    };
    // The rows of cells near one (just above or below, over its width), and how many of its
    // cells start where theirs do: within a quarter of the row's height, and three pixels at
    // least (a header's padding differs by a pixel or three).
    const auto nearCellRows = [&](size_t index) {
        std::vector<size_t> near;
        const QRect band = bandOf(cellRows[index]);
        for (const int step : {-1, 1}) {
            int found = 0;
            for (std::ptrdiff_t i = std::ptrdiff_t(index) + step;
                 i >= 0 && i < std::ptrdiff_t(cellRows.size()) && found < columnRows; i += step) {
                const QRect other = bandOf(cellRows[size_t(i)]);
                if (sharedHeight(other, band) > 0 || other.right() < band.left()
                    || other.left() > band.right())
                    continue;
                const int apart
                    = step > 0 ? other.top() - band.bottom() : band.top() - other.bottom();
                if (apart > 2 * band.height())
                    break;
                ++found;
                near.push_back(size_t(i));
            }
        }
        return near;
    };
    const auto sharedStarts = [&](size_t index, size_t other) {
        const std::vector<int> own = startsOf(cellRows[index]);
        const std::vector<int> theirs = startsOf(cellRows[other]);
        const int near = std::max(3, bandOf(cellRows[index]).height() / 4);
        return size_t(std::count_if(own.begin(), own.end(), [&theirs, near](int start) {
            return std::any_of(theirs.begin(), theirs.end(),
                               [&](int their) { return std::abs(their - start) <= near; });
        }));
    };
    std::vector<bool> table(cellRows.size(), false);
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (startsOf(cellRows[index]).size() < 3
            || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        for (const size_t other : nearCellRows(index))
            table[index] = table[index] || sharedStarts(index, other) >= 3;
    }
    // A row of two cells on one background inside a panel (a list's box; no field's box around
    // either cell, as around a form's values, and not the window's own background, as a form's
    // labels and plain values lie on) is a list's of two columns when two rows of cells near it,
    // each closer to the next than the letters are high as a list's rows are, hold two cells
    // on one background in a panel too, starting where its own do.
    const auto twoCellsInAList = [&](size_t index) {
        const std::vector<size_t> &members = cellRows[index];
        const std::int32_t area = rows[members.front()].area;
        return startsOf(members).size() == 2 && enclosingOfArea(area).second >= 0
            && std::all_of(members.begin(), members.end(),
                           [&](size_t m) { return rows[m].area == area; });
    };
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (table[index] || !twoCellsInAList(index)
            || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        const QRect band = bandOf(cellRows[index]);
        const std::vector<size_t> near = nearCellRows(index);
        table[index] = std::count_if(near.begin(), near.end(),
                                     [&](size_t other) {
                                         const QRect theirs = bandOf(cellRows[other]);
                                         const int between = std::max(theirs.top() - band.bottom(),
                                                                      band.top() - theirs.bottom())
                                             - 1;
                                         return twoCellsInAList(other)
                                             && sharedStarts(index, other) == 2
                                             && between < std::min(band.height(), theirs.height());
                                     })
            >= 2;
    }
    // The thin lines down a row of cells that part each of its cells from the next (the borders
    // of a table's column titles), left to right; none when a cell is not parted by one.
    const auto columnLines = [&](size_t index) -> std::optional<std::vector<int>> {
        const std::vector<size_t> &members = cellRows[index];
        std::vector<std::pair<int, int>> gaps;
        for (size_t m = 0; m < members.size(); ++m) {
            const Row &member = rows[members[m]];
            if (!member.checkBoxes.empty())
                return std::nullopt;
            gaps.insert(gaps.end(), member.gaps.begin(), member.gaps.end());
            if (m + 1 < members.size())
                gaps.emplace_back(member.band.right() + 1, rows[members[m + 1]].band.left() - 1);
        }
        std::vector<int> lines;
        for (const auto &gap : gaps) {
            const std::optional<int> line = dividerIn(ink, bandOf(members), gap);
            if (!line)
                return std::nullopt;
            lines.push_back(*line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Whether the columns between the lines parting a row's cells each hold one cell of the
    // other row: a column's title lies over its column, whether its cells start where it does or
    // lie in its middle (check boxes under a title wider than them).
    const auto overColumns = [&](size_t index, size_t other) {
        const std::optional<std::vector<int>> lines = columnLines(index);
        if (!lines || lines->empty())
            return false;
        std::vector<int> held(lines->size() + 1, 0);
        for (const int start : startsOf(cellRows[other]))
            ++held[size_t(std::upper_bound(lines->begin(), lines->end(), start) - lines->begin())];
        return std::all_of(held.begin(), held.end(), [](int cells) { return cells == 1; });
    };
    // A row of cells parted by thin lines is a bordered table's (of two columns, too) when a row
    // near it holds as many cells, starting where its own do, parted by lines in the same places.
    const auto sameColumns = [&](size_t index, size_t other) {
        const size_t starts = startsOf(cellRows[index]).size();
        if (startsOf(cellRows[other]).size() != starts || sharedStarts(index, other) != starts)
            return false;
        const std::optional<std::vector<int>> own = columnLines(index);
        const std::optional<std::vector<int>> theirs = columnLines(other);
        return own && theirs && !own->empty() && own->size() == theirs->size()
            && std::equal(own->begin(), own->end(), theirs->begin(),
                          [](int a, int b) { return std::abs(a - b) <= 1; });
    };
    for (size_t index = 0; index < cellRows.size(); ++index) {
        if (table[index] || startsOf(cellRows[index]).size() < 2
            || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        for (const size_t other : nearCellRows(index))
            table[index] = table[index] || sameColumns(index, other);
    }
    // A row of two cells or more, each starting where a cell of a table's row beside it starts,
    // is of the table too (two columns closer than a gutter in a row of three); so is a row of
    // column titles parted by thin lines, over the columns of a table's row, two of them at least
    // starting where its cells do.
    std::vector<bool> joins(cellRows.size(), false);
    for (size_t index = 0; index < cellRows.size(); ++index) {
        const size_t starts = startsOf(cellRows[index]).size();
        if (table[index] || starts < 2 || monospaced.at(rows[cellRows[index].front()].area))
            continue;
        for (const size_t other : nearCellRows(index)) {
            const size_t shared = table[other] ? sharedStarts(index, other) : 0;
            joins[index]
                = joins[index] || shared == starts || (shared >= 2 && overColumns(index, other));
        }
    }
    std::vector<bool> tableRow(rows.size(), false);
    std::vector<bool> mergedAway(rows.size(), false);
    for (size_t index = 0; index < cellRows.size(); ++index) {
        const std::vector<size_t> &members = cellRows[index];
        if (!table[index] && !joins[index])
            continue;
        // The cells become one row, in the window or panel most of them lie in (a list's, not
        // the window's a header's narrow title was measured against).
        Row &first = rows[members.front()];
        tableRow[members.front()] = true;
        const auto alike = [&](size_t member) {
            return std::count_if(members.begin(), members.end(), [&](size_t other) {
                return enclosingOfArea(rows[other].area) == enclosingOfArea(rows[member].area);
            });
        };
        first.area
            = rows[*std::max_element(members.begin(), members.end(), [&](size_t a, size_t b) {
                  return alike(a) < alike(b);
              })].area;
        for (size_t m = 1; m < members.size(); ++m) {
            Row &cell = rows[members[m]];
            first.marks.insert(first.marks.end(), cell.marks.begin(), cell.marks.end());
            first.checkBoxes.insert(first.checkBoxes.end(), cell.checkBoxes.begin(),
                                    cell.checkBoxes.end());
            first.band |= cell.band;
            mergedAway[members[m]] = true;
        }
        if (members.size() > 1) {
            std::sort(first.marks.begin(), first.marks.end(),
                      [](const Mark &a, const Mark &b) { return a.box.left() < b.box.left(); });
            first.gaps.clear();
            findGaps(first);
        }
    }
    {
        size_t kept = 0;
        for (size_t index = 0; index < rows.size(); ++index) {
            if (mergedAway[index])
                continue;
            tableRow[kept] = tableRow[index];
            if (kept != index)
                rows[kept] = std::move(rows[index]);
            ++kept;
        }
        rows.resize(kept);
        tableRow.resize(kept);
    }

    TextLayout layout;
    QList<Line> lines;
    std::vector<std::vector<std::int32_t>> lineMarks;
    // Whether each line is a lone bar a pixel or two wide.
    std::vector<bool> loneBars;
    for (size_t index = 0; index < rows.size(); ++index) {
        Row &row = rows[index];
        const int height = row.band.height();
        // The row's gutters: gaps that stay free and wide through neighbouring rows.
        std::vector<int> cuts;
        const bool terminal = monospaced.at(row.area);
        // A row of a table keeps its cells together, as a terminal's row does.
        const bool whole = terminal || tableRow[index];
        for (const auto &gap : row.gaps) {
            if (whole || widthOf(gap) * 2 < gutterWidth * height)
                continue;
            int rowsFree = 1;
            for (const int step : {-1, 1}) {
                std::pair<int, int> free = gap;
                for (std::optional<size_t> other = next(index, step); other;
                     other = next(*other, step)) {
                    const auto *through = gapAt(rows[*other], (free.first + free.second) / 2);
                    if (!through)
                        break;
                    free = {std::max(free.first, through->first),
                            std::min(free.second, through->second)};
                    if (widthOf(free) * 2 < gutterWidth * height)
                        break;
                    ++rowsFree;
                }
            }
            if (rowsFree >= gutterRows)
                cuts.push_back((gap.first + gap.second) / 2);
        }
        // A form's labels and their values: a gap wider than a space between words, where a row
        // above or below has one too, with the text on either side starting where this row's
        // does, one of the two gaps clearly wider than a space (the words of a heading and of
        // the paragraph below it may line up by chance). A label holds a letter: the dashes
        // before the items of a list in a fixed-width face line up so too.
        const auto clearlyWide = [](const std::pair<int, int> &gap, const Row &of) {
            return widthOf(gap) * 3 >= of.band.height() * 2;
        };
        for (size_t gap = 0; gap < row.gaps.size() && !whole; ++gap) {
            const int value = row.gaps[gap].second + 1;
            const int label = startBefore(row, gap);
            const bool lettered
                = std::any_of(row.marks.begin(), row.marks.end(), [&](const Mark &mark) {
                      return mark.box.left() >= label && mark.box.right() < row.gaps[gap].first
                          && mark.box.height() * 3 >= row.band.height();
                  });
            bool aligned = false;
            for (const int step : {-1, 1}) {
                std::optional<size_t> other = next(index, step);
                for (int rowsAway = 0; other && rowsAway < columnRows && !aligned && lettered;
                     ++rowsAway, other = next(*other, step)) {
                    const Row &neighbour = rows[*other];
                    for (size_t theirs = 0; theirs < neighbour.gaps.size() && !aligned; ++theirs)
                        aligned = std::abs(neighbour.gaps[theirs].second + 1 - value) <= 1
                            && std::abs(startBefore(neighbour, theirs) - label) <= 2
                            && (clearlyWide(row.gaps[gap], row)
                                || clearlyWide(neighbour.gaps[theirs], neighbour));
                }
            }
            if (aligned)
                cuts.push_back((row.gaps[gap].first + row.gaps[gap].second) / 2);
        }
        // Words of two colours clearly apart, further than words of a sentence, are of two lines
        // (a version in grey and a link beside it); a link within a sentence is not.
        for (const auto &gap : row.gaps) {
            if (whole)
                break;
            if (widthOf(gap) < height)
                continue;
            const Mark *before = nullptr;
            const Mark *after = nullptr;
            for (const Mark &mark : row.marks) {
                if (mark.box.right() < gap.first
                    && (!before || mark.box.right() > before->box.right()))
                    before = &mark;
                if (!after && mark.box.left() > gap.second)
                    after = &mark;
            }
            if (before && after
                && PixelPass::colourDifference(before->colour, after->colour) >= otherColour)
                cuts.push_back((gap.first + gap.second) / 2);
        }
        // Far apart, marks are no longer of one line (a window's title and its buttons, a label
        // and its value in a field of nearly the same colour).
        for (const auto &gap : row.gaps) {
            if (!whole && widthOf(gap) > farApart * height)
                cuts.push_back((gap.first + gap.second) / 2);
        }
        // A thin line down a gap parts its words (the borders of two tabs).
        for (const auto &gap : row.gaps) {
            if (whole)
                break;
            if (const std::optional<int> divider = dividerIn(ink, row.band, gap))
                cuts.push_back(*divider);
        }
        // Boxes after the words, clearly apart from them (the buttons of a window's title bar),
        // are a line of their own, which holds no text.
        const auto boxesAfter
            = std::find_if(row.gaps.begin(), row.gaps.end(),
                           [&row](const auto &gap) { return onlyBoxesAfter(row, gap.second); });
        if (boxesAfter != row.gaps.end())
            cuts.push_back((boxesAfter->first + boxesAfter->second) / 2);
        // A check box starts a line of its own: its label.
        for (const QRect &checkBox : row.checkBoxes)
            cuts.push_back(checkBox.left());
        // A terminal's hollow cursor (of a terminal without the focus) after the row's text is
        // none of it.
        if (terminal && row.marks.size() > 1 && row.marks.back().outline) {
            noLetters.push_back(row.marks.back().number);
            row.marks.pop_back();
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(INT32_MAX);
        // A sign drawn as a ring leading a line cut off the row's start (the information sign
        // before a browser's address, after the tool bar's buttons) is no letter either.
        std::set<std::int32_t> signs;
        Row part;
        size_t partCut = 0;
        const auto dropSign = [&] {
            if (part.marks.size() < 2 || part.marks.front().number == row.marks.front().number
                || !isRingIcon(part, [&](int x, int y) {
                       return labels[size_t(y) * size_t(width) + size_t(x)]
                           == part.marks.front().number;
                   }))
                return;
            for (const Mark &mark : part.marks) {
                if (part.marks.front().box.contains(mark.box))
                    signs.insert(mark.number);
            }
        };
        for (const Mark &mark : row.marks) {
            if (mark.box.left() > cuts[partCut]) {
                dropSign();
                part.marks.clear();
                while (mark.box.left() > cuts[partCut])
                    ++partCut;
            }
            part.marks.push_back(mark);
        }
        dropSign();
        noLetters.insert(noLetters.end(), signs.begin(), signs.end());
        // The line's box, and the height of its tallest mark; a line without a mark as tall
        // as half the usual letters holds none (dots, a dashed rule), nor does a lone mark
        // smaller than a letter of a usual row (a tick of a clock, a bullet).
        QRect box;
        int tallest = 0;
        std::vector<std::int32_t> numbers;
        std::vector<QRect> outlines;
        // The line's marks' bounds and colours, by their numbers.
        std::vector<std::pair<QRect, QRgb>> looks;
        // The other marks, and whether each is a solid bar a pixel or two wide.
        std::vector<std::pair<QRect, bool>> others;
        // The marks of another colour than a box that lie in it.
        const auto heldBy = [&](const QRect &frame, QRgb colour) {
            std::vector<QRect> held;
            for (const auto &[inner, innerColour] : looks) {
                if (inner != frame && frame.contains(inner)
                    && PixelPass::colourDifference(innerColour, colour) >= otherColour)
                    held.push_back(inner);
            }
            return held;
        };
        // Whether a box holds a word: two marks side by side at least, of another colour than
        // the box (a key cap around a key's name), where a check box holds a single mark.
        const auto holdsWord = [&](const QRect &frame, QRgb colour) {
            const std::vector<QRect> held = heldBy(frame, colour);
            return std::any_of(held.begin(), held.end(), [&held](const QRect &one) {
                return std::any_of(held.begin(), held.end(), [&one](const QRect &other) {
                    return other.left() > one.right();
                });
            });
        };
        // Boxes, and what lies in them, are no text: a window's buttons, check boxes; nor is the
        // window's frame beside them, a bar as tall as they are. A key cap alone on its line is
        // text.
        const auto onlyBoxes = [&] {
            int outlineHeight = 0;
            for (const QRect &outline : outlines)
                outlineHeight = std::max(outlineHeight, outline.height());
            const bool keyCap = std::any_of(looks.begin(), looks.end(), [&](const auto &look) {
                return std::find(outlines.begin(), outlines.end(), look.first) != outlines.end()
                    && holdsWord(look.first, look.second);
            });
            return !outlines.empty() && !keyCap
                && std::all_of(others.begin(), others.end(), [&](const auto &other) {
                       return (other.second && other.first.height() >= outlineHeight)
                           || std::any_of(outlines.begin(), outlines.end(),
                                          [&](const QRect &outline) {
                                              return outline.contains(other.first);
                                          });
                   });
        };
        // The box around a key's name in a sentence (a key cap), or around a word, drawn in
        // another colour than the letters it holds, is no letter: it reads as brackets.
        const auto dropKeyCaps = [&] {
            std::vector<std::int32_t> frames;
            for (size_t index = 0; index < numbers.size(); ++index) {
                const auto &[frame, colour] = looks[index];
                if (std::find(outlines.begin(), outlines.end(), frame) != outlines.end()
                    && !heldBy(frame, colour).empty())
                    frames.push_back(numbers[index]);
            }
            if (frames.empty())
                return;
            box = QRect();
            std::vector<std::int32_t> kept;
            for (size_t index = 0; index < numbers.size(); ++index) {
                if (std::find(frames.begin(), frames.end(), numbers[index]) == frames.end()) {
                    kept.push_back(numbers[index]);
                    box |= looks[index].first;
                }
            }
            numbers = std::move(kept);
            noLetters.insert(noLetters.end(), frames.begin(), frames.end());
        };
        const auto finishLine = [&] {
            // A terminal's row of marks lower than letters is text too (the carets and tildes
            // under a compiler's or an interpreter's error).
            const int areaUsual = usualIn(row.area);
            if ((tallest * 2 >= areaUsual || (terminal && numbers.size() > 1))
                && (numbers.size() > 1 || tallest * 10 >= std::min(usualRow, areaUsual) * 8)
                && !onlyBoxes()) {
                dropKeyCaps();
                lines.append({box, box.height(), terminal, row.area});
                lineMarks.push_back(numbers);
                loneBars.push_back(!terminal && numbers.size() == 1 && others.size() == 1
                                   && others.front().second);
            } else {
                noLetters.insert(noLetters.end(), numbers.begin(), numbers.end());
            }
            box = QRect();
            tallest = 0;
            numbers.clear();
            outlines.clear();
            others.clear();
            looks.clear();
        };
        size_t cut = 0;
        for (const Mark &mark : row.marks) {
            if (signs.count(mark.number) > 0)
                continue;
            if (mark.box.left() > cuts[cut]) {
                finishLine();
                while (mark.box.left() > cuts[cut])
                    ++cut;
            }
            box = box.united(mark.box);
            tallest = std::max(tallest, mark.box.height());
            numbers.push_back(mark.number);
            looks.emplace_back(mark.box, mark.colour);
            if (mark.outline)
                outlines.push_back(mark.box);
            else
                others.emplace_back(mark.box,
                                    mark.box.width() <= 2
                                        && mark.pixels == mark.box.width() * mark.box.height());
        }
        finishLine();
    }
    // A lone bar half again as tall as the text of a line beside it is no letter but the edge
    // of a field or a frame beside that text (it would read as "|").
    for (qsizetype index = lines.size(); index-- > 0;) {
        const QRect bar = lines.at(index).box;
        const bool besideText = loneBars[size_t(index)]
            && std::any_of(lines.begin(), lines.end(), [&](const Line &line) {
                                    return line.box != bar && sharedHeight(line.box, bar) > 0
                                        && 2 * bar.height() >= 3 * line.textHeight;
                                });
        if (!besideText)
            continue;
        noLetters.insert(noLetters.end(), lineMarks[size_t(index)].begin(),
                         lineMarks[size_t(index)].end());
        lines.removeAt(index);
        lineMarks.erase(lineMarks.begin() + index);
    }
    // A terminal's rows are of one font: they take the usual height of its rows alike (whatever
    // their ascenders and descenders), so that their letters are enlarged alike.
    std::unordered_map<std::int32_t, std::vector<int>> terminalHeights;
    for (const Line &line : std::as_const(lines)) {
        if (line.terminal)
            terminalHeights[line.area].push_back(line.textHeight);
    }
    for (auto &[area, heights] : terminalHeights) {
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                         heights.end());
        heights.assign(1, heights[heights.size() / 2]);
    }
    for (Line &line : lines) {
        if (line.terminal)
            line.textHeight = terminalHeights.at(line.area).front();
    }
    // The blocks: the lines of each window, and within it of each panel, together; the lines of
    // no window (or panel) are one block of their own at each level, bounded by their text.
    // Blocks follow each other top to bottom; those whose tops lie within two rows of each
    // other left to right.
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
    // Block by block, top to bottom; the marks remember their lines.
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&lines](qsizetype a, qsizetype b) {
        return std::pair(lines.at(a).block, lines.at(a).box.top())
            < std::pair(lines.at(b).block, lines.at(b).box.top());
    });
    QList<Line> sorted;
    layout.m_lineOfMark.assign(markCount, noLine);
    for (const std::int32_t number : noLetters)
        layout.m_lineOfMark[size_t(number)] = noLetter;
    for (const qsizetype index : order) {
        for (const std::int32_t number : lineMarks[size_t(index)])
            layout.m_lineOfMark[size_t(number)] = std::int32_t(sorted.size());
        sorted.append(lines.at(index));
    }
    takeInFullStops(sorted, labels, layout.m_lineOfMark, noLine, width, ink.pixels().height());
    layout.m_lines = std::move(sorted);
    if (stop())
        return {};
    layout.m_ink = ink.pixels();
    layout.m_marks = std::move(labels);
    return layout;
}

QImage TextLayout::letters(qsizetype line, const QRect &rect) const
{
    const QRect area = rect.intersected(m_ink.rect());
    QImage result(area.size(), QImage::Format_Grayscale8);
    if (result.isNull() || line < 0 || line >= m_lines.size())
        return result;
    result.fill(255);
    const int width = m_ink.width();
    // The line's box, the room above a terminal's row where the dot of an i or a j rises over
    // the row's capitals in a monospace font, and the room after its last letter where a full
    // stop too small to be a mark of the row may follow.
    const Line &own = m_lines.at(line);
    const QRect box = own.box.adjusted(-1, own.terminal ? -std::max(1, own.textHeight / 5) : -1,
                                       std::max(1, own.textHeight / 4), 1);
    // The boxes of the lines that reach into it, with a little room around them.
    std::vector<QRect> otherBoxes;
    for (const Line &other : m_lines) {
        const QRect reach = other.box.adjusted(-1, -2, 1, 2);
        if (&other != &own && reach.intersects(own.box))
            otherBoxes.push_back(reach);
    }
    const auto inOtherLine = [&otherBoxes](int x, int y) {
        return std::any_of(otherBoxes.begin(), otherBoxes.end(),
                           [x, y](const QRect &other) { return other.contains(x, y); });
    };
    // The marks of the line, and the specks beside no line within its box (the dots of its
    // letters, its full stops)...
    std::vector<bool> kept(size_t(area.width()) * size_t(area.height()), false);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::int32_t number = m_marks[size_t(y) * size_t(width) + size_t(x)];
            if (number < 0)
                continue;
            const std::int32_t owner = m_lineOfMark[size_t(number)];
            if (owner == line || (owner == noLine && box.contains(x, y))) {
                kept[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())]
                    = true;
                result.scanLine(y - area.top())[x - area.left()] = m_ink.constScanLine(y)[x];
            }
        }
    }
    // ... with the faint fringe around them that is no mark of its own (the smoothing of their
    // edges), and, outside a terminal, the pale strokes within the line's box that touch no
    // other line (the light top strokes of small Chinese characters, too faint to be marks).
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (m_marks[size_t(y) * size_t(width) + size_t(x)] >= 0)
                continue;
            bool besideOwn = false;
            bool besideOther = false;
            for (int ny = std::max(area.top(), y - 1); ny <= std::min(area.bottom(), y + 1); ++ny) {
                for (int nx = std::max(area.left(), x - 1); nx <= std::min(area.right(), x + 1);
                     ++nx) {
                    besideOwn = besideOwn
                        || kept[size_t(ny - area.top()) * size_t(area.width())
                                + size_t(nx - area.left())];
                    const std::int32_t number = m_marks[size_t(ny) * size_t(width) + size_t(nx)];
                    besideOther = besideOther
                        || (number >= 0 && m_lineOfMark[size_t(number)] != line
                            && m_lineOfMark[size_t(number)] != noLine);
                }
            }
            const bool paleStroke = !own.terminal && !besideOther && own.box.contains(x, y)
                && !inOtherLine(x, y) && m_ink.constScanLine(y)[x] < paleStrokeLevel;
            if (besideOwn || paleStroke)
                result.scanLine(y - area.top())[x - area.left()] = m_ink.constScanLine(y)[x];
        }
    }
    return result;
}
