/*
 * Push button that shows tag text as it is and reports the pointer entering and leaving.
 */
#include "TagButton.h"

#include "window/ShownText.h"

TagButton::TagButton(QWidget *parent)
    : QPushButton(parent)
{ }

void TagButton::setPlainText(const QString &text)
{
    setText(ShownText::actionTitle(ShownText::isolated(text)));
}

void TagButton::enterEvent(QEnterEvent *event)
{
    // Called before the base handling, with this button, so one callback can serve many buttons.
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
