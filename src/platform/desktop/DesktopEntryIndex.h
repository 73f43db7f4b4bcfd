#pragma once

#include "DesktopEntry.h"
#include "platform/core/Clock.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

// The applications installed for the user: every desktop entry in $XDG_DATA_HOME/applications
// and $XDG_DATA_DIRS/*/applications, where an entry of an earlier folder hides one with the
// same id in a later folder. Scanned on first use and again, at most once per rescan interval,
// when a lookup finds nothing (an application installed since). Ids are only ever looked up
// here, never turned into paths. Main thread only.
class DesktopEntryIndex
{
public:
    static constexpr std::chrono::seconds rescanInterval {5};

    explicit DesktopEntryIndex(const Clock &clock = Clock::system());

    std::optional<DesktopEntry> entry(const QString &id);
    // The application whose windows carry this WM_CLASS class: the entry whose StartupWMClass
    // matches, else the one whose id (or the id's last dotted part) matches; case-insensitive.
    std::optional<DesktopEntry> entryForWindowClass(const QString &windowClass);
    // Every entry, ordered by id.
    QList<DesktopEntry> entries();

    // The index every part of Larkspool shares.
    static DesktopEntryIndex &shared();

private:
    // Runs lookup over the entries, scanning first when they are missing or, after a miss,
    // stale.
    std::optional<DesktopEntry> lookUp(const std::function<const DesktopEntry *()> &lookup);
    const DesktopEntry *
    firstWhere(const std::function<bool(const DesktopEntry &)> &predicate) const;
    void scan();
    bool isStale() const;

    const Clock &m_clock;
    QList<DesktopEntry> m_entries;
    std::optional<QDateTime> m_scannedAt;
};
