/*
 * Draws the tag controls' symbols as vector shapes and wraps them in icons. icon() renders the
 * chosen symbol into transparent pixmaps at device pixel ratios 1 and 2 through the private
 * paint(), so the icon stays sharp on high-density screens. paint() derives every length from the
 * width of the rectangle it is given.
 */
#include "TagSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace TagSymbols {

namespace {
void paint(QPainter &painter, Symbol symbol, const QRectF &rect, const QColor &color)
{
    // Every coordinate and the stroke width scale from the width alone, so the shapes assume a
    // square rect, as icon() always passes.
    const qreal s = rect.width();
    // An 8% inset on each side keeps the ring's stroke inside the pixmap: at size 16 the disc
    // spans 1.28 to 14.72, and the 1.44 pen reaches out only to 0.56 and 15.44.
    const QRectF disc = rect.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08);
    // The stroke is 9% of the size but never under one pixel: 1.44 at size 16, while at size 10
    // the 0.9 is raised to 1.0.
    QPen pen(color, std::max(1.0, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (symbol) {
    case Symbol::circle:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
        return;
    case Symbol::checkmarkCircleFill:
    case Symbol::xmarkCircleFill: {
        QPainterPath path;
        path.addEllipse(disc);
        QPainterPath mark;
        const QPointF c = disc.center();
        const qreal r = disc.width() / 2;
        if (symbol == Symbol::checkmarkCircleFill) {
            mark.moveTo(c + QPointF(-r * 0.45, 0));
            mark.lineTo(c + QPointF(-r * 0.1, r * 0.35));
            mark.lineTo(c + QPointF(r * 0.45, -r * 0.35));
        } else {
            mark.moveTo(c + QPointF(-r * 0.35, -r * 0.35));
            mark.lineTo(c + QPointF(r * 0.35, r * 0.35));
            mark.moveTo(c + QPointF(r * 0.35, -r * 0.35));
            mark.lineTo(c + QPointF(-r * 0.35, r * 0.35));
        }
        // The mark is cut out of the disc rather than drawn on it: the outline of its stroke, at
        // the ring's pen width, is subtracted from the filled disc, so whatever is behind the icon
        // shows through the mark.
        QPainterPathStroker stroker(pen);
        painter.fillPath(path.subtracted(stroker.createStroke(mark)), color);
        return;
    }
    // A five-sided label outline with a small ring near its top-left corner standing for the hole.
    case Symbol::tag: {
        QPainterPath outline;
        outline.moveTo(rect.left() + s * 0.12, rect.top() + s * 0.12);
        outline.lineTo(rect.left() + s * 0.5, rect.top() + s * 0.12);
        outline.lineTo(rect.right() - s * 0.1, rect.top() + s * 0.52);
        outline.lineTo(rect.left() + s * 0.52, rect.bottom() - s * 0.1);
        outline.lineTo(rect.left() + s * 0.12, rect.top() + s * 0.5);
        outline.closeSubpath();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.drawEllipse(QPointF(rect.left() + s * 0.32, rect.top() + s * 0.32), s * 0.06,
                            s * 0.06);
        return;
    }
    }
}
} // namespace

QIcon icon(Symbol symbol, const QColor &color, int size)
{
    QIcon result;
    // The 2x pixmap has twice the pixels but a device pixel ratio of 2, so paint() still works in
    // logical units from 0 to size and the icon can pick the copy that fits the screen.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, symbol, QRectF(0, 0, size, size), color);
        // Painting is ended before the pixmap is added to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace TagSymbols
