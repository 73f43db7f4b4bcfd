/*
 * Moves a frameless target window by dragging this widget. A left press records where the pointer
 * and the window started. Each later move with the left button held places the window at its start
 * plus the pointer's travel, clamped to its screen's available geometry.
 */
#include "WindowDragView.h"

#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

QPointF draggedWindowOrigin(const QPointF &initialOrigin, const QPointF &travel,
                            const QSizeF &windowSize, const QRectF &visibleArea)
{
    const QPointF origin = initialOrigin + travel;
    // This is the largest origin x that keeps the window fully inside. For example, area left 0,
    // width 1000 and window width 300 give 700, so a dragged origin of 750 is pulled back to 700.
    const qreal right = visibleArea.left() + visibleArea.width() - windowSize.width();
    const qreal bottom = visibleArea.top() + visibleArea.height() - windowSize.height();
    return {std::max(visibleArea.left(), std::min(right, origin.x())),
            std::max(visibleArea.top(), std::min(bottom, origin.y()))};
}

WindowDragView::WindowDragView(QWidget *targetWindow, QWidget *parent)
    : QWidget(parent)
    , m_targetWindow(targetWindow)
{ }

void WindowDragView::mousePressEvent(QMouseEvent *event)
{
    if (!m_targetWindow || event->button() != Qt::LeftButton)
        return;
    m_initialMouseLocation = event->globalPosition();
    m_initialWindowOrigin = m_targetWindow->pos();
}

void WindowDragView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_targetWindow || !(event->buttons() & Qt::LeftButton) || !m_targetWindow->screen())
        return;
    const QPointF origin = draggedWindowOrigin(
        m_initialWindowOrigin, event->globalPosition() - m_initialMouseLocation,
        m_targetWindow->size(), m_targetWindow->screen()->availableGeometry());
    m_targetWindow->move(origin.toPoint());
}
