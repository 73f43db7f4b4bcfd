#include "FormControls.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// A frame stands out this much in a channel from the colours either side of it; its pixels are
// within the second of each other.
constexpr int frameContrast = 16;
constexpr int sameColour = 8;
// Text stands out at least this much in a channel from its background.
constexpr int textContrast = 96;
// A pixel of the ink image darker than this is ink.
constexpr int inkLevel = 128;

bool same(QRgb a, QRgb b)
{
    return PixelPass::colourDifference(a, b) <= sameColour;
}

bool standsOut(QRgb a, QRgb b)
{
    return PixelPass::colourDifference(a, b) >= frameContrast;
}

bool inkAt(const InkImage &ink, int x, int y)
{
    return ink.pixels().constScanLine(y)[x] < inkLevel;
}

// Whether count pixels from x, y on, a step of dx, dy apart, are all of the colour.
bool runOf(const InkImage &ink, int x, int y, int dx, int dy, int count, QRgb colour)
{
    for (int i = 0; i < count; ++i) {
        if (!same(ink.colourAt(x + i * dx, y + i * dy), colour))
            return false;
    }
    return true;
}

// Whether a mark within box (inMark tells its pixels) is a corner of a button's bevel: strokes a
// pixel or two thick along two adjacent sides of its bounds, all of their length, and nothing
// else.
bool isBevelCorner(const QRect &box, const std::function<bool(int x, int y)> &inMark)
{
    constexpr int thickest = 2;
    if (box.width() <= thickest || box.height() <= thickest)
        return false;
    const auto full = [&](int x, int y, int dx, int dy, int count) {
        for (int i = 0; i < count; ++i) {
            if (!inMark(x + i * dx, y + i * dy))
                return false;
        }
        return true;
    };
    const bool top = full(box.left(), box.top(), 1, 0, box.width());
    const bool bottom = full(box.left(), box.bottom(), 1, 0, box.width());
    const bool left = full(box.left(), box.top(), 0, 1, box.height());
    const bool right = full(box.right(), box.top(), 0, 1, box.height());
    if (top == bottom || left == right)
        return false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool nearSide = (top ? y - box.top() : box.bottom() - y) < thickest
                || (left ? x - box.left() : box.right() - x) < thickest;
            if (inMark(x, y) && !nearSide)
                return false;
        }
    }
    return true;
}

// The check box whose left edge runs through x, y, of a side from minSide to maxSide pixels.
// A dotted one is filled with a colour of its own and framed by pixels of several colours, each
// standing out from both sides of the frame: a box on a selected row, the row's dotted focus
// rectangle drawn over its frame.
std::optional<QRect> checkBoxAt(const InkImage &ink, int x, int y, int minSide, int maxSide,
                                bool dotted)
{
    const int width = ink.pixels().width();
    const int height = ink.pixels().height();
    if (x < 1 || x + minSide >= width)
        return std::nullopt;
    const QRgb frame = ink.colourAt(x, y);
    const QRgb outside = ink.colourAt(x - 1, y);
    const QRgb inside = ink.colourAt(x + 1, y);
    if (!standsOut(frame, outside) || !standsOut(frame, inside)
        || (dotted
            && (x < 2 || !same(ink.colourAt(x - 2, y), outside) || same(inside, outside)
                || PixelPass::colourDifference(inside, outside) >= textContrast)))
        return std::nullopt;
    const auto ofFrame = [&](int px, int py) {
        const QRgb colour = ink.colourAt(px, py);
        return dotted ? standsOut(colour, outside) && standsOut(colour, inside)
                      : same(colour, frame);
    };
    const auto frameRun = [&](int fromX, int fromY, int dx, int dy, int count) {
        for (int i = 0; i < count; ++i) {
            if (!ofFrame(fromX + i * dx, fromY + i * dy))
                return false;
        }
        return true;
    };
    int up = y;
    while (up > 0 && y - up < maxSide && ofFrame(x, up - 1))
        --up;
    int down = y;
    while (down + 1 < height && down - y < maxSide && ofFrame(x, down + 1))
        ++down;
    // A dotted box lies on the background of its row: left of its side, that colour all along
    // (not the smoothed edge of a white letter on a selected row, between the row's focus
    // rectangle above and below it).
    if (dotted && !runOf(ink, x - 1, up, 0, 1, down - up + 1, outside))
        return std::nullopt;
    // The corners may be smoothed into another colour, or rounded: the top and bottom sides
    // start as far in as they lie beyond the straight part of the left one.
    const int rounding = std::max(1, (down - up + 1) / 4);
    for (int topIn = rounding; topIn >= 0; --topIn) {
        for (int bottomIn = rounding; bottomIn >= 0; --bottomIn) {
            const int top = up - topIn;
            const int bottom = down + bottomIn;
            const int side = bottom - top + 1;
            const int right = x + side - 1;
            const int middle = x + side / 2;
            const int topCorner = std::max(1, topIn);
            const int bottomCorner = std::max(1, bottomIn);
            if (side < minSide || side > maxSide || top < 1 || bottom + 1 >= height
                || right + 1 >= width)
                continue;
            if (!frameRun(right, up, 0, 1, down - up + 1)
                || !frameRun(x + topCorner, top, 1, 0, side - 2 * topCorner)
                || !frameRun(x + bottomCorner, bottom, 1, 0, side - 2 * bottomCorner))
                continue;
            // The fill of a dotted box is of one colour of its own along its top, above its
            // mark (it may fade into the row's colour towards its bottom).
            const QRgb fill = ink.colourAt(x + 2, top + 2);
            if (dotted
                && (same(fill, outside)
                    || PixelPass::colourDifference(fill, outside) >= textContrast
                    || !runOf(ink, x + 2, top + 2, 1, 0, side - 4, fill)))
                continue;
            if (!standsOut(frame, ink.colourAt(right + 1, y))
                || !standsOut(frame, ink.colourAt(middle, top - 1))
                || !standsOut(frame, ink.colourAt(middle, bottom + 1))
                || !standsOut(frame, ink.colourAt(middle, top + 1)))
                continue;
            // A square of ink on the background around it is a character (口), unless its
            // inside is of a colour of its own or its frame is pale, as no text is drawn (an
            // unchecked box).
            const bool inkFrame = inkAt(ink, x, y) || inkAt(ink, right, y)
                || inkAt(ink, middle, top) || inkAt(ink, middle, bottom);
            if (inkFrame && same(inside, outside)
                && PixelPass::colourDifference(frame, outside) >= textContrast)
                continue;
            return QRect(x, top, side, side);
        }
    }
    return std::nullopt;
}

// The check box drawn sunken into the page whose left edge runs through x, y, of a side from
// minSide to maxSide pixels: its top and left sides of one dark colour, its bottom and right ones
// of one lighter colour, as if lit from the top left (FLTK's boxes). Its inside, up to both
// lighter sides, is of one colour, unlike a character drawn as a square (口), whose strokes lie
// within the lighter edges its smoothing leaves; no character's strokes are of two such tones.
std::optional<QRect> sunkenBoxAt(const InkImage &ink, int x, int y, int minSide, int maxSide)
{
    const int width = ink.pixels().width();
    const int height = ink.pixels().height();
    if (x < 1 || x + minSide >= width)
        return std::nullopt;
    const QRgb frame = ink.colourAt(x, y);
    const QRgb inside = ink.colourAt(x + 1, y);
    if (!standsOut(frame, ink.colourAt(x - 1, y)) || !standsOut(frame, inside))
        return std::nullopt;
    int top = y;
    while (top > 0 && y - top < maxSide && same(ink.colourAt(x, top - 1), frame))
        --top;
    int down = y;
    while (down + 1 < height && down - y < maxSide && same(ink.colourAt(x, down + 1), frame))
        ++down;
    const int bottom = down + 1;
    const int side = bottom - top + 1;
    const int right = x + side - 1;
    if (side < minSide || side > maxSide || top < 1 || bottom + 1 >= height || right + 1 >= width)
        return std::nullopt;
    const QRgb shade = ink.colourAt(right, y);
    if (PixelPass::colourDifference(frame, shade) < textContrast / 2 || !standsOut(shade, inside)
        || !standsOut(shade, ink.colourAt(right + 1, y))
        || !standsOut(frame, ink.colourAt(x + side / 2, top - 1))
        || !runOf(ink, x, top, 1, 0, side - 1, frame) || !runOf(ink, right, top, 0, 1, side, shade)
        || !runOf(ink, x + 1, bottom, 1, 0, side - 1, shade)
        || !standsOut(shade, ink.colourAt(x + side / 2, bottom + 1)))
        return std::nullopt;
    // Nothing but the inside along the lighter sides (a tick lies away from them).
    if (!runOf(ink, right - 1, top + 1, 0, 1, side / 3, inside)
        || !runOf(ink, x + 1, bottom - 1, 1, 0, side / 3, inside))
        return std::nullopt;
    return QRect(x, top, side, side);
}

// Whether a ring within box, its middle at middle, is shaded as if lit from one corner, as a
// radio button of FLTK is drawn sunken into the page: beyond its strong core, the tones towards
// the left and the top stand out from the background outside far more than those towards the
// right and the bottom, or the other way round. The smoothing of a round letter is alike on
// both sides of at least one of its axes.
bool litFromACorner(const InkImage &ink, const QRect &box, QPoint middle, QRgb outside)
{
    const QRect image = ink.pixels().rect();
    // The tones of the three pixels beyond the last of the core from the middle on, one way.
    const auto halo = [&](QPoint step) {
        const auto darkness = [&](QPoint at) {
            return image.contains(at)
                ? PixelPass::colourDifference(ink.colourAt(at.x(), at.y()), outside)
                : 0;
        };
        QPoint edge = middle;
        for (QPoint at = middle; box.adjusted(-1, -1, 1, 1).contains(at); at += step) {
            if (darkness(at) >= 2 * textContrast)
                edge = at;
        }
        return darkness(edge + step) + darkness(edge + 2 * step) + darkness(edge + 3 * step);
    };
    const auto lit = [](int dark, int light) { return dark >= 2 * light + frameContrast; };
    const int left = halo({-1, 0});
    const int right = halo({1, 0});
    const int up = halo({0, -1});
    const int down = halo({0, 1});
    return (lit(left, right) && lit(up, down)) || (lit(right, left) && lit(down, up));
}

} // namespace

namespace FormControls {

std::vector<QRect> checkBoxesAlong(const InkImage &ink, const QRect &band)
{
    std::vector<QRect> boxes;
    const QRect within = band.intersected(ink.pixels().rect());
    if (within.isEmpty())
        return boxes;
    const int textHeight = band.height();
    const int minSide = (3 * textHeight + 3) / 4;
    const int maxSide = 3 * textHeight / 2 + 1;
    const int y = within.center().y();
    for (int x = within.left(); x <= within.right(); ++x) {
        std::optional<QRect> box = checkBoxAt(ink, x, y, minSide, maxSide, false);
        if (!box)
            box = checkBoxAt(ink, x, y, minSide, maxSide, true);
        if (!box)
            box = sunkenBoxAt(ink, x, y, (2 * textHeight + 2) / 3, maxSide);
        if (box) {
            boxes.push_back(*box);
            x = box->right();
        }
    }
    return boxes;
}

bool isRadioButton(const InkImage &ink, const QRect &box,
                   const std::function<bool(int x, int y)> &inMark, int letterHeight,
                   bool betweenWords)
{
    const int side = box.height();
    if (std::abs(box.width() - side) > 1 || 5 * side < 4 * letterHeight || side > 2 * letterHeight
        || box.left() < 2 || box.right() + 2 >= ink.pixels().width())
        return false;
    const QPoint middle = box.center();
    // Round: the ring through the middle of each side of its bounds, none in their corners;
    // hollow.
    const auto near = [&](int x, int y) {
        return inMark(x, y) || inMark(x + 1, y) || inMark(x - 1, y) || inMark(x, y + 1)
            || inMark(x, y - 1);
    };
    if (!near(box.left() + 1, middle.y()) || !near(box.right() - 1, middle.y())
        || !near(middle.x(), box.top() + 1) || !near(middle.x(), box.bottom() - 1))
        return false;
    for (const QPoint &corner :
         {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        if (inMark(corner.x(), corner.y()))
            return false;
    }
    if (inMark(middle.x(), middle.y()))
        return false;
    // Of no character: its ring at its strongest pale against the background around it, or its
    // inside (between the ring and a dot within it) of another colour than that background all
    // the way to its middle, a fill of one colour (inside a character's ring, only the blended
    // edge of the ring differs: a bold serif O; between the strokes of a bold character, 命,
    // only their blended edges).
    const QRgb outside = ink.colourAt(box.left() - 2, middle.y());
    int strongest = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
        if (inMark(x, middle.y()))
            strongest = std::max(strongest,
                                 PixelPass::colourDifference(ink.colourAt(x, middle.y()), outside));
    }
    int inner = box.left();
    while (inner < middle.x() && inMark(inner, middle.y()) == inMark(box.left(), middle.y()))
        ++inner;
    while (inner < middle.x() && inMark(inner, middle.y()))
        ++inner;
    bool otherInside = true;
    bool flat = false;
    for (int x = inner; x <= middle.x() && otherInside; ++x) {
        const QRgb colour = ink.colourAt(x, middle.y());
        otherInside = !same(colour, outside);
        flat = flat || (x > inner && same(colour, ink.colourAt(x - 1, middle.y())));
    }
    // A grey ring (crossed twice through its middle either way, as no icon drawn in colours is)
    // shaded as if lit from a corner is of no character at the letters' height; a pale one or one
    // filled so is one only when taller than them, and leading its row (between words it may be a
    // greyed character).
    const auto crossings = [&](QPoint from, QPoint step, int length) {
        int runs = 0;
        bool inside = false;
        for (int i = 0; i < length; ++i, from += step) {
            const bool in = inMark(from.x(), from.y());
            runs += in && !inside ? 1 : 0;
            inside = in;
        }
        return runs;
    };
    const QRgb ring = ink.colourAt(box.left() + box.width() / 2, box.top() + 1);
    const bool grey = PixelPass::chroma(ring) < frameContrast;
    const bool greyRing = grey && crossings({box.left(), middle.y()}, {1, 0}, box.width()) == 2
        && crossings({middle.x(), box.top()}, {0, 1}, box.height()) == 2;
    return (greyRing && litFromACorner(ink, box, middle, outside))
        || (!betweenWords && 4 * side >= 5 * letterHeight
            && (strongest < textContrast || (otherInside && flat)));
}

bool isDropDownArrow(const InkImage &ink, const QRect &box,
                     const std::function<bool(int x, int y)> &inMark, int textHeight)
{
    const int width = box.width();
    const int height = box.height();
    if (height < 2 || 2 * height > textHeight || 2 * width < 3 * height)
        return false;
    // Each row narrower than the one above, about the same middle.
    int lastLeft = box.left() - 1;
    int lastRight = box.right() + 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int left = box.right() + 1;
        int right = box.left() - 1;
        for (int x = box.left(); x <= box.right(); ++x) {
            if (inMark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right < left || left < lastLeft || right > lastRight
            || right - left >= lastRight - lastLeft
            || std::abs(left + right - box.left() - box.right()) > 1)
            return false;
        lastLeft = left;
        lastRight = right;
    }
    // The right edge of the list's frame close after it: a line of one colour, as high as the
    // text, with nothing drawn before it.
    const QImage &pixels = ink.pixels();
    const int y = box.center().y();
    const int top = y - textHeight / 2;
    const int bottom = y + textHeight / 2;
    const int start = box.right() + 2;
    if (top < 0 || bottom >= pixels.height() || start >= pixels.width())
        return false;
    const QRgb inside = ink.colourAt(start, y);
    for (int x = start; x < std::min(pixels.width(), start + textHeight); ++x) {
        const QRgb edge = ink.colourAt(x, y);
        if (!standsOut(edge, inside))
            continue;
        if (!runOf(ink, x, top, 0, 1, bottom - top + 1, edge))
            return false;
        for (int before = box.right() + 1; before < x; ++before) {
            for (int row = top; row <= bottom; ++row) {
                if (inkAt(ink, before, row))
                    return false;
            }
        }
        return true;
    }
    return false;
}

bool isSortArrow(const QRect &box, const std::function<bool(int x, int y)> &inMark, int textHeight,
                 bool cutFlat)
{
    const int width = box.width();
    const int height = box.height();
    if (height < 3 || 2 * height > textHeight || 2 * width < 3 * height)
        return false;
    std::vector<std::pair<int, int>> runs;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int left = box.right() + 1;
        int right = box.left() - 1;
        int inked = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            if (inMark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                ++inked;
            }
        }
        if (inked == 0 || inked != right - left + 1
            || std::abs(left + right - box.left() - box.right()) > 1)
            return false;
        runs.emplace_back(left, right);
    }
    const auto narrowing = [&runs, cutFlat](int step) {
        for (size_t i = 1; i < runs.size(); ++i) {
            const auto &[left, right] = runs[step > 0 ? i : runs.size() - 1 - i];
            const auto &[lastLeft, lastRight] = runs[step > 0 ? i - 1 : runs.size() - i];
            if (right - left > lastRight - lastLeft
                || ((i > 1 || !cutFlat) && right - left == lastRight - lastLeft))
                return false;
        }
        return true;
    };
    return narrowing(1) || narrowing(-1);
}

void takeOutOfRows(std::vector<Row> &rows, const InkImage &ink,
                   const PixelBuffer<std::int32_t> &labels, int usual,
                   const std::unordered_map<std::int32_t, bool> &monospaced,
                   std::vector<std::int32_t> &noLetters)
{
    const int width = ink.pixels().width();
    const auto inMarkOf = [&labels, width](const Mark &mark) {
        return [&labels, &mark, width](int x, int y) {
            return labels[size_t(y) * size_t(width) + size_t(x)] == mark.number;
        };
    };
    // The arrows of drop-down lists, spin boxes and sort orders, of every row first: the bevel
    // of an arrow's button may lie in a row of its own, the button's face a background of its
    // own around the arrow.
    std::vector<Mark> arrows;
    for (const Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int textHeight = std::max(row.band.height(), usual);
        std::copy_if(row.marks.begin(), row.marks.end(), std::back_inserter(arrows),
                     [&](const Mark &mark) {
                         const auto inMark = inMarkOf(mark);
                         return FormControls::isDropDownArrow(ink, mark.box, inMark, textHeight)
                             || FormControls::isSortArrow(mark.box, inMark, textHeight, false);
                     });
    }
    // An arrow cut flat is one only as the other of a spin box's pair, right above or below an
    // arrow of its width (a stroke of a character may be drawn so).
    const size_t pointed = arrows.size();
    for (const Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int textHeight = std::max(row.band.height(), usual);
        std::copy_if(
            row.marks.begin(), row.marks.end(), std::back_inserter(arrows), [&](const Mark &mark) {
                const auto partner = [&](const Mark &arrow) {
                    return arrow.number != mark.number
                        && std::abs(arrow.box.center().x() - mark.box.center().x()) <= 1
                        && std::abs(arrow.box.width() - mark.box.width()) <= 2
                        && std::abs(arrow.box.center().y() - mark.box.center().y()) <= textHeight;
                };
                return std::any_of(arrows.begin(), arrows.begin() + std::ptrdiff_t(pointed),
                                   partner)
                    && FormControls::isSortArrow(mark.box, inMarkOf(mark), textHeight, true);
            });
    }
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int height = row.band.height();
        row.checkBoxes = FormControls::checkBoxesAlong(
            ink, row.band.adjusted(-std::max(height, usual), 0, 0, 0));
        // A radio button leading the row is a check box of its own kind.
        if (!row.marks.empty()
            && FormControls::isRadioButton(ink, row.marks.front().box, inMarkOf(row.marks.front()),
                                           usual, false))
            row.checkBoxes.insert(row.checkBoxes.begin(), row.marks.front().box);
        // So is one between the words of a row, at most half again as tall as the letters (a
        // tool bar's icons are taller), that lies apart from the word after it by more than words
        // lie apart: a choice among those of the row; it does not part the row.
        for (size_t i = 1; i + 1 < row.marks.size(); ++i) {
            const QRect ring = row.marks[i].box;
            size_t after = i + 1;
            while (after < row.marks.size() && ring.contains(row.marks[after].box))
                ++after;
            if (after == row.marks.size() || 2 * ring.height() > 3 * usual
                || row.marks[after].box.left() - ring.right() <= std::max(3, usual / 2)
                || !FormControls::isRadioButton(ink, ring, inMarkOf(row.marks[i]), usual, true))
                continue;
            for (size_t taken = i; taken < after; ++taken)
                noLetters.push_back(row.marks[taken].number);
            row.marks.erase(row.marks.begin() + std::ptrdiff_t(i),
                            row.marks.begin() + std::ptrdiff_t(after));
        }
        const auto isControl = [&](const Mark &mark) {
            return std::any_of(row.checkBoxes.begin(), row.checkBoxes.end(),
                               [&mark](const QRect &box) { return box.contains(mark.box); })
                || std::any_of(arrows.begin(), arrows.end(),
                               [&mark](const Mark &arrow) { return arrow.number == mark.number; });
        };
        // An arrow's button drawn with a bevel: the corners of the bevel around the arrow (an
        // "L" and a "J" beside a spin box's value, a "了" after a drop-down's value) are no
        // letters either.
        const auto isBevelAroundAnArrow = [&](const Mark &mark) {
            return std::any_of(arrows.begin(), arrows.end(),
                               [&mark](const Mark &arrow) {
                                   return arrow.number != mark.number
                                       && mark.box.contains(arrow.box);
                               })
                && isBevelCorner(mark.box, inMarkOf(mark));
        };
        std::erase_if(row.marks, [&](const Mark &mark) {
            if (!isControl(mark) && !isBevelAroundAnArrow(mark))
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
}

} // namespace FormControls
