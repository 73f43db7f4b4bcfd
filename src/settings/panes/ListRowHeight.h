#pragma once

class QFont;
class QString;

// The height a list row needs for its text, each line as tall as the tallest font it is drawn
// in (Chinese text falls back to a taller font than Latin text), or for its icon when that is
// taller, with padding above and below. A list's own estimate uses its font alone and cuts
// such rows short.
int listRowHeight(const QFont &font, const QString &text, int iconHeight, int padding);
