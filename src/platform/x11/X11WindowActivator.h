#pragma once

#include "platform/desktop/WindowActivator.h"

// Activation on an EWMH desktop: a _NET_ACTIVE_WINDOW request with the source indication of a
// user's request and the time of the user's latest input. Off X11 it asks Qt.
class X11WindowActivator final : public WindowActivator
{
public:
    X11WindowActivator();
    void activate(QWindow *window) override;
};
