#include "Appearance.h"

#include <cmath>

namespace {
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The colour drawn over an opaque background, as the screen shows it.
QColor composited(const QColor &color, const QColor &background)
{
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + background.redF() * (1 - a),
                            color.greenF() * a + background.greenF() * (1 - a),
                            color.blueF() * a + background.blueF() * (1 - a));
}

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}
} // namespace

double Appearance::contrastRatio(const QColor &color, const QColor &background)
{
    const double a = relativeLuminance(composited(color, background));
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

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
    // The text colour made weaker, but never so weak that it falls under the least contrast.
    const QColor text = m_palette.color(QPalette::WindowText);
    const QColor background = windowBackground();
    qreal alpha = 0.55;
    // With a margin for the window's translucency and the soft edges of small glyphs.
    constexpr double target = minimumTextContrast * 1.1;
    while (alpha < 1 && contrastRatio(withAlpha(text, alpha), background) < target)
        alpha = std::min(1.0, alpha + 0.02);
    return withAlpha(text, alpha);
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

QColor Appearance::windowEdge() const
{
    return m_dark ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 77);
}

QColor Appearance::systemBlue() const
{
    return m_dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor Appearance::systemPurple() const
{
    return m_dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
}

QColor Appearance::warningLabel() const
{
    // The system red, made darker on light backgrounds and lighter on dark ones until small
    // text in it is legible.
    const QColor background = windowBackground();
    QColor red = m_dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    for (int step = 0; step < 20 && contrastRatio(red, background) < minimumTextContrast * 1.1;
         ++step)
        red = m_dark ? red.lighter(106) : red.darker(108);
    return red;
}
