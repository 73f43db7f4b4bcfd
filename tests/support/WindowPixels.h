#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// Looks at what a window draws: its picture on the screen as a user sees it, and the tests that
// tell painted text from an empty band. Every display test that opens a window can check with
// these what it shows, where a wrong picture would pass its other checks.
namespace WindowPixels {

// The screen's picture of a rectangle in screen coordinates, as a compositing manager (when one
// runs) shows it; a null image without a screen.
QImage grabScreen(const QRect &rect);
// The screen rectangle of an X window (its id as xdotool prints it); none when it is gone.
std::optional<QRect> windowGeometry(const QString &window);
// The window's picture once it has stopped changing for settle, or a null image when it keeps
// changing for longer than timeout.
QImage settledWindowPicture(const QString &window, int settleMs = 400, int timeoutMs = 10000);

// The colour most pixels of the area have (its background).
QColor dominantColor(const QImage &image, const QRect &area);
// The pixels of the area whose colour differs from background by more than tolerance in one
// channel at least.
int inkCount(const QImage &image, const QRect &area, const QColor &background, int tolerance = 48);
// Whether the area holds painted text (or another drawing) on its background colour.
bool holdsText(const QImage &image, const QRect &area);
// The bands of bandHeight pixels from the top of area down to its bottom (a last band cut short
// counts only when it is at least minimumHeight high) that hold no painted text, by their index.
QList<int> blankBands(const QImage &image, const QRect &area, int bandHeight, int minimumHeight);

// The colour of the area that stands out most from background: the ink of its text.
QColor strongestInk(const QImage &image, const QRect &area, const QColor &background);

} // namespace WindowPixels
