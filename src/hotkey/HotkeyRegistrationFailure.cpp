/*
 * Turns a failed hot-key registration into one localized sentence: the status picks the text key
 * and its English fallback, and the combination's Linux-style name fills the %1 placeholder.
 */
#include "HotkeyRegistrationFailure.h"

#include "l10n/LanguageManager.h"

QString HotkeyRegistrationFailure::message() const
{
    QString text;
    switch (status) {
    case GlobalHotkey::noDisplayConnection:
        text = localized(QStringLiteral("hotkey.failure.no_display"),
                         QStringLiteral("%1 could not be registered: there is no X11 display."));
        break;
    // Both keyboard statuses share one text and one key.
    case GlobalHotkey::keyNotOnKeyboard:
    case GlobalHotkey::modifierNotOnKeyboard:
        text = localized(
            QStringLiteral("hotkey.failure.not_on_keyboard"),
            QStringLiteral(
                "%1 could not be registered: the keyboard has no such key or modifier."));
        break;
    default:
        // BadAccess, and whatever else the display server refuses a grab with.
        text = localized(QStringLiteral("hotkey.failure.taken"),
                         QStringLiteral("%1 could not be registered: another application or the "
                                        "desktop already uses it."));
        break;
    }
    // The placeholder is filled after lookup, so a translated table entry must keep %1; for
    // Super+Shift+V the result begins "Super+Shift+V could not be registered".
    return text.arg(settings.userDisplayString());
}
