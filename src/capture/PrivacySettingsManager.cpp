/*
 * Keeps the list of applications whose copies are not recorded in one JSON string preference.
 * Loading decodes that string, renames the built-in entries into the interface language, then
 * trims, removes duplicate identifiers and sorts by name. Saving runs the same clean-up before
 * encoding. When nothing is stored, or the stored text does not decode, the two built-in password
 * and key managers are used instead. ignoredBundleIdentifiers reloads the list on each call,
 * lower-cases the identifiers and adds their aliases.
 */
#include "PrivacySettingsManager.h"

#include "l10n/LanguageManager.h"
#include "platform/core/JsonArray.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QCollator>

#include <algorithm>
#include <array>

namespace {
// A built-in entry holds the localization key of its display name, the name passed to localized as
// its fallback, and its identifier.
struct BuiltInApp
{
    QString nameKey;
    QString fallbackName;
    QString bundleIdentifier;
};

// The desktop's own password and key managers, in the order they are listed.
const std::array<BuiltInApp, 2> &builtInApps()
{
    static const std::array<BuiltInApp, 2> apps {{
        {QStringLiteral("settings.privacy.default.keychain_access"),
         QStringLiteral("Passwords and Keys"), QStringLiteral("org.gnome.seahorse.Application")},
        {QStringLiteral("settings.privacy.default.passwords"), QStringLiteral("KeePassXC"),
         QStringLiteral("org.keepassxc.KeePassXC")},
    }};
    return apps;
}

std::optional<QList<IgnoredApp>> decodeIgnoredApps(const QString &json)
{
    // When this gives no list, loadIgnoredApps treats the preference as absent and falls back to
    // the built-in list.
    return decodeJsonArray<IgnoredApp>(json.toUtf8(), &IgnoredApp::fromJson);
}
} // namespace

PrivacySettingsManager::PrivacySettingsManager(UserDefaults &defaults)
    : m_defaults(defaults)
{ }

PrivacySettingsManager &PrivacySettingsManager::shared()
{
    static PrivacySettingsManager instance(UserDefaults::standard());
    return instance;
}

const QHash<QString, QSet<QString>> &PrivacySettingsManager::bundleIDAliases()
{
    static const QHash<QString, QSet<QString>> aliases {
        {QStringLiteral("com.apple.passwords"), {QStringLiteral("com.apple.systempreferences")}},
    };
    return aliases;
}

QList<IgnoredApp> PrivacySettingsManager::defaultIgnoredApps()
{
    QList<IgnoredApp> apps;
    for (const BuiltInApp &builtIn : builtInApps())
        apps.append({localized(builtIn.nameKey, builtIn.fallbackName), builtIn.bundleIdentifier,
                     std::nullopt});
    return apps;
}

QList<IgnoredApp> PrivacySettingsManager::localizedDefaultNames(QList<IgnoredApp> apps)
{
    for (IgnoredApp &app : apps) {
        // Identifiers are compared ignoring case, so "ORG.KEEPASSXC.KEEPASSXC" is still renamed;
        // the stored identifier keeps its own case.
        const QString identifier = app.bundleIdentifier.toLower();
        for (const BuiltInApp &builtIn : builtInApps()) {
            if (identifier == builtIn.bundleIdentifier.toLower())
                app.name = localized(builtIn.nameKey, builtIn.fallbackName);
        }
    }
    return apps;
}

QList<IgnoredApp> PrivacySettingsManager::normalizedIgnoredApps(const QList<IgnoredApp> &apps)
{
    QList<IgnoredApp> kept;
    QSet<QString> taken;
    for (const IgnoredApp &app : apps) {
        // The identifier is trimmed before the duplicate test, so " x " and "x" count as one and
        // the first record wins, path included. The test is case-sensitive, so "X" and "x" are
        // both kept.
        const QString identifier = app.bundleIdentifier.trimmed();
        if (identifier.isEmpty() || taken.contains(identifier))
            continue;
        taken.insert(identifier);
        kept.append({app.name.trimmed(), identifier, app.path});
    }
    return sortedByName(std::move(kept));
}

QList<IgnoredApp> PrivacySettingsManager::sortedByName(QList<IgnoredApp> apps)
{
    // Comparison follows the locale and ignores case. stable_sort keeps records with equal names
    // in their input order, so the earlier duplicate name stays first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const IgnoredApp &a, const IgnoredApp &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return apps;
}

QList<IgnoredApp> PrivacySettingsManager::loadIgnoredApps() const
{
    if (const auto stored = m_defaults.stringValue(defaultsKey)) {
        // A stored value that fails to decode is handled like a missing one. Names are localized
        // before normalizing, so the sort uses the names that are shown.
        if (const auto decoded = decodeIgnoredApps(*stored))
            return normalizedIgnoredApps(localizedDefaultNames(*decoded));
    }
    return normalizedIgnoredApps(defaultIgnoredApps());
}

bool PrivacySettingsManager::saveIgnoredApps(const QList<IgnoredApp> &apps)
{
    // The list is normalized before encoding, so what this method writes is already trimmed, free
    // of duplicates and sorted.
    if (!m_defaults.setString(
            defaultsKey, encodeJsonArray(normalizedIgnoredApps(apps), [](const IgnoredApp &app) {
                return app.toJson();
            }))) {
        logLine(QStringLiteral("Failed to save ignored applications: ")
                + m_defaults.writeFailureDescription());
        return false;
    }
    return true;
}

QSet<QString> PrivacySettingsManager::ignoredBundleIdentifiers() const
{
    QSet<QString> identifiers;
    for (const IgnoredApp &app : loadIgnoredApps())
        identifiers.insert(app.bundleIdentifier.toLower());
    // Aliases are looked up only for listed identifiers, not for aliases of aliases. Iterating the
    // unchanged copy lets widened grow during the loop.
    QSet<QString> widened = identifiers;
    for (const QString &identifier : identifiers)
        widened.unite(bundleIDAliases().value(identifier));
    return widened;
}
