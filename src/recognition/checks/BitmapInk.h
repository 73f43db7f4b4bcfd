#pragma once

#include <QImage>
#include <QRect>

// Whether the ink within area of an 8-bit grey page (dark letters on white) is drawn as a bitmap
// font draws it: each pixel ink or paper, hardly any grey between (a smoothed font's edges).
bool isBitmapInk(const QImage &page, const QRect &area);
