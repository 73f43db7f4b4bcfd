#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

enum class ResizeEdge
{
    top,
    bottom
};

// The window frame while an edge strip is dragged: the other edge stays put, the height stays
// between the minimum and the visible height, and the dragged edge stops at the visible area's
// edge. dy is the pointer's travel since the press, downwards positive.
QRectF resizedWindowFrame(ResizeEdge edge, const QRectF &initialFrame, qreal dy,
                          const QRectF &visibleArea);

// An 8-pixel strip along the top or bottom edge of a frameless window that changes the window's
// height; the width never changes. Reports the final height once the button is let go.
class EdgeResizeView final : public QWidget
{
    Q_OBJECT

public:
    EdgeResizeView(ResizeEdge edge, QWidget *targetWindow, QWidget *parent);

    ResizeEdge edge() const { return m_edge; }
    bool isResizing() const { return m_isResizing; }

    std::function<void(int height)> onResize;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const ResizeEdge m_edge;
    const QPointer<QWidget> m_targetWindow;
    qreal m_initialMouseY = 0;
    QRectF m_initialWindowFrame;
    bool m_isResizing = false;
};
