/*
 * Draws the hint capsule in its own top-level window and sizes that window to the message. The
 * capsule is the window inset by shadowPadding on every side. Its width follows the text between
 * minBubbleWidth and maxBubbleWidth, and its height is fixed. Whether a compositing manager runs
 * is read once, at construction. With one, the background is translucent and a shadow is painted
 * in the margin. Without one, the window is masked to the capsule's outline on resize.
 */
#include "FavoriteLimitHintOverlayView.h"

#include "platform/x11/X11Compositor.h"
#include "window/Appearance.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

FavoriteLimitHintOverlayView::FavoriteLimitHintOverlayView(QString message)
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::WindowTransparentForInput)
    , m_message(std::move(message))
    , m_translucent(isCompositingManagerRunning())
{
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(fittingSize());
}

QFont FavoriteLimitHintOverlayView::messageFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

QSize FavoriteLimitHintOverlayView::fittingSize() const
{
    const qreal textWidth = QFontMetricsF(messageFont()).horizontalAdvance(m_message);
    // For example, a text 150.3 pixels wide gives ceil(150.3 + 32) = 183, within range, so the
    // window is 223×74. A text 40 wide gives 72, which is raised to 100, for a 140×74 window.
    const int capsuleWidth = std::clamp(int(std::ceil(textWidth + 2 * horizontalPadding)),
                                        minBubbleWidth, maxBubbleWidth);
    return {capsuleWidth + 2 * shadowPadding, bubbleHeight + 2 * shadowPadding};
}

QRect FavoriteLimitHintOverlayView::capsuleRect() const
{
    return rect().adjusted(shadowPadding, shadowPadding, -shadowPadding, -shadowPadding);
}

QPainterPath FavoriteLimitHintOverlayView::capsulePath() const
{
    // The half-pixel inset puts the 1-pixel outline on pixel centres. A radius of half the height
    // makes the ends semicircles: a 34-pixel capsule becomes 33 high with radius 16.5.
    const QRectF capsule = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    return path;
}

void FavoriteLimitHintOverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask is the polygon of the capsule's path, so the shadow margin is cut away and the
    // window shows only the capsule.
    if (!m_translucent)
        setMask(QRegion(capsulePath().toFillPolygon().toPolygon()));
}

void FavoriteLimitHintOverlayView::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance(palette()).isDark();
    const QColor fill
        = dark ? QColor::fromRgbF(0.25, 0.15, 0.05, 0.95) : QColor::fromRgbF(1.0, 0.95, 0.85, 0.97);
    const QColor outline
        = dark ? QColor::fromRgbF(0.4, 0.25, 0.1, 0.8) : QColor::fromRgbF(1.0, 0.7, 0.4, 0.5);
    const QColor text
        = dark ? QColor::fromRgbF(1.0, 0.9, 0.8, 0.9) : QColor::fromRgbF(0.4, 0.2, 0.0, 0.85);
    QColor shadow = dark ? QColor(Qt::black) : QColor::fromRgbF(0.8, 0.4, 0.1);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;

    // A soft shadow: widening capsules of fading colour, moved down by two pixels.
    painter.setPen(Qt::NoPen);
    if (m_translucent) {
        // Eight layers are drawn from widest to narrowest, each with an eighth of the total alpha.
        // Next to the capsule all eight overlap, while the outermost ring has only one, so the
        // shadow fades outward. Every layer is moved 2 pixels down.
        for (int step = 8; step >= 1; --step) {
            shadow.setAlphaF((dark ? 0.3 : 0.15) / 8);
            painter.setBrush(shadow);
            const QRectF spread = capsule.adjusted(-step, -step + 2, step, step + 2);
            painter.drawRoundedRect(spread, radius + step, radius + step);
        }
    }
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(capsulePath());

    painter.setFont(messageFont());
    painter.setPen(text);
    const QRect textRect = capsuleRect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // The width is capped at maxBubbleWidth, so a longer message is cut at the right with an
    // ellipsis.
    painter.drawText(textRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(m_message, Qt::ElideRight, textRect.width()));
}
