#include "InkImage.h"

#include "Backgrounds.h"
#include "Colours.h"
#include "DrawnPixels.h"
#include "EdgeStrokes.h"
#include "Highlights.h"
#include "InkThresholds.h"
#include "PaleLetters.h"
#include "PixelPass.h"
#include "PixelSets.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

using namespace InkThresholds;

namespace {

// A mark with at least this share (in percent) of its ink lighter than its background and as
// much darker may be a letter with its shadow.
constexpr qint64 shadowShare = 5;

using PixelPass::stopsAt;

// The image opaque: transparent parts are laid on black when what is drawn on them is light
// (light text on a transparent background would vanish on white), on white otherwise.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel()) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // Rows packed one after another, so that a pixel is found by its index alone.
        return rgb.bytesPerLine() == qsizetype(rgb.width()) * 4 ? rgb : rgb.copy();
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    double weightedLightness = 0;
    double weight = 0;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            weightedLightness += double(qAlpha(row[x])) * qGray(row[x]);
            weight += qAlpha(row[x]);
        }
    }
    const int background = weight > 0 && weightedLightness / weight > 127.5 ? 0 : 255;
    QImage result(argb.size(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(row[x]);
            const auto mix = [&](int channel) {
                return (alpha * channel + (255 - alpha) * background + 127) / 255;
            };
            out[x] = qRgb(mix(qRed(row[x])), mix(qGreen(row[x])), mix(qBlue(row[x])));
        }
    }
    return result;
}

} // namespace

InkImage InkImage::of(const QImage &image, const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (image.isNull() || stop())
        return {};
    const QImage rgb = opaque(image);
    QImage ink(rgb.size(), QImage::Format_Grayscale8);
    if (rgb.isNull() || ink.isNull() || stop())
        return {};
    const int width = rgb.width();
    const int height = rgb.height();
    PixelBuffer<std::int32_t> pixels;
    std::unordered_map<std::int32_t, QRgb> plain;
    std::vector<bool> background = Backgrounds::of(rgb, pixels, plain, stop);
    if (stop())
        return {};
    // The background regions' numbers, for the areas of the pixels nearest to them.
    PixelBuffer<std::int32_t> areas(pixels.size(), -1);
    for (std::int32_t index = 0; index < std::int32_t(pixels.size()); ++index) {
        if (background[size_t(index)])
            areas[size_t(index)] = pixels[size_t(index)];
    }
    Backgrounds::nearest(background, width, height, pixels, stop);
    for (std::int32_t index = 0; index < std::int32_t(pixels.size()); ++index) {
        const std::int32_t near = pixels[size_t(index)];
        areas[size_t(index)] = near < 0 ? -1 : areas[size_t(near)];
    }
    const std::vector<bool> inside = EdgeStrokes::across(rgb, background, areas, pixels, stop);
    if (stop())
        return {};
    const QRgb fallback = Backgrounds::commonestColour(rgb);

    // Each pixel's distance from its background, for now in ink's bytes, and whether it is
    // lighter than its background.
    const DrawnPixels drawn(rgb);
    std::vector<bool> lighter(pixels.size(), false);
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t near = pixels[size_t(y) * size_t(width) + size_t(x)];
            const QRgb base = near < 0 ? fallback : drawn.at(near);
            out[x] = uchar(PixelPass::colourDifference(row[x], base));
            lighter[size_t(y) * size_t(width) + size_t(x)] = qGray(row[x]) > qGray(base);
        }
    }
    if (stop())
        return {};

    // Where two background areas meet (the edge of a panel, a selected row, a filled shape),
    // what lies between them in colour is their edge, not ink (but a letter reaching near it,
    // with its own background between it and the other area: the descenders of white letters
    // on a coloured bar, a row of the bar above the page; or a stroke reaching across it).
    const auto ownBackgroundBetween = [&](int x, int y, int toX, int toY, std::int32_t own) {
        const int stepX = toX > x ? 1 : toX < x ? -1 : 0;
        const int stepY = toY > y ? 1 : toY < y ? -1 : 0;
        for (int cx = x + stepX, cy = y + stepY; cx != toX || cy != toY;) {
            const size_t between = size_t(cy) * size_t(width) + size_t(cx);
            if (background[between] && areas[between] == own)
                return true;
            if (cx != toX)
                cx += stepX;
            if (cy != toY)
                cy += stepY;
        }
        return false;
    };
    const auto colourOf
        = [&drawn](std::int32_t index) { return index < 0 ? QRgb(0) : drawn.at(index); };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        uchar *row = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (background[index] || row[x] == 0 || inside[index])
                continue;
            const std::int32_t own = areas[index];
            bool edge = false;
            for (int ny = std::max(0, y - edgeReach);
                 ny <= std::min(height - 1, y + edgeReach) && !edge; ++ny) {
                for (int nx = std::max(0, x - edgeReach); nx <= std::min(width - 1, x + edgeReach);
                     ++nx) {
                    const size_t other = size_t(ny) * size_t(width) + size_t(nx);
                    if (background[other] && areas[other] != own
                        && !ownBackgroundBetween(x, y, nx, ny, own)
                        && Colours::between(reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x],
                                            colourOf(pixels[index]),
                                            colourOf(std::int32_t(other)))) {
                        edge = true;
                        break;
                    }
                }
            }
            if (edge)
                row[x] = 0;
        }
    }
    if (stop())
        return {};

    // The marks: 8-connected pixels standing out from their background, each with its peak.
    PixelSets marks(pixels);
    // A pixel of ink, as the passes below read and change it.
    uchar *const inkBits = ink.bits();
    const qsizetype inkStride = ink.bytesPerLine();
    const auto inkAt
        = [inkBits, inkStride](int x, int y) -> uchar & { return inkBits[y * inkStride + x]; };
    // Calls visit(x, y, index) for every pixel of a mark, row by row; false when stopped.
    const auto eachMarkPixel = [&](const auto &visit) {
        for (int y = 0; y < height; ++y) {
            if (stopsAt(y, stop))
                return false;
            for (int x = 0; x < width; ++x) {
                const std::int32_t index = y * width + x;
                if (pixels[size_t(index)] >= 0)
                    visit(x, y, index);
            }
        }
        return true;
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)]
                = inkAt(x, y) >= markLevel ? y * width + x : -1;
    }
    const bool joined = eachMarkPixel([&](int x, int y, std::int32_t index) {
        const int next[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const auto &[dx, dy] : next) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && nx < width && ny < height
                && pixels[size_t(ny) * size_t(width) + size_t(nx)] >= 0)
                marks.join(index, ny * width + nx);
        }
    });
    if (!joined || stop())
        return {};
    marks.flatten();
    // A mark both lighter and darker than its background (a letter and its shadow) is the side
    // with the more ink, when the other lies along it (the shadow, a pixel off the letter, blurs
    // it; a picture's outline and its inside are not one of them).
    struct Sides
    {
        qint64 light = 0;
        qint64 dark = 0;
        // The pixels of the side with less ink, and those of them beside the other side.
        qint64 fewer = 0;
        qint64 beside = 0;
    };
    std::unordered_map<std::int32_t, Sides> sides;
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            Sides &mark = sides[marks.find(index)];
            (lighter[size_t(index)] ? mark.light : mark.dark) += inkAt(x, y);
        }))
        return {};
    // The side of the mark to take out: lighter (true) or darker (false); none.
    const auto shadowSide = [&sides](std::int32_t mark) -> std::optional<bool> {
        const Sides &found = sides.at(mark);
        if (std::min(found.light, found.dark) * 100 < shadowShare * (found.light + found.dark))
            return std::nullopt;
        return found.light < found.dark;
    };
    const auto besideOther = [&](int x, int y, bool side) {
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const size_t other = size_t(ny) * size_t(width) + size_t(nx);
                if (pixels[other] >= 0 && lighter[other] != side)
                    return true;
            }
        }
        return false;
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
                const std::int32_t mark = marks.find(index);
                const std::optional<bool> side = shadowSide(mark);
                if (!side || *side != lighter[size_t(index)])
                    return;
                Sides &found = sides.at(mark);
                if (pass == 0) {
                    ++found.fewer;
                    found.beside += besideOther(x, y, *side) ? 1 : 0;
                } else if (found.beside * 10 >= found.fewer * 9) {
                    inkAt(x, y) = 0;
                }
            }))
            return {};
    }
    PixelBuffer<uchar> peaks(pixels.size(), 0);
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            uchar &peak = peaks[size_t(marks.find(index))];
            peak = std::max(peak, inkAt(x, y));
        }))
        return {};
    // A faint mark is measured against the colour of its plain background region rather than
    // against the pixel of it nearest to it, which may be tinted by its own smoothed edge (the
    // comma of pale print stands out from the pale fringe of the digit beside it by less than
    // from the page).
    std::unordered_map<std::int32_t, int> faintPeaks;
    // Where on each row those faint marks lie: from the first to the last (none when past it).
    std::vector<std::pair<int, int>> faintRows(size_t(height), {width, -1});
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            const std::int32_t mark = marks.find(index);
            if (peaks[size_t(mark)] >= inkContrast)
                return;
            const auto found = plain.find(areas[size_t(index)]);
            if (found == plain.end())
                return;
            const int measured = PixelPass::colourDifference(drawn.at(x, y), found->second);
            uchar &value = inkAt(x, y);
            value = uchar(std::max<int>(value, std::min(measured, 255)));
            faintRows[size_t(y)].first = std::min(faintRows[size_t(y)].first, x);
            faintRows[size_t(y)].second = std::max(faintRows[size_t(y)].second, x);
            int &peak = faintPeaks[mark];
            peak = std::max(peak, int(value));
        }))
        return {};
    for (const auto &[mark, peak] : faintPeaks)
        peaks[size_t(mark)] = uchar(std::max<int>(peaks[size_t(mark)], peak));
    if (!PaleLetters::joinFaintEdges(drawn, background, areas, plain, faintRows, ink, marks, pixels,
                                     peaks, stop))
        return {};
    // A mark drawn in two clearly different hues (red and blue) is a picture, an icon: text is
    // drawn in one colour, blended into its background (and maybe a grey shadow) at its edges.
    // The same pass bounds the marks that may be pale letters and counts their pixels.
    std::unordered_map<std::int32_t, Colours::HueCounts> hues;
    struct PaleExtent
    {
        QRect box;
        qint64 pixels = 0;
    };
    std::unordered_map<std::int32_t, PaleExtent> paleBounds;
    if (!eachMarkPixel([&](int x, int y, std::int32_t index) {
            const std::int32_t mark = marks.find(index);
            const int peak = peaks[size_t(mark)];
            const int hue
                = Colours::vividHue(reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x]);
            if (hue >= 0 && inkAt(x, y) * 2 >= peak)
                hues[mark].add(hue);
            if (peak >= faintContrast && peak < 2 * inkContrast) {
                PaleExtent &extent = paleBounds[mark];
                extent.box |= QRect(x, y, 1, 1);
                ++extent.pixels;
            }
        }))
        return {};
    for (const auto &[mark, counts] : hues) {
        if (counts.twoHues())
            peaks[size_t(mark)] = 0;
    }
    std::vector<PaleMark> pale;
    for (const auto &[mark, extent] : paleBounds) {
        const QRect &box = extent.box;
        // A pale block wider and taller than a stroke, filled nine tenths at least, is a greyed
        // icon or a swatch, never a letter, though it stands beside them.
        const bool solid = box.width() > strokeWidth && box.height() > strokeWidth
            && extent.pixels * 10 >= qint64(box.width()) * box.height() * 9;
        if (peaks[size_t(mark)] >= faintContrast && box.height() <= paleLetterHeight
            && box.width() <= 4 * paleLetterHeight && !solid)
            pale.push_back({mark, box, peaks[size_t(mark)]});
    }
    const std::unordered_map<std::int32_t, int> paleInkMarks = PaleLetters::of(std::move(pale));
    // Ink at full strength from four fifths of its mark's peak; marks that never stand out
    // clearly, and the faint fringes around marks, stay (almost) white.
    // The letters of a line of low contrast (no mark of it stands out inkContrast) are measured
    // against the line's peak instead, and so are the pixels around them darker than their plain
    // page, as if the line were drawn in full contrast: each of its marks scaled to full black on
    // its own, and its smoothed edges, under markLevel or taken into the page, left white, made
    // its strokes thin, hard and alike, and the engine read such a line worse than the same text
    // in black, or not at all.
    std::vector<std::pair<std::int32_t, uchar>> lowLineEdges;
    const auto addLowLineEdges = [&](int x, int y, int linePeak) {
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const std::int32_t other = ny * width + nx;
                if (pixels[size_t(other)] >= 0)
                    continue;
                const auto page = plain.find(areas[size_t(other)]);
                if (page == plain.end())
                    continue;
                const QRgb colour = drawn.at(nx, ny);
                if (qGray(colour) >= qGray(page->second))
                    continue;
                const int measured = PixelPass::colourDifference(colour, page->second);
                lowLineEdges.emplace_back(other,
                                          uchar(255 - std::min(255, measured * 255 / linePeak)));
            }
        }
    };
    for (int y = 0; y < height; ++y) {
        if (stopsAt(y, stop))
            return {};
        uchar *row = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t index = y * width + x;
            const int distance = row[x];
            if (pixels[size_t(index)] < 0) {
                row[x] = uchar(255 - std::min(255, distance * 2));
                continue;
            }
            const std::int32_t mark = marks.find(index);
            const int peak = peaks[size_t(mark)];
            const auto letter = paleInkMarks.find(mark);
            if (peak < inkContrast && letter == paleInkMarks.end()) {
                row[x] = 255;
                continue;
            }
            const bool lowLine = letter != paleInkMarks.end() && letter->second < inkContrast;
            row[x] = uchar(255 - std::min(255, distance * 255 / (lowLine ? letter->second : peak)));
            if (lowLine)
                addLowLineEdges(x, y, letter->second);
        }
    }
    for (const auto &[index, level] : lowLineEdges) {
        uchar &pixel = inkAt(index % width, index / width);
        pixel = std::min(pixel, level);
    }
    if (!Highlights::inkSelectedText(ink, drawn, pixels, stop))
        return {};
    InkImage result;
    result.m_pixels = std::move(ink);
    result.m_colours = rgb;
    result.m_areas = std::move(areas);
    return result;
}
