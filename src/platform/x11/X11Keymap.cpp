/*
 * Takes a snapshot of the server's core keyboard mapping and modifier mapping, then answers
 * lookups on it: a key code's keysyms, the key code giving a keysym, and the Mod1–Mod5 bit held by
 * a key giving one of several keysyms. fetch sends both requests before waiting for either reply.
 * On failure it returns an int, either an X error code or GlobalHotkey::noDisplayConnection.
 */
#include "platform/x11/X11Keymap.h"

#include "platform/desktop/GlobalHotkey.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <xcb/xcb.h>

namespace {
// The X error code of a failed request, or our code for a broken connection.
int failureStatus(xcb_generic_error_t *error)
{
    // Taking ownership frees the error. A null error alongside a missing reply means the
    // connection itself failed.
    const XcbReply<xcb_generic_error_t> owned(error);
    return owned ? owned->error_code : GlobalHotkey::noDisplayConnection;
}
} // namespace

X11Keymap::X11Keymap(quint8 minKeycode, int keysymsPerKeycode, std::vector<quint32> keysyms,
                     int keycodesPerModifier, std::vector<quint8> modifierKeycodes)
    : m_minKeycode(minKeycode)
    , m_keysymsPerKeycode(keysymsPerKeycode)
    , m_keysyms(std::move(keysyms))
    , m_keycodesPerModifier(keycodesPerModifier)
    , m_modifierKeycodes(std::move(modifierKeycodes))
{ }

std::variant<X11Keymap, int> X11Keymap::fetch(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Every key code the server allows is fetched. For example, min 8 and max 255 give 248 codes.
    const int keycodeCount = setup->max_keycode - setup->min_keycode + 1;
    const auto keyboardCookie = xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                                         static_cast<quint8>(keycodeCount));
    const auto modifierCookie = xcb_get_modifier_mapping(connection);

    xcb_generic_error_t *error = nullptr;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, &error));
    if (!keyboard) {
        // The modifier reply is discarded so that xcb does not keep it queued after the early
        // return.
        xcb_discard_reply(connection, modifierCookie.sequence);
        return failureStatus(error);
    }
    const XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, &error));
    if (!modifiers)
        return failureStatus(error);

    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const xcb_keycode_t *modifierKeycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    return X11Keymap(
        setup->min_keycode, keyboard->keysyms_per_keycode,
        std::vector<quint32>(keysyms,
                             keysyms + xcb_get_keyboard_mapping_keysyms_length(keyboard.get())),
        modifiers->keycodes_per_modifier,
        std::vector<quint8>(modifierKeycodes,
                            modifierKeycodes
                                + xcb_get_modifier_mapping_keycodes_length(modifiers.get())));
}

std::vector<quint32> X11Keymap::keysymsOf(quint8 keycode) const
{
    if (keycode < m_minKeycode || m_keysymsPerKeycode <= 0)
        return {};
    // The keysyms form one row per key code, with m_keysymsPerKeycode columns. For example, with
    // min 8 and 7 per code, key code 38 starts at (38−8)·7 = 210.
    const std::size_t first
        = std::size_t(keycode - m_minKeycode) * std::size_t(m_keysymsPerKeycode);
    // A key code beyond the fetched table yields no keysyms instead of reading past the vector.
    if (first + std::size_t(m_keysymsPerKeycode) > m_keysyms.size())
        return {};
    const auto begin = m_keysyms.begin() + static_cast<std::ptrdiff_t>(first);
    return std::vector<quint32>(begin, begin + m_keysymsPerKeycode);
}

bool X11Keymap::keycodeGives(quint8 keycode, quint32 keysym) const
{
    const std::vector<quint32> keysyms = keysymsOf(keycode);
    return std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end();
}

std::optional<quint8> X11Keymap::keycodeForKeysym(quint32 keysym) const
{
    if (keysym == 0 || m_keysymsPerKeycode <= 0)
        return std::nullopt;
    // The key code count comes from the table size, so a partial last row is never scanned.
    const std::size_t keycodeCount = m_keysyms.size() / std::size_t(m_keysymsPerKeycode);
    // Column by column, as Xlib looks it up: a key giving the symbol unshifted wins over one
    // that gives it only with Shift or in another group.
    for (int column = 0; column < m_keysymsPerKeycode; ++column) {
        for (std::size_t index = 0; index < keycodeCount; ++index) {
            // Key codes are scanned in ascending order within each column, so among keys that tie
            // in the same column, the lowest key code wins.
            if (m_keysyms[index * std::size_t(m_keysymsPerKeycode) + std::size_t(column)] == keysym)
                return static_cast<quint8>(m_minKeycode + index);
        }
    }
    return std::nullopt;
}

quint16 X11Keymap::modifierMaskHolding(std::initializer_list<quint32> keysyms) const
{
    // Rows 3 and up of the modifier map are Mod1, Mod2 and so on. The bit returned is 1 << row, so
    // a match in the Mod1 row gives 0x08.
    constexpr int firstModN = 3; // Shift, Lock and Control come first
    for (int modifier = firstModN; modifier < modifierCount; ++modifier) {
        for (int slot = 0; slot < m_keycodesPerModifier; ++slot) {
            const std::size_t index = std::size_t(modifier * m_keycodesPerModifier + slot);
            // If the modifier table is shorter than its declared shape, the result is no bit at
            // all.
            if (index >= m_modifierKeycodes.size())
                return 0;
            const quint8 keycode = m_modifierKeycodes[index];
            // A key code of 0 marks an empty slot in a modifier row.
            if (keycode == 0)
                continue;
            for (const quint32 keysym : keysyms) {
                // The first match wins, so the lowest Mod row holding any of the keysyms decides
                // the mask.
                if (keycodeGives(keycode, keysym))
                    return static_cast<quint16>(1u << modifier);
            }
        }
    }
    return 0;
}
