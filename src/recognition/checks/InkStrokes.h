#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// The strokes of ink within area of an 8-bit grey page (dark letters on white), each as its points:
// pixels darker than the body of a stroke, touching by their sides or corners. None when a stroke
// holds more than most points (a bar or a frame, not a glyph's stroke).
std::optional<QList<QList<QPoint>>> inkStrokesIn(const QImage &page, const QRect &area,
                                                 qsizetype most);

// The bounding rectangle of a stroke's points.
QRect boundsOf(const QList<QPoint> &points);
