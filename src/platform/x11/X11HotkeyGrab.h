#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <variant>

class X11Keymap;

// A hot key as the X server sees it: one key code with a core modifier mask, grabbed once for
// each state of the lock keys so that Caps Lock and Num Lock do not stop it.
struct X11HotkeyGrab
{
    quint8 keycode = 0;
    quint16 modifiers = 0;
    // The Caps Lock and Num Lock bits that a press may carry.
    quint16 lockModifiers = 0;

    // Every combination of the lock bits, starting with none.
    QList<quint16> lockVariants() const;
    // Whether a key press with this key code and core state is this hot key.
    bool matches(quint8 pressedKeycode, quint16 state) const;

    bool operator==(const X11HotkeyGrab &) const = default;

    // The keysym of the key a macOS virtual key code names; none for Fn and unnamed codes.
    static std::optional<quint32> keysymForMacKeyCode(quint32 macKeyCode);
    // The macOS virtual key code of the key that types keysym (a letter in either case); none
    // for a symbol no such key types.
    static std::optional<quint32> macKeyCodeForKeysym(quint32 keysym);
    // The core modifier mask for a Carbon mask, given the bits that carry Super and Alt on this
    // keyboard; none when a needed one is missing (0).
    static std::optional<quint16> modifierMask(quint32 carbonModifiers, quint16 superMask,
                                               quint16 altMask);
    // The grab for a stored combination on this keyboard, or a GlobalHotkey status. A layout
    // without the key's symbol (a Russian one alone has no V) keeps heldKeycode, the physical
    // key taken in the layout before, when one is given.
    static std::variant<X11HotkeyGrab, int> resolve(quint32 macKeyCode, quint32 carbonModifiers,
                                                    const X11Keymap &keymap,
                                                    std::optional<quint8> heldKeycode = {});
};
