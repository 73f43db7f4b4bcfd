#include "RowCuts.h"

#include "Dividers.h"
#include "FieldValues.h"
#include "Rows.h"
#include "recognition/image/PixelPass.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// A gutter between columns is at least this many half heights of the text wide, through this
// many neighbouring rows.
constexpr int gutterWidth = 3;
constexpr int gutterRows = 2;

// An icon's pixels differ this much in a channel from the background of the names under it.
constexpr int iconContrast = 48;

// Channels of a grey (black and white too) differ by less than this.
constexpr int greySpread = 24;

bool isGrey(QRgb colour)
{
    return std::max({qRed(colour), qGreen(colour), qBlue(colour)})
        - std::min({qRed(colour), qGreen(colour), qBlue(colour)})
        < greySpread;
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

// Whether the gap of a row is the room a colon holds beside itself: it follows a colon (its
// last two marks small dots one above the other) and is narrower than the row is high. A Chinese
// colon is as wide as a character, its dots on its left: "第三周：逾期" is one line, however the
// colons of the rows around line up.
bool colonsOwnSpace(const Row &row, const std::pair<int, int> &gap)
{
    const int height = row.band.height();
    if (widthOf(gap) >= height)
        return false;
    const Mark *last = nullptr;
    const Mark *before = nullptr;
    for (const Mark &mark : row.marks) {
        if (mark.box.right() >= gap.first)
            continue;
        if (!last || mark.box.right() > last->box.right()) {
            before = last;
            last = &mark;
        } else if (!before || mark.box.right() > before->box.right()) {
            before = &mark;
        }
    }
    const auto dot = [height](const Mark *mark) {
        return mark && mark->box.height() * 3 <= height && mark->box.width() * 3 <= height;
    };
    return dot(last) && dot(before) && last->box.left() <= before->box.right()
        && before->box.left() <= last->box.right()
        && (last->box.bottom() < before->box.top() || before->box.bottom() < last->box.top());
}

// Whether the gap of a row is no wider than the spaces between its other words, and narrower
// than the row is high: the space of a fixed-width face, a cell wide, as wide as the gap between
// a short label and its value may be. Words of a sentence set in such a face line up with the
// words of the sentences above and below it by chance ("Order 6 lemons" over "X-ray results").
bool likeItsSpaces(const Row &row, const std::pair<int, int> &gap)
{
    if (widthOf(gap) >= row.band.height() || row.gaps.size() < 2)
        return false;
    std::vector<int> others;
    for (const auto &other : row.gaps) {
        if (other != gap)
            others.push_back(widthOf(other));
    }
    std::nth_element(others.begin(), others.begin() + std::ptrdiff_t(others.size() / 2),
                     others.end());
    return 4 * widthOf(gap) <= 5 * others[others.size() / 2];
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

// Where words of two colours clearly apart, further than words of a sentence, are of two lines
// (a version in grey and a link beside it); a link within a sentence is not. Words turning from
// grey to black and back along the row are one row of labels, some greyed (the disabled buttons
// of a tool bar); a single mark between two turns, or low ones only, are no word (the edge of a
// button's dotted focus rectangle).
std::vector<int> colourCuts(const Row &row)
{
    const int height = row.band.height();
    std::vector<int> cuts;
    bool greysOnly = true;
    // The mark of the strongest ink within the row's height of x on its side (the colour of
    // the letters next to it: a pale piece of a letter's smoothing is not).
    const auto strongestNear = [&row, height](int x, int step) {
        const Mark *strongest = nullptr;
        for (const Mark &mark : row.marks) {
            const int apart = step < 0 ? x - mark.box.right() : mark.box.left() - x;
            if (apart > 0 && apart <= height
                && (!strongest || mark.strongest < strongest->strongest))
                strongest = &mark;
        }
        return strongest;
    };
    for (const auto &gap : row.gaps) {
        if (widthOf(gap) < height)
            continue;
        const Mark *before = strongestNear(gap.first, -1);
        const Mark *after = strongestNear(gap.second, 1);
        if (before && after
            && PixelPass::colourDifference(before->colour, after->colour) >= otherColour) {
            cuts.push_back((gap.first + gap.second) / 2);
            greysOnly = greysOnly && isGrey(before->colour) && isGrey(after->colour);
        }
    }
    if (cuts.size() < 2 || !greysOnly)
        return cuts;
    for (size_t run = 0; run <= cuts.size(); ++run) {
        const int left = run == 0 ? std::numeric_limits<int>::min() : cuts[run - 1];
        const int right = run == cuts.size() ? std::numeric_limits<int>::max() : cuts[run];
        int marks = 0;
        bool tall = false;
        for (const Mark &mark : row.marks) {
            const int centre = mark.box.center().x();
            if (left < centre && centre < right) {
                ++marks;
                tall = tall || mark.box.height() * 2 >= height;
            }
        }
        if (marks < 2 || !tall)
            return cuts;
    }
    return {};
}

// Whether the names of a row, between its gaps, lie each right under a picture, with nothing
// above the gaps between them: names under the icons of a grid. (A menu bar's items, as wide as
// one another in Chinese, have the window's title bar above them, gaps and all.)
bool underIcons(const Row &row, const std::vector<std::pair<int, int>> &pieces,
                const std::vector<std::pair<int, int>> &gaps, const InkImage &ink)
{
    const int height = row.band.height();
    const int width = ink.pixels().width();
    const int bottom = row.band.top() - 2;
    const int top = std::max(0, row.band.top() - 3 * height);
    if (bottom - top < height)
        return false;
    const QRgb background
        = ink.colourAt((gaps.front().first + gaps.front().second) / 2, row.band.center().y());
    // Of the strip of the given half width above x, the share of pixels drawn on the
    // background, in hundredths.
    const auto drawnAbove = [&](int x, int half) {
        int drawn = 0;
        int all = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int at = std::max(0, x - half); at <= std::min(width - 1, x + half); ++at) {
                drawn
                    += PixelPass::colourDifference(ink.colourAt(at, y), background) >= iconContrast;
                ++all;
            }
        }
        return all == 0 ? 0 : 100 * drawn / all;
    };
    // (Icons of documents are mostly white paper.)
    return std::all_of(gaps.begin(), gaps.end(),
                       [&](const auto &gap) {
                           return drawnAbove((gap.first + gap.second) / 2, height / 4) <= 2;
                       })
        && std::all_of(pieces.begin(), pieces.end(), [&](const auto &piece) {
               return drawnAbove((piece.first + piece.second) / 2, height / 2) >= 5;
           });
}

// The pieces of a row between gaps at least three quarters as wide as the row is high (clearly
// wider than a space between words, but narrower than the row's gaps may be: names under icons
// are set close), and those gaps.
std::pair<std::vector<std::pair<int, int>>, std::vector<std::pair<int, int>>>
piecesOf(const Row &row)
{
    const int height = row.band.height();
    std::vector<std::pair<int, int>> pieces;
    std::vector<std::pair<int, int>> gaps;
    int start = row.band.left();
    int reach = row.marks.front().box.right();
    for (const Mark &mark : row.marks) {
        if (4 * (mark.box.left() - reach - 1) >= 3 * height) {
            pieces.emplace_back(start, reach);
            gaps.emplace_back(reach + 1, mark.box.left() - 1);
            start = mark.box.left();
        }
        reach = std::max(reach, mark.box.right());
    }
    pieces.emplace_back(start, reach);
    return {pieces, gaps};
}

// Where the names under a grid of icons part (an icon view of files): pieces of the row between
// gaps wider than spaces, each a name of a few characters at least and under an icon,
// whose middles lie on one pitch (a few steps of it apart at most), three or more in a row, or
// right over or under the names of another row of the grid, as names centred under the icons
// of a grid are. Single numbers (a calendar's days) are too narrow to be names.
std::vector<int> iconNameCuts(const std::vector<Row> &rows, size_t index, const InkImage &ink)
{
    const Row &row = rows[index];
    const int height = row.band.height();
    const auto [pieces, gaps] = piecesOf(row);
    const auto named = [&](size_t piece) { return 2 * widthOf(pieces[piece]) >= 3 * height; };
    const auto middle = [](const std::pair<int, int> &piece) { return piece.first + piece.second; };
    // Middles are doubled: half pixels count.
    const int near = 2 * std::max(3, height / 4);
    // Two steps of the grid's pitch, or one of them a few (where the names between are of
    // another background: a selected name's).
    const auto onePitch = [near](int one, int other) {
        const int shorter = std::min(one, other);
        const int longer = std::max(one, other);
        const int steps = shorter > 0 ? (longer + shorter / 2) / shorter : 0;
        return steps >= 1 && steps <= 3 && std::abs(longer - steps * shorter) <= steps * near;
    };
    const auto iconsOver = [&](size_t first, size_t last) {
        return underIcons(
            row,
            {pieces.begin() + std::ptrdiff_t(first), pieces.begin() + std::ptrdiff_t(last + 1)},
            {gaps.begin() + std::ptrdiff_t(first), gaps.begin() + std::ptrdiff_t(last)}, ink);
    };
    // Whether another row of the grid, within a few rows' height, has names centred as these.
    const auto gridRowBeside = [&](size_t first, size_t last) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row &other) {
            if (&other == &row || other.area != row.area || other.marks.empty()
                || std::abs(other.band.center().y() - row.band.center().y()) > 8 * height)
                return false;
            const auto theirs = piecesOf(other).first;
            return std::all_of(pieces.begin() + std::ptrdiff_t(first),
                               pieces.begin() + std::ptrdiff_t(last + 1), [&](const auto &piece) {
                                   return std::any_of(
                                       theirs.begin(), theirs.end(), [&](const auto &their) {
                                           return std::abs(middle(their) - middle(piece)) <= near;
                                       });
                               });
        });
    };
    std::vector<int> cuts;
    const auto cutAfter = [&](size_t piece) {
        const int cut = (gaps[piece].first + gaps[piece].second) / 2;
        if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end())
            cuts.push_back(cut);
    };
    for (size_t piece = 1; piece < pieces.size(); ++piece) {
        if (!named(piece - 1) || !named(piece))
            continue;
        if (piece >= 2 && named(piece - 2)
            && onePitch(middle(pieces[piece - 1]) - middle(pieces[piece - 2]),
                        middle(pieces[piece]) - middle(pieces[piece - 1]))
            && iconsOver(piece - 2, piece)) {
            cutAfter(piece - 2);
            cutAfter(piece - 1);
        } else if (iconsOver(piece - 1, piece) && gridRowBeside(piece - 1, piece)) {
            cutAfter(piece - 1);
        }
    }
    return cuts;
}

} // namespace

namespace RowCuts {

std::vector<int> of(const std::vector<Row> &rows, std::size_t index, const InkImage &ink,
                    bool whole)
{
    const auto next = [&rows](size_t from, int step) { return Rows::next(rows, from, step); };
    const Row &row = rows[index];
    const int height = row.band.height();
    // The row's gutters: gaps that stay free and wide through neighbouring rows.
    std::vector<int> cuts;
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
    // does, one of the two gaps clearly wider than a space and than the spaces of its row (the
    // words of a heading and of the paragraph below it may line up by chance). A label holds a
    // letter: the dashes before the items of a list in a fixed-width face line up so too.
    const auto clearlyWide = [](const std::pair<int, int> &gap, const Row &of) {
        return widthOf(gap) * 3 >= of.band.height() * 2 && !colonsOwnSpace(of, gap)
            && !likeItsSpaces(of, gap);
    };
    for (size_t gap = 0; gap < row.gaps.size() && !whole; ++gap) {
        const int value = row.gaps[gap].second + 1;
        const int label = startBefore(row, gap);
        const bool lettered
            = std::any_of(row.marks.begin(), row.marks.end(), [&](const Mark &mark) {
                  return mark.box.left() >= label && mark.box.right() < row.gaps[gap].first
                      && mark.box.height() * 3 >= row.band.height();
              });
        // The rows near that line up, and those starting where this row's label does whose
        // words run on through the place of its value (a tree's rows, of which two may line up
        // by chance).
        int aligned = 0;
        int crossed = 0;
        for (const int step : {-1, 1}) {
            std::optional<size_t> other = next(index, step);
            for (int rowsAway = 0; other && rowsAway < columnRows && lettered;
                 ++rowsAway, other = next(*other, step)) {
                const Row &neighbour = rows[*other];
                bool lined = false;
                for (size_t theirs = 0; theirs < neighbour.gaps.size() && !lined; ++theirs)
                    lined = std::abs(neighbour.gaps[theirs].second + 1 - value) <= 1
                        && std::abs(startBefore(neighbour, theirs) - label) <= 2
                        && (clearlyWide(row.gaps[gap], row)
                            || clearlyWide(neighbour.gaps[theirs], neighbour));
                aligned += lined;
                crossed += !lined && std::abs(neighbour.marks.front().box.left() - label) <= 2
                    && neighbour.band.right() > value && !gapAt(neighbour, value - 1)
                    && !gapAt(neighbour, value);
            }
        }
        if (aligned > crossed)
            cuts.push_back((row.gaps[gap].first + row.gaps[gap].second) / 2);
    }
    if (!whole) {
        const std::vector<int> colours = colourCuts(row);
        cuts.insert(cuts.end(), colours.begin(), colours.end());
        const std::vector<int> names = iconNameCuts(rows, index, ink);
        cuts.insert(cuts.end(), names.begin(), names.end());
    }
    // Far apart, marks are no longer of one line (a window's title and its buttons, a label
    // and its value in a field of nearly the same colour).
    for (const auto &gap : row.gaps) {
        if (!whole && widthOf(gap) > farApart * height)
            cuts.push_back((gap.first + gap.second) / 2);
    }
    // A thin line down a gap parts its words (the borders of two tabs), and so do the edges of
    // two boxes where one ends and the next starts (two buttons side by side) and a field's edge
    // after its label; a box around a word of a sentence (a key's name) is of its sentence.
    for (const auto &gap : row.gaps) {
        if (whole)
            break;
        if (const std::optional<int> divider = Dividers::in(ink, row.band, gap)) {
            cuts.push_back(*divider);
            continue;
        }
        const Dividers::BoxEdges edges = Dividers::boxEdgesIn(ink, row.band, gap);
        if (edges.starting && edges.ending) {
            cuts.push_back((gap.first + gap.second) / 2);
        } else if (edges.fieldStart >= 0) {
            // A value in a field of its own is apart from its label, and from the words after
            // the field (a unit, the label of the next field).
            const std::optional<int> end = FieldValues::endOf(row, ink, edges.fieldStart);
            if (end) {
                cuts.push_back(edges.fieldStart);
                if (gapAt(row, *end))
                    cuts.push_back(*end);
            }
        }
    }
    // Boxes after the words, clearly apart from them (the buttons of a window's title bar),
    // are a line of their own, which holds no text.
    const auto boxesAfter = std::find_if(row.gaps.begin(), row.gaps.end(), [&row](const auto &gap) {
        return onlyBoxesAfter(row, gap.second);
    });
    if (boxesAfter != row.gaps.end())
        cuts.push_back((boxesAfter->first + boxesAfter->second) / 2);
    // A check box starts a line of its own: its label.
    for (const QRect &checkBox : row.checkBoxes)
        cuts.push_back(checkBox.left());
    return cuts;
}

} // namespace RowCuts
