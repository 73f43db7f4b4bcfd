#pragma once

#include "platform/desktop/GlobalHotkey.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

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
    // The combination as users read it on Linux: Super, Ctrl, Alt, Shift (those set, in this
    // order), then the key's name, joined with "+": "Super+Shift+V".
    QString userDisplayString() const;
    static QString userDisplayString(quint32 modifiers, const QString &keyName);
    // The names of the modifiers in the mask, in that order: {"Super", "Shift"}.
    static QStringList modifierNames(quint32 modifiers);

    // Whether the combination may be a global hot key: it holds Super, Ctrl or Alt, or its key
    // is a function key, which may stand alone. Any other key would be taken from every
    // application, also with Shift alone.
    bool canBeGlobal() const;
    // Why a combination that cannot be global is refused, in the interface language.
    static QString globalRuleText();

    bool operator==(const HotkeySettings &) const = default;
};

Q_DECLARE_METATYPE(HotkeySettings)
