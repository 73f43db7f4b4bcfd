/*
 * Paints the pin button by hand in colours from Appearance: the accent when pinned, the secondary
 * label colour otherwise, and at 70% alpha while pressed. setPinnedLook stores the state, switches
 * the tooltip between the pin and unpin texts and repaints. The accessible name stays the pin text
 * in both states.
 */
#include "PinButton.h"

#include "l10n/LanguageManager.h"
#include "window/Appearance.h"

#include <QPainter>
#include <QPainterPath>

PinButton::PinButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(localized(QStringLiteral("tooltip.pin"), QStringLiteral("Pin window")));
    setPinnedLook(false);
}

void PinButton::setPinnedLook(bool pinned)
{
    m_pinned = pinned;
    setToolTip(pinned ? localized(QStringLiteral("tooltip.unpin"), QStringLiteral("Unpin window"))
                      : localized(QStringLiteral("tooltip.pin"), QStringLiteral("Pin window")));
    setAccessibleName(localized(QStringLiteral("tooltip.pin"), QStringLiteral("Pin window")));
    update();
}

void PinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance(palette());
    QColor color = m_pinned ? appearance.accent() : appearance.secondaryLabel();
    if (isDown())
        color.setAlphaF(0.7);
    // A push pin of 14 by 14 units, drawn about the button's centre.
    painter.translate(width() / 2.0 - 7, height() / 2.0 - 7);
    QPainterPath head;
    // Head from 3.5 to 10.5 across the top, a trapezoid body widening from 4 to 8 units wide, and
    // a needle down the middle at x 7 from 8 to 13.5.
    head.addRoundedRect(QRectF(3.5, 0.5, 7, 3), 1, 1);
    QPainterPath body;
    body.moveTo(5, 3.5);
    body.lineTo(9, 3.5);
    body.lineTo(11, 8);
    body.lineTo(3, 8);
    body.closeSubpath();
    QPen pen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The head and body are filled when pinned and only outlined otherwise.
    painter.setBrush(m_pinned ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawPath(head);
    painter.drawPath(body);
    painter.drawLine(QPointF(7, 8), QPointF(7, 13.5));
    // The strike runs corner to corner across the 14-unit square, over the pin.
    if (m_pinned)
        painter.drawLine(QPointF(1, 1), QPointF(13, 13));
}
