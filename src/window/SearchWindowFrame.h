#pragma once

#include <QRectF>
#include <QString>

#include <optional>

class UserDefaults;

// Where the history window goes: its fixed width, the saved frame and the rule that keeps it on
// a screen. Rectangles are in Qt's global coordinates (y grows downwards).
namespace SearchWindowFrame {
// The default size; the width is also the window's fixed width (narrower only on a narrower
// screen), the height follows the user.
constexpr qreal defaultWidth = 680;
constexpr qreal defaultHeight = 500;
// The smallest height the window takes, from a resize or a saved frame.
constexpr qreal minimumHeight = 244;

inline const QString frameKey = QStringLiteral("ClipboardSearchWindowFrame");

// The rectangle form the frame is saved in, "{{x, y}, {w, h}}" with C-locale numbers.
QString toString(const QRectF &frame);
// Reads that form strictly: none unless it holds four finite numbers and a height above 0.
std::optional<QRectF> fromString(const QString &text);

// The saved frame with its width replaced by the default width; none when nothing usable is
// saved.
std::optional<QRectF> restoreSearchWindowFrame(const UserDefaults &defaults);
void saveSearchWindowFrame(const QRectF &frame, UserDefaults &defaults);
} // namespace SearchWindowFrame

// frame's origin and height fitted to a screen's visible area: the default width (the visible
// width when smaller), the height capped to the visible height, the origin moved so that the
// rectangle lies inside the visible area. With no screen, the origin and height as given.
QRectF fittedSearchWindowFrame(const QRectF &frame, const std::optional<QRectF> &visibleArea);

// The frame a new window opens with: the saved frame, its height at least the minimum, fitted
// to the visible area; with none saved, the default size centred in the visible area.
QRectF initialSearchWindowFrame(const std::optional<QRectF> &savedFrame,
                                const std::optional<QRectF> &visibleArea);
