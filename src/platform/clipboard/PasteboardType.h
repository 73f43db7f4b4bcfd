#pragma once

#include <QString>

// The clipboard formats Larkspool reads and writes, named as X11 clients exchange them.
namespace PasteboardType {
inline const QString string = QStringLiteral("text/plain");
inline const QString html = QStringLiteral("text/html");
inline const QString rtf = QStringLiteral("text/rtf");
inline const QString rtfApplication = QStringLiteral("application/rtf");
inline const QString richText = QStringLiteral("text/richtext");
inline const QString uriList = QStringLiteral("text/uri-list");
inline const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
inline const QString tiff = QStringLiteral("image/tiff");
inline const QString png = QStringLiteral("image/png");
inline const QString jpeg = QStringLiteral("image/jpeg");
// Content that another device placed on a shared clipboard.
inline const QString remoteMarker = QStringLiteral("com.apple.is-remote-clipboard");
// Set by password managers (KeePassXC, KDE's) on a copy that must not be kept anywhere.
inline const QString secretMarker = QStringLiteral("x-kde-passwordManagerHint");
inline const QString secretMarkerText = QStringLiteral("text/x-kde-passwordManagerHint");

// Whether a format holds an image of some kind ("image/..."), whether or not it can be decoded.
inline bool isImage(const QString &type)
{
    return type.startsWith(QLatin1String("image/"));
}
} // namespace PasteboardType
