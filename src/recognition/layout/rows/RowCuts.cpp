#include "RowCuts.h"

#include "Dividers.h"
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
    // does, one of the two gaps clearly wider than a space (the words of a heading and of
    // the paragraph below it may line up by chance). A label holds a letter: the dashes
    // before the items of a list in a fixed-width face line up so too.
    const auto clearlyWide = [](const std::pair<int, int> &gap, const Row &of) {
        return widthOf(gap) * 3 >= of.band.height() * 2 && !colonsOwnSpace(of, gap);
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
    if (!whole) {
        const std::vector<int> colours = colourCuts(row);
        cuts.insert(cuts.end(), colours.begin(), colours.end());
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
        if (const std::optional<int> divider = Dividers::in(ink, row.band, gap))
            cuts.push_back(*divider);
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
