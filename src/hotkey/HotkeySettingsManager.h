#pragma once

#include "HotkeySettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// Loads and saves the global hot key under the preference "HotkeySettings" (a JSON object
// {"keyCode", "modifiers"}), and names the keys a hot key can use.
class HotkeySettingsManager
{
public:
    static inline const QString kHotkeySettingsKey = QStringLiteral("HotkeySettings");
    // Posted by the settings after they saved a new hot key; the object is the new
    // HotkeySettings.
    static inline const QString hotkeySettingsChangedNotification
        = QStringLiteral("hotkeySettingsChanged");

    explicit HotkeySettingsManager(UserDefaults &defaults);
    static HotkeySettingsManager &shared();

    // The 50 key names the settings offer: A–Z, 0–9, - = [ ] ; ' , . / ` \, Enter, Tab, Space.
    static const QStringList &availableKeys();
    // The name of a macOS virtual key code, "Unknown" for a code without one.
    static QString keyName(quint32 keyCode);
    // The key code keyName() gives name for; none when no key has that name.
    static std::optional<quint32> keyCode(const QString &name);

    // The stored hot key, or Option+Space when none is stored or it cannot be read.
    HotkeySettings loadSettings() const;
    // Stores the hot key; false, with a line saying why, when it did not reach the settings file.
    bool saveSettings(const HotkeySettings &settings);

private:
    UserDefaults &m_defaults;
};
