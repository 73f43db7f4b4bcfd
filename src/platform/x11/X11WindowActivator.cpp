/*
 * Asks an EWMH window manager to activate a Qt window by sending a _NET_ACTIVE_WINDOW client
 * message to the window's root, carrying the latest user time from X11UserTime. When Qt has no X11
 * connection, it falls back to QWindow::requestActivate. WindowActivator::shared gives the one
 * activator, created on first use.
 */
#include "X11WindowActivator.h"

#include "X11UserTime.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// _NET_ACTIVE_WINDOW's source indication for a request made on the user's direct behalf.
constexpr quint32 sourcePager = 2;

xcb_connection_t *qtConnection()
{
    // Null when there is no application or when it does not run on X11.
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    const auto cookie = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}
} // namespace

X11WindowActivator::X11WindowActivator()
{
    // Input seen from now on counts: the tray click that opens the first window among it.
    X11UserTime::shared();
}

void X11WindowActivator::activate(QWindow *window)
{
    if (!window)
        return;
    xcb_connection_t *connection = qtConnection();
    if (!connection) {
        window->requestActivate();
        return;
    }
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    // A window whose geometry cannot be read, for example one already destroyed, gets no request.
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = internAtom(connection, QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
    // The three data words are the source indication, the time of the user's input that led here
    // (0 before any input), and the requester's currently active window, here None.
    message.data.data32[0] = sourcePager;
    message.data.data32[1] = X11UserTime::shared().latest();
    message.data.data32[2] = XCB_WINDOW_NONE;
    // Sent to the root with these masks, so the window manager, which selects substructure
    // redirect there, receives it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

WindowActivator &WindowActivator::shared()
{
    static X11WindowActivator activator;
    return activator;
}
