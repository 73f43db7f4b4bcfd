#include "FadeCurtain.h"

#include <QPainter>

FadeCurtain::FadeCurtain(QWidget *window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
}

void FadeCurtain::setLevel(qreal level)
{
    m_level = std::clamp(level, 0.0, 1.0);
    if (m_level >= 1) {
        QWidget::hide();
        m_picture = QPixmap();
        return;
    }
    if (!isVisible())
        retake();
    update();
}

bool FadeCurtain::canShowLevels() const
{
    return parentWidget()->testAttribute(Qt::WA_TranslucentBackground);
}

void FadeCurtain::retake()
{
    // Over an opaque window no level below 1 shows: the content is not pictured for nothing.
    if (!canShowLevels())
        return;
    QWidget::hide();
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    m_picture = window->grab();
    raise();
    QWidget::show();
}

void FadeCurtain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window's pixels become the picture's, at the level: what lies under the curtain in
    // the window is replaced, not painted over.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(m_level);
    painter.drawPixmap(0, 0, m_picture);
}
