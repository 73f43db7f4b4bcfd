#pragma once

#include "HotkeyRegistrationFailure.h"
#include "HotkeySettings.h"
#include "platform/desktop/GlobalHotkey.h"

#include <functional>
#include <memory>
#include <optional>

// Registers the one global hot key and calls back, on the main thread, each time it is pressed.
// A new combination replaces the registered one once it is taken; one that cannot be taken
// leaves the registered one in place.
class HotkeyManager
{
public:
    // The identity of the hot key: signature "LKSP" and id 1. X11 grabs need no identity;
    // they are kept so the hot key is named the same everywhere.
    static constexpr quint32 kSignature = ('L' << 24) | ('K' << 16) | ('S' << 8) | 'P';
    static constexpr quint32 kHotkeyId = 1;

    // Uses the system's global hot key (X11).
    explicit HotkeyManager(std::function<void()> callback);
    HotkeyManager(std::function<void()> callback, std::unique_ptr<GlobalHotkey> hotkey);
    ~HotkeyManager();

    HotkeyManager(const HotkeyManager &) = delete;
    HotkeyManager &operator=(const HotkeyManager &) = delete;

    void installEventHandler();
    // Registers the combination; registering the one already registered changes nothing.
    GlobalHotkey::Status registerHotkey(const HotkeySettings &settings);
    // Lets the combination go until the next registerHotkey().
    void unregisterHotkey();

    // The combination held now; none while no hot key works.
    const std::optional<HotkeySettings> &registeredSettings() const { return m_registered; }
    // The last combination that could not be taken (or was lost with a keyboard-layout change),
    // until a registration succeeds or a later layout gives the lost one back.
    const std::optional<HotkeyRegistrationFailure> &lastFailure() const { return m_lastFailure; }

    // The key code of the physical key with this native key code (GlobalHotkey::macKeyCodeOfKey).
    std::optional<quint32> keyCodeOfKey(quint32 nativeKeyCode) const;

    // Runs when a failure leaves no hot key registered: at start, after a keyboard-layout
    // change, or when the combination held before a recording cannot be taken back.
    std::function<void(const HotkeyRegistrationFailure &)> onRegistrationFailed;

private:
    void reportFailure(const HotkeyRegistrationFailure &failure);
    static void logRegistered(const HotkeySettings &settings);

    std::unique_ptr<GlobalHotkey> m_hotkey;
    std::optional<HotkeySettings> m_registered;
    // The registered combination while a keyboard layout keeps it from being held; it becomes
    // registered again as soon as a later layout allows.
    std::optional<HotkeySettings> m_suspended;
    std::optional<HotkeyRegistrationFailure> m_lastFailure;
    bool m_eventHandlerInstalled = false;
    std::function<void()> m_callback;
};
