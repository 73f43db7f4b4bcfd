#pragma once

#include <QAbstractButton>

// The history window's pin button: a pin while the window is not pinned, a struck-through
// filled pin in the accent colour while it is.
class PinButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PinButton(QWidget *parent = nullptr);

    // Shows the look (symbol, tint and tooltip) of the given state.
    void setPinnedLook(bool pinned);
    bool hasPinnedLook() const { return m_pinned; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pinned = false;
};
