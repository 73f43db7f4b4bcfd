/*
 * Owns one global hotkey grab and follows it through three optionals: m_registered (held),
 * m_suspended (lost to a layout change but wanted back) and m_lastFailure. registerHotkey grabs
 * the combination and, on success, takes the place of the previous settings. The grab-lost and
 * grab-restored callbacks move the settings between the registered and suspended states. Presses
 * reach the callback only after installEventHandler starts listening, and the destructor ungrabs
 * before it stops listening.
 */
#include "HotkeyManager.h"

#include "platform/core/Log.h"
#include "platform/x11/X11GlobalHotkey.h"

#include <utility>

HotkeyManager::HotkeyManager(std::function<void()> callback)
    : HotkeyManager(std::move(callback), std::make_unique<X11GlobalHotkey>())
{ }

HotkeyManager::HotkeyManager(std::function<void()> callback, std::unique_ptr<GlobalHotkey> hotkey)
    : m_hotkey(std::move(hotkey))
    , m_callback(std::move(callback))
{
    // The callbacks capture this, which m_hotkey cannot outlive because the manager owns it.
    m_hotkey->onGrabLost = [this](GlobalHotkey::Status status) {
        // The keyboard layout changed and the combination could not follow it.
        if (!m_registered)
            return;
        // m_registered is already empty when reportFailure runs, so onRegistrationFailed fires for
        // the lost grab.
        m_suspended = std::exchange(m_registered, std::nullopt);
        reportFailure({*m_suspended, status});
    };
    m_hotkey->onGrabRestored = [this] {
        // A later layout gave the combination back.
        if (!m_suspended)
            return;
        // A restored grab clears the failure that was recorded when it was lost.
        m_registered = std::exchange(m_suspended, std::nullopt);
        m_lastFailure.reset();
        logRegistered(*m_registered);
    };
}

HotkeyManager::~HotkeyManager()
{
    // Ungrabs first, then stops listening.
    unregisterHotkey();
    if (m_eventHandlerInstalled) {
        m_hotkey->stopListening();
        m_eventHandlerInstalled = false;
        logLine(QStringLiteral("Event handler removed"));
    }
}

void HotkeyManager::installEventHandler()
{
    m_hotkey->onPressed = [this] {
        if (m_callback)
            m_callback();
    };
    // onPressed is set before listening starts, so no press is missed, and it is cleared again if
    // listening fails.
    const GlobalHotkey::Status status = m_hotkey->startListening();
    if (status != GlobalHotkey::noError) {
        m_hotkey->onPressed = nullptr;
        logLine(QStringLiteral("Failed to install event handler: %1").arg(status));
        return;
    }
    m_eventHandlerInstalled = true;
    logLine(QStringLiteral("Event handler installed successfully"));
}

GlobalHotkey::Status HotkeyManager::registerHotkey(const HotkeySettings &settings)
{
    // Settings already held need no new grab. Suspended settings do not count as held, so
    // registering them again retries the grab.
    if (m_registered == settings)
        return GlobalHotkey::noError;
    const GlobalHotkey::Status status = m_hotkey->grab(settings.keyCode, settings.modifiers);
    if (status != GlobalHotkey::noError) {
        reportFailure({settings, status});
        return status;
    }
    // The new settings take the old ones' place, so the old combination is logged as unregistered
    // first.
    if (m_registered)
        logLine(QStringLiteral("Hotkey unregistered"));
    m_registered = settings;
    m_suspended.reset();
    m_lastFailure.reset();
    logRegistered(settings);
    return GlobalHotkey::noError;
}

void HotkeyManager::logRegistered(const HotkeySettings &settings)
{
    logLine(QStringLiteral("Hotkey registered successfully: keyCode=%1, modifiers=%2")
                .arg(settings.keyCode)
                .arg(settings.modifiers));
}

void HotkeyManager::reportFailure(const HotkeyRegistrationFailure &failure)
{
    logLine(QStringLiteral("Failed to register hotkey: %1").arg(failure.status));
    m_lastFailure = failure;
    // While an older combination still works, a failed change is only logged and recorded; the
    // callback fires only when nothing is held.
    if (!m_registered && onRegistrationFailed)
        onRegistrationFailed(failure);
}

void HotkeyManager::unregisterHotkey()
{
    // With nothing held or waiting, ungrab is not called. Otherwise both states are cleared, so
    // onGrabRestored finds nothing to bring back.
    if (!m_registered && !m_suspended)
        return;
    // A combination lost to the layout is no longer wanted back either.
    m_hotkey->ungrab();
    m_suspended.reset();
    if (std::exchange(m_registered, std::nullopt))
        logLine(QStringLiteral("Hotkey unregistered"));
}

std::optional<quint32> HotkeyManager::keyCodeOfKey(quint32 nativeKeyCode) const
{
    return m_hotkey->macKeyCodeOfKey(nativeKeyCode);
}
