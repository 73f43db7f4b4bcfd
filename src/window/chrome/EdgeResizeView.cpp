/*
 * Lets a strip along a window's edge drag that window's height. A press records the pointer's
 * global y and the window's geometry; each move recomputes the frame from those through
 * resizedWindowFrame against the screen's available area; the release reports the height. Every
 * move is measured from the press, not from the previous move, so rounding by toRect does not
 * build up.
 */
#include "EdgeResizeView.h"

#include "window/SearchWindowFrame.h"

#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

QRectF resizedWindowFrame(ResizeEdge edge, const QRectF &initialFrame, qreal dy,
                          const QRectF &visibleArea)
{
    const QRectF &f = initialFrame;
    const qreal visibleBottom = visibleArea.top() + visibleArea.height();
    const qreal frameBottom = f.top() + f.height();
    const auto clampedHeight = [&](qreal height) {
        return std::min(visibleArea.height(), std::max(height, SearchWindowFrame::minimumHeight));
    };
    if (edge == ResizeEdge::bottom) {
        // Example: visible 0 to 1000, frame top 600 and height 300, dy 250: the clamped height is
        // 550, but 600 + 550 passes 1000, so the height becomes 400.
        qreal height = clampedHeight(f.height() + dy);
        if (f.top() + height > visibleBottom)
            height = visibleBottom - f.top();
        return {f.x(), f.y(), f.width(), height};
    }
    // For the top edge, dragging down (positive dy) shrinks the window while its bottom stays at
    // frameBottom.
    qreal height = clampedHeight(f.height() - dy);
    qreal top = frameBottom - height;
    // A top above the visible area stops at its edge, and the height grows only as far as the
    // fixed bottom allows.
    if (top < visibleArea.top()) {
        top = visibleArea.top();
        height = frameBottom - visibleArea.top();
    }
    return {f.x(), top, f.width(), height};
}

EdgeResizeView::EdgeResizeView(ResizeEdge edge, QWidget *targetWindow, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_targetWindow(targetWindow)
{
    setCursor(Qt::SizeVerCursor);
}

void EdgeResizeView::mousePressEvent(QMouseEvent *event)
{
    if (!m_targetWindow || event->button() != Qt::LeftButton)
        return;
    m_isResizing = true;
    m_initialMouseY = event->globalPosition().y();
    // The frame and pointer at the press are the base that every move measures from.
    m_initialWindowFrame = m_targetWindow->geometry();
}

void EdgeResizeView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_isResizing || !m_targetWindow || !m_targetWindow->screen())
        return;
    const QRectF frame = resizedWindowFrame(m_edge, m_initialWindowFrame,
                                            event->globalPosition().y() - m_initialMouseY,
                                            m_targetWindow->screen()->availableGeometry());
    m_targetWindow->setGeometry(frame.toRect());
}

void EdgeResizeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_isResizing)
        return;
    m_isResizing = false;
    // Reported once per drag, with the window's height as it stands at the release.
    if (m_targetWindow && onResize)
        onResize(m_targetWindow->height());
}
