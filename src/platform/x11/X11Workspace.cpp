/*
 * Tracks and changes which application is in front on an X11 desktop. One X connection answers
 * requests: it reads the root's _NET_ACTIVE_WINDOW, describes a window from its pid, WM_CLASS and
 * application-id properties plus the desktop entry index, and sends activation requests. A second
 * connection hears only root property changes; a socket notifier drains it and, when the active
 * window has changed to another application, posts didActivateApplicationNotification. Without a
 * connection to Qt's display, the queries give nothing and activation fails.
 */
#include "X11Workspace.h"

#include "XcbConnection.h"
#include "platform/core/Log.h"

#include <QLocale>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

namespace {
const QByteArray activeWindowName = QByteArrayLiteral("_NET_ACTIVE_WINDOW");
// _NET_ACTIVE_WINDOW's source indication for a request made on the user's behalf by a
// pager-like tool, which window managers honour without focus-stealing checks.
constexpr quint32 sourcePager = 2;

// Gives the first 32-bit word of a property of the given type, or none when the property is
// missing, of another type or format, or shorter than one word.
std::optional<quint32> firstCardinal(const std::optional<XcbConnection::Property> &property,
                                     xcb_atom_t type)
{
    if (!property || property->type != type || property->format != 32
        || property->value.size() < qsizetype(sizeof(quint32)))
        return std::nullopt;
    quint32 value = 0;
    std::memcpy(&value, property->value.constData(), sizeof value);
    return value;
}

QString hexWindow(quint64 window)
{
    // Formats a window id as hex, for example 4194310 as 0x400006.
    return QStringLiteral("0x%1").arg(window, 0, 16);
}
} // namespace

X11Workspace::X11Workspace(DesktopEntryIndex &desktopEntries)
    : m_desktopEntries(desktopEntries)
    , m_connection(XcbConnection::openQtDisplay())
{
    watchActiveWindow();
}

X11Workspace::~X11Workspace() = default;

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    const std::optional<quint32> window = activeWindow();
    // None as the active window means no window is active.
    if (!window || *window == XCB_WINDOW_NONE)
        return std::nullopt;
    return applicationOfWindow(*window);
}

bool X11Workspace::activate(const RunningApplication &application)
{
    // X window ids are 32 bits, so a zero id or one above that range cannot name a window.
    if (!m_connection || m_connection->hasError() || application.windowId == 0
        || application.windowId > UINT32_MAX)
        return false;
    const auto window = quint32(application.windowId);
    // X11 reuses the ids of closed windows: make sure it is still the same application's.
    const std::optional<qint64> pid = windowPid(window);
    // Only a missing _NET_WM_PID is taken as a window that is gone, so a window without that
    // property cannot be activated.
    if (!pid) {
        logLine(QStringLiteral("Cannot activate window %1: it no longer exists")
                    .arg(hexWindow(window)));
        return false;
    }
    if (*pid != application.pid) {
        logLine(QStringLiteral("Cannot activate window %1: it now belongs to another process")
                    .arg(hexWindow(window)));
        return false;
    }

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_connection->atom(activeWindowName);
    message.data.data32[0] = sourcePager;
    // The request carries a fresh server time from serverTime, and the window active now as the
    // requester's current window.
    message.data.data32[1] = serverTime();
    message.data.data32[2] = activeWindow().value_or(XCB_WINDOW_NONE);
    xcb_connection_t *connection = m_connection->get();
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        connection, 0, m_connection->rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    // The checked send waits for the server's verdict; an error reply is freed, and only whether
    // one came is used.
    xcb_generic_error_t *error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

std::optional<quint32> X11Workspace::activeWindow() const
{
    if (!m_connection || m_connection->hasError())
        return std::nullopt;
    return firstCardinal(m_connection->property(m_connection->rootWindow(), activeWindowName),
                         XCB_ATOM_WINDOW);
}

std::optional<RunningApplication> X11Workspace::applicationOfWindow(quint32 window) const
{
    const std::optional<qint64> pid = windowPid(window);
    if (!pid)
        return std::nullopt; // closed meanwhile

    RunningApplication application;
    // WM_CLASS holds two NUL-terminated Latin-1 strings: the instance and the class.
    if (const auto wmClass = m_connection->property(window, QByteArrayLiteral("WM_CLASS"));
        wmClass && wmClass->type == XCB_ATOM_STRING && wmClass->format == 8) {
        // For example, "foo\0Foo\0" splits into foo, Foo and an empty tail; split always gives at
        // least one part, so parts.at(0) exists.
        const QList<QByteArray> parts = wmClass->value.split('\0');
        application.windowInstance = QString::fromLatin1(parts.at(0));
        if (parts.size() > 1)
            application.windowClass = QString::fromLatin1(parts.at(1));
    }
    const QString &windowClass = application.windowClass;

    application.windowId = window;
    application.pid = *pid;
    // The identifier comes from the GTK application id. Failing that, it comes from the KDE
    // desktop-file name with its .desktop suffix cut, so foo.desktop gives foo.
    application.bundleIdentifier = utf8Property(window, QByteArrayLiteral("_GTK_APPLICATION_ID"));
    if (application.bundleIdentifier.isEmpty()) {
        application.bundleIdentifier
            = utf8Property(window, QByteArrayLiteral("_KDE_NET_WM_DESKTOP_FILE"));
        if (application.bundleIdentifier.endsWith(QLatin1String(".desktop")))
            application.bundleIdentifier.chop(8);
    }
    std::optional<DesktopEntry> entry;
    // An identifier found on the window picks its desktop entry directly. Otherwise the entry is
    // matched by window class, and the identifier becomes the entry's id or, with no entry, the
    // window class itself.
    if (!application.bundleIdentifier.isEmpty()) {
        entry = m_desktopEntries.entry(application.bundleIdentifier);
    } else {
        entry = m_desktopEntries.entryForWindowClass(windowClass);
        application.bundleIdentifier = entry ? entry->id : windowClass;
    }
    // The name follows the current locale and falls back to the window class when there is no
    // entry or no localized name.
    if (entry)
        application.localizedName = entry->localizedName(QLocale().name());
    if (application.localizedName.isEmpty())
        application.localizedName = windowClass;
    return application;
}

std::optional<qint64> X11Workspace::windowPid(quint32 window) const
{
    const auto property = m_connection->property(window, QByteArrayLiteral("_NET_WM_PID"));
    if (!property)
        return std::nullopt;
    // A property that is present but not a 32-bit CARDINAL gives pid 0 rather than none, so the
    // window still counts as existing.
    return firstCardinal(property, XCB_ATOM_CARDINAL).value_or(0);
}

QString X11Workspace::utf8Property(quint32 window, const QByteArray &name) const
{
    const auto property = m_connection->property(window, name);
    // Only 8-bit UTF8_STRING properties are read; anything else gives an empty string.
    if (!property || property->format != 8
        || property->type != m_connection->atom(QByteArrayLiteral("UTF8_STRING")))
        return {};
    // A property may carry a terminating NUL.
    const qsizetype end = property->value.indexOf('\0');
    // Text up to the first NUL is decoded and trimmed of surrounding white space.
    return QString::fromUtf8(end < 0 ? property->value : property->value.left(end)).trimmed();
}

quint32 X11Workspace::serverTime()
{
    xcb_connection_t *connection = m_connection->get();
    // The clock window is created only on the first call and is never mapped.
    if (m_clockWindow == 0) {
        m_clockWindow = xcb_generate_id(connection);
        const quint32 eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_clockWindow,
                          m_connection->rootWindow(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    }
    // Appending nothing changes nothing but still reports the change, stamped by the server.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, m_clockWindow,
                        m_connection->atom(QByteArrayLiteral("_LARKSPOOL_CLOCK")), XCB_ATOM_INTEGER,
                        32, 0, nullptr);
    // xcb_wait_for_event blocks until an event comes, and any other events met on the way are
    // freed unread.
    xcb_flush(connection);
    // This connection selects no other event, so the next property change is ours.
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_clockWindow)
            return notify->time;
    }
    // A null event means the connection broke; XCB_CURRENT_TIME (0) is then given instead.
    return XCB_CURRENT_TIME;
}

void X11Workspace::watchActiveWindow()
{
    if (!m_connection)
        return;
    m_events = XcbConnection::openQtDisplay();
    if (!m_events)
        return;
    m_events->atom(activeWindowName);
    // Selecting property changes on the root reports every root property change, not only
    // _NET_ACTIVE_WINDOW, so readActiveWindowEvents filters by atom.
    const quint32 eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_events->get(), m_events->rootWindow(), XCB_CW_EVENT_MASK,
                                 &eventMask);
    xcb_flush(m_events->get());
    m_eventNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_events->get()),
                                                        QSocketNotifier::Read);
    // The notifier fires when the socket is readable. The notifier itself is the context object,
    // so resetting it also ends the connection.
    QObject::connect(m_eventNotifier.get(), &QSocketNotifier::activated, m_eventNotifier.get(),
                     [this] { readActiveWindowEvents(); });
}

void X11Workspace::readActiveWindowEvents()
{
    bool activeWindowChanged = false;
    const xcb_atom_t activeWindowAtom = m_events->atom(activeWindowName);
    // Every queued event is drained, and a burst of changes leads to one check.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_events->get())) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            activeWindowChanged = activeWindowChanged
                || reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom
                    == activeWindowAtom;
    }
    if (m_events->hasError()) {
        logLine(QStringLiteral("Lost the X11 connection that watches the active window"));
        // Disabled so that a broken socket, which stays readable, does not keep waking the
        // notifier.
        m_eventNotifier->setEnabled(false);
        return;
    }
    if (!activeWindowChanged)
        return;
    const std::optional<RunningApplication> application = frontmostApplication();
    if (!application)
        return;
    // Another window of the same application is not another application.
    if (m_lastActivated && m_lastActivated->pid == application->pid
        && m_lastActivated->bundleIdentifier == application->bundleIdentifier)
        return;
    // A change is skipped only when both pid and identifier match, so another process with the
    // same identifier is posted as a new activation.
    m_lastActivated = application;
    notificationCenter().post(didActivateApplicationNotification, {},
                              {{applicationKey, QVariant::fromValue(*application)}});
}

Workspace &Workspace::shared()
{
    // Built on the first call, with the shared desktop entry index.
    static X11Workspace workspace;
    return workspace;
}
