/*
 * Draws the tray icon with QPainter into transparent premultiplied images. clipboard paints the
 * board, clears a ring for the clip and three list lines, then paints the clip back inside its
 * ring. pauseBadge clears two bars from a disc. image widens the canvas for the badge and clears a
 * ring under it before drawing it. edgedImage stacks nine shifted dark copies under a light one,
 * and icon gathers that result at ratios 1 and 2.
 */
#include "StatusItemIcon.h"

#include <QPainter>

namespace {
QImage transparentImage(QSize size, qreal devicePixelRatio)
{
    // The buffer is in device pixels, for example 18×18 at ratio 2 gives 36×36. Through the ratio,
    // painting stays in device-independent units.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// A clipboard whose board carries three list lines cut out of it, its clip set off by a thin
// transparent gap.
QImage clipboard(const QColor &color, qreal devicePixelRatio)
{
    QImage image = transparentImage(StatusItemIcon::baseSize, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(3, 2.5, 12, 14.5), 2, 2);

    const QRectF clip(6, 1, 6, 3.5);
    // In Clear mode the shapes drawn next erase pixels, so they become holes in the board.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // The clip's rectangle grown by one unit is cleared, and the clip is repainted later, which
    // leaves a one-unit gap around it.
    painter.drawRoundedRect(clip.adjusted(-1, -1, 1, 1), 1.5, 1.5);
    for (const qreal y : {7.5, 10.5, 13.5})
        painter.drawRoundedRect(QRectF(6, y, 6, 1.5), 0.75, 0.75);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawRoundedRect(clip, 1, 1);
    return image;
}

// A filled circle with two pause bars cut out of it.
QImage pauseBadge(const QColor &color, qreal devicePixelRatio)
{
    const QSize size = StatusItemIcon::badgeSize;
    QImage image = transparentImage(size, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The disc fills the whole badge image.
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // For the 9×9 badge, each bar is 4.05 tall and starts 2.475 down. Around the centre 4.5, the
    // bars span x 2.25–3.75 and 5.25–6.75.
    const qreal barHeight = size.height() * 0.45;
    const qreal top = (size.height() - barHeight) / 2;
    const qreal centre = size.width() / 2.0;
    painter.drawRect(QRectF(centre - 2.25, top, 1.5, barHeight));
    painter.drawRect(QRectF(centre + 0.75, top, 1.5, barHeight));
    return image;
}
} // namespace

QImage StatusItemIcon::image(bool paused, const QColor &color, qreal devicePixelRatio)
{
    QImage base = clipboard(color, devicePixelRatio);
    if (!paused)
        return base;

    // Paused canvas: 22×18, with the clipboard at its left.
    const QSize size(baseSize.width() + badgeOverhang, baseSize.height());
    QImage composed = transparentImage(size, devicePixelRatio);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPointF(0, 0), base);
    // Badge position: x = 22 − 9 − 1 = 12 and y = 18 − 9 − 1 = 8, so it overlaps the clipboard's
    // lower right.
    const QRectF badgeRect(size.width() - badgeSize.width() - badgeInset,
                           size.height() - badgeSize.height() - badgeInset, badgeSize.width(),
                           badgeSize.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode the brush colour does not matter; the ellipse one unit wider than the badge is
    // erased, which forms the ring.
    painter.drawEllipse(badgeRect.adjusted(-1, -1, 1, 1));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(badgeRect, pauseBadge(color, devicePixelRatio));
    return composed;
}

QImage StatusItemIcon::edgedImage(bool paused, qreal devicePixelRatio)
{
    // The dark glyph, spread one pixel every way, lies under the light one: it shows as an edge
    // around the outline and fills the cut-outs.
    const QImage edge = image(paused, edgeColor, devicePixelRatio);
    // Same size and ratio as the edge image, so the offsets below line up with it.
    QImage edged(edge.size(), QImage::Format_ARGB32_Premultiplied);
    edged.setDevicePixelRatio(devicePixelRatio);
    edged.fill(Qt::transparent);
    QPainter painter(&edged);
    // Offsets are in device-independent units, so at ratio 2 the edge is two device pixels wide.
    for (const int dx : {-1, 0, 1}) {
        for (const int dy : {-1, 0, 1})
            painter.drawImage(QPointF(dx, dy), edge);
    }
    painter.drawImage(QPointF(0, 0), image(paused, glyphColor, devicePixelRatio));
    return edged;
}

QIcon StatusItemIcon::icon(bool paused)
{
    QIcon icon;
    // Each pixmap keeps its own ratio, which lets QIcon choose between them for the screen's
    // density.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(edgedImage(paused, ratio)));
    return icon;
}
