#pragma once

#include <QWidget>

#include <functional>

class MenuActionTextField;
class QLabel;
class QPushButton;
class QToolButton;

// The "+ New Tag" row of the tag popover: the button turns into a name field with a confirm
// button. Return or the confirm button create the tag; a refused name beeps and stays in the
// field; Escape or leaving the field discard it.
class CustomTagPopoverCreateRowView : public QWidget
{
    Q_OBJECT

public:
    CustomTagPopoverCreateRowView(int maxTagLength, std::function<void()> beep,
                                  QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_addButton; }
    MenuActionTextField *inputField() const { return m_inputField; }
    QLabel *statusHintLabel() const { return m_statusHintLabel; }

    // Creates the tag; answers whether it was created.
    std::function<bool(const QString &)> onCreate;

    void showInputField();
    void confirmCreate();
    void hideInputField();

private:
    const std::function<void()> m_beep;
    QPushButton *m_addButton;
    MenuActionTextField *m_inputField;
    QToolButton *m_confirmButton;
    QLabel *m_statusHintLabel;
};
