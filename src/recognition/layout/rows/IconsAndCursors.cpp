#include "IconsAndCursors.h"

#include "recognition/image/PixelPass.h"
#include "recognition/layout/marks/UsualHeights.h"

#include <algorithm>

namespace {

// A window's icon differs this much in a channel from the letters of the title beside it.
constexpr int iconColour = 48;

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

} // namespace

namespace IconsAndCursors {

void takeOut(std::vector<Row> &rows, const UsualHeights &usual,
             const std::unordered_map<std::int32_t, CellGrid> &grids,
             const std::unordered_map<std::int32_t, bool> &monospaced,
             const PixelBuffer<std::int32_t> &labels, int width,
             std::vector<std::int32_t> &noLetters)
{
    // A text cursor, a block's bar or (but on a terminal) a solid square icon leading or ending a
    // row is no letter.
    for (Row &row : rows) {
        if (row.marks.size() < 2)
            continue;
        for (const bool last : {false, true}) {
            if (!isCursorOrBar(row, last, usual.in(row.area), grids.at(row.area))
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
}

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

} // namespace IconsAndCursors
