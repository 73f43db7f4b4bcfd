#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The window origin while the drag strip is dragged: moved by the pointer's travel, then kept
// inside the visible area (its left and top edges win when the window is larger).
QPointF draggedWindowOrigin(const QPointF &initialOrigin, const QPointF &travel,
                            const QSizeF &windowSize, const QRectF &visibleArea);

// A strip across the top of a frameless window that moves the window.
class WindowDragView final : public QWidget
{
    Q_OBJECT

public:
    WindowDragView(QWidget *targetWindow, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    const QPointer<QWidget> m_targetWindow;
    QPointF m_initialMouseLocation;
    QPointF m_initialWindowOrigin;
};
