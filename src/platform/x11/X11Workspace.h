#pragma once

#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/desktop/Workspace.h"

#include <memory>

class QSocketNotifier;
class XcbConnection;

// The workspace of an X11 desktop with an EWMH window manager: the active window is the root's
// _NET_ACTIVE_WINDOW, and activation is a _NET_ACTIVE_WINDOW request to the window manager.
// Knows nothing (and does nothing) unless Qt runs on X11.
class X11Workspace final : public Workspace
{
public:
    explicit X11Workspace(DesktopEntryIndex &desktopEntries = DesktopEntryIndex::shared());
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(const RunningApplication &application) override;

private:
    std::optional<quint32> activeWindow() const;
    std::optional<RunningApplication> applicationOfWindow(quint32 window) const;
    std::optional<qint64> windowPid(quint32 window) const;
    QString utf8Property(quint32 window, const QByteArray &name) const;
    quint32 serverTime();
    void watchActiveWindow();
    void readActiveWindowEvents();

    DesktopEntryIndex &m_desktopEntries;
    // Requests, answered in order.
    std::unique_ptr<XcbConnection> m_connection;
    // Changes of the active window only, so they are never taken in while waiting for a reply.
    std::unique_ptr<XcbConnection> m_events;
    std::unique_ptr<QSocketNotifier> m_eventNotifier;
    // An unmapped window of ours whose property changes tell the X server's time.
    quint32 m_clockWindow = 0;
    std::optional<RunningApplication> m_lastActivated;
};
