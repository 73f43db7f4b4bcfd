#pragma once

#include "PixelBuffer.h"

#include <algorithm>
#include <cstdint>

// Disjoint sets over the pixels of an image, kept in parents: each pixel's parent, itself for a
// set's root, -1 for a pixel in none. A root is the set's first pixel in raster order.
class PixelSets
{
public:
    explicit PixelSets(PixelBuffer<std::int32_t> &parents)
        : m_parents(parents)
    { }

    std::int32_t find(std::int32_t pixel)
    {
        while (m_parents[size_t(pixel)] != pixel) {
            m_parents[size_t(pixel)] = m_parents[size_t(m_parents[size_t(pixel)])];
            pixel = m_parents[size_t(pixel)];
        }
        return pixel;
    }

    void join(std::int32_t a, std::int32_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parents[size_t(std::max(a, b))] = std::min(a, b);
    }

    // Points every pixel straight at its root, so that find answers at once from then on: in
    // one pass in raster order, as a parent always comes before its child.
    void flatten()
    {
        for (size_t pixel = 0; pixel < m_parents.size(); ++pixel) {
            if (m_parents[pixel] >= 0)
                m_parents[pixel] = m_parents[size_t(m_parents[pixel])];
        }
    }

private:
    PixelBuffer<std::int32_t> &m_parents;
};
