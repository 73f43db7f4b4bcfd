#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

class ImageLiveTextOverlay;
class QPainter;

// The preview's image area: a scroll area with an explicit magnification. The image lies
// unscaled and centred on a canvas at least as large as the visible area, so an image smaller
// than the view stays centred at every magnification; the canvas is shown from an origin (the
// top-left visible canvas point) at the magnification. The image is painted from pixels that
// may be fewer than its own (a large image decoded at screen size), and over them from the
// pixels of a part of it decoded again in detail. Pixels that match the screen's one to one
// are painted on whole screen pixels, unscaled. Space and Escape close the preview.
class ClipboardPreviewImageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class PanPhase
    {
        began,
        changed,
        ended
    };

    explicit ClipboardPreviewImageView(QWidget *parent = nullptr);

    // Shows image one pixel per unit at magnification 1, from the canvas's top-left corner.
    void setImage(const QImage &image);
    // Shows an image of the size (in its own pixels), painted from pixels, which may be fewer
    // (an image decoded smaller) or none yet.
    void setImage(QSize size, const QImage &pixels);
    // The pixels to paint the image from, once they are there.
    void setPixels(const QImage &pixels);
    // Pixels of the part imageRect of the image (in its own pixels), painted over the others;
    // null pixels drop them. Showing another image drops them too.
    void setDetail(const QRect &imageRect, const QImage &pixels);
    const QImage &detail() const { return m_detail; }
    const QImage &image() const { return m_image; }
    QSize imageSize() const { return m_imageSize; }
    // The image's size in canvas units: its pixels, or (1, 1) for an image less than 2 pixels
    // a side.
    QSizeF imageCanvasSize() const { return m_imageCanvasSize; }
    // The magnification at which the image fits the visible area: never above 1, at least 0.05.
    qreal fitMagnification() const;
    // The visible area in screen pixels.
    QSizeF visibleSize() const { return viewport()->size(); }
    // The area the image is fitted to: the visible area without scroll bars, which come and go
    // with the magnification.
    QSizeF fittingSize() const { return maximumViewportSize(); }
    // The part of the image on screen, in its own pixels.
    QRectF visibleImageRect() const;

    qreal magnification() const { return m_magnification; }
    qreal minMagnification() const { return m_minMagnification; }
    qreal maxMagnification() const { return m_maxMagnification; }
    void setMagnificationLimits(qreal minimum, qreal maximum);
    // Sizes the canvas to cover the visible area at magnification.
    void updateImageCanvas(qreal magnification);
    // Changes the magnification so that anchor (canvas units) stays where it is on screen.
    void setMagnification(qreal magnification, QPointF anchor);

    // The canvas and its visible part, in canvas units.
    QSizeF canvasSize() const { return m_canvasSize; }
    QRectF visibleCanvasRect() const;
    // Scrolls to show the canvas from origin, kept inside the canvas.
    void setOrigin(QPointF origin);
    QPointF origin() const { return m_origin; }
    // Between the viewport's pixels and the image's own pixels.
    QPointF mapToImage(QPointF viewportPoint) const;
    QPointF mapToCanvas(QPointF viewportPoint) const;
    QRectF mapFromImage(const QRectF &imageRect) const;

    ImageLiveTextOverlay *overlay() const { return m_overlay; }

    // Whether a drag with the primary button may pan; asked when a drag starts.
    void setPanEnabled(bool enabled) { m_panEnabled = enabled; }
    bool isPanEnabled() const { return m_panEnabled; }

    std::function<void()> onCloseRequested;
    // Offered each wheel event first; true when it took it.
    std::function<bool(QWheelEvent *)> onScrollWheel;
    std::function<bool()> shouldBeginPan;
    // A drag of the primary button while panning is enabled; the translation is in screen
    // pixels from where the drag began.
    std::function<void(PanPhase, QPointF)> onPan;
    std::function<Qt::CursorShape()> cursorProvider;
    // The visible area changed size.
    std::function<void()> onViewportResized;
    // The part of the image on screen, or its magnification, changed.
    std::function<void()> onVisibleAreaChanged;

    // Re-evaluates the cursor at once.
    void updateCursor();

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static bool isCloseKey(const QKeyEvent *event);
    QRectF imageRectInCanvas() const;
    // Paints pixels of the part imageRect of the image, where they fall into the visible part
    // of the image on screen.
    void paintPixels(QPainter &painter, const QImage &pixels, const QRect &imageRect,
                     const QRectF &visible) const;
    void updateScrollBars();
    void layoutOverlay();
    bool handleMouse(QMouseEvent *event);

    QImage m_image;
    QImage m_detail;
    QRect m_detailRect;
    QSize m_imageSize;
    QSizeF m_imageCanvasSize;
    QSizeF m_canvasSize;
    QPointF m_origin;
    qreal m_magnification = 1;
    qreal m_minMagnification = 1;
    qreal m_maxMagnification = 1;
    bool m_syncingScrollBars = false;
    bool m_panEnabled = false;
    bool m_panning = false;
    QPointF m_panStart;
    ImageLiveTextOverlay *m_overlay;
};
