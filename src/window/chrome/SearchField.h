#pragma once

#include "SearchFieldCommand.h"

#include <QLineEdit>

#include <functional>

// The history window's search field: a frameless line edit that hands Escape, Return (and the
// keypad's Enter), Up and Down to its owner as commands. Keys that an input method is composing
// with stay the input method's.
class SearchField final : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    // Answers whether the command was handled; an unhandled key does what a line edit does.
    std::function<bool(SearchFieldCommand)> onCommand;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_isComposing = false;
};
