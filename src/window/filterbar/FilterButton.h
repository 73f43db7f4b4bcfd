#pragma once

#include "FilterCategory.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class Appearance;

// A pill-shaped button of the filter bar. It follows the press like any button (dimmed while
// the press stays inside it, clicked when released inside) and takes the first click even when
// its window is not active. Its title is drawn as plain text.
class FilterButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int pillHeight = 26;
    static constexpr int horizontalPadding = 12;

    explicit FilterButton(QString title, QWidget *parent = nullptr);

    // Set on the six fixed buttons.
    std::optional<FilterCategory> filterCategory;
    // Set on the tag buttons.
    std::optional<QString> tagName;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    QColor titleColor() const { return m_titleColor; }
    // True while a press inside the button is being followed.
    bool isPressed() const { return isDown(); }
    bool isStyledSelected() const { return m_selected; }

    // The selected look (accent fill, white title) or the plain one.
    void applyStyle(bool selected, const Appearance &appearance);

    // The title's font: 12 pixels, medium weight.
    static QFont titleFont(const QFont &base);
    // The title's width rounded up plus the padding on both sides.
    int fittingWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_titleColor;
    QColor m_background = Qt::transparent;
    QColor m_border;
    bool m_selected = false;
};
