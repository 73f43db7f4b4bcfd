#pragma once

#include "platform/desktop/WindowActivator.h"

#include <QList>
#include <QWindow>

// Records the windows it was asked to activate and asks Qt for them.
class FakeWindowActivator final : public WindowActivator
{
public:
    void activate(QWindow *window) override
    {
        m_activated.append(window);
        if (window)
            window->requestActivate();
    }
    const QList<QWindow *> &activated() const { return m_activated; }

private:
    QList<QWindow *> m_activated;
};
