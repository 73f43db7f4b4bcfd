/*
 * Draws the window's line symbols in one colour, each scaled from the largest square centred in
 * the given rectangle, and paints a fixed 64 by 64 application icon. Two helpers build shared
 * outlines: a page with a cut corner and a five-pointed star. paint saves the painter's state and
 * restores it at the end, so its pen, brush, hints and the link's rotation do not reach the
 * caller.
 */
#include "SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace SymbolIcons {
namespace {
// The top-right corner is cut by fold along both edges, giving the page its dog-ear diagonal; the
// document symbol draws the crease under it.
QPainterPath page(const QRectF &r, qreal fold)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

QPainterPath starPath(const QRectF &r)
{
    QPainterPath path;
    const QPointF centre = r.center();
    // Ten points alternate between the outer radius and 0.45 of it, 36 degrees apart, starting
    // straight up at -90 degrees because y grows downwards.
    const qreal outer = std::min(r.width(), r.height()) / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal radius = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}
} // namespace

void paint(QPainter &painter, Symbol symbol, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Every size below is a fraction of unit, the shorter side, so a 40 by 20 rectangle draws into
    // the 20 by 20 square at its centre.
    const qreal unit = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - unit / 2, rect.center().y() - unit / 2, unit, unit);
    // The stroke is unit/14 but never under 1.2: about 1.43 for a 20-unit square, 1.2 for a
    // 14-unit one.
    QPen pen(color, std::max<qreal>(1.2, unit / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // body is the square inset by 18% of unit at the sides and 8% at top and bottom, the page
    // shape that text, document and mixed share.
    const QRectF body = square.adjusted(unit * 0.18, unit * 0.08, -unit * 0.18, -unit * 0.08);

    switch (symbol) {
    case Symbol::text:
        painter.drawPath(page(body, unit * 0.2));
        for (int line = 0; line < 3; ++line) {
            // The three lines sit at 42%, 59% and 76% of the page's height, below the cut corner.
            const qreal y = body.top() + body.height() * (0.42 + line * 0.17);
            painter.drawLine(QPointF(body.left() + unit * 0.12, y),
                             QPointF(body.right() - unit * 0.12, y));
        }
        break;
    case Symbol::document:
        painter.drawPath(page(body, unit * 0.22));
        // The two lines draw the crease: down from the cut's top end, then across to its lower
        // end, both 0.22 of unit from the corner like the cut.
        painter.drawLine(QPointF(body.right() - unit * 0.22, body.top()),
                         QPointF(body.right() - unit * 0.22, body.top() + unit * 0.22));
        painter.drawLine(QPointF(body.right() - unit * 0.22, body.top() + unit * 0.22),
                         QPointF(body.right(), body.top() + unit * 0.22));
        break;
    case Symbol::photo: {
        const QRectF frame = square.adjusted(unit * 0.08, unit * 0.18, -unit * 0.08, -unit * 0.18);
        painter.drawRoundedRect(frame, unit * 0.08, unit * 0.08);
        QPainterPath hills;
        hills.moveTo(frame.left() + unit * 0.06, frame.bottom() - unit * 0.06);
        hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
        hills.lineTo(frame.left() + frame.width() * 0.6, frame.bottom() - frame.height() * 0.3);
        hills.lineTo(frame.left() + frame.width() * 0.74, frame.top() + frame.height() * 0.6);
        hills.lineTo(frame.right() - unit * 0.06, frame.bottom() - unit * 0.06);
        painter.drawPath(hills);
        painter.drawEllipse(
            QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.3),
            unit * 0.06, unit * 0.06);
        break;
    }
    case Symbol::link: {
        // After turning 45 degrees counter-clockwise about the centre, two pill shapes of 0.42 by
        // 0.24 of unit overlap by 0.12 of unit across the origin.
        painter.translate(square.center());
        painter.rotate(-45);
        const qreal w = unit * 0.42;
        const qreal h = unit * 0.24;
        painter.drawRoundedRect(QRectF(-w + unit * 0.06, -h / 2, w, h), h / 2, h / 2);
        painter.drawRoundedRect(QRectF(-unit * 0.06, -h / 2, w, h), h / 2, h / 2);
        break;
    }
    case Symbol::mixed: {
        // back keeps the upper right of body and front the lower left, each 0.1 of unit narrower
        // and 0.16 shorter, so the two pages overlap diagonally.
        const QRectF back = body.adjusted(unit * 0.1, 0, 0, -unit * 0.16);
        const QRectF front = body.adjusted(0, unit * 0.16, -unit * 0.1, 0);
        painter.drawRoundedRect(back, unit * 0.05, unit * 0.05);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(front, unit * 0.05, unit * 0.05);
        break;
    }
    case Symbol::star:
        // The inset rectangle is 0.04 of unit taller than wide; the star is sized by its width, so
        // it sits 0.02 of unit below the square's centre.
        painter.drawPath(
            starPath(square.adjusted(unit * 0.06, unit * 0.06, -unit * 0.06, -unit * 0.02)));
        break;
    case Symbol::starFill:
        painter.setBrush(color);
        painter.drawPath(
            starPath(square.adjusted(unit * 0.06, unit * 0.06, -unit * 0.06, -unit * 0.02)));
        break;
    }
    painter.restore();
}

QIcon application()
{
    // A grey rounded square with a 2 by 2 grid of white 15-pixel tiles. Each tile starts 19 pixels
    // after the previous one (15, then 34), leaving 4-pixel gaps.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8a, 0x8f, 0x98));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    painter.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
            painter.drawRoundedRect(QRectF(15 + column * 19, 15 + row * 19, 15, 15), 4, 4);
    }
    // Painting on the pixmap is ended before QIcon is built from it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace SymbolIcons
