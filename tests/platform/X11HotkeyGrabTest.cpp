/*
 * Checks how a hotkey given as a Mac virtual key code plus Carbon modifier bits becomes an X11 key
 * grab. keysymForMacKeyCode names the keysym, and modifierMask maps Carbon bits onto core bits
 * once the Super and Alt bits are known. X11Keymap finds the key code and the ModN bit that hold a
 * keysym, and X11HotkeyGrab::resolve combines these into a grab or into an int status from
 * GlobalHotkey. A resolved grab lists the lock-modifier variants to grab and decides which events
 * match it. KeyRepeatFilter is checked on its own: it lets through only the press that starts a
 * hold, under both styles of auto-repeat.
 */
#include "platform/x11/X11HotkeyGrab.h"

#include "platform/desktop/GlobalHotkey.h"
#include "platform/desktop/KeyRepeatFilter.h"
#include "platform/x11/X11Keymap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {
// Core X modifier bits: Shift, Lock and Control, then Mod1 to Mod5 at 8 to 128; Mod3 (32) and Mod5
// (128) take no part in these tests.
constexpr quint16 shift = 1, lock = 2, control = 4, mod1 = 8, mod2 = 16, mod4 = 64;

// A small keyboard: two symbols per key from key code 8; Alt on Mod1, Num Lock on Mod2, Super on
// Mod4.
X11Keymap keyboard(quint8 superKeycode = 11, quint8 numLockModifier = 4)
{
    // Row i holds key code 8 + i, unshifted column first, so key code k's symbols sit at (k - 8) *
    // 2 and (k - 8) * 2 + 1; key 8 holds nothing and key 10 carries XK_a only in its shifted
    // column.
    std::vector<quint32> keysyms = {
        0,           0, // 8
        XK_Escape,   0, // 9
        XK_b,        XK_a, // 10: gives "a" only in the second column
        XK_Super_L,  0, // 11
        XK_Alt_L,    XK_Meta_L, // 12
        XK_Num_Lock, 0, // 13
        XK_space,    0, // 14
        XK_a,        XK_A, // 15
        XK_Shift_L,  0, // 16
    };
    // Eight modifier rows (Shift, Lock, Control, Mod1 to Mod5) of two key codes each, where a zero
    // entry holds no key; row 3 is Mod1 and row 6 is Mod4.
    std::vector<quint8> modifiers(8 * 2, 0);
    modifiers[0 * 2] = 16; // Shift
    modifiers[3 * 2] = 12; // Mod1
    // Num Lock takes the second slot of the given row: the default 4 is Mod2 (bit 16), while 3
    // puts it beside Alt on Mod1.
    modifiers[numLockModifier * 2 + 1] = 13;
    // Passing 0 leaves Mod4 with no key, which is how the tests build a keyboard that lacks Super.
    modifiers[6 * 2] = superKeycode; // Mod4
    return X11Keymap(8, 2, std::move(keysyms), 2, std::move(modifiers));
}

// Returns the grab that resolve produced; on a status it records a non-fatal failure and returns a
// default grab, so the calling test still reaches its own expectations.
X11HotkeyGrab resolved(quint32 macKeyCode, quint32 carbonModifiers, const X11Keymap &keymap)
{
    const auto result = X11HotkeyGrab::resolve(macKeyCode, carbonModifiers, keymap);
    if (!std::holds_alternative<X11HotkeyGrab>(result))
        ADD_FAILURE() << "status " << std::get<int>(result);
    return std::holds_alternative<X11HotkeyGrab>(result) ? std::get<X11HotkeyGrab>(result)
                                                         : X11HotkeyGrab {};
}
} // namespace

TEST(X11HotkeyGrab, MacKeyCodesNameKeysyms)
{
    // Mac key code and the keysym it names; nullopt marks codes that name none, such as 63, which
    // a later test labels Fn.
    const std::pair<quint32, std::optional<quint32>> cases[] = {
        {0, XK_a},
        {11, XK_b},
        {22, XK_6},
        {23, XK_5},
        {24, XK_equal},
        {27, XK_minus},
        {30, XK_bracketright},
        {33, XK_bracketleft},
        {36, XK_Return},
        {39, XK_apostrophe},
        {41, XK_semicolon},
        {42, XK_backslash},
        {48, XK_Tab},
        {49, XK_space},
        {50, XK_grave},
        {51, XK_BackSpace},
        {53, XK_Escape},
        {55, XK_Super_L},
        {58, XK_Alt_L},
        {61, XK_Alt_R},
        {62, XK_Control_R},
        {63, std::nullopt},
        {10, std::nullopt},
        {52, std::nullopt},
        {54, std::nullopt},
        {65, std::nullopt},
        {122, XK_F1},
        {64, XK_F17},
        {90, XK_F20},
    };
    for (const auto &[code, keysym] : cases)
        EXPECT_EQ(X11HotkeyGrab::keysymForMacKeyCode(code), keysym) << code;
}

TEST(X11HotkeyGrab, CarbonModifiersBecomeCoreModifiers)
{
    // Each row gives the Carbon bits, the core bits that Super and Alt were found on (0 when the
    // keyboard has no such modifier) and the expected mask; nullopt means the combination cannot
    // be held. Shift needs no lookup, so it survives even when both masks are 0.
    const struct
    {
        quint32 carbon;
        quint16 superMask;
        quint16 altMask;
        std::optional<quint16> core;
    } cases[] = {
        {0, mod4, mod1, 0},
        {CarbonModifier::shift, mod4, mod1, shift},
        {CarbonModifier::control, mod4, mod1, control},
        {CarbonModifier::option, mod4, mod1, mod1},
        {CarbonModifier::command, mod4, mod1, mod4},
        {256 | 512 | 2048 | 4096, mod4, mod1, quint16(shift | control | mod1 | mod4)},
        // Other Carbon bits (Caps Lock 1024) are no part of an X grab.
        {1024 | CarbonModifier::shift, mod4, mod1, shift},
        {CarbonModifier::option, mod4, 0, std::nullopt},
        {CarbonModifier::command, 0, mod1, std::nullopt},
        {CarbonModifier::shift, 0, 0, shift},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11HotkeyGrab::modifierMask(c.carbon, c.superMask, c.altMask), c.core)
            << c.carbon;
}

TEST(X11Keymap, FindsKeysAndModifiers)
{
    const X11Keymap keymap = keyboard();
    EXPECT_EQ(keymap.keycodeForKeysym(XK_a), 15); // unshifted beats a second column
    EXPECT_EQ(keymap.keycodeForKeysym(XK_A), 15);
    EXPECT_EQ(keymap.keycodeForKeysym(XK_space), 14);
    EXPECT_EQ(keymap.keycodeForKeysym(XK_z), std::nullopt);
    // Key 8 and the empty columns hold 0, yet searching for 0 finds no key.
    EXPECT_EQ(keymap.keycodeForKeysym(0), std::nullopt);
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Super_L}), mod4);
    // Meta_L sits only in key 12's second column, so a modifier's key is found through any of its
    // columns; Shift yields 0 because only Mod1 to Mod5 are reported.
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Alt_L, XK_Meta_L}), mod1);
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Meta_L}), mod1);
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Num_Lock}), mod2);
    // Shift is no ModN.
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Shift_L}), 0);
    EXPECT_EQ(keymap.modifierMaskHolding({XK_Hyper_L}), 0);
}

TEST(X11HotkeyGrab, ResolvesOnTheKeyboardWithEveryLockVariant)
{
    // Mac code 49 is space, on key 14 here, and Option resolves to Alt's Mod1.
    const X11HotkeyGrab grab = resolved(49, CarbonModifier::option, keyboard());
    EXPECT_EQ(grab.keycode, 14);
    EXPECT_EQ(grab.modifiers, mod1);
    // Lock and the Num Lock bit Mod2 are the locks a press may carry on this keyboard.
    EXPECT_EQ(grab.lockModifiers, lock | mod2);
    // Every subset of the two lock bits, so that one grab per variant catches the hotkey whatever
    // locks are on: 2 locks give 4 variants.
    EXPECT_EQ(grab.lockVariants(), (QList<quint16> {0, lock, mod2, lock | mod2}));

    // A match needs the same key code and the same modifiers once lock bits and bits above the
    // eight modifiers are set aside: extra locks or a held button pass, while an extra Shift or a
    // missing Alt fails.
    EXPECT_TRUE(grab.matches(14, mod1));
    EXPECT_TRUE(grab.matches(14, mod1 | lock | mod2));
    EXPECT_TRUE(grab.matches(14, mod1 | 0x100)); // a mouse button held
    EXPECT_FALSE(grab.matches(14, mod1 | shift));
    EXPECT_FALSE(grab.matches(14, 0));
    EXPECT_FALSE(grab.matches(15, mod1));
}

TEST(X11HotkeyGrab, KeyboardsThatCannotHoldTheCombination)
{
    // Code 6 names a keysym (Z) that keyboard() has no key for, so it fails like the codes that
    // name nothing; keyboard(0) leaves Mod4 empty, so Command cannot be held.
    const struct
    {
        quint32 macKeyCode;
        quint32 carbon;
        X11Keymap keymap;
        int status;
    } cases[] = {
        {63, 0, keyboard(), GlobalHotkey::keyNotOnKeyboard}, // Fn
        {10, 0, keyboard(), GlobalHotkey::keyNotOnKeyboard}, // unnamed code
        {6, 0, keyboard(), GlobalHotkey::keyNotOnKeyboard}, // Z: no such key
        {0, CarbonModifier::command, keyboard(0), GlobalHotkey::modifierNotOnKeyboard},
    };
    for (const auto &c : cases) {
        const auto result = X11HotkeyGrab::resolve(c.macKeyCode, c.carbon, c.keymap);
        ASSERT_TRUE(std::holds_alternative<int>(result)) << c.macKeyCode;
        EXPECT_EQ(std::get<int>(result), c.status) << c.macKeyCode;
    }
}

TEST(X11HotkeyGrab, ALayoutWithoutTheKeysSymbolKeepsThePhysicalKeyHeldBefore)
{
    // Z is on no key of this keyboard; A is on key 15.
    const struct
    {
        const char *name;
        quint32 macKeyCode;
        quint32 carbon;
        X11Keymap keymap;
        // Either the key code the grab should use or the int status that resolve should return.
        std::variant<quint8, int> outcome;
    } cases[] = {
        {"symbol gone: the held key", 6, CarbonModifier::option, keyboard(), quint8(9)},
        {"symbol present: its own key", 0, CarbonModifier::option, keyboard(), quint8(15)},
        {"a code that names no key", 10, CarbonModifier::option, keyboard(),
         GlobalHotkey::keyNotOnKeyboard},
        {"the modifier gone", 6, CarbonModifier::command, keyboard(0),
         GlobalHotkey::modifierNotOnKeyboard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth argument is the key code held before, 9 here; resolve uses it only when the
        // keysym exists but the layout has no key for it, and never to get past a missing
        // modifier.
        const auto result = X11HotkeyGrab::resolve(c.macKeyCode, c.carbon, c.keymap, quint8(9));
        if (const auto *keycode = std::get_if<quint8>(&c.outcome)) {
            ASSERT_TRUE(std::holds_alternative<X11HotkeyGrab>(result));
            EXPECT_EQ(std::get<X11HotkeyGrab>(result).keycode, *keycode);
            EXPECT_EQ(std::get<X11HotkeyGrab>(result).modifiers, mod1);
        } else {
            ASSERT_TRUE(std::holds_alternative<int>(result));
            EXPECT_EQ(std::get<int>(result), std::get<int>(c.outcome));
        }
    }
}

TEST(X11HotkeyGrab, NumLockSharingTheAltBitCountsAsAlt)
{
    // With Num Lock's key placed in Mod1's row, Mod1 holds both Alt and Num Lock; resolve keeps
    // Mod1 as the hotkey's Alt bit and leaves only Lock as a lock, so two variants are grabbed
    // instead of four.
    const X11HotkeyGrab grab = resolved(0, CarbonModifier::option, keyboard(11, 3));
    EXPECT_EQ(grab.modifiers, mod1);
    EXPECT_EQ(grab.lockModifiers, lock);
    EXPECT_EQ(grab.lockVariants(), (QList<quint16> {0, lock}));
}

TEST(KeyRepeatFilter, OnlyTheFirstPressOfAHeldKeyCounts)
{
    // Detectable auto-repeat: presses while the key is held, one release at the end.
    KeyRepeatFilter detectable;
    // press returns true only for a press that begins a hold; a release ends the hold.
    EXPECT_TRUE(detectable.press(1000));
    EXPECT_FALSE(detectable.press(1500));
    EXPECT_FALSE(detectable.press(1540));
    detectable.release(1560);
    EXPECT_TRUE(detectable.press(2000));

    // Classic auto-repeat: each repeat is a release and a press with one time stamp.
    KeyRepeatFilter classic;
    EXPECT_TRUE(classic.press(1000));
    classic.release(1500);
    // A press carrying the same time stamp as the release just before it is taken as a repeat; the
    // press at 2000, after the release at 1560, counts again.
    EXPECT_FALSE(classic.press(1500));
    classic.release(1540);
    EXPECT_FALSE(classic.press(1540));
    classic.release(1560);
    EXPECT_TRUE(classic.press(2000));

    // A key that was never seen released (grab given up while held) starts afresh.
    KeyRepeatFilter reset;
    EXPECT_TRUE(reset.press(1000));
    // Without reset, the press at 1500 would be read as a repeat of the held key, as at 209.
    reset.reset();
    EXPECT_TRUE(reset.press(1500));
}
