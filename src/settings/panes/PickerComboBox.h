#pragma once

#include <QComboBox>

// A choice list that a stray wheel turn cannot change: the wheel acts only once the list has
// the keyboard focus, which it takes on a click or Tab, never on a wheel turn.
class PickerComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PickerComboBox(QWidget *parent = nullptr);

    // Selects the entry whose data is value, without announcing it.
    void showValue(const QVariant &value);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
