#pragma once

#include "RunningApplication.h"
#include "platform/core/NotificationCenter.h"

#include <optional>

// The desktop's windows and applications: which one is in front, bringing one back to the
// front, and news when another one becomes active. Main thread only.
class Workspace
{
public:
    // Posted on notificationCenter() when the active window changes to one of another
    // application; userInfo[applicationKey] holds that RunningApplication.
    static inline const QString didActivateApplicationNotification
        = QStringLiteral("workspaceDidActivateApplication");
    static inline const QString applicationKey = QStringLiteral("application");

    virtual ~Workspace() = default;

    // The application of the active window; none when no window is active or the display
    // cannot be asked.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Asks the window manager to bring the application's window to the front. Returns false,
    // without asking, when that window is gone or now belongs to another process.
    virtual bool activate(const RunningApplication &application) = 0;

    // Whether the application is Larkspool itself.
    bool isOwnProcess(const RunningApplication &application) const;

    NotificationCenter &notificationCenter() { return m_notificationCenter; }

    // The desktop Larkspool runs on. Needs a running QGuiApplication; answers nothing unless Qt
    // runs on X11.
    static Workspace &shared();

private:
    NotificationCenter m_notificationCenter;
};
