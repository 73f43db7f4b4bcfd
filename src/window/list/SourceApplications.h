#pragma once

#include "model/SearchFormMatcher.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <optional>

class DesktopEntryIndex;

// Names and icons of the applications entries were copied from. An entry records its source as
// a desktop-entry id, or a window class when no desktop entry was found; both are only ever
// looked up in the index of installed applications, never turned into paths. Each identifier's
// name is worked out once per process and shared by the rows and the search; an icon is kept
// once found. Main thread only.
class SourceApplications
{
public:
    explicit SourceApplications(DesktopEntryIndex &index);

    static SourceApplications &shared();

    // The application's name, never empty for a non-empty identifier: the desktop entry's name,
    // else one made from the identifier: from the last piece of a reverse-DNS id
    // ("alpha.beta.my-tool" gives "My Tool"), else from the whole of it, as a window class is
    // ("Gtkbox.py" stays "Gtkbox.py"). Not cached.
    QString sourceAppDisplayName(const QString &bundleIdentifier);

    // The cached name (the shared name cache), filled on first use.
    const QString &displayName(const QString &bundleIdentifier);
    // The cached name lower-cased and composed, as the search compares it.
    const QString &searchName(const QString &bundleIdentifier);

    // The application's icon: its desktop entry's theme icon or icon file, else our own drawn
    // application symbol; none for an absent or empty identifier or an application that is not
    // installed (looked up again next time).
    std::optional<QIcon> sourceAppIcon(const std::optional<QString> &bundleIdentifier);

private:
    struct Name
    {
        QString display;
        QString search;
    };
    const Name &name(const QString &bundleIdentifier);

    DesktopEntryIndex &m_index;
    QHash<QString, Name> m_nameCache;
    QHash<QString, QIcon> m_iconCache;
};
