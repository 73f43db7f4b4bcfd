/*
 * Wraps a plain xcb connection to the display Qt uses, together with the root window of the screen
 * that the display name selects, and reads window properties through it. qtX11DisplayName finds
 * the name, and openQtDisplay connects with it and walks the screen list. atom caches interned
 * atoms per connection, so each name costs one round trip. property interns its name through atom
 * and then makes one get-property request. Replies from libxcb are malloc'd and are freed through
 * takeReply's unique_ptr.
 */
#include "XcbConnection.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <cstdlib>

namespace {
template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
XcbReply<T> takeReply(T *reply)
{
    // libxcb allocates replies with malloc, so std::free is the deleter.
    return XcbReply<T>(reply, &std::free);
}
} // namespace

std::optional<QByteArray> qtX11DisplayName()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Only the xcb platform plugin gives the X11 native interface; under any other platform there
    // is no name.
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    const auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    // Qt's own Xlib display gives the exact name it connected with; otherwise the DISPLAY variable
    // is used, which may be unset and so empty.
    if (Display *display = x11->display())
        return QByteArray(DisplayString(display));
    return qgetenv("DISPLAY");
}

bool defaultX11DisplayAnswers()
{
    // A null name means the DISPLAY variable. xcb_connect returns a connection object even when it
    // fails, and that object still has to be disconnected.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

std::unique_ptr<XcbConnection> XcbConnection::openQtDisplay()
{
    const std::optional<QByteArray> name = qtX11DisplayName();
    if (!name)
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(name->constData(), &screenNumber);
    // A failed connection is still an object that needs xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // screenNumber comes from the display name, for example 1 for ":0.1", and the loop steps that
    // many screens ahead. When the server has fewer screens, rem reaches 0 and the connection is
    // dropped.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screens.data->root));
}

XcbConnection::XcbConnection(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
{ }

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

bool XcbConnection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

xcb_atom_t XcbConnection::atom(const QByteArray &name)
{
    const auto known = m_atoms.constFind(name);
    if (known != m_atoms.cend())
        return *known;
    const auto reply = takeReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()),
        nullptr));
    // No reply when the request failed; nothing is cached then, so a later call asks again.
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(name, reply->atom);
    return reply->atom;
}

std::optional<XcbConnection::Property>
XcbConnection::property(xcb_window_t window, const QByteArray &name, quint32 maximumBytes)
{
    const xcb_atom_t propertyAtom = atom(name);
    if (propertyAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection, 0, window, propertyAtom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                           (maximumBytes + 3) / 4);
    xcb_generic_error_t *error = nullptr;
    const auto reply = takeReply(xcb_get_property_reply(m_connection, cookie, &error));
    // Only whether a reply came matters; when the window has vanished the reply is null and the
    // error, freed here, is set.
    std::free(error);
    if (!reply)
        return std::nullopt;
    Property property;
    property.type = reply->type;
    property.format = reply->format;
    // The value length is in bytes, whatever the property's format.
    property.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                xcb_get_property_value_length(reply.get()));
    return property;
}
