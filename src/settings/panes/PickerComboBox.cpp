#include "PickerComboBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QWheelEvent>

PickerComboBox::PickerComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // As wide as its longest choice in any language and font, never cut to what a pane has to
    // spare: the pane grows instead.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QComboBox::activated, this, &PickerComboBox::changedByUser);
}

void PickerComboBox::showValue(const QVariant &value)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(value));
    m_uncommitted = false;
}

void PickerComboBox::changedByUser(int index)
{
    if (m_stepping) {
        m_uncommitted = true;
        return;
    }
    m_uncommitted = false;
    Q_EMIT committed(index);
}

void PickerComboBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_uncommitted) {
        m_uncommitted = false;
        Q_EMIT committed(currentIndex());
        return;
    }
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::keyPressEvent(event);
}

void PickerComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::wheelEvent(event);
}

void PickerComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list takes the focus too; a choice in it commits on its own.
    if (m_uncommitted && event->reason() != Qt::PopupFocusReason) {
        m_uncommitted = false;
        Q_EMIT committed(currentIndex());
    }
}
