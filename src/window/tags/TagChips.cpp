/*
 * Sizes, wraps and titles the tag chips of an entry's menu. Widths are measured in the menu font;
 * chipRows packs them into rows greedily, and shownChipCount finds how many leading chips fit the
 * row limit with room left for an overflow chip. truncatedChipTitle shortens a title around an
 * ellipsis by whole user-perceived characters. configureChipButton brings these together: it cuts
 * the title, styles the button and returns the width it set.
 */
#include "TagChips.h"

#include "TagButton.h"
#include "model/Graphemes.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

namespace TagChips {

namespace {
const QString ellipsis = QStringLiteral("…");
constexpr int symbolSize = 11;
} // namespace

QFont chipFont()
{
    // The font of the menu around the chips, so they read as its other items do.
    return QApplication::font("QMenu");
}

int chipTitleWidth(const QString &text, const QFont &font)
{
    // The fractional advance is rounded up, so 40.2 pixels becomes 41 and a title never gets less
    // room than it draws in.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

Measure chipMeasure()
{
    // The font is fetched once, when the measure is made, and each call measures in it.
    return [font = chipFont()](const QString &text) { return chipTitleWidth(text, font); };
}

QList<QList<int>> chipRows(const QList<int> &widths, int maxWidth, int gap)
{
    QList<QList<int>> rows;
    QList<int> row;
    int rowWidth = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // A chip joins the row when the row's width, the gap and its own width stay within
        // maxWidth; a chip on an empty row is placed even when wider than maxWidth. With maxWidth
        // 304 and gap 4, widths 150, 150, 10 give 150+4+150=304, which fits, then 304+4+10 passes
        // it, so rows [0,1] and [2].
        const int needed = widths.at(i) + (row.isEmpty() ? 0 : gap);
        if (!row.isEmpty() && rowWidth + needed > maxWidth) {
            rows.append(row);
            row.clear();
            // The new row starts at this chip's width alone, with no gap.
            rowWidth = widths.at(i);
        } else {
            rowWidth += needed;
        }
        row.append(i);
    }
    if (!row.isEmpty())
        rows.append(row);
    return rows;
}

QString truncatedChipTitle(const QString &title, int maxWidth, const Measure &measure)
{
    const QString trimmed = title.trimmed();
    // A title of only whitespace comes back unchanged.
    if (trimmed.isEmpty())
        return title;
    if (measure(trimmed) <= maxWidth)
        return trimmed;
    const qsizetype count = Graphemes::count(trimmed);
    // Below three characters no head and tail can sit around the ellipsis with something left out,
    // so only the ellipsis is shown.
    if (count < 3)
        return ellipsis;
    const auto fits = [&](qsizetype head, qsizetype tail) -> std::optional<QString> {
        QString candidate
            = Graphemes::first(trimmed, head) + ellipsis + Graphemes::last(trimmed, tail);
        if (measure(candidate) <= maxWidth)
            return candidate;
        return std::nullopt;
    };
    // Pairs are tried from the most kept to the least and the first that fits wins; head is capped
    // to leave a character out and a pair that would keep every character is skipped. With four
    // characters the first three pairs all keep four and are skipped, so (2,1) is the first tried.
    for (const auto &[wantHead, wantTail] : {std::pair(3, 2), {3, 1}, {2, 2}, {2, 1}}) {
        const qsizetype head = std::min<qsizetype>(wantHead, count - 1);
        const qsizetype tail = std::min<qsizetype>(wantTail, count - head);
        if (head + tail >= count)
            continue;
        if (std::optional<QString> candidate = fits(head, tail))
            return *candidate;
    }
    // Last resort, one character on each side; when even that is too wide only the ellipsis
    // remains.
    if (std::optional<QString> candidate = fits(1, 1))
        return *candidate;
    return ellipsis;
}

qsizetype shownChipCount(const QList<int> &widths, qsizetype count, int overflowWidth, int maxRows)
{
    // When every chip's width is known and all fit in maxRows, all are shown and no overflow chip
    // is needed.
    if (widths.size() >= count && chipRows(widths.mid(0, count)).size() <= maxRows)
        return count;
    qsizetype shown = std::min<qsizetype>(widths.size(), count);
    // Otherwise chips are dropped from the end until the shown ones plus the overflow chip fit;
    // this can reach zero, leaving only the overflow chip.
    while (shown > 0 && chipRows(widths.mid(0, shown) << overflowWidth).size() > maxRows)
        --shown;
    return shown;
}

int configureChipButton(TagButton &button, const QString &title, TagSymbols::Symbol symbol,
                        const QColor &tint, int minWidth, int maxWidth)
{
    const QFont font = chipFont();
    // The title gets the width less 32 pixels for the symbol and padding, but never less than 18.
    const QString shown = truncatedChipTitle(title, std::max(maxWidth - 32, 18), chipMeasure());
    button.setFont(font);
    button.setFlat(true);
    button.setFocusPolicy(Qt::NoFocus);
    button.setIcon(TagSymbols::icon(symbol, tint, symbolSize));
    button.setIconSize(QSize(symbolSize, symbolSize));
    button.setPlainText(shown);
    // In the menu's text colour whether the entry carries the tag or not: the symbol tells
    // which, and a greyed title would read as an item that cannot be chosen.
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, QApplication::palette("QMenu").color(QPalette::Text));
    button.setPalette(palette);
    button.setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 4px; }"));

    // The width the shown title needs: symbol, a 4-pixel gap, title and 8 pixels; a 60-pixel title
    // needs 83. When minWidth equals maxWidth the chip keeps that width; otherwise it takes this
    // plus 14 (97 here), clamped to minWidth and maxWidth.
    const int fitting = symbolSize + 4 + chipTitleWidth(shown, font) + 8;
    int width = maxWidth;
    if (minWidth != maxWidth)
        width = std::min(std::max(fitting + 14, minWidth), maxWidth);
    button.setFixedSize(width, chipHeight);
    return width;
}

} // namespace TagChips
