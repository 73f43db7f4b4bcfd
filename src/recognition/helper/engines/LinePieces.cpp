/*
 * Scans a grey crop for ink darker than inkLevel, reading it by row stride without writing it.
 * of() splits the crop into column ranges at blank gaps wider than its height. textRows() trims a
 * thin, distant band of ink from the top or bottom edge.
 */
#include "LinePieces.h"

#include <algorithm>

namespace {

// A pixel darker than this is ink (the letters come dark on a light background).
constexpr unsigned char inkLevel = 192;

} // namespace

namespace LinePieces {

std::vector<Piece> of(const unsigned char *pixels, int width, int height, std::size_t stride,
                      int room)
{
    const auto inked = [&](int x) {
        for (int y = 0; y < height; ++y) {
            if (pixels[std::size_t(y) * stride + std::size_t(x)] < inkLevel)
                return true;
        }
        return false;
    };
    std::vector<Piece> pieces;
    int start = -1; // the first inked column of the piece being found
    int end = -1; // its last inked column so far
    const auto finish = [&] {
        // room widens each side within the crop; end + 1 makes right exclusive.
        pieces.push_back({std::max(0, start - room), std::min(width, end + 1 + room)});
    };
    for (int x = 0; x < width; ++x) {
        if (!inked(x))
            continue;
        // The gap runs from end + 1 to x - 1: with height 10 and ink ending at column 20, ink at
        // 31 stays in the piece and ink at 32 starts a new one.
        if (start >= 0 && x - end - 1 > height) {
            finish();
            start = -1;
        }
        if (start < 0)
            start = x;
        end = x;
    }
    if (start >= 0)
        finish();
    return pieces;
}

std::pair<int, int> textRows(const unsigned char *pixels, int width, int height, std::size_t stride,
                             int textHeight)
{
    std::vector<bool> inked(std::size_t(height), false);
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = pixels + std::size_t(y) * stride;
        inked[std::size_t(y)]
            = std::any_of(row, row + width, [](unsigned char grey) { return grey < inkLevel; });
    }
    // The bands of inked rows, top to bottom.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < height; ++y) {
        if (!inked[std::size_t(y)])
            continue;
        if (bands.empty() || bands.back().second < y)
            bands.emplace_back(y, y + 1);
        else
            bands.back().second = y + 1;
    }
    const auto stray = [&](const std::pair<int, int> &band, const std::pair<int, int> &next) {
        // Taking the larger of both orders gives the gap whichever side the band lies on.
        const int gap = std::max(next.first - band.second, band.first - next.second);
        return 5 * (band.second - band.first) <= textHeight && 3 * gap >= textHeight;
    };
    int top = 0;
    int bottom = height;
    // With textHeight 15, a first band at rows 0 to 2 and the next from row 8: 5 * 2 <= 15 and 3 *
    // 6 >= 15, so top is 5.
    if (bands.size() >= 2 && stray(bands.front(), bands[1]))
        top = (bands.front().second + bands[1].first) / 2;
    if (bands.size() >= 2 && stray(bands.back(), bands[bands.size() - 2]))
        bottom = (bands[bands.size() - 2].second + bands.back().first + 1) / 2;
    // When the two cuts cross, the whole crop is kept.
    return top < bottom ? std::pair(top, bottom) : std::pair(0, height);
}

} // namespace LinePieces
