#pragma once

#include <functional>

// Reports every mouse-button press on the whole desktop, in any application's window, while it
// is started. It tells only that a press happened; where the pointer is, the caller asks Qt.
// Main thread only.
class MouseDownMonitor
{
public:
    virtual ~MouseDownMonitor() = default;

    // Calls onMouseDown on the main thread for each press until stop(). Returns false when the
    // desktop cannot report presses; nothing is reported then.
    virtual bool start(std::function<void()> onMouseDown) = 0;
    virtual void stop() = 0;
};
