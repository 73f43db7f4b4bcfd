#pragma once

#include "HotkeySettings.h"
#include "platform/desktop/GlobalHotkey.h"

#include <QString>

// A combination the hot key could not take, and why.
struct HotkeyRegistrationFailure
{
    HotkeySettings settings;
    GlobalHotkey::Status status = GlobalHotkey::noError;

    // What the user reads, in the interface language: the combination and the reason, such as
    // "Super+D could not be registered: another application or the desktop already uses it."
    QString message() const;

    bool operator==(const HotkeyRegistrationFailure &) const = default;
};
