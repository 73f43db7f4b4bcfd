/*
 * Takes what a window shows from the screen and measures it for tests. windowGeometry asks xdotool
 * for the window's rectangle, grabScreen copies that rectangle from the root window, and
 * settledWindowPicture repeats both until the picture stops changing. dominantColor finds an
 * area's background, inkCount counts the pixels far from it, holdsText and blankBands build on
 * those two, and strongestInk picks the single pixel farthest from the background. Each measure
 * first clips its area to the image.
 */
#include "WindowPixels.h"

#include "OutsideClient.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>

namespace WindowPixels {

namespace {
// The largest of the three channel differences, alpha ignored: 0 for equal colours, at most 255;
// (10,200,30) against (20,180,30) gives 20.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}
} // namespace

QImage grabScreen(const QRect &rect)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The root window: under a compositing manager it holds the composited picture.
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

std::optional<QRect> windowGeometry(const QString &window)
{
    // The --shell form prints one NAME=value line per field, such as X=120 or WIDTH=640.
    const auto shell = runOutsideClient(
        QStringLiteral("xdotool"),
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    QHash<QString, int> values;
    // MultilineOption makes ^ and $ match at every line, so each NAME=number line is one match and
    // lines of any other shape are skipped.
    static const QRegularExpression line(QStringLiteral("^(\\w+)=(-?\\d+)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromLatin1(*shell)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        values.insert(match.captured(1), match.captured(2).toInt());
    }
    // Only WIDTH is checked; a missing X, Y or HEIGHT reads as 0 through values.value.
    if (!values.contains(QStringLiteral("WIDTH")))
        return std::nullopt;
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QImage settledWindowPicture(const QString &window, int settleMs, int timeoutMs)
{
    const auto picture = [&window] {
        const std::optional<QRect> rect = windowGeometry(window);
        return rect ? grabScreen(*rect) : QImage();
    };
    QImage last = picture();
    QElapsedTimer unchanged;
    unchanged.start();
    // The timer restarts on every change, so the picture counts as settled only after settleMs
    // with no change, and never while the window has no geometry and the picture is null.
    const bool settled = waitUntil(
        [&] {
            const QImage now = picture();
            if (now != last) {
                last = now;
                unchanged.restart();
            }
            return !last.isNull() && unchanged.elapsed() >= settleMs;
        },
        std::chrono::milliseconds(timeoutMs));
    // A window still changing at timeoutMs gives a null image, not its latest picture.
    return settled ? last : QImage();
}

QColor dominantColor(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() within the image; an area wholly outside gives an empty rectangle and
    // no iterations.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Alpha is forced opaque, so pixels that differ only in alpha count as one colour.
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    QRgb best = 0;
    // Starting below zero lets the first colour win; ties go to whichever the hash visits first,
    // and an empty area gives black.
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

int inkCount(const QImage &image, const QRect &area, const QColor &background, int tolerance)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (channelDistance(image.pixel(x, y), background.rgb()) > tolerance)
                ++count;
        }
    }
    return count;
}

bool holdsText(const QImage &image, const QRect &area)
{
    // A few letters of 14-pixel text are well over a hundred pixels of ink.
    constexpr int minimumInk = 60;
    // The background is judged per area, so text counts on any colour; 60 pixels past the default
    // tolerance of 48 are enough.
    return inkCount(image, area, dominantColor(image, area)) >= minimumInk;
}

QList<int> blankBands(const QImage &image, const QRect &area, int bandHeight, int minimumHeight)
{
    QList<int> blank;
    const QRect inside = area & image.rect();
    // index numbers the bands from 0 at the area's top: for an area 100 high and bandHeight 30,
    // bands start at 0, 30, 60 and 90, the last only 10 high.
    for (int index = 0, y = inside.top(); y <= inside.bottom(); ++index, y += bandHeight) {
        const QRect band(inside.left(), y, inside.width(),
                         std::min(bandHeight, inside.bottom() + 1 - y));
        // A short last band below minimumHeight is skipped but keeps its index, so later indices
        // do not shift.
        if (band.height() >= minimumHeight && !holdsText(image, band))
            blank.append(index);
    }
    return blank;
}

QColor strongestInk(const QImage &image, const QRect &area, const QColor &background)
{
    // Starting at -1 takes the first pixel even when every pixel equals the background; an empty
    // area returns background itself.
    QColor strongest = background;
    int distance = -1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int d = channelDistance(image.pixel(x, y), background.rgb());
            if (d > distance) {
                distance = d;
                strongest = QColor::fromRgb(image.pixel(x, y));
            }
        }
    }
    return strongest;
}

} // namespace WindowPixels
