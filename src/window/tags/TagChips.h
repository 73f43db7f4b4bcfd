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
// The rows of chips an entry's menu shows at most; the rest are reached through a last chip.
constexpr int maxMenuRows = 6;

// The width of a text as drawn.
using Measure = std::function<int(const QString &text)>;

// The font of a menu's items.
QFont chipFont();
// The width of the text in the font, rounded up to a whole pixel.
int chipTitleWidth(const QString &text, const QFont &font);
Measure chipMeasure();

// The chips, by their widths, laid out in rows: a chip starts a new row when the row's width,
// the spacing (when the row holds a chip already) and its own width would pass maxWidth.
QList<QList<int>> chipRows(const QList<int> &widths, int maxWidth = maxRowWidth, int gap = spacing);

// How many of the first chips, by their widths, fit in at most maxRows rows when there are
// count chips in all: when some are left out, a last chip of overflowWidth (which leads to the
// rest) must fit after them. widths may hold fewer than count chips: no more than can fit.
qsizetype shownChipCount(const QList<int> &widths, qsizetype count, int overflowWidth,
                         int maxRows = maxMenuRows);

// The title cut to fit maxWidth, keeping its head and its tail around "…"; never splits a
// user-perceived character.
QString truncatedChipTitle(const QString &title, int maxWidth, const Measure &measure);

// Styles button as a chip showing title with the symbol in tint, in the font and text colour of
// a menu's items; gives the chip's width.
int configureChipButton(TagButton &button, const QString &title, TagSymbols::Symbol symbol,
                        const QColor &tint, int minWidth, int maxWidth);

} // namespace TagChips
