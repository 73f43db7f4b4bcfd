#include "Lines.h"

#include "IconsAndCursors.h"
#include "RowCuts.h"
#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/layout/marks/UsualHeights.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

// Whether a lone mark has a digit's shape and height where the usual letters are usual high: as
// tall as the capitals of a font whose Chinese characters are that high (two thirds of it, where
// Latin letters' capitals are as tall as its digits), upright, narrower than high but no bar, and
// drawn in strokes (neither a filled icon nor a box's frame).
bool isDigit(const Mark &mark, int usual)
{
    const int width = mark.box.width();
    const int height = mark.box.height();
    const qint64 area = qint64(width) * height;
    return !mark.outline && height * 3 >= usual * 2 && height <= usual && width * 3 >= height
        && width * 5 <= height * 4 && qint64(mark.pixels) * 5 >= area
        && qint64(mark.pixels) * 10 <= area * 7;
}

} // namespace

namespace Lines {

void cut(std::vector<Row> &rows, const std::vector<bool> &tableRow,
         const std::unordered_map<std::int32_t, bool> &monospaced, const InkImage &ink,
         const PixelBuffer<std::int32_t> &labels, const UsualHeights &usual, int usualRow,
         QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
         std::vector<std::int32_t> &noLetters)
{
    using Line = TextLayout::Line;
    const int width = ink.pixels().width();
    // Whether each line is a lone bar a pixel or two wide.
    std::vector<bool> loneBars;
    // The lone marks of a digit's shape too low for letters of their rows.
    struct Digit
    {
        QRect box;
        std::int32_t number;
        std::int32_t area;
    };
    std::vector<Digit> digits;
    for (size_t index = 0; index < rows.size(); ++index) {
        Row &row = rows[index];
        const bool terminal = monospaced.at(row.area);
        // A row of a table keeps its cells together, as a terminal's row does.
        const bool whole = terminal || tableRow[index];
        std::vector<int> cuts = RowCuts::of(rows, index, ink, whole);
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
                || !IconsAndCursors::isRingIcon(part, [&](int x, int y) {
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
        // smaller than a letter of a usual row (a tick of a clock, a bullet), but for a digit
        // after a line on its height (below).
        QRect box;
        int tallest = 0;
        const Mark *first = nullptr;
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
            const int areaUsual = usual.in(row.area);
            const int usualLetter = std::min(usualRow, areaUsual);
            if (!terminal && numbers.size() == 1 && tallest * 2 >= areaUsual
                && tallest * 10 < usualLetter * 8 && isDigit(*first, usualLetter)) {
                digits.push_back({box, numbers.front(), row.area});
            } else if ((tallest * 2 >= areaUsual || (terminal && numbers.size() > 1))
                       && (numbers.size() > 1 || tallest * 10 >= usualLetter * 8) && !onlyBoxes()) {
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
            first = nullptr;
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
            if (!first)
                first = &mark;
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
    // A lone digit after a line on its height is a value beside its label (a quantity in a
    // form's spin box, in a field of its own), where a speck or an icon stands alone.
    for (const Digit &digit : digits) {
        const bool value = std::any_of(lines.begin(), lines.end(), [&](const Line &line) {
            return line.box.right() < digit.box.left()
                && 2 * sharedHeight(line.box, digit.box) >= digit.box.height();
        });
        if (!value) {
            noLetters.push_back(digit.number);
            continue;
        }
        lines.append({digit.box, digit.box.height(), false, digit.area});
        lineMarks.push_back({digit.number});
        loneBars.push_back(false);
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
}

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

} // namespace Lines
