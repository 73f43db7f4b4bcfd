#include "ClipboardSearchWindowPreferences.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

bool ClipboardSearchWindowPreferences::showsPinButton(const UserDefaults &defaults)
{
    return defaults.boolValue(showsPinButtonKey).value_or(true);
}

void ClipboardSearchWindowPreferences::setShowsPinButton(bool shows, UserDefaults &defaults)
{
    const bool before = showsPinButton(defaults);
    defaults.setBool(showsPinButtonKey, shows);
    if (before != shows)
        NotificationCenter::defaultCenter().post(pinButtonVisibilityChangedNotification, shows);
}
