#pragma once

#include <QByteArray>
#include <QHash>

#include <memory>
#include <optional>
#include <xcb/xcb.h>

// One connection of our own to the X display Qt runs on, closed when it goes away, with
// interned atoms and window-property reads whose errors come back to the caller (a window can
// vanish between two requests).
class XcbConnection
{
public:
    struct Property
    {
        xcb_atom_t type = XCB_ATOM_NONE; // XCB_ATOM_NONE when the window has no such property
        quint8 format = 0;
        QByteArray value;
    };

    // A connection to Qt's X display; none when Qt does not run on X11 or the display refuses.
    static std::unique_ptr<XcbConnection> openQtDisplay();

    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t rootWindow() const { return m_root; }
    bool hasError() const;
    xcb_atom_t atom(const QByteArray &name);

    // Up to maximumBytes of a window's property; none when the window does not exist.
    std::optional<Property> property(xcb_window_t window, const QByteArray &name,
                                     quint32 maximumBytes = 4096);

private:
    XcbConnection(xcb_connection_t *connection, xcb_window_t root);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

// The name of the X display Qt runs on; none unless Qt runs on X11.
std::optional<QByteArray> qtX11DisplayName();

// Whether the X display named by the DISPLAY variable accepts a connection; usable before Qt
// starts.
bool defaultX11DisplayAnswers();
