#pragma once

#include "capture/IgnoredApp.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class UserDefaults;

// The one owner of the ignored-applications list. The preference is the only state: every read
// decodes it afresh, so an edit applies from the next copy on.
class PrivacySettingsManager
{
public:
    static inline const QString defaultsKey = QStringLiteral("privacy.ignored_apps");

    explicit PrivacySettingsManager(UserDefaults &defaults);

    // The shared instance, over the standard defaults.
    static PrivacySettingsManager &shared();

    // The stored list, with the built-in entries named in the current interface language,
    // cleaned up and sorted. The built-in list when nothing readable is stored.
    QList<IgnoredApp> loadIgnoredApps() const;

    // Cleans up, sorts and stores the list; false, with a line saying why, when it did not reach
    // the settings file.
    bool saveIgnoredApps(const QList<IgnoredApp> &apps);

    // The lower-cased identifiers whose copies are ignored, widened by the aliases.
    QSet<QString> ignoredBundleIdentifiers() const;

    // Identifiers and names trimmed; records with an empty identifier, or one already taken
    // (compared exactly), dropped; sorted by name.
    static QList<IgnoredApp> normalizedIgnoredApps(const QList<IgnoredApp> &apps);

    // Sorted by name ignoring case, equal names keeping their order.
    static QList<IgnoredApp> sortedByName(QList<IgnoredApp> apps);

    // Renames the built-in entries to their names in the current interface language.
    static QList<IgnoredApp> localizedDefaultNames(QList<IgnoredApp> apps);

    // The built-in list: the desktop's own password and key managers.
    static QList<IgnoredApp> defaultIgnoredApps();

    // Further identifiers ignored with a listed one, by lower-cased identifier.
    static const QHash<QString, QSet<QString>> &bundleIDAliases();

private:
    UserDefaults &m_defaults;
};
