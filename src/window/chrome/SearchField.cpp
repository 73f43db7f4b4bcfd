/*
 * Turns four unmodified keys into commands for the owner, and passes every other key, or one the
 * owner declines, on to the line edit. Composition is tracked through input method events, so that
 * keys pressed while a preedit is shown never become commands.
 */
#include "SearchField.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <optional>

namespace {
std::optional<SearchFieldCommand> commandFor(const QKeyEvent &event)
{
    // Any modifier but the keypad's rules a key out, so Shift+Return or Ctrl+Up edit text as usual
    // while the keypad's Enter still counts.
    if (event.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Escape:
        return SearchFieldCommand::cancelOperation;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return SearchFieldCommand::insertNewline;
    case Qt::Key_Down:
        return SearchFieldCommand::moveDown;
    case Qt::Key_Up:
        return SearchFieldCommand::moveUp;
    default:
        return std::nullopt;
    }
}
} // namespace

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setClearButtonEnabled(false);
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    if (!m_isComposing && onCommand) {
        if (const auto command = commandFor(*event); command && onCommand(*command)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::inputMethodEvent(QInputMethodEvent *event)
{
    // Composition lasts while the preedit is non-empty; a commit with an empty preedit ends it.
    m_isComposing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void SearchField::focusOutEvent(QFocusEvent *event)
{
    // Losing focus ends any composition, so the flag cannot stay set and keep commands off after
    // the field loses focus.
    m_isComposing = false;
    QLineEdit::focusOutEvent(event);
}
