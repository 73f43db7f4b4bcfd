/*
 * Draws a pill-shaped button whose colours are stored by applyStyle and whose width follows its
 * title in titleFont. The filter bar sizes it with fittingWidth and restyles it on each selection
 * change. Painting reads only the stored colours, the title and the pressed state.
 */
#include "FilterButton.h"

#include "window/Appearance.h"
#include "window/ShownText.h"

#include <QPainter>

#include <cmath>

FilterButton::FilterButton(QString title, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(std::move(title))
{
    // With NoFocus, clicking a filter leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_title);
    applyStyle(false, Appearance(palette()));
}

void FilterButton::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title);
    update();
}

QFont FilterButton::titleFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

int FilterButton::fittingWidth() const
{
    return int(std::ceil(QFontMetricsF(titleFont(font())).horizontalAdvance(m_title)))
        + 2 * horizontalPadding;
}

QSize FilterButton::sizeHint() const
{
    return {fittingWidth(), pillHeight};
}

void FilterButton::applyStyle(bool selected, const Appearance &appearance)
{
    m_selected = selected;
    if (selected) {
        m_titleColor = Qt::white;
        m_background = appearance.accent();
        m_border = appearance.accent();
        // The selected border is the accent at 90% opacity. The plain border is white on dark or
        // black on light, at 10%.
        m_border.setAlphaF(0.9);
    } else {
        m_titleColor = appearance.secondaryLabel();
        m_background = Qt::transparent;
        m_border = appearance.isDark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
        m_border.setAlphaF(0.1);
    }
    update();
}

void FilterButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole pill is dimmed while the button is held down.
    if (isDown())
        painter.setOpacity(0.84);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels. A corner radius of half
    // the height makes the ends fully round.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_background);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QFont font = titleFont(this->font());
    painter.setFont(font);
    painter.setPen(m_titleColor);
    // The title gets the width inside both paddings and is elided at the right to fit. max(0)
    // keeps a button narrower than 24 pixels from passing a negative width.
    const QRect textRect = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // A tag name is isolated: a bidirectional control in it reorders nothing around it.
    painter.drawText(textRect, Qt::AlignCenter,
                     ShownText::isolated(QFontMetrics(font).elidedText(
                         m_title, Qt::ElideRight, std::max(0, textRect.width()))));
}
