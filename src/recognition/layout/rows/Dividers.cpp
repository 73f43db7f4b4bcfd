#include "Dividers.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A line parting two words differs this much in a channel from the background around it, which
// lies this many pixels either side of it; pixels closer than the third are of one colour.
constexpr int dividerContrast = 16;
constexpr int dividerReach = 3;
constexpr int sameColour = 8;
// A column of a line or a background shades by less than this many times the second from its
// colour at the row's middle.
constexpr int gradientSpread = 3;

} // namespace

namespace Dividers {

std::optional<int> in(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap)
{
    const int middle = band.center().y();
    const QRgb background = ink.colourAt(gap.first + 1, middle);
    // A column of one colour, or (spread above 1) of one shading slowly from it (a header drawn
    // with a gradient from its top to its bottom): each pixel close to the one above it.
    const auto columnOf = [&](int x, QRgb colour, int reach, int spread) {
        const int top = std::max(band.top() - reach, 0);
        const int bottom = std::min(band.bottom() + reach, ink.pixels().height() - 1);
        for (int y = top; y <= bottom; ++y) {
            if (PixelPass::colourDifference(ink.colourAt(x, y), colour) >= spread * sameColour
                || (y > top
                    && PixelPass::colourDifference(ink.colourAt(x, y), ink.colourAt(x, y - 1))
                        >= sameColour))
                return false;
        }
        return true;
    };
    // Whether a column shades from its top to its bottom.
    const auto shades = [&](int x, int reach) {
        const int top = std::max(band.top() - reach, 0);
        const int bottom = std::min(band.bottom() + reach, ink.pixels().height() - 1);
        return PixelPass::colourDifference(ink.colourAt(x, top), ink.colourAt(x, bottom))
            >= sameColour;
    };
    // The line stands out from the background before it all along.
    const auto standsOut = [&](int x, int before, int reach) {
        const int top = std::max(band.top() - reach, 0);
        const int bottom = std::min(band.bottom() + reach, ink.pixels().height() - 1);
        for (int y = top; y <= bottom; ++y) {
            if (PixelPass::colourDifference(ink.colourAt(x, y), ink.colourAt(before, y))
                < dividerContrast)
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
    for (int x = gap.first + 2; x <= gap.second - 2; ++x) {
        // The backgrounds either side of the line, clear of the smoothed edges of the words
        // either side of the gap (a column's title may start two pixels after its border).
        const int before = std::max(x - dividerReach, gap.first + 1);
        const int after = std::min(x + dividerReach, gap.second - 1);
        const QRgb line = ink.colourAt(x, middle);
        const QRgb beyond = ink.colourAt(after, middle);
        const bool same = PixelPass::colourDifference(beyond, background) < sameColour;
        const QRgb right = same ? background : beyond;
        const int reach = same ? 1 : std::max(1, band.height() / 2);
        if (PixelPass::colourDifference(line, background) >= dividerContrast
            && PixelPass::colourDifference(line, right) >= dividerContrast
            && PixelPass::colourDifference(right, background) < dividerContrast
            && standsOut(x, before, reach) && thin(x, line)) {
            // A line and its backgrounds of one colour each, or a line across a bar shaded on
            // both its sides (where a flat window's edge beside a shaded button is no line).
            const auto columns = [&](int spread) {
                return columnOf(x, line, reach, spread)
                    && columnOf(before, background, reach, spread)
                    && columnOf(after, right, reach, spread);
            };
            // Backgrounds nearer the line than dividerReach (on its own smoothed edges, or a
            // letter's) are taken only across a shaded bar: beside a widget's frame they made
            // lines of its edges, and a form's label and value one row of a table.
            const bool shaded = shades(before, reach) && shades(after, reach);
            const bool clear = x - before >= dividerReach && after - x >= dividerReach;
            if ((clear && columns(1)) || (shaded && columns(gradientSpread)))
                return x;
        }
    }
    return std::nullopt;
}

BoxEdges boxEdgesIn(const InkImage &ink, const QRect &band, const std::pair<int, int> &gap)
{
    const int middle = band.center().y();
    const int top = band.top() - band.height();
    const int bottom = band.bottom() + band.height();
    if (top < 0 || bottom >= ink.pixels().height())
        return {};
    const auto differ = [&](int x, int y, int otherX, int otherY, int level) {
        return PixelPass::colourDifference(ink.colourAt(x, y), ink.colourAt(otherX, otherY))
            >= level;
    };
    // An edge at x with the background at x + side * 2, reaching margin pixels past the text
    // above and below it.
    const auto edgeAt = [&](int x, int side, int margin) {
        const int beside = x + side * 2;
        for (int y = band.top() - margin; y <= band.bottom() + margin; ++y) {
            if (!differ(x, y, x - 2, y, dividerContrast) || !differ(x, y, x + 2, y, dividerContrast)
                || differ(beside, y, beside, middle, sameColour)
                || differ(x, y, x, middle, dividerContrast))
                return false;
        }
        const auto endsIn = [&](int from, int to) {
            for (int y = from; y <= to; ++y) {
                if (differ(x, y, x, middle, dividerContrast)
                    && !differ(x, y, beside, middle, sameColour))
                    return true;
            }
            return false;
        };
        return endsIn(top, band.top() - 2) && endsIn(band.bottom() + 2, bottom);
    };
    BoxEdges edges;
    for (int x = gap.first + 3; x <= gap.second - 3; ++x) {
        edges.starting = edges.starting || edgeAt(x, -1, 1);
        edges.ending = edges.ending || edgeAt(x, 1, 1);
    }
    for (int x = gap.first + 3; x <= gap.second - 2 && edges.fieldStart < 0; ++x) {
        if (edgeAt(x, -1, 0))
            edges.fieldStart = x;
    }
    return edges;
}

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

} // namespace Dividers
