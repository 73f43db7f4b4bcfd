#include "HotkeySettings.h"

#include "HotkeySettingsManager.h"

QString HotkeySettings::displayString() const
{
    QString text;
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
