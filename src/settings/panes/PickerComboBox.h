#pragma once

#include <QComboBox>

// A choice list that acts only on a choice the user commits: an entry picked in the open list,
// or a change made with the arrow keys, by typing or with the wheel once Return is pressed or the
// focus leaves it, so
// that stepping through the entries sets nothing on the way. A stray wheel turn cannot change
// it: the wheel acts only once the list has the keyboard focus, which it takes on a click or
// Tab, never on a wheel turn.
class PickerComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PickerComboBox(QWidget *parent = nullptr);

    // Selects the entry whose data is value, without announcing it.
    void showValue(const QVariant &value);

Q_SIGNALS:
    // The user committed the entry at index.
    void committed(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void changedByUser(int index);

    // Whether the change under way comes from a key or the wheel, not from the open list.
    bool m_stepping = false;
    bool m_uncommitted = false;
};
