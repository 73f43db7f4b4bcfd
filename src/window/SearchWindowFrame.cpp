/*
 * Converts the history window's frame to and from its saved text form, and fits a saved or default
 * frame into a screen's visible area. restoreSearchWindowFrame reads the text through fromString
 * and drops an unreadable one with a log line. initialSearchWindowFrame raises a saved height to
 * the minimum and hands the frame to fittedSearchWindowFrame, which also sets the width.
 */
#include "SearchWindowFrame.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace SearchWindowFrame {

QString toString(const QRectF &frame)
{
    const QLocale c = QLocale::c();
    // Seventeen significant digits let a double read back to the same value, and the C locale
    // keeps the decimal point a dot whatever the user's locale.
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(c.toString(frame.x(), 'g', 17), c.toString(frame.y(), 'g', 17),
             c.toString(frame.width(), 'g', 17), c.toString(frame.height(), 'g', 17));
}

std::optional<QRectF> fromString(const QString &text)
{
    // Each number is any run without commas or braces, trimmed later, so "{{1.5, 2}, {680, 500}}"
    // yields 1.5, 2, 680 and 500. Between the two pairs only whitespace after the comma is
    // accepted.
    static const QRegularExpression form(
        QStringLiteral(R"(^\{\{([^,{}]+),([^,{}]+)\},\s*\{([^,{}]+),([^,{}]+)\}\}$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QLocale c = QLocale::c();
    qreal values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = c.toDouble(match.captured(i + 1).trimmed(), &ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    // A zero or negative height is refused, while any finite width passes, since restoring
    // replaces the width anyway.
    if (values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<QRectF> restoreSearchWindowFrame(const UserDefaults &defaults)
{
    const std::optional<QString> text = defaults.stringValue(frameKey);
    if (!text)
        return std::nullopt;
    std::optional<QRectF> frame = fromString(*text);
    if (!frame) {
        logLine(QStringLiteral("Ignoring the unreadable saved window frame \"%1\"")
                    .arg(logValue(*text)));
        return std::nullopt;
    }
    // Only the origin and height come from the saved text; the width is always the fixed default.
    frame->setWidth(defaultWidth);
    return frame;
}

void saveSearchWindowFrame(const QRectF &frame, UserDefaults &defaults)
{
    defaults.setString(frameKey, toString(frame));
}

} // namespace SearchWindowFrame

QRectF fittedSearchWindowFrame(const QRectF &frame, const std::optional<QRectF> &visibleArea)
{
    if (!visibleArea)
        return {frame.x(), frame.y(), SearchWindowFrame::defaultWidth, frame.height()};
    const QRectF &v = *visibleArea;
    // Example: visible area left 0, width 1280, and frame x 900: width 680, x = min(max(0, 900),
    // 1280 - 680) = 600, so the window slides left to fit.
    const qreal width = std::min(v.width(), SearchWindowFrame::defaultWidth);
    const qreal height = std::min(v.height(), frame.height());
    // The far edge wins over the near one: the left (top) edge first moves onto the screen,
    // then the right (bottom) edge.
    const qreal x = std::min(std::max(v.left(), frame.x()), v.left() + v.width() - width);
    const qreal y = std::min(std::max(v.top(), frame.y()), v.top() + v.height() - height);
    return {x, y, width, height};
}

QRectF initialSearchWindowFrame(const std::optional<QRectF> &savedFrame,
                                const std::optional<QRectF> &visibleArea)
{
    if (savedFrame) {
        QRectF frame = *savedFrame;
        frame.setHeight(std::max(frame.height(), SearchWindowFrame::minimumHeight));
        return fittedSearchWindowFrame(frame, visibleArea);
    }
    // With nothing saved and no screen, the default size stays at the origin.
    QRectF frame(0, 0, SearchWindowFrame::defaultWidth, SearchWindowFrame::defaultHeight);
    if (visibleArea)
        frame.moveCenter(visibleArea->center());
    return frame;
}
