#pragma once

#include "TagSymbols.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class TagButton;

// Sizing and titling of the tag chips in an entry's menu.
namespace TagChips {

constexpr int maxRowWidth = 304;
constexpr int spacing = 4;
constexpr int chipHeight = 22;

// The width of a text as drawn.
using Measure = std::function<int(const QString &text)>;

QFont chipFont();
// The width of the text in the font, rounded up to a whole pixel.
int chipTitleWidth(const QString &text, const QFont &font);
Measure chipMeasure();

// The chips, by their widths, laid out in rows: a chip starts a new row when the row's width,
// the spacing (when the row holds a chip already) and its own width would pass maxWidth.
QList<QList<int>> chipRows(const QList<int> &widths, int maxWidth = maxRowWidth, int gap = spacing);

// The title cut to fit maxWidth, keeping its head and its tail around "…"; never splits a
// user-perceived character.
QString truncatedChipTitle(const QString &title, int maxWidth, const Measure &measure);

// Styles button as a chip showing title with the symbol in tint; gives the chip's width.
int configureChipButton(TagButton &button, const QString &title, bool isSelected,
                        TagSymbols::Symbol symbol, const QColor &tint, int minWidth, int maxWidth);

} // namespace TagChips
