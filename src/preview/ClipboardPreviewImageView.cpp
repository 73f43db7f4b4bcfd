#include "ClipboardPreviewImageView.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal minimumFit = 0.05;
}

ClipboardPreviewImageView::ClipboardPreviewImageView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ClipboardPreviewImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

qreal ClipboardPreviewImageView::fitMagnification() const
{
    if (m_image.width() < 1 || m_image.height() < 1 || width() < 2 || height() < 2)
        return 1;
    const QSizeF imageSize = m_image.deviceIndependentSize();
    const qreal fit = std::min(width() / imageSize.width(), height() / imageSize.height());
    return std::clamp(fit, minimumFit, 1.0);
}

bool ClipboardPreviewImageView::isCloseKey(const QKeyEvent *event)
{
    return event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape);
}

bool ClipboardPreviewImageView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isCloseKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ClipboardPreviewImageView::keyPressEvent(QKeyEvent *event)
{
    if (isCloseKey(event) && onCloseRequested) {
        onCloseRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClipboardPreviewImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_image.deviceIndependentSize() * fitMagnification();
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    painter.drawImage(target, m_image);
}
