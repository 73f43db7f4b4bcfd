#pragma once

#include <QString>

class UserDefaults;

// Whether history windows show their pin button ("ClipboardSearchWindowShowsPinButton", shown
// when absent). A change is posted as "pinButtonVisibilityChanged" with the new value.
class ClipboardSearchWindowPreferences
{
public:
    static inline const QString showsPinButtonKey
        = QStringLiteral("ClipboardSearchWindowShowsPinButton");
    static inline const QString pinButtonVisibilityChangedNotification
        = QStringLiteral("pinButtonVisibilityChanged");

    static bool showsPinButton(const UserDefaults &defaults);
    // Stores the value; posts the notification only when it differs from the one read before.
    static void setShowsPinButton(bool shows, UserDefaults &defaults);
};
