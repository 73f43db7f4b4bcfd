#pragma once

#include "platform/desktop/MouseDownMonitor.h"

// Presses that a test makes happen while the monitor is started.
class FakeMouseDownMonitor final : public MouseDownMonitor
{
public:
    bool start(std::function<void()> onMouseDown) override
    {
        m_onMouseDown = std::move(onMouseDown);
        return true;
    }
    void stop() override { m_onMouseDown = nullptr; }

    bool isStarted() const { return bool(m_onMouseDown); }
    // A press somewhere on the desktop; nothing while stopped.
    void press()
    {
        if (m_onMouseDown)
            m_onMouseDown();
    }

private:
    std::function<void()> m_onMouseDown;
};
