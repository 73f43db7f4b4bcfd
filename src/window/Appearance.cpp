#include "Appearance.h"

namespace {
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}
} // namespace

Appearance::Appearance(const QPalette &palette)
    : m_palette(palette)
    , m_dark(palette.color(QPalette::Window).lightnessF()
             < palette.color(QPalette::WindowText).lightnessF())
{ }

QColor Appearance::label() const
{
    return withAlpha(m_palette.color(QPalette::WindowText), 0.88);
}

QColor Appearance::secondaryLabel() const
{
    return withAlpha(m_palette.color(QPalette::WindowText), 0.55);
}

QColor Appearance::tertiaryLabel() const
{
    return withAlpha(m_palette.color(QPalette::WindowText), 0.3);
}

QColor Appearance::accent() const
{
    return m_palette.color(QPalette::Active, QPalette::Highlight);
}

QColor Appearance::windowBackground() const
{
    return m_palette.color(QPalette::Window);
}

QColor Appearance::systemBlue() const
{
    return m_dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor Appearance::systemPurple() const
{
    return m_dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
}
