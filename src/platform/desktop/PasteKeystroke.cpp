/*
 * Chooses the paste keystroke for a window by looking up its WM_CLASS names in a table of known
 * terminals, with Ctrl+V for every other window, and names each keystroke for display.
 */
#include "PasteKeystroke.h"

#include <QLatin1String>

#include <optional>

namespace {
struct Terminal
{
    // A WM_CLASS name, in lower case.
    QLatin1String name;
    PasteKeystroke keystroke;
};

using enum PasteKeystroke;
// Names are lower case and compared without regard to case; a name that matches no entry gives
// Ctrl+V.
constexpr Terminal terminals[] = {
    // xterm (also as uxterm and koi8rxterm), rxvt-unicode and rxvt.
    {QLatin1String("xterm"), shiftInsert},
    {QLatin1String("uxterm"), shiftInsert},
    {QLatin1String("koi8rxterm"), shiftInsert},
    {QLatin1String("urxvt"), shiftInsert},
    {QLatin1String("rxvt"), shiftInsert},
    // Built on VTE.
    {QLatin1String("gnome-terminal"), controlShiftV},
    {QLatin1String("gnome-terminal-server"), controlShiftV},
    {QLatin1String("kgx"), controlShiftV},
    {QLatin1String("xfce4-terminal"), controlShiftV},
    {QLatin1String("tilix"), controlShiftV},
    {QLatin1String("terminator"), controlShiftV},
    {QLatin1String("lxterminal"), controlShiftV},
    {QLatin1String("mate-terminal"), controlShiftV},
    {QLatin1String("sakura"), controlShiftV},
    {QLatin1String("guake"), controlShiftV},
    {QLatin1String("tilda"), controlShiftV},
    // Others.
    {QLatin1String("konsole"), controlShiftV},
    {QLatin1String("yakuake"), controlShiftV},
    {QLatin1String("alacritty"), controlShiftV},
    {QLatin1String("kitty"), controlShiftV},
    {QLatin1String("st"), controlShiftV},
    {QLatin1String("st-256color"), controlShiftV},
    {QLatin1String("qterminal"), controlShiftV},
    {QLatin1String("terminology"), controlShiftV},
};

// The whole name must match, not a prefix: "xterm" matches only its own entry, never "uxterm"; the
// first matching entry wins.
std::optional<PasteKeystroke> terminalKeystroke(const QString &name)
{
    for (const Terminal &terminal : terminals) {
        if (name.compare(terminal.name, Qt::CaseInsensitive) == 0)
            return terminal.keystroke;
    }
    return std::nullopt;
}
} // namespace

// For instance "myterm" and class "URxvt", the class matches "urxvt" and gives Shift+Insert; the
// instance is looked up only when the class matches nothing.
PasteKeystroke pasteKeystrokeForWindowClass(const QString &instance, const QString &windowClass)
{
    // The class names the program; the instance may be one the user gave.
    if (const auto keystroke = terminalKeystroke(windowClass))
        return *keystroke;
    return terminalKeystroke(instance).value_or(controlV);
}

bool pastesPrimarySelection(PasteKeystroke keystroke)
{
    return keystroke == shiftInsert;
}

QString displayName(PasteKeystroke keystroke)
{
    switch (keystroke) {
    // Ctrl+V breaks out to the shared return after the switch, which also answers any value the
    // cases do not list.
    case controlV:
        break;
    case controlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    case shiftInsert:
        return QStringLiteral("Shift+Insert");
    }
    return QStringLiteral("Ctrl+V");
}
