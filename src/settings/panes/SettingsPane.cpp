/*
 * Maps each settings pane to its title key, fallback title and icon name through one constant
 * table, and answers title and icon lookups from it. The title goes through localized on every
 * call, so it follows the current interface language.
 */
#include "SettingsPane.h"

#include "l10n/LanguageManager.h"

namespace {
struct PaneInfo
{
    SettingsPane pane;
    const char *titleKey;
    const char *titleFallback;
    const char *iconName;
};

constexpr PaneInfo paneInfos[] = {
    {SettingsPane::general, "settings.general.title", "General", "preferences-system"},
    {SettingsPane::storage, "settings.storage.title", "Storage", "drive-harddisk"},
    {SettingsPane::privacy, "settings.privacy.title", "Privacy", "preferences-system-privacy"},
    {SettingsPane::shortcuts, "settings.shortcuts.title", "Shortcuts",
     "preferences-desktop-keyboard"},
    {SettingsPane::about, "settings.about.title", "About", "help-about"},
};

// A linear search over the five entries; a value missing from the table gets the first entry, so
// it reads as General instead of failing.
const PaneInfo &info(SettingsPane pane)
{
    for (const PaneInfo &candidate : paneInfos) {
        if (candidate.pane == pane)
            return candidate;
    }
    return paneInfos[0];
}
} // namespace

QString settingsPaneTitle(SettingsPane pane)
{
    return localized(QString::fromLatin1(info(pane).titleKey),
                     QString::fromLatin1(info(pane).titleFallback));
}

QString settingsPaneIconName(SettingsPane pane)
{
    return QString::fromLatin1(info(pane).iconName);
}
