/*
 * Shows a value without emitting change signals, and changes its value by the wheel only when
 * focused.
 */
#include "PickerComboBox.h"

#include <QSignalBlocker>
#include <QWheelEvent>

PickerComboBox::PickerComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PickerComboBox::showValue(const QVariant &value)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(value));
}

void PickerComboBox::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent, such as an enclosing scroll area.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
