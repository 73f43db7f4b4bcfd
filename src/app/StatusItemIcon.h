#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

// Larkspool's tray icon, drawn in one colour like a symbolic icon: a clipboard with a list on
// it, and when capture is paused a pause badge at its lower right, set off by a transparent
// ring cut into the clipboard.
class StatusItemIcon
{
public:
    // The clipboard alone, in device-independent pixels.
    static constexpr QSize baseSize {18, 18};
    static constexpr QSize badgeSize {9, 9};
    // The paused icon is this much wider than the clipboard; the badge's right edge is its right
    // edge and the badge's lower 2 pixels fall outside it.
    static constexpr int badgeOverhang = 4;
    static constexpr int badgeDrop = 2;

    // The icon in color at the given device pixel ratio.
    static QImage image(bool paused, const QColor &color, qreal devicePixelRatio);
    // The icon at the common device pixel ratios.
    static QIcon icon(bool paused, const QColor &color);
};
