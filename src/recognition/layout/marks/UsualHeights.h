#pragma once

#include "Mark.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// How high the letters of a screenshot usually are: over the whole image, and in each background
// area that holds enough of them (the title of a window has letters of its own size, far smaller
// than a page's at twice the scale).
class UsualHeights
{
public:
    // The usual height of the marks that may be letters: the upper quartile, as the letters of a
    // line are as high as it or lower (x-height letters, the strokes of Chinese characters that are
    // marks of their own, dots).
    static int of(const std::vector<Mark> &marks);

    // The usual heights of the letters of marks, usual over the whole image.
    UsualHeights(const std::vector<Mark> &marks, int usual);

    // The usual height of the letters in area: its own when it holds enough of them and they are
    // no taller than the whole image's, else the whole image's.
    int in(std::int32_t area) const;

private:
    const int m_usual;
    std::unordered_map<std::int32_t, int> m_areaUsual;
};
