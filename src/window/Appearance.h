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
    QColor secondaryLabel() const;
    QColor tertiaryLabel() const;
    QColor accent() const;
    QColor windowBackground() const;
    QColor systemBlue() const;
    QColor systemPurple() const;

private:
    QPalette m_palette;
    bool m_dark = false;
};
