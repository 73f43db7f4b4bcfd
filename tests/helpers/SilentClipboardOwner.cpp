// Another application for the display tests: one that takes the clipboard and then never answers
// a request for its content, as a hung program would. Prints "owning" once it owns the
// clipboard, then waits until it is ended.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *clipboard = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!clipboard)
        return 1;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection, window, clipboard->atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard->atom), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    std::free(clipboard);
    if (!owns)
        return 1;
    std::puts("owning");
    std::fflush(stdout);
    // Requests pile up unread.
    for (;;)
        ::pause();
}
