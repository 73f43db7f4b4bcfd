/*
 * Finds the connected strokes of ink inside a rectangle of an 8-bit grey page by flood fill over
 * pixels touching by sides or corners, and gives up on the whole area once any stroke grows past
 * most points. boundsOf turns a stroke's points into its bounding rectangle.
 */
#include "recognition/checks/InkStrokes.h"

#include "recognition/RecognitionImage.h"

#include <vector>

std::optional<QList<QList<QPoint>>> inkStrokesIn(const QImage &page, const QRect &area,
                                                 qsizetype most)
{
    // Clipped to the page so scan-line reads stay in range; an area off the page yields no
    // strokes.
    const QRect within = area & page.rect();
    std::vector<bool> seen(std::size_t(within.width()) * std::size_t(within.height()), false);
    const auto at = [&](QPoint point) {
        return std::size_t(point.y() - within.top()) * std::size_t(within.width())
            + std::size_t(point.x() - within.left());
    };
    const auto isInk = [&](QPoint point) {
        return page.constScanLine(point.y())[point.x()] < RecognitionImage::strokeInk;
    };
    QList<QList<QPoint>> strokes;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QPoint start(x, y);
            if (seen[at(start)] || !isInk(start))
                continue;
            QList<QPoint> stroke {start};
            seen[at(start)] = true;
            // The stroke doubles as a breadth-first queue: i walks the points while neighbours are
            // appended behind it.
            for (qsizetype i = 0; i < stroke.size(); ++i) {
                // Checked on every step, so any stroke returned holds at most most points.
                if (stroke.size() > most)
                    return std::nullopt;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint next = stroke.at(i) + QPoint(dx, dy);
                        if (within.contains(next) && !seen[at(next)] && isInk(next)) {
                            seen[at(next)] = true;
                            stroke.append(next);
                        }
                    }
                }
            }
            strokes.append(std::move(stroke));
        }
    }
    return strokes;
}

QRect boundsOf(const QList<QPoint> &points)
{
    // An empty list leaves a null rectangle.
    QRect bounds;
    for (const QPoint &point : points)
        bounds |= QRect(point, QSize(1, 1));
    return bounds;
}
