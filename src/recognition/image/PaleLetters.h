#pragma once

#include "DrawnPixels.h"
#include "PixelBuffer.h"
#include "PixelSets.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// A mark that may be a pale letter: its bounds and how far its strongest pixel lies from its
// background.
struct PaleMark
{
    std::int32_t mark = 0;
    QRect box;
    int peak = 0;
};

// Pale text (light grey on white: a date, a hint, a footer), standing out less than ink does.
namespace PaleLetters {

// The marks among those given that are letters of pale text (light grey on white: a date, a
// hint, a footer), standing out less than ink does and the thin stems of their letters (an l, an
// i) the least: those from paleContrast to inkContrast beside a mark along a line of text
// (sharing half the lower one's height, apart by no more than the taller one's height) that
// stands out paleInk at least and no more than twice as far as they do, and the letters of runs
// of faint marks. A lone pale mark (the edge of a frame, a faint texture) and pale smudges beside
// clearly darker letters stay no ink. Each letter comes with the peak of its line: the strongest
// of the marks alongside it, one beside the next.
std::unordered_map<std::int32_t, int> of(std::vector<PaleMark> marks);

// Joins to the faint marks (a peak under inkContrast) the pixels beside them that stand out from
// their plain page as a mark's do but were measured against a tinted pixel of it: a background
// grows over the smoothed edge of a faint stroke, and the pixels of the stroke nearest to that
// edge then lie less than markLevel from it (a pale Chinese character's horizontal stroke drawn
// across two rows, the lighter one taken into the page: the darker one was left out, and the
// character lost the stroke). Such a pixel, darker than its plain page and at least half as far
// from it as the marks it touches, beside no stronger mark, becomes of those marks, measured
// against its page; a pass each way along the rows follows a stroke either way. Only the rows
// of faint marks are looked at (faintRows: the first and last of them on each row). False when
// stopped.
bool joinFaintEdges(const DrawnPixels &drawn, const std::vector<bool> &background,
                    const PixelBuffer<std::int32_t> &areas,
                    const std::unordered_map<std::int32_t, QRgb> &plain,
                    const std::vector<std::pair<int, int>> &faintRows, QImage &ink,
                    PixelSets &marks, PixelBuffer<std::int32_t> &pixels, PixelBuffer<uchar> &peaks,
                    const std::function<bool()> &stop);

} // namespace PaleLetters
