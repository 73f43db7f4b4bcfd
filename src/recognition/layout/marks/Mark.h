#pragma once

#include "recognition/image/InkImage.h"

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdint>

// A mark of a screenshot's ink: one of its connected parts (Marks::of), a letter, a part of one,
// or something that is none (a frame, a rule, an icon).
struct Mark
{
    // The mark's number: the pixels of the mark hold it in the labels of Marks::of.
    std::int32_t number = -1;
    QRect box;
    int pixels = 0;
    std::int32_t area = -1;
    // The colour of its strongest ink, and how strong its strongest and weakest ink are (the
    // ink image's levels: the lower the stronger).
    QRgb colour = 0;
    int strongest = 256;
    int weakest = 0;
    // Whether the mark is the outline of a box: ink all along the four sides of its bounds (the
    // frame of a window's button, of a check box).
    bool outline = false;
    // Whether it has ink all along the top of its bounds.
    bool fullTop = false;

    // Takes the ink pixel at (x, y) in.
    void add(int x, int y, const InkImage &ink)
    {
        box |= QRect(x, y, 1, 1);
        ++pixels;
        const int level = ink.pixels().constScanLine(y)[x];
        if (level < strongest) {
            strongest = level;
            colour = ink.colourAt(x, y);
        }
        weakest = std::max(weakest, level);
    }
};

// Words whose colours differ this much in a channel are of two colours.
inline constexpr int otherColour = 96;

// How many pixel rows two boxes share (none or fewer when they lie one above the other).
inline int sharedHeight(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

// Whether a mark is too low to start a row of letters: a dot, an accent, a stroke.
inline bool isSpeck(const Mark &mark, int usual)
{
    return mark.box.height() * 10 < usual * 3;
}
