#pragma once

#include <cstring>
#include <xcb/xcb.h>

// Tells the one who asked for a selection that its answer is in property, or with XCB_ATOM_NONE
// that none came, as the selection owner must.
inline void notifySelectionRequestor(xcb_connection_t *connection,
                                     const xcb_selection_request_event_t &request,
                                     xcb_atom_t property)
{
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // An event is sent as 32 bytes.
    char event[32] = {};
    static_assert(sizeof(notify) <= sizeof(event));
    std::memcpy(event, &notify, sizeof(notify));
    xcb_send_event(connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(connection);
}
