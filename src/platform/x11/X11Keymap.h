#pragma once

#include <QtGlobal>

#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

struct xcb_connection_t;

// The X server's keyboard tables as a value: which symbols each key code gives and which key
// codes drive each of the eight modifiers (Shift, Lock, Control, Mod1 to Mod5).
class X11Keymap
{
public:
    static constexpr int modifierCount = 8;

    X11Keymap(quint8 minKeycode, int keysymsPerKeycode, std::vector<quint32> keysyms,
              int keycodesPerModifier, std::vector<quint8> modifierKeycodes);

    // Reads the current tables; on failure gives the X error code, or
    // GlobalHotkey::noDisplayConnection when the connection broke.
    static std::variant<X11Keymap, int> fetch(xcb_connection_t *connection);

    // The key code that gives keysym, preferring a key that gives it unshifted; none when no key
    // does.
    std::optional<quint8> keycodeForKeysym(quint32 keysym) const;

    // The symbols the key gives, in the order of the server's table: the first group unshifted
    // and shifted, then the second group, and so on; empty for a key outside the table.
    std::vector<quint32> keysymsOf(quint8 keycode) const;

    // The bit of the first of Mod1 to Mod5 driven by a key that gives one of keysyms, 0 when none.
    quint16 modifierMaskHolding(std::initializer_list<quint32> keysyms) const;

private:
    bool keycodeGives(quint8 keycode, quint32 keysym) const;

    quint8 m_minKeycode;
    int m_keysymsPerKeycode;
    std::vector<quint32> m_keysyms;
    int m_keycodesPerModifier;
    std::vector<quint8> m_modifierKeycodes;
};
