#pragma once

#include "platform/GlobalHotkey.h"

#include <QMetaType>
#include <QString>

// The global hot key: a macOS virtual key code and a Carbon modifier mask (CarbonModifier bits,
// any combination, also none). Default: Option+Space.
struct HotkeySettings
{
    quint32 keyCode = 49;
    quint32 modifiers = CarbonModifier::option;

    // The combination as symbols for log lines: ⌘ ⌥ ⌃ ⇧ (those set, in this order), then the
    // key's name.
    QString displayString() const;

    bool operator==(const HotkeySettings &) const = default;
};

Q_DECLARE_METATYPE(HotkeySettings)
