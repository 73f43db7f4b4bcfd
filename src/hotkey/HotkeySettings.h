#pragma once

#include "platform/desktop/GlobalHotkey.h"

#include <QMetaType>
#include <QString>

// The global hot key: a macOS virtual key code and a Carbon modifier mask (CarbonModifier bits,
// any combination, also none). Default: Command+Shift+V, which is Super+Shift+V here; Alt+Space
// is the window-menu or launcher key of the Linux desktops, so a grab of it fails.
struct HotkeySettings
{
    quint32 keyCode = 9;
    quint32 modifiers = CarbonModifier::command | CarbonModifier::shift;

    // The combination as symbols for log lines: ⌘ ⌥ ⌃ ⇧ (those set, in this order), then the
    // key's name.
    QString displayString() const;

    bool operator==(const HotkeySettings &) const = default;
};

Q_DECLARE_METATYPE(HotkeySettings)
