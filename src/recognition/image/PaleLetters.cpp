#include "PaleLetters.h"

#include "InkThresholds.h"
#include "PixelPass.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_set>

using namespace InkThresholds;

namespace {

// Pale text stands out less: a mark at least the first far from its background is a pale letter
// beside one at least the second far (PaleLetters::of).
constexpr int paleContrast = 32;
constexpr int paleInk = 40;

using PixelPass::stopsAt;

} // namespace

namespace PaleLetters {

std::unordered_map<std::int32_t, int> of(std::vector<PaleMark> marks)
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

bool joinFaintEdges(const DrawnPixels &drawn, const std::vector<bool> &background,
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

} // namespace PaleLetters
