#pragma once

class QWindow;

// Brings one of Larkspool's own windows to the front with the keyboard focus, in a way that the
// window manager's focus-stealing prevention accepts: the request carries the time stamp of the
// user's input that asked for the window (the hot key's press, the click on the tray icon).
// Main thread only.
class WindowActivator
{
public:
    virtual ~WindowActivator() = default;

    // Asks for window, which is shown, to become the active window.
    virtual void activate(QWindow *window) = 0;

    // The desktop Larkspool runs on; needs a running QGuiApplication.
    static WindowActivator &shared();
};
