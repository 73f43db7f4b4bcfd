#pragma once

#include <QColor>
#include <QPalette>

// Light or dark, and the few system colours the history window draws with, all derived from a
// palette (the desktop's colour scheme reaches Qt only through it). Every view of the window
// asks here, so they agree on what dark means.
class Appearance
{
public:
    explicit Appearance(const QPalette &palette);

    // The window background is darker than its text.
    bool isDark() const { return m_dark; }

    QColor label() const;
    // Keeps at least minimumTextContrast against the window background, so small secondary
    // text stays legible in light and dark palettes.
    QColor secondaryLabel() const;
    QColor tertiaryLabel() const;
    QColor accent() const;
    QColor windowBackground() const;
    // The outline that sets the window off from whatever lies behind it: darker than a light
    // window, lighter than a dark one.
    QColor windowEdge() const;
    QColor systemBlue() const;
    QColor systemPurple() const;
    // Red for a warning in small text, keeping minimumTextContrast against the window
    // background.
    QColor warningLabel() const;

    // The least contrast ratio of small text against its background.
    static constexpr double minimumTextContrast = 4.5;
    // The contrast ratio (1 to 21) of a colour drawn over an opaque background, by relative
    // luminance.
    static double contrastRatio(const QColor &color, const QColor &background);

private:
    QPalette m_palette;
    bool m_dark = false;
};
