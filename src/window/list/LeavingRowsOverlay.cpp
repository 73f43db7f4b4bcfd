/*
 * Keeps a list of row pictures, each with its own animation that takes its opacity from 1 to 0
 * over fadeMs, and paints them all at their rects over the viewport. fadeOut adds a picture,
 * stretches the overlay over the viewport and shows it. Each animation's valueChanged sets its
 * row's opacity and repaints that rect. Its finished drops the row and hides the overlay once none
 * is left.
 */
#include "LeavingRowsOverlay.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

LeavingRowsOverlay::LeavingRowsOverlay(QWidget *viewport)
    : QWidget(viewport)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void LeavingRowsOverlay::fadeOut(const QPixmap &picture, const QRect &rect)
{
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(fadeMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_rows.append({picture, rect, animation});
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, animation, rect](const QVariant &value) {
                for (Leaving &row : m_rows) {
                    if (row.animation == animation)
                        row.opacity = value.toReal();
                }
                update(rect);
            });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, rect] {
        // Rows are found by their animation, not by index, since rows that started fading earlier
        // may already have been removed.
        m_rows.removeIf([animation](const Leaving &row) { return row.animation == animation; });
        animation->deleteLater();
        update(rect);
        if (m_rows.isEmpty())
            hide();
    });
    // Taken from the viewport on every fade, so a viewport that was resized in between is
    // followed.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    animation->start();
}

void LeavingRowsOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const Leaving &row : std::as_const(m_rows)) {
        painter.setOpacity(row.opacity);
        painter.drawPixmap(row.rect.topLeft(), row.picture);
    }
}
