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
        pieces.push_back({std::max(0, start - room), std::min(width, end + 1 + room)});
    };
    for (int x = 0; x < width; ++x) {
        if (!inked(x))
            continue;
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

} // namespace LinePieces
