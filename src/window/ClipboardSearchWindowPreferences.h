#pragma once

#include <QString>

class UserDefaults;

// Preferences the history windows share with the settings.
class ClipboardSearchWindowPreferences
{
public:
    static inline const QString showsPinButtonKey
        = QStringLiteral("ClipboardSearchWindowShowsPinButton");
    // Posted when the pin-button preference changed; the object is the new value.
    static inline const QString pinButtonVisibilityChangedNotification
        = QStringLiteral("pinButtonVisibilityChanged");

    // Whether the history windows show their pin button; true when nothing is stored.
    static bool showsPinButton(const UserDefaults &defaults);
    static bool showsPinButton();
    // Stores the value, and announces it when it differs from what was in force.
    static void setShowsPinButton(bool shows, UserDefaults &defaults);
    static void setShowsPinButton(bool shows);
};
