#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

class XcbConnection;

// Another application's copy that offers several formats at once, as real applications do
// (xclip offers one): an X client of its own that owns the CLIPBOARD selection and answers
// requests for its formats from a thread of its own, until another owner takes the selection
// over or this object goes away.
class OutsideClipboardOwner
{
public:
    // Each format as the X target name and its bytes, e.g. {"UTF8_STRING", "text"}. The owner
    // takes the clipboard at once, or when asked to (takeClipboard) if takeNow is false.
    explicit OutsideClipboardOwner(const QList<std::pair<QByteArray, QByteArray>> &formats,
                                   bool takeNow = true);
    ~OutsideClipboardOwner();
    OutsideClipboardOwner(const OutsideClipboardOwner &) = delete;
    OutsideClipboardOwner &operator=(const OutsideClipboardOwner &) = delete;

    // Takes the selection; gives whether the display granted it.
    bool takeClipboard();
    // Whether the display granted the selection.
    bool ownsClipboard() const { return m_owns; }

private:
    void serve();
    void answer(const xcb_selection_request_event_t &request);

    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    QList<std::pair<xcb_atom_t, QByteArray>> m_formats;
    bool m_owns = false;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};
