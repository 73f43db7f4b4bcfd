#include "SourceApplications.h"

#include "platform/desktop/DesktopEntryIndex.h"
#include "window/SymbolIcons.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Whether the dotted pieces make a reverse-DNS application id ("org.gnome.Nautilus"): a domain
// of two labels or more, the top-level one in lower-case letters, then the application's own
// name, each piece a letter or "_" followed by letters, digits, "_" or "-". A window class with
// a dot in it ("Gtkbox.py", "python3.11", "notepad.exe") is none.
bool isReverseDns(const QStringList &pieces)
{
    static const QRegularExpression topLevel(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z]+")));
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_-]*")));
    return pieces.size() >= 3 && topLevel.match(pieces.constFirst()).hasMatch()
        && std::all_of(pieces.cbegin(), pieces.cend(),
                       [](const QString &piece) { return label.match(piece).hasMatch(); });
}

// The application's name in a reverse-DNS id, else the whole identifier, in words:
// "alpha.beta.my-tool" gives "My Tool", "notes-keeper" "Notes Keeper", "Gtkbox.py" itself.
QString nameFromIdentifier(const QString &identifier)
{
    const QStringList pieces = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QString name = isReverseDns(pieces) ? pieces.constLast() : identifier;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words = name.split(QLatin1Char(' '));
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
