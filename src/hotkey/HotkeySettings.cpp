/*
 * Renders a hot-key combination as symbols for logs or as Linux names for users, and decides
 * whether it may be grabbed globally; key names come from HotkeySettingsManager's table, so a code
 * without a name shows as "Unknown".
 */
#include "HotkeySettings.h"

#include "HotkeySettingsManager.h"
#include "l10n/LanguageManager.h"

#include <QStringList>

QString HotkeySettings::displayString() const
{
    QString text;
    // Symbol order is Command, Option, Control, Shift, unlike modifierNames, which puts Ctrl
    // before Alt.
    if (modifiers & CarbonModifier::command)
        text += QChar(0x2318);
    if (modifiers & CarbonModifier::option)
        text += QChar(0x2325);
    if (modifiers & CarbonModifier::control)
        text += QChar(0x2303);
    if (modifiers & CarbonModifier::shift)
        text += QChar(0x21E7);
    return text + HotkeySettingsManager::keyName(keyCode);
}

QString HotkeySettings::userDisplayString() const
{
    return userDisplayString(modifiers, HotkeySettingsManager::keyName(keyCode));
}

QString HotkeySettings::userDisplayString(quint32 modifiers, const QString &keyName)
{
    // The key name is appended to a fresh list of modifier names before joining, so an empty mask
    // gives the key alone, e.g. "F5".
    return (modifierNames(modifiers) << keyName).join(u'+');
}

QStringList HotkeySettings::modifierNames(quint32 modifiers)
{
    QStringList names;
    if (modifiers & CarbonModifier::command)
        names << QStringLiteral("Super");
    if (modifiers & CarbonModifier::control)
        names << QStringLiteral("Ctrl");
    if (modifiers & CarbonModifier::option)
        names << QStringLiteral("Alt");
    if (modifiers & CarbonModifier::shift)
        names << QStringLiteral("Shift");
    return names;
}

bool HotkeySettings::canBeGlobal() const
{
    // Shift does not count here: Shift+A fails this test and is refused, Ctrl+A passes, and F5
    // with no modifier passes through isFunctionKey.
    constexpr quint32 holdingModifiers
        = CarbonModifier::command | CarbonModifier::control | CarbonModifier::option;
    return (modifiers & holdingModifiers) || HotkeySettingsManager::isFunctionKey(keyCode);
}

QString HotkeySettings::globalRuleText()
{
    return localized(
        QStringLiteral("hotkey.rule.needs_modifier"),
        QStringLiteral("A hot key needs Super, Ctrl or Alt; only a function key may stand "
                       "alone."));
}
