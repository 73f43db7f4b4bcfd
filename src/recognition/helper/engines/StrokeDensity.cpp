/*
 * Finds a box's darkest and lightest pixels, then takes ink as what is darker than their midpoint.
 * It counts the ink runs down each column, slides a window across the columns, and returns the
 * highest ratio of strokes to inked columns among windows that are at least half inked.
 */
#include "StrokeDensity.h"

#include <algorithm>
#include <vector>

namespace {

// The least difference between a box's darkest and lightest pixels that holds ink.
constexpr int leastContrast = 40;

} // namespace

namespace StrokeDensity {

double densest(const unsigned char *image, std::size_t width, int left, int top, int right,
               int bottom, int window)
{
    if (right <= left || bottom <= top || window < 1)
        return 0;
    const auto at = [&](int x, int y) { return image[std::size_t(y) * width + std::size_t(x)]; };
    int darkest = 255;
    int lightest = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            darkest = std::min<int>(darkest, at(x, y));
            lightest = std::max<int>(lightest, at(x, y));
        }
    }
    if (lightest - darkest < leastContrast)
        return 0;
    // Darkest 20 and lightest 220 give a level of 120.
    const int level = (darkest + lightest) / 2;
    // The strokes each column crosses: the runs of ink down it.
    std::vector<int> crossed(std::size_t(right - left), 0);
    for (int x = left; x < right; ++x) {
        bool inInk = false;
        for (int y = top; y < bottom; ++y) {
            const bool ink = at(x, y) < level;
            // Counts only where a run begins: ink, ink, background, ink down a column counts 2.
            crossed[std::size_t(x - left)] += ink && !inInk ? 1 : 0;
            inInk = ink;
        }
    }
    double most = 0;
    int strokes = 0;
    int inked = 0;
    // A box narrower than the window is measured as one span of its full width.
    const int span = std::min(window, right - left);
    for (int x = 0; x < int(crossed.size()); ++x) {
        strokes += crossed[std::size_t(x)];
        inked += crossed[std::size_t(x)] > 0 ? 1 : 0;
        if (x >= span) {
            strokes -= crossed[std::size_t(x - span)];
            inked -= crossed[std::size_t(x - span)] > 0 ? 1 : 0;
        }
        // With a span of 4, 2 inked columns and 6 strokes give 3.0, while 1 inked column fails the
        // half-inked test.
        if (x + 1 >= span && 2 * inked >= span)
            most = std::max(most, double(strokes) / double(inked));
    }
    return most;
}

} // namespace StrokeDensity
