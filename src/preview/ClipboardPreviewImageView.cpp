/*
 * Implements the preview's image scroll area over three coordinate spaces: viewport pixels, canvas
 * units and the image's own pixels. setImage resets the magnification and origin and sizes the
 * canvas. setMagnification and setOrigin move the view, and each origin change brings the scroll
 * bars, the overlay and the visible-area callback along. Painting maps the image rectangle into
 * the viewport and draws the base pixels, then the detail pixels over them. Primary-button drags
 * on the viewport become pan callbacks, and Space, Escape and Copy are claimed before window
 * shortcuts can take them.
 */
#include "ClipboardPreviewImageView.h"

#include "preview/ImageLiveTextOverlay.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// fitMagnification never returns less than this.
constexpr qreal minimumFit = 0.05;
// Floor for any magnification, so dividing by the magnification never divides by zero.
constexpr qreal smallestMagnification = 0.01;
} // namespace

ClipboardPreviewImageView::ClipboardPreviewImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_overlay(new ImageLiveTextOverlay(this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ClipboardPreviewImageView::setImage(const QImage &image)
{
    setImage(image.size(), image);
}

void ClipboardPreviewImageView::setImage(QSize size, const QImage &pixels)
{
    m_imageSize = size;
    // A side under 2 pixels gives a (1, 1) canvas, so a 1×300 image is one unit square. A size
    // with a zero side is then made empty.
    m_imageCanvasSize = size.width() < 2 || size.height() < 2 ? QSizeF(1, 1) : QSizeF(size);
    if (size.isEmpty())
        m_imageCanvasSize = QSizeF();
    m_magnification = 1;
    m_minMagnification = 1;
    m_maxMagnification = 1;
    m_origin = {};
    m_detail = {};
    m_detailRect = {};
    // The canvas starts at the image's size; updateImageCanvas grows it to cover the viewport
    // before the scroll ranges are worked out from it.
    m_canvasSize = m_imageCanvasSize;
    updateImageCanvas(1);
    updateScrollBars();
    layoutOverlay();
    setPixels(pixels);
}

void ClipboardPreviewImageView::setPixels(const QImage &pixels)
{
    // Painting scaled is quickest from premultiplied pixels; converted once, not at every paint
    // (the preview's own decodes come converted already).
    const QImage::Format format
        = pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // Null pixels stay null, and pixels already in the wanted format are kept without a
    // conversion.
    m_image
        = pixels.isNull() || pixels.format() == format ? pixels : pixels.convertToFormat(format);
    viewport()->update();
}

void ClipboardPreviewImageView::setDetail(const QRect &imageRect, const QImage &pixels)
{
    m_detailRect = imageRect;
    m_detail = pixels;
    viewport()->update();
}

qreal ClipboardPreviewImageView::fitMagnification() const
{
    const QSizeF visible = fittingSize();
    // A degenerate image or a collapsed viewport fits at 1.
    if (m_imageCanvasSize.width() <= 1 || m_imageCanvasSize.height() <= 1 || visible.width() <= 1
        || visible.height() <= 1)
        return 1;
    // Example: a 4000×3000 image in an 800×500 area gives min(0.2, 0.1667), which is 0.1667.
    const qreal fit = std::min(visible.width() / m_imageCanvasSize.width(),
                               visible.height() / m_imageCanvasSize.height());
    // Images smaller than the area are never enlarged to fit.
    return std::clamp(fit, minimumFit, 1.0);
}

void ClipboardPreviewImageView::setMagnificationLimits(qreal minimum, qreal maximum)
{
    m_minMagnification = minimum;
    // The maximum is raised to the minimum when it is given lower.
    m_maxMagnification = std::max(minimum, maximum);
}

void ClipboardPreviewImageView::updateImageCanvas(qreal magnification)
{
    const qreal m = std::max(magnification, smallestMagnification);
    // The visible area in canvas units; 800 pixels at magnification 0.5 cover 1600 units.
    const QSizeF visible = visibleSize() / m;
    const QSizeF canvas(std::max(m_imageCanvasSize.width(), visible.width()),
                        std::max(m_imageCanvasSize.height(), visible.height()));
    // A change of half a unit or less on both sides is ignored, so rounding noise does not repaint
    // the overlay; scroll bars are left to the callers.
    if (std::abs(canvas.width() - m_canvasSize.width()) <= 0.5
        && std::abs(canvas.height() - m_canvasSize.height()) <= 0.5)
        return;
    m_canvasSize = canvas;
    m_overlay->update();
}

void ClipboardPreviewImageView::setMagnification(qreal magnification, QPointF anchor)
{
    // The anchor is held to the image, which moves on the canvas when the canvas changes size.
    const QPointF onScreen = (anchor - m_origin) * m_magnification;
    const QPointF onImage = anchor - imageRectInCanvas().topLeft();
    m_magnification = std::max(magnification, smallestMagnification);
    updateImageCanvas(m_magnification);
    // Puts the anchor's image point back at its old viewport position: an anchor 100 pixels in at
    // magnification 2 gives an origin 50 units before it. setOrigin may clamp this, so near the
    // canvas edge the anchor can move.
    setOrigin(imageRectInCanvas().topLeft() + onImage - onScreen / m_magnification);
}

QRectF ClipboardPreviewImageView::visibleCanvasRect() const
{
    return QRectF(m_origin, visibleSize() / m_magnification);
}

void ClipboardPreviewImageView::setOrigin(QPointF origin)
{
    const QSizeF visible = visibleSize() / m_magnification;
    // The largest origin that keeps the visible rectangle inside the canvas; 0 when the canvas is
    // no larger than the view.
    const qreal maxX = std::max(0.0, m_canvasSize.width() - visible.width());
    const qreal maxY = std::max(0.0, m_canvasSize.height() - visible.height());
    m_origin = QPointF(std::clamp(origin.x(), 0.0, maxX), std::clamp(origin.y(), 0.0, maxY));
    updateScrollBars();
    layoutOverlay();
    viewport()->update();
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

QRectF ClipboardPreviewImageView::imageRectInCanvas() const
{
    // The offsets are never negative because the canvas is at least as large as the image.
    const QPointF topLeft((m_canvasSize.width() - m_imageCanvasSize.width()) / 2,
                          (m_canvasSize.height() - m_imageCanvasSize.height()) / 2);
    return QRectF(topLeft, m_imageCanvasSize);
}

QRectF ClipboardPreviewImageView::visibleImageRect() const
{
    const QRectF image = imageRectInCanvas();
    if (image.isEmpty() || m_imageSize.isEmpty())
        return {};
    const QRectF visible = visibleCanvasRect().intersected(image).translated(-image.topLeft());
    // Canvas units to image pixels. The factor is 1 for ordinary images, but a 1×300 image on its
    // (1, 1) canvas gives 300 vertically.
    const qreal sx = m_imageSize.width() / image.width();
    const qreal sy = m_imageSize.height() / image.height();
    return QRectF(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy);
}

QPointF ClipboardPreviewImageView::mapToCanvas(QPointF viewportPoint) const
{
    return m_origin + viewportPoint / m_magnification;
}

QPointF ClipboardPreviewImageView::mapToImage(QPointF viewportPoint) const
{
    const QRectF image = imageRectInCanvas();
    if (image.isEmpty() || m_imageSize.isEmpty())
        return {};
    const QPointF inCanvas = mapToCanvas(viewportPoint) - image.topLeft();
    return QPointF(inCanvas.x() * m_imageSize.width() / image.width(),
                   inCanvas.y() * m_imageSize.height() / image.height());
}

QRectF ClipboardPreviewImageView::mapFromImage(const QRectF &imageRect) const
{
    const QRectF image = imageRectInCanvas();
    if (image.isEmpty() || m_imageSize.isEmpty())
        return {};
    const qreal sx = image.width() / m_imageSize.width();
    const qreal sy = image.height() / m_imageSize.height();
    const QPointF topLeft = image.topLeft() + QPointF(imageRect.x() * sx, imageRect.y() * sy);
    return QRectF((topLeft - m_origin) * m_magnification,
                  QSizeF(imageRect.width() * sx, imageRect.height() * sy) * m_magnification);
}

void ClipboardPreviewImageView::updateScrollBars()
{
    // setValue below calls scrollContentsBy; the flag keeps it from feeding a whole-pixel origin
    // back into setOrigin.
    m_syncingScrollBars = true;
    const QSize visible = viewport()->size();
    const int width = int(std::lround(m_canvasSize.width() * m_magnification));
    const int height = int(std::lround(m_canvasSize.height() * m_magnification));
    // The range is the scaled canvas minus the viewport: a canvas 2000 units wide at 0.5 is 1000
    // pixels, which in an 800-pixel viewport gives 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, width - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    horizontalScrollBar()->setValue(int(std::lround(m_origin.x() * m_magnification)));
    verticalScrollBar()->setRange(0, std::max(0, height - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
    verticalScrollBar()->setValue(int(std::lround(m_origin.y() * m_magnification)));
    m_syncingScrollBars = false;
}

void ClipboardPreviewImageView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBars)
        return;
    // Scroll bar values are in screen pixels; dividing by the magnification gives canvas units.
    setOrigin(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())
              / m_magnification);
}

void ClipboardPreviewImageView::layoutOverlay()
{
    m_overlay->setGeometry(viewport()->rect());
    m_overlay->update();
}

void ClipboardPreviewImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Clamps the origin again for the new viewport size and refreshes the scroll bars; the canvas
    // itself is not resized here.
    setOrigin(m_origin);
    if (onViewportResized)
        onViewportResized();
}

void ClipboardPreviewImageView::paintEvent(QPaintEvent *)
{
    // The whole image's rectangle in the viewport, clipped to the viewport; nothing is painted
    // when it is empty or off screen.
    const QRectF visible = mapFromImage(QRectF(QPointF(0, 0), QSizeF(m_imageSize)))
                               .intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty())
        return;
    QPainter painter(viewport());
    // What the detail covers is not painted twice.
    if (m_detail.isNull() || !mapFromImage(QRectF(m_detailRect)).contains(visible))
        paintPixels(painter, m_image, QRect(QPoint(0, 0), m_imageSize), visible);
    paintPixels(painter, m_detail, m_detailRect, visible);
}

void ClipboardPreviewImageView::paintPixels(QPainter &painter, const QImage &pixels,
                                            const QRect &imageRect, const QRectF &visible) const
{
    if (pixels.isNull())
        return;
    const QRectF target = mapFromImage(QRectF(imageRect));
    const QRectF part = target.intersected(visible);
    if (part.isEmpty())
        return;
    // Pixels per unit of the viewport.
    const qreal sx = pixels.width() / target.width();
    const qreal sy = pixels.height() / target.height();
    const qreal dpr = devicePixelRatioF();
    // Pixels match the screen within a relative tolerance: a 1000-pixel-wide image shown at 0.5 on
    // a screen of ratio 2 has a target 500 units wide, so sx is 2.
    if (std::abs(sx - dpr) < 1e-9 * dpr && std::abs(sy - dpr) < 1e-9 * dpr) {
        // One pixel per screen pixel: copied as they are, onto whole screen pixels.
        const QPointF origin(std::round(target.x() * dpr) / dpr,
                             std::round(target.y() * dpr) / dpr);
        // The part in pixel coordinates, widened to whole pixels and kept inside the image.
        const QRect source = QRectF((part.topLeft() - target.topLeft()) * dpr, part.size() * dpr)
                                 .toAlignedRect()
                                 .intersected(pixels.rect());
        painter.drawImage(
            QRectF(origin + QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr), pixels,
            QRectF(source));
        return;
    }
    // The image's own pixels show as squares when enlarged; pixels decoded smaller are smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          m_magnification < 1 || pixels.size() != imageRect.size());
    // Only the visible part of the pixels is scaled.
    const QRectF source((part.x() - target.x()) * sx, (part.y() - target.y()) * sy,
                        part.width() * sx, part.height() * sy);
    painter.drawImage(part, pixels, source);
}

void ClipboardPreviewImageView::wheelEvent(QWheelEvent *event)
{
    // The wheel goes to the default scrolling only when no handler is set or the handler refuses
    // it.
    if (onScrollWheel && onScrollWheel(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool ClipboardPreviewImageView::handleMouse(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A pan begins only with the left button, while panning is enabled and shouldBeginPan,
        // when set, agrees; any other press goes on to the default handling.
        if (event->button() != Qt::LeftButton || !m_panEnabled
            || (shouldBeginPan && !shouldBeginPan()))
            return false;
        m_panning = true;
        m_panStart = event->position();
        if (onPan)
            onPan(PanPhase::began, {});
        return true;
    case QEvent::MouseMove:
        if (!m_panning)
            return false;
        // The translation runs from the press point, not from the previous move.
        if (onPan)
            onPan(PanPhase::changed, event->position() - m_panStart);
        return true;
    case QEvent::MouseButtonRelease:
        // Only the left button's release ends a pan; other releases go on.
        if (!m_panning || event->button() != Qt::LeftButton)
            return false;
        m_panning = false;
        if (onPan)
            onPan(PanPhase::ended, event->position() - m_panStart);
        return true;
    default:
        return false;
    }
}

bool ClipboardPreviewImageView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Events taken for panning are consumed, so the scroll area does not also act on them.
        if (handleMouse(static_cast<QMouseEvent *>(event)))
            return true;
        if (event->type() == QEvent::MouseMove)
            updateCursor();
        break;
    case QEvent::Enter:
        updateCursor();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ClipboardPreviewImageView::updateCursor()
{
    // Without a provider, the arrow is shown.
    viewport()->setCursor(cursorProvider ? cursorProvider() : Qt::ArrowCursor);
}

bool ClipboardPreviewImageView::isCloseKey(const QKeyEvent *event)
{
    // Only without modifiers, so Shift+Space and the like go on as ordinary keys.
    return event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape);
}

bool ClipboardPreviewImageView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+C copies the text selected on the image rather than the window's entry.
        if (isCloseKey(key) || (key->matches(QKeySequence::Copy) && m_overlay->selectedRange())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ClipboardPreviewImageView::keyPressEvent(QKeyEvent *event)
{
    // With no close handler the key goes on to the default handling.
    if (isCloseKey(event) && onCloseRequested) {
        onCloseRequested();
        return;
    }
    // Copy goes on to the default handling when the overlay copies nothing.
    if (event->matches(QKeySequence::Copy) && m_overlay->copySelection())
        return;
    QAbstractScrollArea::keyPressEvent(event);
}
