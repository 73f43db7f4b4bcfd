#include "Windows.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/PixelPass.h"
#include "recognition/image/PixelSets.h"

#include <algorithm>
#include <vector>

namespace {

// A window, dialog or panel holds at least this many usual rows of text in height and width.
constexpr int blockRows = 4;
// Background areas this close in colour are of one background (a window's, parted by a selected
// row across it); two backgrounds a little apart are not (a terminal on a dark desktop).
constexpr int backgroundTolerance = 2;

// The parts of a grid made of the points of one group each (-1 for none), joined with their
// four neighbours of the same group; parts becomes the part of each point (-1 for none). The
// parts of at least minimum points in height and width are large: they are true in the result,
// and largeBounds holds their bounds.
std::vector<bool> partsOf(const PixelBuffer<std::int32_t> &groups, int width,
                          PixelBuffer<std::int32_t> &parts, int minimum,
                          std::unordered_map<std::int32_t, QRect> &largeBounds)
{
    parts.assign(groups.size(), -1);
    for (size_t index = 0; index < groups.size(); ++index) {
        if (groups[index] >= 0)
            parts[index] = std::int32_t(index);
    }
    PixelSets sets(parts);
    for (std::int32_t index = 0; index < std::int32_t(groups.size()); ++index) {
        if (groups[size_t(index)] < 0)
            continue;
        const bool rowGoesOn = (index + 1) % width != 0;
        for (const std::int32_t other : {rowGoesOn ? index + 1 : -1, index + width}) {
            if (other < 0 || size_t(other) >= groups.size()
                || groups[size_t(other)] != groups[size_t(index)])
                continue;
            sets.join(index, other);
        }
    }
    // The bounds of each part, run by run of one part along each row.
    std::unordered_map<std::int32_t, QRect> bounds;
    const int height = int(groups.size() / size_t(width));
    for (int y = 0; y < height; ++y) {
        std::int32_t *row = parts.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            if (row[x] < 0) {
                ++x;
                continue;
            }
            const std::int32_t part = parts[size_t(row[x])];
            const int start = x;
            while (x < width && row[x] >= 0 && parts[size_t(row[x])] == part)
                row[x++] = part;
            QRect &box = bounds[part];
            box |= QRect(start, y, x - start, 1);
        }
    }
    std::vector<bool> large(parts.size(), false);
    for (const auto &[part, box] : bounds) {
        large[size_t(part)] = box.width() >= minimum && box.height() >= minimum;
        if (large[size_t(part)])
            largeBounds[part] = box;
    }
    return large;
}

} // namespace

namespace Windows {

std::unordered_map<std::int32_t, Enclosing> around(const InkImage &ink, int usualRow,
                                                   const std::function<bool()> &stop)
{
    // Every other pixel across and down is enough to find regions that large.
    const int width = (ink.pixels().width() + 1) / 2;
    const int height = (ink.pixels().height() + 1) / 2;
    const auto areaAt = [&ink](int x, int y) { return ink.areaAt(2 * x, 2 * y); };
    // An area's number is one of its flat pixels: its colour is the area's.
    const int fullWidth = ink.pixels().width();
    const auto colourOf = [&ink, fullWidth](std::int32_t area) {
        return ink.colourAt(area % fullWidth, area / fullWidth);
    };
    const auto sameColour
        = [](QRgb a, QRgb b) { return PixelPass::colourDifference(a, b) <= backgroundTolerance; };
    std::unordered_map<std::int32_t, int> alongEdges;
    for (int x = 0; x < width; ++x) {
        ++alongEdges[areaAt(x, 0)];
        ++alongEdges[areaAt(x, height - 1)];
    }
    for (int y = 0; y < height; ++y) {
        ++alongEdges[areaAt(0, y)];
        ++alongEdges[areaAt(width - 1, y)];
    }
    const std::int32_t outer
        = std::max_element(alongEdges.begin(), alongEdges.end(), [](const auto &a, const auto &b) {
              return a.second < b.second;
          })->first;
    if (outer < 0 || stop())
        return {};
    // The outer background is every area of its colour (the desktop between two windows).
    const QRgb outerColour = colourOf(outer);
    const int minimum = blockRows * usualRow / 2;
    PixelBuffer<std::int32_t> groups(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            groups[size_t(y) * size_t(width) + size_t(x)]
                = sameColour(colourOf(areaAt(x, y)), outerColour) ? -1 : 0;
    }
    PixelBuffer<std::int32_t> windows;
    std::unordered_map<std::int32_t, QRect> windowBounds;
    const std::vector<bool> largeWindow = partsOf(groups, width, windows, minimum, windowBounds);
    if (stop())
        return {};
    // Each window's own background: the colour of the area along most of its edges.
    std::unordered_map<std::int32_t, std::unordered_map<std::int32_t, int>> areasOfWindow;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const std::int32_t window = windows[index];
            if (window < 0 || !largeWindow[size_t(window)])
                continue;
            const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height
                || windows[index - 1] != window || windows[index + 1] != window
                || windows[index - size_t(width)] != window
                || windows[index + size_t(width)] != window;
            if (edge)
                ++areasOfWindow[window][areaAt(x, y)];
        }
    }
    std::unordered_map<std::int32_t, QRgb> ownColour;
    for (const auto &[window, counts] : areasOfWindow)
        ownColour[window] = colourOf(
            std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                return a.second < b.second;
            })->first);
    std::int32_t lastWindow = -1;
    QRgb lastOwnColour = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const std::int32_t window = windows[index];
            groups[index] = -1;
            if (window < 0 || !largeWindow[size_t(window)])
                continue;
            if (window != lastWindow) {
                lastWindow = window;
                lastOwnColour = ownColour.at(window);
            }
            if (!sameColour(colourOf(areaAt(x, y)), lastOwnColour))
                groups[index] = window;
        }
    }
    PixelBuffer<std::int32_t> panels;
    std::unordered_map<std::int32_t, QRect> panelBounds;
    const std::vector<bool> largePanel = partsOf(groups, width, panels, minimum, panelBounds);
    if (stop())
        return {};
    // An area's number is one of its pixels.
    std::unordered_map<std::int32_t, Enclosing> enclosing;
    std::int32_t previous = -1;
    for (size_t index = 0; index < windows.size(); ++index) {
        const std::int32_t area = areaAt(int(index % size_t(width)), int(index / size_t(width)));
        if (area < 0 || area == previous || enclosing.contains(area))
            continue;
        previous = area;
        Enclosing &found = enclosing[area];
        const auto inPixels = [](const QRect &box) {
            return QRect(2 * box.left(), 2 * box.top(), 2 * box.width(), 2 * box.height());
        };
        if (windows[index] >= 0 && largeWindow[size_t(windows[index])]) {
            found.window = windows[index];
            found.windowBox = inPixels(windowBounds.at(found.window));
        }
        if (panels[index] >= 0 && largePanel[size_t(panels[index])]) {
            found.panel = panels[index];
            found.panelBox = inPixels(panelBounds.at(found.panel));
        }
    }
    return enclosing;
}

std::pair<std::int32_t, std::int32_t>
of(const std::unordered_map<std::int32_t, Enclosing> &enclosing, std::int32_t area)
{
    const auto found = enclosing.find(area);
    return found == enclosing.end() ? std::pair(-1, -1)
                                    : std::pair(found->second.window, found->second.panel);
}

} // namespace Windows
