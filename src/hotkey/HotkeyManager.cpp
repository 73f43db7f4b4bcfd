#include "HotkeyManager.h"

#include "platform/core/Log.h"
#include "platform/desktop/GlobalHotkey.h"
#include "platform/x11/X11GlobalHotkey.h"

HotkeyManager::HotkeyManager(std::function<void()> callback)
    : HotkeyManager(std::move(callback), std::make_unique<X11GlobalHotkey>())
{ }

HotkeyManager::HotkeyManager(std::function<void()> callback, std::unique_ptr<GlobalHotkey> hotkey)
    : m_hotkey(std::move(hotkey))
    , m_callback(std::move(callback))
{
    m_hotkey->onGrabLost = [this](GlobalHotkey::Status status) {
        // The keyboard layout changed and the combination could not follow it.
        m_hotkeyRegistered = false;
        reportFailure(status);
    };
}

HotkeyManager::~HotkeyManager()
{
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
    const GlobalHotkey::Status status = m_hotkey->startListening();
    if (status != GlobalHotkey::noError) {
        m_hotkey->onPressed = nullptr;
        logLine(QStringLiteral("Failed to install event handler: %1").arg(status));
        return;
    }
    m_eventHandlerInstalled = true;
    logLine(QStringLiteral("Event handler installed successfully"));
}

void HotkeyManager::registerHotkey(const HotkeySettings &settings)
{
    unregisterHotkey();
    const GlobalHotkey::Status status = m_hotkey->grab(settings.keyCode, settings.modifiers);
    if (status != GlobalHotkey::noError) {
        reportFailure(status);
        return;
    }
    m_hotkeyRegistered = true;
    logLine(QStringLiteral("Hotkey registered successfully: keyCode=%1, modifiers=%2")
                .arg(settings.keyCode)
                .arg(settings.modifiers));
}

void HotkeyManager::reportFailure(GlobalHotkey::Status status)
{
    logLine(QStringLiteral("Failed to register hotkey: %1").arg(status));
    if (onRegistrationFailed)
        onRegistrationFailed();
}

void HotkeyManager::unregisterHotkey()
{
    if (!m_hotkeyRegistered)
        return;
    m_hotkey->ungrab();
    m_hotkeyRegistered = false;
    logLine(QStringLiteral("Hotkey unregistered"));
}
