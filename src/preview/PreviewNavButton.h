#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QMargins>

#include <chrono>
#include <initializer_list>

class QVariantAnimation;

// The small icon button of every preview control: a tinted icon that lightens on hover and
// darkens while pressed, and fades when disabled. It acts on a release inside the button. The
// widget is its visible square grown by hitOutset, so that a click just beside or above the
// icon still lands; layouts place it by its visible square (visibleGap()).
class PreviewNavButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 26;
    static constexpr QMargins hitOutset {3, 8, 3, 8};

    // The layout spacing that leaves gap points between the visible squares of two buttons.
    static constexpr int visibleGap(int gap) { return gap - hitOutset.left() - hitOutset.right(); }
    // A row of buttons 4 points apart, as the header groups them.
    static QWidget *makeRow(std::initializer_list<PreviewNavButton *> buttons, QWidget *parent);

    // The icon of the desktop's theme by its freedesktop name, else our own drawing.
    PreviewNavButton(const QString &themeIconName, const QString &fallbackIconPath,
                     const QString &toolTip, QWidget *parent = nullptr);

    void setPreferredTintColor(const QColor &color);
    void setIcon(const QString &themeIconName, const QString &fallbackIconPath);
    // Grows the icon from the given scale back to its size, springing a little past it.
    void pop(qreal fromScale, std::chrono::milliseconds duration);
    QSize sizeHint() const override;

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
