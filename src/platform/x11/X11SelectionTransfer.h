#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

class XcbConnection;

// Fetches the CLIPBOARD selection's formats from its owner on an X connection of our own, with
// a window of our own to receive them. Each transfer is bounded: an owner that does not answer
// within the time limit (or, for a transfer in parts, sends no next part within it) gives a
// time-out, and bytes beyond the size limit are refused. Blocking; one thread uses it at a time.
class X11SelectionTransfer
{
public:
    enum class Status
    {
        done,
        // The owner has no such format, or refused it.
        refused,
        timedOut,
        tooLarge,
        // The caller's give-up test answered true while waiting.
        abandoned,
        failed,
    };

    struct Result
    {
        Status status = Status::failed;
        QByteArray bytes;
    };

    struct Limits
    {
        std::chrono::milliseconds answerTime {1000};
        // For all formats of one copy together.
        qsizetype maximumBytes = 256 * 1024 * 1024;
    };

    // A transfer window on Qt's display; none when Qt does not run on X11. Call on the main
    // thread (it looks up Qt's display); use from any one thread afterwards.
    static std::unique_ptr<X11SelectionTransfer> open(Limits limits);
    ~X11SelectionTransfer();
    X11SelectionTransfer(const X11SelectionTransfer &) = delete;
    X11SelectionTransfer &operator=(const X11SelectionTransfer &) = delete;

    const Limits &limits() const { return m_limits; }

    // The window that owns the selection now; none when no one does (the clipboard is empty,
    // or its owner has gone away).
    xcb_window_t owner();

    // The names of the formats the owner offers (its TARGETS); a null owner offers none.
    Result targets(const std::function<bool()> &giveUp, QList<QByteArray> *names);
    // The bytes of one format, by its X target name; more than maximumBytes are refused.
    Result fetch(const QByteArray &target, qsizetype maximumBytes,
                 const std::function<bool()> &giveUp);

private:
    X11SelectionTransfer(std::unique_ptr<XcbConnection> connection, Limits limits);

    Result convert(xcb_atom_t target, qsizetype maximumBytes, const std::function<bool()> &giveUp);
    Result receiveInParts(qsizetype maximumBytes, const std::function<bool()> &giveUp);
    // Waits for an event that accept takes, until the answer time from now has passed.
    Status waitFor(const std::function<bool(const xcb_generic_event_t &)> &accept,
                   const std::function<bool()> &giveUp);

    std::unique_ptr<XcbConnection> m_connection;
    const Limits m_limits;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incremental = XCB_ATOM_NONE;
};
