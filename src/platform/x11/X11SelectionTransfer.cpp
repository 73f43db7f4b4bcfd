/*
 * Reads the CLIPBOARD selection over a separate X connection. open builds the object around a new
 * connection to Qt's display, and the constructor interns the atoms and creates a hidden
 * input-only window that receives every answer. targets and fetch both go through convert, which
 * asks the owner to write a format into one fixed property of that window, waits in waitFor for
 * the SelectionNotify, and reads the property. When the owner answers with INCR, convert hands
 * over to receiveInParts. That property and the event queue are shared by all calls, so transfers
 * must run one after another.
 */
#include "X11SelectionTransfer.h"

#include "XcbConnection.h"
#include "XcbReply.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <poll.h>
#include <vector>

namespace {
// How long one wait lasts at most before the give-up test is asked again.
constexpr int givingUpCheckMs = 20;

// Masks off the high bit, which X sets on events delivered through SendEvent, so sent events and
// events the server makes compare alike.
int eventType(const xcb_generic_event_t &event)
{
    return event.response_type & 0x7f;
}
} // namespace

std::unique_ptr<X11SelectionTransfer> X11SelectionTransfer::open(Limits limits)
{
    // Gives nullptr, and no object, when no connection to Qt's display can be made.
    std::unique_ptr<XcbConnection> connection = XcbConnection::openQtDisplay();
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11SelectionTransfer>(
        new X11SelectionTransfer(std::move(connection), limits));
}

X11SelectionTransfer::X11SelectionTransfer(std::unique_ptr<XcbConnection> connection, Limits limits)
    : m_connection(std::move(connection))
    , m_limits(limits)
{
    xcb_connection_t *c = m_connection->get();
    m_clipboard = m_connection->atom("CLIPBOARD");
    m_property = m_connection->atom("LARKSPOOL_CLIPBOARD_TRANSFER");
    m_targets = m_connection->atom("TARGETS");
    m_incremental = m_connection->atom("INCR");
    // The 1x1 input-only window is never mapped; it exists only as the requestor that owners write
    // into and whose property changes this connection hears.
    m_window = xcb_generate_id(c);
    // Parts of a large transfer are announced as property changes of this window.
    const quint32 eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->rootWindow(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    // Flushed so the window exists on the server before the first conversion names it.
    xcb_flush(c);
}

X11SelectionTransfer::~X11SelectionTransfer()
{
    xcb_destroy_window(m_connection->get(), m_window);
    xcb_flush(m_connection->get());
}

xcb_window_t X11SelectionTransfer::owner()
{
    xcb_connection_t *c = m_connection->get();
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr));
    // A failed request reads as no owner.
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

X11SelectionTransfer::Result X11SelectionTransfer::targets(const std::function<bool()> &giveUp,
                                                           QList<QByteArray> *names)
{
    // A list of format names is small.
    constexpr qsizetype maximumTargetsBytes = 64 * 1024;
    Result result = convert(m_targets, maximumTargetsBytes, giveUp);
    if (result.status != Status::done)
        return result;
    // The TARGETS answer is an array of 32-bit atoms: 12 bytes give 3 atoms, and a trailing
    // partial atom is dropped by the division.
    const auto *atoms = reinterpret_cast<const xcb_atom_t *>(result.bytes.constData());
    const qsizetype count = result.bytes.size() / qsizetype(sizeof(xcb_atom_t));
    // Ask for every name first, then collect the answers: one round trip for all of them.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < count; ++i)
        cookies.push_back(xcb_get_atom_name(m_connection->get(), atoms[i]));
    for (const xcb_get_atom_name_cookie_t cookie : cookies) {
        const XcbReply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(m_connection->get(), cookie, nullptr));
        if (!reply)
            continue;
        const QByteArray name(xcb_get_atom_name_name(reply.get()),
                              xcb_get_atom_name_name_length(reply.get()));
        // Names are appended to whatever the caller's list already holds, duplicates are skipped,
        // and atoms whose name lookup fails are left out.
        if (!names->contains(name))
            names->append(name);
    }
    // The raw atom bytes are dropped, so the result carries only the status.
    result.bytes.clear();
    return result;
}

X11SelectionTransfer::Result X11SelectionTransfer::fetch(const QByteArray &target,
                                                         qsizetype maximumBytes,
                                                         const std::function<bool()> &giveUp)
{
    const xcb_atom_t atom = m_connection->atom(target);
    if (atom == XCB_ATOM_NONE)
        return {Status::failed, {}};
    return convert(atom, maximumBytes, giveUp);
}

X11SelectionTransfer::Result X11SelectionTransfer::convert(xcb_atom_t target,
                                                           qsizetype maximumBytes,
                                                           const std::function<bool()> &giveUp)
{
    xcb_connection_t *c = m_connection->get();
    if (xcb_connection_has_error(c))
        return {Status::failed, {}};
    // Answers to earlier requests that came too late are of no use now.
    while (const XcbReply<xcb_generic_event_t> stale {xcb_poll_for_event(c)}) { }
    // Clearing the property first keeps a value left from an earlier transfer from being read as
    // this answer.
    xcb_delete_property(c, m_window, m_property);
    // XCB_CURRENT_TIME lets the server stamp the request with its own time.
    xcb_convert_selection(c, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(c);

    xcb_atom_t answeredProperty = XCB_ATOM_NONE;
    const Status answer = waitFor(
        [&](const xcb_generic_event_t &event) {
            if (eventType(event) != XCB_SELECTION_NOTIFY)
                return false;
            const auto &notify = reinterpret_cast<const xcb_selection_notify_event_t &>(event);
            // Only an answer to this window about this very target counts, so a late answer to an
            // earlier request for another format is dropped.
            if (notify.requestor != m_window || notify.target != target)
                return false;
            answeredProperty = notify.property;
            return true;
        },
        giveUp);
    if (answer != Status::done)
        return {answer, {}};
    // A SelectionNotify with property None is the owner's refusal.
    if (answeredProperty == XCB_ATOM_NONE)
        return {Status::refused, {}};

    // Read and delete the property in one go; deleting it is what starts a transfer in parts.
    const quint32 maximumWords = quint32(maximumBytes / 4 + 1);
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 1, m_window, answeredProperty,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, maximumWords),
                               nullptr));
    if (!reply)
        return {Status::failed, {}};
    // An INCR answer only announces a transfer in parts; its value is not the data, and the parts
    // arrive through receiveInParts.
    if (reply->type == m_incremental)
        return receiveInParts(maximumBytes, giveUp);
    if (reply->bytes_after > 0 || xcb_get_property_value_length(reply.get()) > maximumBytes)
        return {Status::tooLarge, {}};
    return {Status::done,
            QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()))};
}

X11SelectionTransfer::Result
X11SelectionTransfer::receiveInParts(qsizetype maximumBytes, const std::function<bool()> &giveUp)
{
    // Each part is announced by a NEW_VALUE notification on the transfer property. Reading it with
    // delete set removes the property, which tells the owner to write the next part, and every
    // wait gets its own answer time.
    xcb_connection_t *c = m_connection->get();
    QByteArray bytes;
    for (;;) {
        const Status part = waitFor(
            [&](const xcb_generic_event_t &event) {
                if (eventType(event) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto &notify = reinterpret_cast<const xcb_property_notify_event_t &>(event);
                return notify.window == m_window && notify.atom == m_property
                    && notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            giveUp);
        if (part != Status::done)
            return {part, {}};
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c,
            xcb_get_property(c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             quint32(maximumBytes / 4 + 1)),
            nullptr));
        if (!reply)
            return {Status::failed, {}};
        const int length = xcb_get_property_value_length(reply.get());
        // An empty part ends the transfer.
        if (length == 0) {
            // Gives back spare capacity left over from the appends.
            bytes.squeeze();
            return {Status::done, bytes};
        }
        // The limit applies to the running total: with maximumBytes 100 and 80 bytes gathered, a
        // 30-byte part gives tooLarge.
        if (bytes.size() + length > maximumBytes) {
            // Tell the owner we are done by leaving the property deleted; it gives up by itself.
            return {Status::tooLarge, {}};
        }
        bytes.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    }
}

X11SelectionTransfer::Status
X11SelectionTransfer::waitFor(const std::function<bool(const xcb_generic_event_t &)> &accept,
                              const std::function<bool()> &giveUp)
{
    xcb_connection_t *c = m_connection->get();
    // The deadline starts on each call, so in a transfer in parts each part, not the whole
    // transfer, gets answerTime.
    const QDeadlineTimer deadline(m_limits.answerTime);
    pollfd descriptor {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        // Events xcb has already read sit in its queue and would not wake poll, so the queue is
        // drained first; events that accept rejects are discarded.
        while (const XcbReply<xcb_generic_event_t> event {xcb_poll_for_event(c)}) {
            if (accept(*event))
                return Status::done;
        }
        if (xcb_connection_has_error(c))
            return Status::failed;
        if (giveUp && giveUp())
            return Status::abandoned;
        // Sleeps until the socket is readable, but at most 20 ms, so giveUp is asked again soon;
        // with 7 ms left it sleeps 7 ms.
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return Status::timedOut;
        ::poll(&descriptor, 1, int(std::min<qint64>(remaining, givingUpCheckMs)));
    }
}
