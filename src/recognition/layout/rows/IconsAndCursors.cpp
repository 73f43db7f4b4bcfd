#include "IconsAndCursors.h"

#include "recognition/image/PixelPass.h"
#include "recognition/layout/marks/UsualHeights.h"

#include <algorithm>
#include <utility>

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

// Whether the last mark of a row is a reload or undo sign (a status bar's or an address bar's
// button): a ring about as wide as high, apart from the word before it by more than a space, with
// an arrowhead drawn as two strokes at one end: ink at one corner of its bounds alone, from where
// a straight stroke runs along the side for a third of it up to half, and from its end a second
// one turns inward as long. The row has a mark before it. No letter's ring (C, G, O) reaches a
// corner of its bounds, and characters with a corner (司, 了) have ink at two. inMark tells the
// mark's pixels.
bool isReloadSign(const Row &row, const std::function<bool(int x, int y)> &inMark)
{
    const QRect &box = row.marks.back().box;
    const int width = box.width();
    const int height = box.height();
    if (width < 8 || height < 8 || 4 * width < 3 * height || 4 * height < 3 * width
        || 2 * (box.left() - row.marks[row.marks.size() - 2].box.right() - 1) <= height)
        return false;
    const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
    const QPoint *inked = nullptr;
    for (const QPoint &corner : corners) {
        if (!inMark(corner.x(), corner.y()))
            continue;
        if (inked)
            return false;
        inked = &corner;
    }
    if (!inked)
        return false;
    const int dx = inked->x() == box.left() ? 1 : -1;
    const int dy = inked->y() == box.top() ? 1 : -1;
    // The stroke along the side from the corner, then the one turning inward from its end.
    int along = 0;
    while (along < height && inMark(inked->x(), inked->y() + along * dy))
        ++along;
    if (3 * along < height || 2 * along > height)
        return false;
    const int turnY = inked->y() + (along - 1) * dy;
    int inward = 0;
    while (inward < width && inMark(inked->x() + inward * dx, turnY))
        ++inward;
    // The ring's far side, across from the arrowhead.
    const int farX = dx > 0 ? box.right() : box.left();
    return 3 * inward >= width && 2 * inward <= width + 1 && inMark(farX, box.center().y());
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
// follows (no letter is twice as tall as the rest of its row and set apart from it), which is
// more than specks (usual is the letters' usual height: a spin box's value before its tiny
// arrows is no picture). None (0) when the row starts with no picture.
size_t leadingPicture(const Row &row, int usual)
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
    const bool specksAfter
        = std::all_of(row.marks.begin() + std::ptrdiff_t(inside), row.marks.end(),
                      [usual](const Mark &mark) { return isSpeck(mark, usual); });
    return specksAfter ? 0 : inside;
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

// How many marks of a row lie together from the one at from: each reaching to within a pixel of
// those before it (the parts of one shape, such as a file's icon drawn in several tones); their
// bounds go to box.
size_t shapeAt(const Row &row, size_t from, QRect *box)
{
    *box = row.marks[from].box;
    size_t count = 1;
    while (from + count < row.marks.size()
           && row.marks[from + count].box.left() <= box->right() + 1)
        *box |= row.marks[from + count++].box;
    return count;
}

// Whether an icon's colour is its own beside the colour of the letters after it, on the
// background between them: a colour of its own, or a fainter grey (an icon drawn in a lighter
// grey than black text); the letters of a word differ in grey alone, the thin ones paler.
bool ownColour(QRgb icon, QRgb letters, QRgb background)
{
    if (PixelPass::chroma(icon) >= iconColour / 2)
        return PixelPass::colourDifference(icon, letters) >= iconColour;
    return PixelPass::colourDifference(icon, background) + iconColour
        <= PixelPass::colourDifference(letters, background);
}

// How many marks of a row from the one at from are an icon drawn before a text (a place's or a
// file's icon in a file chooser's side bar and list, a folder's before a path): a shape about as
// wide as high (at most twice either), more than half as tall as the row's letters and at most
// two and a half times as wide as they are high (a folder's icon in a list), apart from the word
// after it by more than the letters of a word lie apart (or closer, but not touching it, when
// drawn in clear colours before grey letters and about as tall: a button's icon beside its
// label), and either drawn in colours of its own
// beside that word's (ownColour; a frame around the rest of the icon in them, whatever it holds) or
// larger than the letters after it every way and further apart (taller by a fifth than every mark
// after it, wider than the letters usually are high, apart by more than a third of that: a
// capital before a word of small letters lies closer to it; a Chinese character before a Latin
// word is as tall as the characters after it). None (0) when no such icon lies there.
size_t iconAt(const Row &row, size_t from, int usual, const InkImage &ink,
              const std::function<bool(int x, int y)> &inFirst)
{
    QRect icon;
    const size_t count = shapeAt(row, from, &icon);
    const size_t next = from + count;
    const int apart = std::max(3, usual / 4);
    if (next == row.marks.size() || 10 * icon.height() < 6 * usual || 2 * icon.width() > 5 * usual
        || icon.height() > 3 * usual || 2 * icon.width() < icon.height()
        || 2 * icon.height() < icon.width())
        return 0;
    const int gap = row.marks[next].box.left() - icon.right() - 1;
    if (gap < 1)
        return 0;
    // The word after it: the marks up to its next gap as wide.
    size_t end = next + 1;
    while (end < row.marks.size()
           && row.marks[end].box.left() - row.marks[end - 1].box.right() - 1 < apart)
        ++end;
    const auto first = row.marks.begin() + std::ptrdiff_t(next);
    const auto last = row.marks.begin() + std::ptrdiff_t(end);
    // The background in the middle of the gap, and the word's strongest colour on it.
    const QRgb background = ink.colourAt(icon.right() + 1 + gap / 2, row.band.center().y());
    const QRgb letters = std::max_element(first, last, [background](const Mark &a, const Mark &b) {
                             return PixelPass::colourDifference(a.colour, background)
                                 < PixelPass::colourDifference(b.colour, background);
                         })->colour;
    // An icon framed around a picture of its own (a field's letters, a check box's tick, a
    // button's arrow, drawn in the letters' colour) is told by its frame: its first mark, at
    // least as wide as high (unlike a letter of a stem and a top, such as an E, smoothed paler on
    // a selected row), inked along the middle of a side upright and of one across (its frame, or
    // the shaded half of one), holding the rest.
    const auto start = row.marks.begin() + std::ptrdiff_t(from);
    const QRect &outer = start->box;
    const QPoint middle = outer.center();
    const QPoint upright = inFirst(outer.left(), middle.y()) ? QPoint(outer.left(), middle.y())
                                                             : QPoint(outer.right(), middle.y());
    const bool framed = outer.width() >= outer.height() && inFirst(upright.x(), upright.y())
        && (inFirst(middle.x(), outer.top()) || inFirst(middle.x(), outer.bottom()))
        && std::all_of(start + 1, first, [&outer](const Mark &mark) {
                            return outer.contains(mark.box) && mark.box != outer;
                        });
    // The frame's colour: its strongest ink across the side (a letter's stem may be smoothed
    // paler along its edge).
    const QPoint inward(upright.x() == outer.left() ? upright.x() + 1 : upright.x() - 1,
                        upright.y());
    QRgb frame = ink.colourAt(upright.x(), upright.y());
    if (inFirst(inward.x(), inward.y())
        && PixelPass::colourDifference(ink.colourAt(inward.x(), inward.y()), background)
            > PixelPass::colourDifference(frame, background))
        frame = ink.colourAt(inward.x(), inward.y());
    const bool own = (framed && ownColour(frame, letters, background))
        || std::all_of(start, first, [letters, background](const Mark &mark) {
                         return ownColour(mark.colour, letters, background);
                     });
    // The tallest mark of the text after it, up to a gap as wide as a table's between its columns
    // (the row of a list beside a side bar's).
    auto textEnd = first + 1;
    while (textEnd != row.marks.end()
           && textEnd->box.left() - (textEnd - 1)->box.right() <= 2 * usual)
        ++textEnd;
    const int tallest = std::max_element(first, textEnd, [](const Mark &a, const Mark &b) {
                            return a.box.height() < b.box.height();
                        })->box.height();
    const bool larger
        = 5 * icon.height() >= 6 * tallest && 20 * icon.width() >= 23 * usual && 3 * gap > usual;
    if (gap < apart) {
        // Close to its word, as a button's icon is drawn beside its label, only an icon in
        // clear colours before grey letters is one, about as tall as they are (a character
        // touching a text cursor before it is of the letters' grey).
        const bool coloured
            = PixelPass::chroma(letters) < iconColour / 2 && 5 * icon.height() >= 4 * tallest
            && std::all_of(start, first, [letters](const Mark &mark) {
                   return PixelPass::chroma(mark.colour) >= iconColour
                       && PixelPass::colourDifference(mark.colour, letters) >= iconColour;
               });
        return coloured ? count : 0;
    }
    return own || larger ? count : 0;
}

// Whether a shape of one mark or more (marks) is a tool bar's icon: about as wide as high (at most
// twice either) and taller than the letters usually are, or, of one mark, wider (an arrow
// pointing up is as wide as a letter is high and lower). A short word is as tall as its letters.
bool isToolIcon(const QRect &shape, size_t marks, int usual)
{
    return 2 * shape.width() >= shape.height() && 2 * shape.height() >= shape.width()
        && 5 * (marks == 1 ? std::max(shape.width(), shape.height()) : shape.height()) >= 6 * usual;
}

// Whether a shape of one mark is a small tool bar's icon beside larger ones: about as wide as
// high, and three quarters as large as the letters usually are or more (an icon of a tool bar
// whose text holds Chinese characters, taller than Latin letters).
bool isSmallToolIcon(const QRect &shape, size_t marks, int usual)
{
    return marks == 1 && 2 * shape.width() >= shape.height() && 2 * shape.height() >= shape.width()
        && 4 * std::max(shape.width(), shape.height()) >= 3 * usual;
}

// Whether a shape is a thin bar parting a tool bar's groups: upright, as tall as the letters
// or taller, and a quarter as wide as they are high or less.
bool isToolSeparator(const QRect &shape, int usual)
{
    return 4 * shape.width() <= usual && shape.height() >= usual;
}

// How many marks leading a row are a tool bar's icons: three icons or more side by side (besides
// the thin bars parting their groups), each a tool icon (isToolIcon, or isSmallToolIcon beside
// one at least that is not small) apart from the next by nearly half the taller's height and at
// least two thirds of the letters' height, its parts closer (an icon drawn in pieces, such as a
// sorting sign's letters and arrow). No line of text sets every character so large and so far
// apart. The row may go on after them with its text (a path bar's buttons before its path, a status
// bar's before its count). None (0) when the row does not start with them.
size_t leadingToolBar(const Row &row, int usual)
{
    int icons = 0;
    int smallIcons = 0;
    size_t end = 0;
    // The icon before, unless a bar parts it from the next.
    QRect last;
    for (size_t i = 0; i < row.marks.size();) {
        QRect shape = row.marks[i].box;
        size_t next = i + 1;
        while (next < row.marks.size()
               && 3 * (row.marks[next].box.left() - shape.right() - 1) < 2 * usual)
            shape |= row.marks[next++].box;
        if (isToolSeparator(shape, usual)) {
            last = QRect();
        } else {
            // Icons lie further apart for their size than the words of large print.
            if (!last.isNull()
                && 20 * (shape.left() - last.right() - 1)
                    < 9 * std::max(shape.height(), last.height()))
                break;
            if (isToolIcon(shape, next - i, usual))
                ++icons;
            else if (isSmallToolIcon(shape, next - i, usual))
                ++smallIcons;
            else
                break;
            last = shape;
        }
        i = next;
        end = next;
    }
    return icons >= 1 && icons + smallIcons >= 3 ? end : 0;
}

// Whether a row is a tool bar: all of it its leading tool bar (leadingToolBar).
bool isToolBar(const Row &row, int usual)
{
    return leadingToolBar(row, usual) == row.marks.size();
}

// Whether the last shape of a row (from the mark at from) is a tool bar's icon ending it far
// apart from its text (a search button at the end of a path bar): a tool icon (isToolIcon)
// taller than the letters, further from the mark before it than a row's parts lie apart.
bool isEndingToolIcon(const Row &row, size_t from, int usual)
{
    QRect shape;
    if (from == 0 || from + shapeAt(row, from, &shape) != row.marks.size())
        return false;
    return 5 * shape.height() >= 6 * usual && isToolIcon(shape, 1, usual)
        && shape.left() - row.marks[from - 1].box.right() > farApart * usual;
}

// Whether a shape of a row is a picture standing alone: three times as tall as the letters or
// more, about as wide as high, and further from the marks either side of it than half its
// height (a file's icon over its name in an icon view). A heading's large letters stand close to
// each other.
bool isLonePicture(const Row &row, size_t from, size_t count, int usual)
{
    QRect shape;
    shapeAt(row, from, &shape);
    if (shape.height() < 3 * usual || 2 * shape.width() < shape.height()
        || 2 * shape.height() < shape.width())
        return false;
    const int apart = shape.height() / 2;
    return (from == 0 || shape.left() - row.marks[from - 1].box.right() > apart)
        && (from + count == row.marks.size()
            || row.marks[from + count].box.left() - shape.right() > apart);
}

// Whether lengths, the lengths of the runs of ink across a shape size pixels wide, rise steadily
// to their longest, all across it, about halfway, and fall again (each at most half as long at
// either end, from one to the next by no more than a rise from nothing to the longest over half
// of them would): the rows of a triangle pointing left or right, the columns of one pointing up
// or down. A 1's columns jump at its stem, its rows are longest at its flag.
bool peaks(const std::vector<int> &lengths, int size)
{
    const auto longest = std::max_element(lengths.begin(), lengths.end());
    const auto middle = std::distance(lengths.begin(), longest);
    const auto last = std::ptrdiff_t(lengths.size()) - 1;
    if (10 * *longest < 9 * size || 4 * middle < last || 4 * middle > 3 * last)
        return false;
    const int step = std::max(2, 2 * *longest / int(lengths.size()));
    for (size_t i = 1; i < lengths.size(); ++i) {
        if (std::abs(lengths[i] - lengths[i - 1]) > step)
            return false;
    }
    return 2 * lengths.front() <= *longest && 2 * lengths.back() <= *longest
        && std::is_sorted(lengths.begin(), longest + 1)
        && std::is_sorted(longest, lengths.end(), std::greater<>());
}

// Whether a mark is an arrow (a triangle: the buttons that scroll a path bar, a tree's branch
// sign): solid ink at most half again as tall as the letters, each of its pixel rows and columns
// one run of ink, filling two fifths of its box or more but not all of it, its runs one way
// rising to the longest and falling again (a letter alone is a bar or of strokes crossing or
// bending back; an L's rows are longest at its end). inMark tells the mark's pixels.
bool isArrow(const Mark &mark, int usual, const std::function<bool(int x, int y)> &inMark)
{
    const QRect &box = mark.box;
    const qint64 area = qint64(box.width()) * box.height();
    if (2 * box.height() > 3 * usual || 2 * box.width() > 3 * usual || box.width() < 3
        || box.height() < 3 || 5 * mark.pixels < 2 * area || 10 * mark.pixels > 8 * area)
        return false;
    // The length of the run of ink along a line of the box; none when it holds two.
    const auto run = [&inMark](QPoint from, QPoint step, int length) {
        int runs = 0;
        int inked = 0;
        bool inside = false;
        for (int i = 0; i < length; ++i, from += step) {
            const bool ink = inMark(from.x(), from.y());
            runs += ink && !inside ? 1 : 0;
            inked += ink ? 1 : 0;
            inside = ink;
        }
        return runs == 1 ? inked : 0;
    };
    std::vector<int> rows;
    for (int y = box.top(); y <= box.bottom(); ++y)
        rows.push_back(run({box.left(), y}, {1, 0}, box.width()));
    std::vector<int> columns;
    for (int x = box.left(); x <= box.right(); ++x)
        columns.push_back(run({x, box.top()}, {0, 1}, box.height()));
    const auto solid = [](const std::vector<int> &lengths) {
        return std::none_of(lengths.begin(), lengths.end(), [](int length) { return length == 0; });
    };
    return solid(rows) && solid(columns)
        && (peaks(rows, box.width()) || peaks(columns, box.height()));
}

// Whether a mark may be a tree's branch sign before a node's icon (a triangle drawn as an outline,
// pointing down or aside): small, at most three quarters as large as the letters usually are
// high, and half as much or less one way.
bool isBranchSign(const Mark &mark, int usual)
{
    const QRect &box = mark.box;
    return 4 * std::max(box.width(), box.height()) <= 3 * usual
        && 2 * std::min(box.width(), box.height()) <= usual && box.width() >= 3
        && box.height() >= 3;
}

// Whether a mark is a tab's close button drawn as a cross shaded as if in relief (one arm drawn
// broader towards one end than the other): about as wide as high, as tall as the letters or
// somewhat taller, its rows near the top and the bottom of two runs of ink either side of its
// middle, the row through its middle of one run about its middle (where its arms cross), and the
// ink of two opposite corners of its box far from alike. A letter X, upright or slanted, is alike
// about its middle; a K's arms meet its stem at the side. inMark tells the mark's pixels.
bool isShadedCross(const Mark &mark, int usual, const std::function<bool(int x, int y)> &inMark)
{
    const QRect &box = mark.box;
    if (5 * box.height() < 4 * usual || 2 * box.height() > 3 * usual
        || 4 * box.width() < 3 * box.height() || 4 * box.height() < 3 * box.width())
        return false;
    // The runs of ink along a row of the box: their starts and ends.
    const auto runs = [&](int y) {
        std::vector<std::pair<int, int>> found;
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!inMark(x, y))
                continue;
            if (found.empty() || found.back().second < x - 1)
                found.emplace_back(x, x);
            else
                found.back().second = x;
        }
        return found;
    };
    const QPoint centre = box.center();
    const auto apartAtSides = [&](int y) {
        const auto found = runs(y);
        return found.size() == 2 && found.front().second < centre.x()
            && found.back().first > centre.x();
    };
    const auto middle = runs(centre.y());
    if (!apartAtSides(box.top() + box.height() / 6)
        || !apartAtSides(box.bottom() - box.height() / 6) || middle.size() != 1
        || middle.front().first <= box.left() + box.width() / 5
        || middle.front().second >= box.right() - box.width() / 5)
        return false;
    // The ink of each quarter of the box.
    const auto inkIn = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x)
                count += inMark(x, y) ? 1 : 0;
        }
        return count;
    };
    const int topLeft = inkIn(box.left(), box.top(), centre.x(), centre.y());
    const int topRight = inkIn(centre.x() + 1, box.top(), box.right(), centre.y());
    const int bottomLeft = inkIn(box.left(), centre.y() + 1, centre.x(), box.bottom());
    const int bottomRight = inkIn(centre.x() + 1, centre.y() + 1, box.right(), box.bottom());
    const auto unlike = [](int a, int b) { return 2 * std::min(a, b) + 2 <= std::max(a, b); };
    return unlike(topLeft, bottomRight) || unlike(topRight, bottomLeft);
}

// Whether the shape of count marks of a row from the one at from is an icon standing alone among
// its words (a button's red cross between a menu and a field): about as wide as high, more than
// half as tall as the letters and at most half again, apart from the marks either side of it (or
// the row's ends) by more than words lie apart, a quarter of its ink or more in a colour, on a
// background of none, among words of none. A word in a colour (a link, a heading) is of more than
// one mark, or lies closer to its neighbours; the smoothed edges of a letter on a coloured bar
// take the bar's colour. inMark tells a mark's pixels.
bool isColouredIconAlone(
    const Row &row, size_t from, size_t count, int usual, const InkImage &ink,
    const std::function<std::function<bool(int x, int y)>(const Mark &)> &inMark)
{
    QRect shape;
    for (size_t i = from; i < from + count; ++i)
        shape |= row.marks[i].box;
    if (10 * shape.height() < 6 * usual || 2 * shape.height() > 3 * usual
        || 5 * shape.width() < 3 * shape.height() || 3 * shape.width() > 5 * shape.height())
        return false;
    const int apart = std::max(3, usual / 2);
    if ((from > 0 && shape.left() - row.marks[from - 1].box.right() <= apart)
        || (from + count < row.marks.size()
            && row.marks[from + count].box.left() - shape.right() <= apart))
        return false;
    // The background in the gap before it (after it, leading the row).
    const int beside = from > 0 ? shape.left() - apart / 2 - 1 : shape.right() + apart / 2 + 1;
    if (PixelPass::chroma(ink.colourAt(beside, shape.center().y())) >= iconColour / 2)
        return false;
    for (size_t i = 0; i < row.marks.size(); ++i) {
        if ((i < from || i >= from + count)
            && PixelPass::chroma(row.marks[i].colour) >= iconColour / 2)
            return false;
    }
    int inked = 0;
    int coloured = 0;
    for (size_t i = from; i < from + count; ++i) {
        const auto in = inMark(row.marks[i]);
        const QRect &box = row.marks[i].box;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (in(x, y)) {
                    ++inked;
                    coloured += PixelPass::chroma(ink.colourAt(x, y)) >= iconColour ? 1 : 0;
                }
            }
        }
    }
    return 4 * coloured >= inked;
}

// Takes count marks of a row from the one at from out, adding their numbers to noLetters.
void takeOutOf(Row &row, size_t from, size_t count, std::vector<std::int32_t> &noLetters)
{
    for (size_t i = from; i < from + count; ++i)
        noLetters.push_back(row.marks[i].number);
    row.marks.erase(row.marks.begin() + std::ptrdiff_t(from),
                    row.marks.begin() + std::ptrdiff_t(from + count));
    row.band = QRect();
    for (const Mark &mark : row.marks)
        row.band |= mark.box;
}

// Whether a box of a mark (inMark tells its pixels) is a ring: about as wide as high, ink at the
// middle of each side of its bounds, none in their corners (unlike a character's square such as
// 回).
bool isRing(const QRect &box, const std::function<bool(int x, int y)> &inMark)
{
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
    return inkWithin(QRect(box.left(), middle.y() - 1, 2, 3))
        && inkWithin(QRect(box.right() - 1, middle.y() - 1, 2, 3))
        && inkWithin(QRect(middle.x() - 1, box.top(), 3, 2))
        && inkWithin(QRect(middle.x() - 1, box.bottom() - 1, 3, 2))
        && !inkWithin(QRect(box.topLeft(), QSize(corner, corner)))
        && !inkWithin(QRect(box.right() - corner + 1, box.top(), corner, corner))
        && !inkWithin(QRect(box.left(), box.bottom() - corner + 1, corner, corner))
        && !inkWithin(QRect(box.right() - corner + 1, box.bottom() - corner + 1, corner, corner));
}

// Whether the row's mark i is a ring filled with a colour of its own (a node of a tree), apart
// from what follows it: a letter's counter shows the background around the letter.
bool isFilledRing(const Row &row, size_t i, const InkImage &ink,
                  const std::function<bool(int x, int y)> &inMark)
{
    const QRect &box = row.marks[i].box;
    if (i + 1 >= row.marks.size() || !isRing(box, inMark) || box.left() < 1
        || row.marks[i + 1].box.left() - box.right() <= box.width() / 8 + 1)
        return false;
    const QPoint middle = box.center();
    const QRgb around = ink.colourAt(box.left() - 1, middle.y());
    const QSize size = ink.pixels().size();
    if (box.right() + 1 >= size.width() || box.top() < 1 || box.bottom() + 1 >= size.height())
        return false;
    for (const QPoint outside :
         {QPoint(box.right() + 1, middle.y()), QPoint(middle.x(), box.top() - 1),
          QPoint(middle.x(), box.bottom() + 1)}) {
        if (PixelPass::colourDifference(ink.colourAt(outside.x(), outside.y()), around)
            >= iconColour)
            return false;
    }
    const int quarter = box.width() / 4;
    for (const int x : {middle.x() - quarter, middle.x(), middle.x() + quarter}) {
        if (inMark(x, middle.y())
            || PixelPass::colourDifference(ink.colourAt(x, middle.y()), around) < iconColour)
            return false;
    }
    return true;
}

} // namespace

namespace IconsAndCursors {

void takeOut(std::vector<Row> &rows, const UsualHeights &usual,
             const std::unordered_map<std::int32_t, CellGrid> &grids,
             const std::unordered_map<std::int32_t, bool> &monospaced,
             const PixelBuffer<std::int32_t> &labels, const InkImage &ink,
             std::vector<std::int32_t> &noLetters)
{
    const int width = ink.pixels().width();
    // A tool bar's icons and an arrow alone (but on a terminal) are no letters; nor is an arrow
    // ending a row far apart from its other marks (a path bar's).
    const auto inMark = [&labels, width](const Mark &mark) {
        return [&labels, width, &mark](int x, int y) {
            return labels[size_t(y) * size_t(width) + size_t(x)] == mark.number;
        };
    };
    std::erase_if(rows, [&](Row &row) {
        if (monospaced.at(row.area))
            return false;
        const int height = usual.in(row.area);
        if (isToolBar(row, height)
            || (row.marks.size() == 1
                && isArrow(row.marks.front(), height, inMark(row.marks.front())))) {
            for (const Mark &mark : row.marks)
                noLetters.push_back(mark.number);
            return true;
        }
        const size_t last = row.marks.size() - 1;
        if (last > 0 && row.marks[last].box.left() - row.marks[last - 1].box.right() > height
            && isArrow(row.marks[last], height, inMark(row.marks[last])))
            takeOutOf(row, last, 1, noLetters);
        if (const size_t icons = leadingToolBar(row, height); icons > 0)
            takeOutOf(row, 0, icons, noLetters);
        // A picture standing alone, and a tool bar's icon ending the row far apart, are no
        // letters; a row of nothing else is no text.
        for (size_t i = 0; i < row.marks.size();) {
            QRect shape;
            const size_t count = shapeAt(row, i, &shape);
            if (isLonePicture(row, i, count, height) || isEndingToolIcon(row, i, height))
                takeOutOf(row, i, count, noLetters);
            else
                i += count;
        }
        return row.marks.empty();
    });
    // A tab's close cross ending a tab's name (ending the row, or apart from what follows as
    // tabs are) is no letter.
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int height = usual.in(row.area);
        for (size_t i = 1; i < row.marks.size(); ++i) {
            const QRect &box = row.marks[i].box;
            if (box.left() - row.marks[i - 1].box.right() <= std::max(3, height / 4)
                || (i + 1 < row.marks.size() && row.marks[i + 1].box.left() - box.right() <= height)
                || !isShadedCross(row.marks[i], height, inMark(row.marks[i])))
                continue;
            takeOutOf(row, i, 1, noLetters);
            --i;
        }
    }
    // A text cursor, a block's bar or (but on a terminal) a solid square icon leading or ending a
    // row is no letter.
    for (Row &row : rows) {
        if (row.marks.size() < 2)
            continue;
        for (const bool last : {false, true}) {
            if (!isCursorOrBar(row, last, usual.in(row.area), grids.at(row.area))
                && (monospaced.at(row.area) || !isSolidIcon(row, last)))
                continue;
            takeOutOf(row, last ? row.marks.size() - 1 : 0, 1, noLetters);
            break;
        }
    }
    // A reload or undo sign ending a row is no letter.
    for (Row &row : rows) {
        if (row.marks.size() >= 2 && isReloadSign(row, inMark(row.marks.back())))
            takeOutOf(row, row.marks.size() - 1, 1, noLetters);
    }
    // A list's bullet, an icon drawn as a ring, a window's icon and a picture leading a row are
    // no letters.
    for (Row &row : rows) {
        if (monospaced.at(row.area) || row.marks.size() < 2)
            continue;
        size_t leading = 0;
        if (isBullet(row.marks[0], row.marks[1], row.band)) {
            leading = 1;
        } else if (isRingIcon(row, inMark(row.marks.front()))) {
            while (leading < row.marks.size()
                   && row.marks.front().box.contains(row.marks[leading].box))
                ++leading;
        } else if (isTitleIcon(row)) {
            leading = 1;
        } else {
            leading = leadingPicture(row, usual.in(row.area));
        }
        if (leading > 0 && leading < row.marks.size())
            takeOutOf(row, 0, leading, noLetters);
    }
    // A coloured icon standing alone among a row's words is no letter.
    for (Row &row : rows) {
        if (monospaced.at(row.area) || row.marks.size() < 2)
            continue;
        const int height = usual.in(row.area);
        for (size_t i = 0; i < row.marks.size();) {
            QRect shape;
            const size_t count = shapeAt(row, i, &shape);
            if (count < row.marks.size() && isColouredIconAlone(row, i, count, height, ink, inMark))
                takeOutOf(row, i, count, noLetters);
            else
                i += count;
        }
    }
    // An icon or an arrow before a text, at the row's start or after a gap as wide as a table's
    // between its columns (the row of a list beside a side bar's), is no letter.
    for (Row &row : rows) {
        if (monospaced.at(row.area))
            continue;
        const int height = usual.in(row.area);
        // An icon may follow another, or an arrow (a tree's branch sign before a node's icon,
        // solid or drawn as an outline).
        // An icon of a row's marks from i on: how many marks it takes, none if it is none.
        const auto iconFrom = [&](size_t i) {
            const size_t icon = iconAt(row, i, height, ink, inMark(row.marks[i]));
            return icon == 0 && isFilledRing(row, i, ink, inMark(row.marks[i])) ? 1 : icon;
        };
        // A node of a tree is the last icon before its text.
        bool afterNode = false;
        for (size_t i = 0; i + 1 < row.marks.size();) {
            if (std::exchange(afterNode, false)) {
                ++i;
                continue;
            }
            const bool start
                = i == 0 || row.marks[i].box.left() - row.marks[i - 1].box.right() > 2 * height;
            const bool arrow = start
                && row.marks[i + 1].box.left() - row.marks[i].box.right() > std::max(2, height / 4)
                && (isArrow(row.marks[i], height, inMark(row.marks[i]))
                    || (isBranchSign(row.marks[i], height) && iconFrom(i + 1) > 0));
            const size_t icon = arrow ? 1 : start ? iconFrom(i) : 0;
            afterNode = icon == 1 && !arrow && isFilledRing(row, i, ink, inMark(row.marks[i]));
            if (icon == 0)
                ++i;
            else
                takeOutOf(row, i, icon, noLetters);
        }
    }
}

bool isRingIcon(const Row &row, const std::function<bool(int x, int y)> &inMark)
{
    const QRect &box = row.marks.front().box;
    if (!isRing(box, inMark))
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
