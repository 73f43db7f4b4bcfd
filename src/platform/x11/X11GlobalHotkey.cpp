#include "platform/x11/X11GlobalHotkey.h"

#include "platform/x11/X11Keymap.h"
#include "platform/x11/X11UserTime.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;

xcb_connection_t *qtConnection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root window of the screen Qt opened, which is the screen $DISPLAY names.
xcb_window_t rootWindow(xcb_connection_t *connection)
{
    char *host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    else
        screenNumber = 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    xcb_window_t root = screens.data ? screens.data->root : 0;
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
        if (i == screenNumber)
            return screens.data->root;
    }
    return root;
}

// The first event code of the XKB extension, 0 when the server lacks it.
quint8 xkbFirstEvent(xcb_connection_t *connection)
{
    constexpr char name[] = "XKEYBOARD";
    const auto cookie = xcb_query_extension(connection, std::strlen(name), name);
    const XcbReply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, cookie, nullptr));
    return reply && reply->present ? reply->first_event : 0;
}
} // namespace

X11GlobalHotkey::X11GlobalHotkey()
    : m_connection(qtConnection())
{
    if (m_connection)
        m_root = rootWindow(m_connection);
}

X11GlobalHotkey::~X11GlobalHotkey()
{
    // The connection belongs to the application and is gone once it is.
    if (QCoreApplication::instance()) {
        stopListening();
        ungrab();
    }
}

GlobalHotkey::Status X11GlobalHotkey::startListening()
{
    if (!m_connection)
        return noDisplayConnection;
    if (!m_listening) {
        m_xkbFirstEvent = xkbFirstEvent(m_connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_listening = true;
    }
    return noError;
}

void X11GlobalHotkey::stopListening()
{
    if (!m_listening)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    m_listening = false;
}

GlobalHotkey::Status X11GlobalHotkey::grab(quint32 macKeyCode, quint32 carbonModifiers)
{
    if (!m_connection)
        return noDisplayConnection;
    const Combination combination {macKeyCode, carbonModifiers};
    auto resolved = resolve(combination);
    if (const int *status = std::get_if<int>(&resolved))
        return *status;
    const auto &grab = std::get<X11HotkeyGrab>(resolved);
    // The same keys under another name (a stored form that reads differently) stay held.
    if (m_grab && *m_grab == grab) {
        m_combination = combination;
        return noError;
    }
    // The new combination is taken before the old one goes, so that a refusal leaves the
    // user the hot key they had.
    const Status status = take(grab);
    if (status != noError)
        return status;
    release();
    m_combination = combination;
    m_grab = grab;
    return noError;
}

void X11GlobalHotkey::ungrab()
{
    release();
    m_combination.reset();
}

std::optional<quint32> X11GlobalHotkey::macKeyCodeOfKey(quint32 nativeKeyCode) const
{
    if (!m_connection || nativeKeyCode > 0xff)
        return std::nullopt;
    const auto keymap = X11Keymap::fetch(m_connection);
    if (!std::holds_alternative<X11Keymap>(keymap))
        return std::nullopt;
    for (const quint32 keysym : std::get<X11Keymap>(keymap).keysymsOf(quint8(nativeKeyCode))) {
        if (const auto code = X11HotkeyGrab::macKeyCodeForKeysym(keysym))
            return code;
    }
    return std::nullopt;
}

std::variant<X11HotkeyGrab, int> X11GlobalHotkey::resolve(const Combination &combination,
                                                          std::optional<quint8> heldKeycode) const
{
    auto keymap = X11Keymap::fetch(m_connection);
    if (const int *status = std::get_if<int>(&keymap))
        return *status;
    return X11HotkeyGrab::resolve(combination.macKeyCode, combination.carbonModifiers,
                                  std::get<X11Keymap>(keymap), heldKeycode);
}

GlobalHotkey::Status X11GlobalHotkey::take(const X11HotkeyGrab &grab)
{
    // Send every variant first, then collect the answers: one round trip in all. Grabs are
    // reported to the root window (owner_events off), even while one of our windows has focus.
    const QList<quint16> variants = grab.lockVariants();
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 locks : variants) {
        cookies.append(xcb_grab_key_checked(m_connection, false, m_root, grab.modifiers | locks,
                                            grab.keycode, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
    }
    Status status = noError;
    QList<quint16> taken;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookies[i]));
        if (!error)
            taken.append(variants[i]);
        else if (status == noError)
            status = error->error_code;
    }
    if (status != noError) {
        for (const quint16 locks : taken)
            xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | locks);
        xcb_flush(m_connection);
    }
    return status;
}

void X11GlobalHotkey::release()
{
    if (!m_grab)
        return;
    for (const quint16 locks : m_grab->lockVariants())
        xcb_ungrab_key(m_connection, m_grab->keycode, m_root, m_grab->modifiers | locks);
    xcb_flush(m_connection);
    m_grab.reset();
    m_repeats.reset();
}

bool X11GlobalHotkey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;

    if (isKeyboardMappingChange(event, type)) {
        scheduleFollowMapping();
        return false;
    }
    if (!m_grab || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE))
        return false;
    // Press and release events share one layout.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->event != m_root || key->detail != m_grab->keycode)
        return false;

    if (type == XCB_KEY_RELEASE) {
        // The modifiers may already be up when the key is let go.
        m_repeats.release(key->time);
        return true;
    }
    if (!m_grab->matches(key->detail, key->state))
        return false;
    if (m_repeats.press(key->time)) {
        // The window this press opens is activated on its behalf.
        X11UserTime::shared().note(key->time);
        // Run the handler after this event is done, never inside Qt's event processing.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (onPressed)
                    onPressed();
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool X11GlobalHotkey::isKeyboardMappingChange(const void *event, quint8 type) const
{
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = static_cast<const xcb_mapping_notify_event_t *>(event);
        return mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER;
    }
    if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent) {
        // Every XKB event carries its kind in the second byte.
        const quint8 xkbType = static_cast<const quint8 *>(event)[1];
        return xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify;
    }
    return false;
}

void X11GlobalHotkey::scheduleFollowMapping()
{
    // A layout switch sends a burst of notifications; one look at the new tables is enough.
    if (!m_combination || m_followQueued)
        return;
    m_followQueued = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_followQueued = false;
            followMapping();
        },
        Qt::QueuedConnection);
}

void X11GlobalHotkey::followMapping()
{
    if (!m_combination)
        return;
    // A layout without the key's symbol keeps the physical key held so far.
    const auto resolved
        = resolve(*m_combination, m_grab ? std::optional(m_grab->keycode) : std::nullopt);
    const auto *grab = std::get_if<X11HotkeyGrab>(&resolved);
    if (grab && m_grab && *grab == *m_grab)
        return;

    const bool wasHeld = m_grab.has_value();
    release();
    const Status status = grab ? take(*grab) : std::get<int>(resolved);
    if (status == noError) {
        m_grab = *grab;
        if (!wasHeld && onGrabRestored)
            onGrabRestored();
    } else if (wasHeld && onGrabLost) {
        onGrabLost(status);
    }
}
