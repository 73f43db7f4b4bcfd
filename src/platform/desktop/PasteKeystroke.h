#pragma once

#include <QString>

// The key combination that pastes the clipboard into a window. Most applications take Ctrl+V;
// in a terminal Ctrl+V is a key for the program running in it, so terminals paste with another.
enum class PasteKeystroke
{
    // Ctrl+V: every application that is not a terminal known for another.
    controlV,
    // Ctrl+Shift+V: the terminals built on VTE (GNOME Terminal, Xfce Terminal, Tilix,
    // Terminator, LXTerminal, MATE Terminal, ...), Konsole, Alacritty, kitty, st and QTerminal.
    controlShiftV,
    // Shift+Insert: xterm and rxvt, which bind nothing to Ctrl+Shift+V. Their Shift+Insert
    // pastes the PRIMARY selection (xterm's pastes the clipboard when set to), so the entry has
    // to be offered as both.
    shiftInsert,
};

// The keystroke for a window by the two names of its WM_CLASS, its instance and its class;
// either may name the terminal (a -name or -class option changes only one), in any case.
PasteKeystroke pasteKeystrokeForWindowClass(const QString &instance, const QString &windowClass);

// Whether the keystroke pastes the PRIMARY selection in the terminals it is chosen for.
bool pastesPrimarySelection(PasteKeystroke keystroke);

// The keystroke as users read it: "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert".
QString displayName(PasteKeystroke keystroke);
