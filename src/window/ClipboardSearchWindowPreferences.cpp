/*
 * Reads and writes the pin-button preference in a given or the standard defaults. A notification
 * is posted only when a newly stored value differs from the value in force before it.
 */
#include "ClipboardSearchWindowPreferences.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

bool ClipboardSearchWindowPreferences::showsPinButton(const UserDefaults &defaults)
{
    return defaults.boolValue(showsPinButtonKey).value_or(true);
}

bool ClipboardSearchWindowPreferences::showsPinButton()
{
    return showsPinButton(UserDefaults::standard());
}

void ClipboardSearchWindowPreferences::setShowsPinButton(bool shows, UserDefaults &defaults)
{
    // The old value is read before storing, so an unset key counts as true: storing true over
    // nothing posts no notification.
    const bool previous = showsPinButton(defaults);
    defaults.setBool(showsPinButtonKey, shows);
    if (previous != shows)
        NotificationCenter::defaultCenter().post(pinButtonVisibilityChangedNotification, shows);
}

void ClipboardSearchWindowPreferences::setShowsPinButton(bool shows)
{
    setShowsPinButton(shows, UserDefaults::standard());
}
