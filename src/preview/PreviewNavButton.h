#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <chrono>

class QVariantAnimation;

// The small icon button of every preview control: a tinted icon that lightens on hover and
// darkens while pressed, and fades when disabled. It acts on a release inside the button.
class PreviewNavButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 26;

    // The icon of the desktop's theme by its freedesktop name, else our own drawing.
    PreviewNavButton(const QString &themeIconName, const QString &fallbackIconPath,
                     const QString &toolTip, QWidget *parent = nullptr);

    void setPreferredTintColor(const QColor &color);
    void setIcon(const QString &themeIconName, const QString &fallbackIconPath);
    // Grows the icon from the given scale back to its size, springing a little past it.
    void pop(qreal fromScale, std::chrono::milliseconds duration);
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor currentTint() const;

    QIcon m_icon;
    QColor m_preferredTint;
    qreal m_iconScale = 1;
    QVariantAnimation *m_pop = nullptr;
};
