#include "LetterShapes.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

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

// Dotted lines, across or down (a focus rectangle around a selected row, a dotted rule): at least
// this many specks of a pixel or two in a line, each at most the second figure from the next;
// down, at most the third (the grip of the handle between two panes; no text sets dots one
// under another so far down); across, reaching at least half again as far as the letters are
// high (the four dots under 照 or 点 reach about as far as the character is wide).
constexpr size_t dottedRun = 4;
constexpr int dotStep = 3;
constexpr int dotStepDown = 6;

// The marks of the dotted lines among marks, whose letters are usual high.
std::vector<std::int32_t> dottedLines(const std::vector<Mark> &marks, int usual)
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
        const int step = lines == &down ? dotStepDown : dotStep;
        for (auto &[place, dots] : *lines) {
            std::sort(dots.begin(), dots.end());
            for (size_t start = 0; start < dots.size();) {
                size_t end = start + 1;
                while (end < dots.size() && dots[end].first - dots[end - 1].first <= step)
                    ++end;
                const int reach = dots[end - 1].first - dots[start].first + 2;
                if (end - start >= dottedRun && (lines == &down || 2 * reach >= 3 * usual)) {
                    for (size_t i = start; i < end; ++i)
                        dotted.push_back(dots[i].second);
                }
                start = end;
            }
        }
    }
    return dotted;
}

} // namespace

namespace LetterShapes {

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

void takeOutNonLetters(std::vector<Mark> &marks, int usual, std::vector<std::int32_t> &noLetters)
{
    // A dotted line is no ink: it hides no text (a focus rectangle around a selected row).
    const std::vector<std::int32_t> dotted = dottedLines(marks, usual);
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
}

} // namespace LetterShapes
