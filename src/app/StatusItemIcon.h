#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

// Larkspool's tray icon: a clipboard with a list on it, and when capture is paused a pause badge
// at its lower right, set off by a ring cut into the clipboard. The glyph is drawn in a light
// colour with a dark edge around it and its cut-outs, so that it reads on light and dark panels
// alike.
class StatusItemIcon
{
public:
    // The clipboard alone, in device-independent pixels.
    static constexpr QSize baseSize {18, 18};
    static constexpr QSize badgeSize {9, 9};
    // The paused icon is this much wider than the clipboard. The badge keeps this far inside its
    // right and bottom edges, room for the dark edge around it: a tray shows the icon whole.
    static constexpr int badgeOverhang = 4;
    static constexpr int badgeInset = 1;

    static constexpr QColor glyphColor {0xf2, 0xf2, 0xf2};
    static constexpr QColor edgeColor {0x1e, 0x1e, 0x1e};

    // The glyph alone in one colour, its cut-outs transparent, at the given device pixel ratio.
    static QImage image(bool paused, const QColor &color, qreal devicePixelRatio);
    // The glyph in the light colour with its dark edge.
    static QImage edgedImage(bool paused, qreal devicePixelRatio);
    // The edged glyph at the common device pixel ratios.
    static QIcon icon(bool paused);
};
