/*
 * Acts as a separate X client that owns CLIPBOARD. The constructor opens its own display
 * connection, interns TARGETS, CLIPBOARD and each format's atom, and creates a 1×1 input-only
 * window to hold the selection. It then starts a thread that polls the connection and answers
 * selection requests with the stored formats. The destructor stops and joins that thread before
 * destroying the window.
 */
#include "OutsideClipboardOwner.h"

#include "SelectionNotify.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <poll.h>
#include <vector>

OutsideClipboardOwner::OutsideClipboardOwner(
    const QList<std::pair<QByteArray, QByteArray>> &formats, bool takeNow)
    : m_connection(XcbConnection::openQtDisplay())
{
    // Without a connection the object stays inert: no window, no thread, and takeClipboard gives
    // false.
    if (!m_connection)
        return;
    xcb_connection_t *connection = m_connection->get();
    m_targets = m_connection->atom("TARGETS");
    for (const auto &[target, bytes] : formats)
        m_formats.append({m_connection->atom(target), bytes});
    m_clipboard = m_connection->atom("CLIPBOARD");

    // X resource ids are allocated by the client, so the window id comes from the connection
    // before the window is created.
    m_window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, m_connection->rootWindow(), 0, 0,
                      1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (takeNow)
        takeClipboard();
    m_thread = std::thread([this] { serve(); });
}

bool OutsideClipboardOwner::takeClipboard()
{
    if (!m_connection)
        return false;
    xcb_connection_t *connection = m_connection->get();
    // SetSelectionOwner has no reply, so success is only known by asking the display who owns the
    // selection afterwards.
    xcb_set_selection_owner(connection, m_window, m_clipboard, XCB_CURRENT_TIME);
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_clipboard), nullptr));
    m_owns = owner && owner->owner == m_window;
    return m_owns;
}

OutsideClipboardOwner::~OutsideClipboardOwner()
{
    // serve checks m_stop at least once per 20 ms poll, so the join does not wait long.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection && m_window != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_connection->get(), m_window);
        xcb_flush(m_connection->get());
    }
}

void OutsideClipboardOwner::serve()
{
    xcb_connection_t *connection = m_connection->get();
    // Polling the connection's socket lets the loop sleep until data arrives or 20 ms pass.
    pollfd descriptor {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!m_stop && !xcb_connection_has_error(connection)) {
        // Drains every queued event before sleeping, because xcb may already have read events from
        // the socket that poll would not report again.
        while (const XcbReply<xcb_generic_event_t> event {xcb_poll_for_event(connection)}) {
            // The high bit marks events delivered through SendEvent, so it is masked off before
            // comparing.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event.get()));
        }
        ::poll(&descriptor, 1, 20);
    }
}

void OutsideClipboardOwner::answer(const xcb_selection_request_event_t &request)
{
    xcb_connection_t *connection = m_connection->get();
    // Old clients name no property; the target then serves as one.
    const xcb_atom_t property
        = request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool served = false;
    // The TARGETS answer lists TARGETS itself, then each format as 32-bit atoms. Formats
    // {UTF8_STRING} give [TARGETS, UTF8_STRING].
    if (request.target == m_targets) {
        std::vector<xcb_atom_t> targets {m_targets};
        for (const auto &[atom, bytes] : m_formats)
            targets.push_back(atom);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, targets.size(), targets.data());
        served = true;
    }
    // Only the first format whose atom equals the requested target is written; later duplicates
    // are skipped.
    for (const auto &[atom, bytes] : m_formats) {
        if (served || atom != request.target)
            continue;
        // Bytes are written 8 bits per item, with the target atom as the property type.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atom, 8,
                            bytes.size(), bytes.constData());
        served = true;
    }
    // Answering with property NONE tells the requestor the conversion was refused, e.g. for a
    // target not offered.
    notifySelectionRequestor(connection, request, served ? property : xcb_atom_t(XCB_ATOM_NONE));
}
