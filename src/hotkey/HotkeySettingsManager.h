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

    // The 70 key names the settings offer: A–Z, 0–9, - = [ ] ; ' , . / ` \, Enter, Tab, Space,
    // F1–F20. (The stored form keeps macOS key codes, which end at F20.)
    static const QStringList &availableKeys();
    // The name of a macOS virtual key code, "Unknown" for a code without one.
    static QString keyName(quint32 keyCode);
    // The key code keyName() gives name for; none when no key has that name.
    static std::optional<quint32> keyCode(const QString &name);
    // Whether the code is one of the function keys F1–F20.
    static bool isFunctionKey(quint32 keyCode);

    // The stored hot key, or the default (Super+Shift+V) when none is stored, it cannot be read
    // or it cannot be a global hot key.
    HotkeySettings loadSettings() const;
    // Stores the hot key; false, with a line saying why, when it did not reach the settings file.
    bool saveSettings(const HotkeySettings &settings);

private:
    UserDefaults &m_defaults;
};
