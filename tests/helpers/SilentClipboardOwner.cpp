// Another application for the display tests: one that takes the clipboard and then never answers
// a request for its content, as a hung program would. Prints "owning" once it owns the
// clipboard, then waits until it is ended.
//
// Given format names (X target names, e.g. image/png), it names them when asked which formats
// it offers, and prints "asked for <name>" for each request of a format it then leaves
// unanswered: a test can end it right there, in the middle of a transfer.
#include "support/SelectionNotify.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Names the formats on offer, TARGETS among them, to the one who asked.
void answerTargets(xcb_connection_t *connection, const xcb_selection_request_event_t &request,
                   const std::vector<xcb_atom_t> &targets)
{
    const xcb_atom_t property
        = request.property == XCB_ATOM_NONE ? request.target : request.property;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        XCB_ATOM_ATOM, 32, targets.size(), targets.data());
    notifySelectionRequestor(connection, request, property);
}

void printAtomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t *reply
        = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    if (!reply)
        return;
    std::printf("asked for %.*s\n", xcb_get_atom_name_name_length(reply),
                xcb_get_atom_name_name(reply));
    std::fflush(stdout);
    std::free(reply);
}
} // namespace

int main(int argc, char **argv)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD");
    const xcb_atom_t targetsAtom = atom(connection, "TARGETS");
    std::vector<xcb_atom_t> targets {targetsAtom};
    for (int i = 1; i < argc; ++i)
        targets.push_back(atom(connection, argv[i]));
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns)
        return 1;
    std::puts("owning");
    std::fflush(stdout);
    if (argc < 2) {
        // Requests pile up unread.
        for (;;)
            ::pause();
    }
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
            if (request.target == targetsAtom)
                answerTargets(connection, request, targets);
            else
                printAtomName(connection, request.target);
        }
        std::free(event);
    }
    return 0;
}
