#include "EdgeStrokes.h"

#include "DrawnPixels.h"
#include "InkThresholds.h"
#include "PixelPass.h"

#include <algorithm>
#include <cstdlib>

using namespace InkThresholds;

namespace {

// A letter's stroke runs at most this far (a tall letter's stem at a large size).
constexpr int strokeLength = 64;

using PixelPass::stopsAt;
using PixelPass::visitPixels;

// Where two areas meet: the pixels beside a pixel of another area, and the tiles of tileSize
// pixels square that hold such a pixel or lie beside one that does.
class AreasMeeting
{
public:
    static constexpr int tileSize = 8;

    AreasMeeting(const PixelBuffer<std::int32_t> &areas, int width, int height)
        : m_width(width)
        , m_height(height)
        , m_columns((width + tileSize - 1) / tileSize)
        , m_at(areas.size(), false)
        , m_tiles(size_t(m_columns) * size_t((height + tileSize - 1) / tileSize), false)
    {
        std::vector<bool> holding(m_tiles.size(), false);
        for (int y = 0; y < height; ++y) {
            const std::int32_t *row = areas.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const bool right = x + 1 < width && row[x + 1] != row[x];
                const bool below = y + 1 < height && row[x + width] != row[x];
                if (!right && !below)
                    continue;
                m_at[size_t(y) * size_t(width) + size_t(x)] = true;
                if (right)
                    m_at[size_t(y) * size_t(width) + size_t(x) + 1] = true;
                if (below)
                    m_at[size_t(y + 1) * size_t(width) + size_t(x)] = true;
                holding[tile(x, y)] = true;
            }
        }
        const int rows = int(m_tiles.size()) / m_columns;
        for (int ty = 0; ty < rows; ++ty) {
            for (int tx = 0; tx < m_columns; ++tx) {
                for (int ny = std::max(0, ty - 1); ny <= std::min(rows - 1, ty + 1); ++ny) {
                    for (int nx = std::max(0, tx - 1); nx <= std::min(m_columns - 1, tx + 1);
                         ++nx) {
                        if (holding[size_t(ny) * size_t(m_columns) + size_t(nx)])
                            m_tiles[size_t(ty) * size_t(m_columns) + size_t(tx)] = true;
                    }
                }
            }
        }
    }

    // Whether the tile of (x, y) may lie within reach of a meeting (reach at most tileSize).
    bool tileNear(int x, int y) const { return m_tiles[tile(x, y)]; }
    // Whether a pixel beside another area's lies within reach of (x, y), counted along rows and
    // columns.
    bool near(int x, int y, int reach) const
    {
        if (!tileNear(x, y))
            return false;
        for (int dy = -reach; dy <= reach; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= m_height)
                continue;
            const int across = reach - std::abs(dy);
            for (int nx = std::max(0, x - across); nx <= std::min(m_width - 1, x + across); ++nx) {
                if (m_at[size_t(ny) * size_t(m_width) + size_t(nx)])
                    return true;
            }
        }
        return false;
    }

private:
    size_t tile(int x, int y) const
    {
        return size_t(y / tileSize) * size_t(m_columns) + size_t(x / tileSize);
    }

    int m_width;
    int m_height;
    int m_columns;
    std::vector<bool> m_at;
    std::vector<bool> m_tiles;
};

} // namespace

namespace EdgeStrokes {

std::vector<bool> across(const QImage &rgb, std::vector<bool> &background,
                         PixelBuffer<std::int32_t> &areas, PixelBuffer<std::int32_t> &nearest,
                         const std::function<bool()> &stop)
{
    const int width = rgb.width();
    const int height = rgb.height();
    std::vector<bool> inside(background.size(), false);
    const DrawnPixels image(rgb);
    // Whether a pixel is of the background of the area of found, or of its colour and of no
    // background (a pocket of it too small to be found as background: between the strokes of a
    // W).
    const auto sameBackground = [&](int x, int y, std::int32_t found) {
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        return background[index]
            ? areas[index] == areas[size_t(found)]
            : PixelPass::colourDifference(image.at(x, y), image.at(found)) <= growTolerance;
    };
    // Going from (x, y) by (dx, dy), past the pixels of no background and those of skipped (the
    // stroke, counted in own): the first pixel of another area's background (or, once one side
    // is found, of that side's background), when within a stroke's width; -1 otherwise.
    const auto pastStroke
        = [&](int x, int y, int dx, int dy, std::int32_t skipped, std::int32_t side, int &own) {
              for (int step = 1; step <= strokeWidth; ++step) {
                  const int cx = x + step * dx;
                  const int cy = y + step * dy;
                  if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                      return -1;
                  const std::int32_t index = cy * width + cx;
                  if (side >= 0 && sameBackground(cx, cy, side))
                      return index;
                  if (!background[size_t(index)])
                      continue;
                  if (areas[size_t(index)] != skipped)
                      return side >= 0 ? -1 : index;
                  // A stroke is thin: none of its own pixels is flat.
                  if (image.isFlat(cx, cy))
                      return -1;
                  ++own;
              }
              return -1;
          };
    // Whether the background from index on by (dx, dy) is that of side for more than count
    // pixels.
    const auto runLonger = [&](std::int32_t index, int dx, int dy, int count, std::int32_t side) {
        const int x = index % width;
        const int y = index / width;
        for (int step = 1; step <= count; ++step) {
            const int cx = x + step * dx;
            const int cy = y + step * dy;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height || !sameBackground(cx, cy, side))
                return false;
        }
        return true;
    };
    // Whether the background of side lies within a stroke's width of (x, y) going by (dx, dy).
    const auto sideNear = [&](int x, int y, int dx, int dy, std::int32_t side) {
        for (int step = 1; step <= strokeWidth; ++step) {
            const int cx = x + step * dx;
            const int cy = y + step * dy;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                return false;
            if (sameBackground(cx, cy, side))
                return true;
        }
        return false;
    };
    // Whether the pixels of (x, y)'s colour with the background of side within a stroke's width
    // of them along (dx, dy) or back run on from it across that, both ways, for more than a
    // stroke's length (past a letter's descender reaching into the strip, the side beyond it).
    const auto longerThanStroke = [&](int x, int y, int dx, int dy, std::int32_t side) {
        const QRgb colour = image.at(x, y);
        int length = 1;
        for (const int sign : {1, -1}) {
            for (int step = 1; length <= strokeLength; ++step, ++length) {
                const int cx = x + sign * step * dy;
                const int cy = y + sign * step * dx;
                if (cx < 0 || cy < 0 || cx >= width || cy >= height
                    || PixelPass::colourDifference(image.at(cx, cy), colour) > growTolerance
                    || (!sideNear(cx, cy, dx, dy, side) && !sideNear(cx, cy, -dx, -dy, side)))
                    break;
            }
        }
        return length > strokeLength;
    };
    // The background on both sides of (x, y) along a row or a column, when of one area other than
    // skipped, each side's run of it longer than the stroke's own where a stroke is found (seed):
    // the one found first; -1 otherwise (between the strokes of a letter touching the edge, the
    // other area's pixels are the stroke's). A stroke once found goes on between narrower runs
    // (an h's stem beside its arch). A stroke crosses the other area's edge: a thin strip running
    // along it for longer than a stroke is the strip of background left between two bars of
    // one colour (a terminal's rows between its inverse status line and the light edge of its
    // window), not a stroke.
    const auto within = [&](int x, int y, std::int32_t skipped, bool seed) {
        const int axes[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &[dx, dy] : axes) {
            int own = skipped < 0 ? 0 : 1;
            const std::int32_t before = pastStroke(x, y, -dx, -dy, skipped, -1, own);
            if (before < 0)
                continue;
            const std::int32_t after = pastStroke(x, y, dx, dy, skipped, before, own);
            const int run = seed ? own : 0;
            if (after >= 0 && runLonger(before, -dx, -dy, run, before)
                && runLonger(after, dx, dy, run, before) && !longerThanStroke(x, y, dx, dy, before))
                return before;
        }
        return -1;
    };
    // Whether a pixel beside (x, y) is so.
    const auto anyBeside = [&](int x, int y, const auto &isSo) {
        const int beside[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto &[dx, dy] : beside) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height
                && isSo(size_t(ny) * size_t(width) + size_t(nx)))
                return true;
        }
        return false;
    };
    // Whether a background pixel meets another area's beside it, sharply.
    const auto meetsSharply = [&](std::int32_t index) {
        return anyBeside(index % width, index / width, [&](size_t other) {
            return background[other] && areas[other] != areas[size_t(index)];
        });
    };
    // Strokes are found only near where two areas meet, then followed as far as they reach (the
    // stem of an h all down the bar, not only its top by the edge).
    const AreasMeeting meeting(areas, width, height);
    std::vector<std::int32_t> queue;
    for (int pass = 0; pass < 2; ++pass) {
        // The pixels the pass looks at (seed: where a stroke is found), and the area a stroke's
        // pixels are of (none in the second pass).
        const auto stroke = [&](int x, int y, bool seed) -> std::optional<std::int32_t> {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (inside[index] || background[index] != (pass == 0))
                return std::nullopt;
            if (pass == 0) {
                const bool edgeOfOwn = anyBeside(x, y, [&](size_t other) {
                    return !background[other] || areas[other] != areas[index];
                });
                if (!edgeOfOwn || image.isFlat(x, y))
                    return std::nullopt;
            }
            if (seed && !meeting.near(x, y, edgeReach + 1))
                return std::nullopt;
            return pass == 0 ? areas[index] : -1;
        };
        const auto take = [&](std::int32_t index, std::int32_t other) {
            inside[size_t(index)] = true;
            background[size_t(index)] = false;
            nearest[size_t(index)] = other;
            areas[size_t(index)] = areas[size_t(other)];
            queue.push_back(index);
        };
        for (int y = 0; y < height; ++y) {
            if (stopsAt(y, stop))
                return inside;
            for (int x = 0; x < width; ++x) {
                if (!meeting.tileNear(x, y)) {
                    x += AreasMeeting::tileSize - 1 - x % AreasMeeting::tileSize;
                    continue;
                }
                const std::optional<std::int32_t> own = stroke(x, y, true);
                if (!own)
                    continue;
                const std::int32_t other = within(x, y, *own, true);
                if (other >= 0 && meetsSharply(other))
                    take(y * width + x, other);
            }
        }
        for (size_t next = 0; next < queue.size(); ++next) {
            const int x = queue[next] % width;
            const int y = queue[next] / width;
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::optional<std::int32_t> own = stroke(nx, ny, false);
                    if (!own)
                        continue;
                    const std::int32_t other = within(nx, ny, *own, false);
                    if (other >= 0)
                        take(ny * width + nx, other);
                }
            }
        }
    }
    return inside;
}

} // namespace EdgeStrokes
