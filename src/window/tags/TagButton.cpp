#include "TagButton.h"

TagButton::TagButton(QWidget *parent)
    : QPushButton(parent)
{ }

void TagButton::setPlainText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(escaped);
}

void TagButton::enterEvent(QEnterEvent *event)
{
    if (onHoverChanged)
        onHoverChanged(true, this);
    QPushButton::enterEvent(event);
}

void TagButton::leaveEvent(QEvent *event)
{
    if (onHoverChanged)
        onHoverChanged(false, this);
    QPushButton::leaveEvent(event);
}
