#pragma once

#include "MaxLengthTextField.h"

#include <QUuid>

#include <optional>

// A tag-name field that can live inside a menu. The menu would take Return and Escape and
// treat letters as item mnemonics; this field keeps every key while it has the focus. Return
// and Enter commit (onCommit), Escape cancels (onCancel), and losing the focus is reported
// (onFocusLost) except right after a commit.
class MenuActionTextField : public MaxLengthTextField
{
    Q_OBJECT

public:
    explicit MenuActionTextField(QWidget *parent = nullptr);

    // The history entry the field acts for.
    std::optional<QUuid> itemID;
    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void()> onFocusLost;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_skipNextFocusLostCallback = false;
};
