/*
 * Resolves an application's icon from a desktop entry's Icon value, falling back to the theme's
 * generic icon or a transparent square. forApplication looks first at the entry file at the
 * recorded path, then at the index's entry for the id, then uses no key at all. filling pads any
 * icon into a fixed square.
 */
#include "ApplicationIcon.h"

#include "platform/desktop/DesktopEntryIndex.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {
// The icon a desktop entry's Icon value names, or none.
QIcon namedIcon(const QString &iconKey)
{
    if (iconKey.isEmpty())
        return {};
    if (QFileInfo(iconKey).isAbsolute()) {
        const QFileInfo file(iconKey);
        return file.isFile() ? QIcon(file.absoluteFilePath()) : QIcon();
    }
    // A relative key with a slash is neither a theme name nor an absolute file. For example,
    // "icons/app.png" yields nothing and ends as the generic icon.
    if (iconKey.contains(u'/'))
        return {};
    return QIcon::fromTheme(iconKey);
}
} // namespace

QIcon ApplicationIcon::forIconKey(const QString &iconKey)
{
    const QIcon icon = namedIcon(iconKey);
    return icon.isNull() ? generic() : icon;
}

QIcon ApplicationIcon::forApplication(DesktopEntryIndex &index, const QString &id,
                                      const QString &path)
{
    std::optional<DesktopEntry> entry;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        entry = DesktopEntry::read(path, id);
    if (!entry)
        entry = index.entry(id);
    return forIconKey(entry ? entry->icon : QString());
}

QIcon ApplicationIcon::generic()
{
    const QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!icon.isNull())
        return icon;
    QPixmap empty(64, 64);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

QIcon ApplicationIcon::filling(const QIcon &icon, QSize size)
{
    // The pixmap is made in device pixels: 24×24 at ratio 2 is 48×48, which is shown as 24×24.
    // Without a QGuiApplication the ratio is 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap square(size * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    const QPixmap picture = icon.pixmap(size, ratio);
    if (!picture.isNull()) {
        const QSizeF shown = picture.deviceIndependentSize();
        QPainter painter(&square);
        // A smaller picture is centred: 16×16 in a 24×24 square is drawn at (4, 4).
        painter.drawPixmap(
            QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2),
            picture);
    }
    return QIcon(square);
}
