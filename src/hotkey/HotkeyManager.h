#pragma once

#include "HotkeySettings.h"
#include "platform/desktop/GlobalHotkey.h"

#include <functional>
#include <memory>

// Registers the one global hot key and calls back, on the main thread, each time it is pressed.
// Registering again first releases the combination held before.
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
    void registerHotkey(const HotkeySettings &settings);
    // Lets the combination go until the next registerHotkey().
    void unregisterHotkey();

    // Runs when a combination could not be taken, or was lost with a keyboard-layout change:
    // from then on no hot key is held.
    std::function<void()> onRegistrationFailed;

private:
    void reportFailure(GlobalHotkey::Status status);

    std::unique_ptr<GlobalHotkey> m_hotkey;
    bool m_hotkeyRegistered = false;
    bool m_eventHandlerInstalled = false;
    std::function<void()> m_callback;
};
