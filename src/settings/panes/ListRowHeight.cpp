/*
 * Measures the text in a practically unbounded rectangle so nothing wraps, takes the taller of
 * text and icon, and adds the padding twice.
 */
#include "ListRowHeight.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <algorithm>

int listRowHeight(const QFont &font, const QString &text, int iconHeight, int padding)
{
    constexpr int unbounded = 1 << 16;
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, unbounded, unbounded),
                                                         Qt::AlignLeft | Qt::AlignTop, text);
    return std::max(bounds.height(), iconHeight) + 2 * padding;
}
