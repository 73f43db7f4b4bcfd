/*
 * Tells whether a compositing manager runs on Qt's default X screen. It interns the
 * _NET_WM_CM_S<n> atom for that screen number and asks the server whether any window owns that
 * selection.
 */
#include "X11Compositor.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

bool isCompositingManagerRunning()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return false;
    xcb_connection_t *connection = x11->connection();
    // Screen 0 gives the name _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x11->display()));
    // xcb allocates replies with malloc, so they are freed with std::free. A failed intern or
    // owner query is read as no compositor.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
            nullptr),
        &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
