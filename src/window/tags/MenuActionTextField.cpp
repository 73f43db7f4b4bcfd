#include "MenuActionTextField.h"

#include <QKeyEvent>
#include <QPointer>

MenuActionTextField::MenuActionTextField(QWidget *parent)
    : MaxLengthTextField(parent)
{ }

bool MenuActionTextField::event(QEvent *event)
{
    // While typing, no key is a shortcut or a mnemonic of the enclosing menu.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return MaxLengthTextField::event(event);
}

void MenuActionTextField::keyPressEvent(QKeyEvent *event)
{
    const auto finish = [this](const std::function<void()> &handler) {
        const QPointer self(this);
        m_skipNextFocusLostCallback = true;
        if (handler)
            handler();
        // A field that keeps the focus (a refused name) reports its next focus loss again.
        if (self && hasFocus())
            m_skipNextFocusLostCallback = false;
    };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        finish(onCommit);
        return;
    case Qt::Key_Escape:
        event->accept();
        finish(onCancel);
        return;
    default:
        MaxLengthTextField::keyPressEvent(event);
        // Keys the field has no use for stay with it rather than reaching the menu.
        event->accept();
    }
}

void MenuActionTextField::focusOutEvent(QFocusEvent *event)
{
    MaxLengthTextField::focusOutEvent(event);
    if (std::exchange(m_skipNextFocusLostCallback, false))
        return;
    if (onFocusLost)
        onFocusLost();
}
