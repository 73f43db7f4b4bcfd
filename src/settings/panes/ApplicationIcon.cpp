#include "ApplicationIcon.h"

#include "platform/desktop/DesktopEntryIndex.h"

#include <QFileInfo>

QIcon ApplicationIcon::forIconKey(const QString &iconKey)
{
    if (iconKey.isEmpty())
        return {};
    if (QFileInfo(iconKey).isAbsolute()) {
        const QFileInfo file(iconKey);
        return file.isFile() ? QIcon(file.absoluteFilePath()) : QIcon();
    }
    if (iconKey.contains(u'/'))
        return {};
    return QIcon::fromTheme(iconKey);
}

QIcon ApplicationIcon::forApplication(DesktopEntryIndex &index, const QString &id,
                                      const QString &path)
{
    std::optional<DesktopEntry> entry;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        entry = DesktopEntry::read(path, id);
    if (!entry)
        entry = index.entry(id);
    QIcon icon = entry ? forIconKey(entry->icon) : QIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon;
}
