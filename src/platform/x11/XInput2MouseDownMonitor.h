#pragma once

#include "platform/desktop/MouseDownMonitor.h"

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Mouse-button presses on an X11 desktop: XInput2 raw button presses selected on the root
// window, through a display connection of its own. Raw events need no grab and reach the root
// whichever window is clicked. Off X11, or without XInput 2, start() fails.
class XInput2MouseDownMonitor final : public MouseDownMonitor
{
public:
    XInput2MouseDownMonitor();
    ~XInput2MouseDownMonitor() override;

    bool start(std::function<void()> onMouseDown) override;
    void stop() override;

private:
    struct DisplayCloser
    {
        void operator()(_XDisplay *display) const;
    };

    void readEvents();

    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onMouseDown;
};
