#include "platform/x11/X11HotkeyGrab.h"

#include "platform/desktop/GlobalHotkey.h"
#include "platform/x11/X11Keymap.h"

#include <X11/keysym.h>
#include <utility>

namespace {
constexpr quint16 shiftMask = 1 << 0;
constexpr quint16 lockMask = 1 << 1;
constexpr quint16 controlMask = 1 << 2;
// Shift, Lock, Control and Mod1 to Mod5; the higher bits of a key event's state are buttons.
constexpr quint16 coreModifierBits = 0xff;

// macOS virtual key code → the keysym of the key of the same name. Symbols, not positions: the
// key grabbed is the one that types the named character in the user's layout.
constexpr std::pair<quint32, quint32> macKeysyms[] = {
    {0, XK_a},
    {1, XK_s},
    {2, XK_d},
    {3, XK_f},
    {4, XK_h},
    {5, XK_g},
    {6, XK_z},
    {7, XK_x},
    {8, XK_c},
    {9, XK_v},
    {11, XK_b},
    {12, XK_q},
    {13, XK_w},
    {14, XK_e},
    {15, XK_r},
    {16, XK_y},
    {17, XK_t},
    {18, XK_1},
    {19, XK_2},
    {20, XK_3},
    {21, XK_4},
    {22, XK_6},
    {23, XK_5},
    {24, XK_equal},
    {25, XK_9},
    {26, XK_7},
    {27, XK_minus},
    {28, XK_8},
    {29, XK_0},
    {30, XK_bracketright},
    {31, XK_o},
    {32, XK_u},
    {33, XK_bracketleft},
    {34, XK_i},
    {35, XK_p},
    {36, XK_Return},
    {37, XK_l},
    {38, XK_j},
    {39, XK_apostrophe},
    {40, XK_k},
    {41, XK_semicolon},
    {42, XK_backslash},
    {43, XK_comma},
    {44, XK_slash},
    {45, XK_n},
    {46, XK_m},
    {47, XK_period},
    {48, XK_Tab},
    {49, XK_space},
    {50, XK_grave},
    {51, XK_BackSpace},
    {53, XK_Escape},
    {55, XK_Super_L},
    {56, XK_Shift_L},
    {57, XK_Caps_Lock},
    {58, XK_Alt_L},
    {59, XK_Control_L},
    {60, XK_Shift_R},
    {61, XK_Alt_R},
    {62, XK_Control_R},
    // 63 (Fn) is handled by the keyboard itself and reaches no X client.
    {122, XK_F1},
    {120, XK_F2},
    {99, XK_F3},
    {118, XK_F4},
    {96, XK_F5},
    {97, XK_F6},
    {98, XK_F7},
    {100, XK_F8},
    {101, XK_F9},
    {109, XK_F10},
    {103, XK_F11},
    {111, XK_F12},
    {105, XK_F13},
    {107, XK_F14},
    {113, XK_F15},
    {106, XK_F16},
    {64, XK_F17},
    {79, XK_F18},
    {80, XK_F19},
    {90, XK_F20},
};
} // namespace

QList<quint16> X11HotkeyGrab::lockVariants() const
{
    QList<quint16> variants {0};
    for (quint16 bit = 1; bit != 0 && bit <= lockModifiers; bit = quint16(bit << 1)) {
        if (!(lockModifiers & bit))
            continue;
        for (qsizetype i = 0, count = variants.size(); i < count; ++i)
            variants.append(quint16(variants[i] | bit));
    }
    return variants;
}

bool X11HotkeyGrab::matches(quint8 pressedKeycode, quint16 state) const
{
    return pressedKeycode == keycode
        && (state & coreModifierBits & quint16(~lockModifiers)) == modifiers;
}

std::optional<quint32> X11HotkeyGrab::keysymForMacKeyCode(quint32 macKeyCode)
{
    for (const auto &[code, keysym] : macKeysyms) {
        if (code == macKeyCode)
            return keysym;
    }
    return std::nullopt;
}

std::optional<quint32> X11HotkeyGrab::macKeyCodeForKeysym(quint32 keysym)
{
    // The table names letters by their lower-case symbols.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const auto &[code, tableKeysym] : macKeysyms) {
        if (tableKeysym == keysym)
            return code;
    }
    return std::nullopt;
}

std::optional<quint16> X11HotkeyGrab::modifierMask(quint32 carbonModifiers, quint16 superMask,
                                                   quint16 altMask)
{
    quint16 mask = 0;
    if (carbonModifiers & CarbonModifier::shift)
        mask |= shiftMask;
    if (carbonModifiers & CarbonModifier::control)
        mask |= controlMask;
    if (carbonModifiers & CarbonModifier::option) {
        if (altMask == 0)
            return std::nullopt;
        mask |= altMask;
    }
    if (carbonModifiers & CarbonModifier::command) {
        if (superMask == 0)
            return std::nullopt;
        mask |= superMask;
    }
    return mask;
}

std::variant<X11HotkeyGrab, int> X11HotkeyGrab::resolve(quint32 macKeyCode, quint32 carbonModifiers,
                                                        const X11Keymap &keymap,
                                                        std::optional<quint8> heldKeycode)
{
    const auto keysym = keysymForMacKeyCode(macKeyCode);
    if (!keysym)
        return GlobalHotkey::keyNotOnKeyboard;
    std::optional<quint8> keycode = keymap.keycodeForKeysym(*keysym);
    if (!keycode)
        keycode = heldKeycode;
    if (!keycode)
        return GlobalHotkey::keyNotOnKeyboard;
    const auto modifiers = modifierMask(carbonModifiers, keymap.modifierMaskHolding({XK_Super_L}),
                                        keymap.modifierMaskHolding({XK_Alt_L, XK_Meta_L}));
    if (!modifiers)
        return GlobalHotkey::modifierNotOnKeyboard;
    const quint16 numLock = keymap.modifierMaskHolding({XK_Num_Lock});
    // A keyboard that puts Num Lock on the Alt or Super bit cannot tell them apart; the bit
    // then counts as part of the combination.
    return X11HotkeyGrab {*keycode, *modifiers, quint16((lockMask | numLock) & ~*modifiers)};
}
