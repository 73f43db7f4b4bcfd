#pragma once

#include "platform/desktop/GlobalHotkey.h"
#include "platform/desktop/KeyRepeatFilter.h"
#include "platform/x11/X11HotkeyGrab.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

struct xcb_connection_t;

// The hot key on X11: a passive key grab on the root window of Qt's own xcb connection, one per
// lock-key state, with presses picked out of Qt's event stream by a native event filter. The
// grab follows every keyboard-layout change (core MappingNotify and XKB new-keyboard and map
// notifications). Without an X11 connection every call fails with noDisplayConnection.
class X11GlobalHotkey final : public GlobalHotkey, private QAbstractNativeEventFilter
{
public:
    X11GlobalHotkey();
    ~X11GlobalHotkey() override;

    Status startListening() override;
    void stopListening() override;
    Status grab(quint32 macKeyCode, quint32 carbonModifiers) override;
    void ungrab() override;
    std::optional<quint32> macKeyCodeOfKey(quint32 nativeKeyCode) const override;

private:
    struct Combination
    {
        quint32 macKeyCode;
        quint32 carbonModifiers;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool isKeyboardMappingChange(const void *event, quint8 type) const;
    std::variant<X11HotkeyGrab, int> resolve(const Combination &combination,
                                             std::optional<quint8> heldKeycode = {}) const;
    Status take(const X11HotkeyGrab &grab);
    // Gives the held grab back to the server; the combination stays wanted.
    void release();
    void scheduleFollowMapping();
    void followMapping();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_xkbFirstEvent = 0;
    bool m_listening = false;
    bool m_followQueued = false;
    // The combination asked for, held or not: a layout that cannot hold it leaves it wanted.
    std::optional<Combination> m_combination;
    // What the server holds for it now.
    std::optional<X11HotkeyGrab> m_grab;
    KeyRepeatFilter m_repeats;
    // Target of queued work, so that nothing queued runs after this object is gone.
    QObject m_context;
};
