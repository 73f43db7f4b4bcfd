#include "SourceApplications.h"

#include "platform/desktop/DesktopEntryIndex.h"
#include "window/SymbolIcons.h"

#include <QFileInfo>
#include <QLocale>

namespace {
// "alpha.beta.my-tool" gives "My Tool".
QString nameFromIdentifier(const QString &identifier)
{
    const QStringList pieces = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QString last = pieces.isEmpty() ? identifier : pieces.last();
    last.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words = last.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

std::optional<DesktopEntry> findEntry(DesktopEntryIndex &index, const QString &identifier)
{
    if (auto entry = index.entry(identifier))
        return entry;
    return index.entryForWindowClass(identifier);
}

QIcon entryIcon(const DesktopEntry &entry)
{
    if (QFileInfo(entry.icon).isAbsolute()) {
        const QFileInfo file(entry.icon);
        if (file.isFile() && file.isReadable())
            return QIcon(entry.icon);
    } else if (!entry.icon.isEmpty() && QIcon::hasThemeIcon(entry.icon)) {
        return QIcon::fromTheme(entry.icon);
    }
    return SymbolIcons::application();
}
} // namespace

SourceApplications::SourceApplications(DesktopEntryIndex &index)
    : m_index(index)
{ }

SourceApplications &SourceApplications::shared()
{
    static SourceApplications applications(DesktopEntryIndex::shared());
    return applications;
}

QString SourceApplications::sourceAppDisplayName(const QString &bundleIdentifier)
{
    if (const auto entry = findEntry(m_index, bundleIdentifier)) {
        const QString name = entry->localizedName(QLocale().name());
        if (!name.isEmpty())
            return name;
    }
    return nameFromIdentifier(bundleIdentifier);
}

const SourceApplications::Name &SourceApplications::name(const QString &bundleIdentifier)
{
    auto it = m_nameCache.constFind(bundleIdentifier);
    if (it == m_nameCache.constEnd()) {
        QString display = sourceAppDisplayName(bundleIdentifier);
        QString search = searchForm(display);
        it = m_nameCache.insert(bundleIdentifier, {std::move(display), std::move(search)});
    }
    return *it;
}

const QString &SourceApplications::displayName(const QString &bundleIdentifier)
{
    return name(bundleIdentifier).display;
}

const QString &SourceApplications::searchName(const QString &bundleIdentifier)
{
    return name(bundleIdentifier).search;
}

std::optional<QIcon>
SourceApplications::sourceAppIcon(const std::optional<QString> &bundleIdentifier)
{
    if (!bundleIdentifier || bundleIdentifier->isEmpty())
        return std::nullopt;
    if (const auto it = m_iconCache.constFind(*bundleIdentifier); it != m_iconCache.constEnd())
        return *it;
    const auto entry = findEntry(m_index, *bundleIdentifier);
    if (!entry)
        return std::nullopt;
    return *m_iconCache.insert(*bundleIdentifier, entryIcon(*entry));
}
