/*
 * Keeps a cached list of parsed desktop entries, which scan rebuilds from every applications
 * folder in the standard order. Lookups go through lookUp, which scans on first use and, after a
 * miss, rescans once if the list is older than rescanInterval by the injected clock. entries()
 * rescans whenever the list is stale, hit or miss. firstWhere returns a pointer into m_entries
 * that is valid only until the next scan, so lookUp copies the match out before returning.
 */
#include "DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {
bool sameName(const QString &a, const QString &b)
{
    // An empty name never matches, so entries without StartupWMClass are never matched by that
    // key.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The desktop-file ids below one applications folder with their paths, ordered by path.
QList<std::pair<QString, QString>> desktopFiles(const QString &folder)
{
    QList<std::pair<QString, QString>> files;
    const QDir dir(folder);
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString id = dir.relativeFilePath(path);
        // sizeof counts the terminating NUL, so 8 characters are chopped. For example,
        // "kde/org.foo.desktop" gives "kde/org.foo", and then "kde-org.foo".
        id.chop(int(sizeof(".desktop") - 1));
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        files.append({id, path});
    }
    // "a/b.desktop" and "a-b.desktop" both give the id "a-b". Sorting by path makes which one wins
    // independent of directory iteration order.
    std::sort(files.begin(), files.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    return files;
}
} // namespace

DesktopEntryIndex::DesktopEntryIndex(const Clock &clock)
    : m_clock(clock)
{ }

std::optional<DesktopEntry> DesktopEntryIndex::entry(const QString &id)
{
    return lookUp(
        [&id, this] { return firstWhere([&id](const DesktopEntry &e) { return e.id == id; }); });
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForWindowClass(const QString &windowClass)
{
    if (windowClass.isEmpty())
        return std::nullopt;
    return lookUp([&windowClass, this] {
        // A StartupWMClass match anywhere in the list beats any id match.
        if (const DesktopEntry *entry = firstWhere([&windowClass](const DesktopEntry &e) {
                return sameName(e.startupWMClass, windowClass);
            }))
            return entry;
        return firstWhere([&windowClass](const DesktopEntry &e) {
            // The last dotted part lets "org.gnome.TextEditor" match the class "texteditor".
            return sameName(e.id, windowClass)
                || sameName(e.id.section(QLatin1Char('.'), -1), windowClass);
        });
    });
}

QList<DesktopEntry> DesktopEntryIndex::entries()
{
    if (isStale())
        scan();
    return m_entries;
}

std::optional<DesktopEntry>
DesktopEntryIndex::lookUp(const std::function<const DesktopEntry *()> &lookup)
{
    if (!m_scannedAt)
        scan();
    const DesktopEntry *found = lookup();
    // A miss rescans only when the list is stale, so repeated lookups of unknown names scan at
    // most once per interval.
    if (!found && isStale()) {
        scan();
        found = lookup();
    }
    return found ? std::optional(*found) : std::nullopt;
}

const DesktopEntry *
DesktopEntryIndex::firstWhere(const std::function<bool(const DesktopEntry &)> &predicate) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), predicate);
    return found != m_entries.cend() ? &*found : nullptr;
}

void DesktopEntryIndex::scan()
{
    m_entries.clear();
    QSet<QString> seen;
    const QStringList folders
        = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Folders come in standardLocations order, with the user's data folder first, so its entries
    // hide system ones.
    for (const QString &folder : folders) {
        for (const auto &[id, path] : desktopFiles(folder)) {
            if (seen.contains(id))
                continue;
            // The first file with an id decides, even when it hides the application.
            seen.insert(id);
            if (auto entry = DesktopEntry::read(path, id))
                m_entries.append(std::move(*entry));
        }
    }
    // Sorting by id orders entries(), and it makes firstWhere return the lowest id among several
    // matches.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const DesktopEntry &a, const DesktopEntry &b) { return a.id < b.id; });
    m_scannedAt = m_clock.now();
}

bool DesktopEntryIndex::isStale() const
{
    // The age is compared in milliseconds: 5 seconds is 5000 ms.
    return !m_scannedAt
        || m_scannedAt->msecsTo(m_clock.now())
        >= std::chrono::duration_cast<std::chrono::milliseconds>(rescanInterval).count();
}

DesktopEntryIndex &DesktopEntryIndex::shared()
{
    // Built on first call with the system clock, and kept for the life of the program.
    static DesktopEntryIndex index;
    return index;
}
