#pragma once

#include "platform/desktop/GlobalHotkey.h"

#include <QList>

#include <optional>
#include <utility>

// A global hot key that records what it is asked to do and fails when told to.
class FakeGlobalHotkey final : public GlobalHotkey
{
public:
    struct Combination
    {
        quint32 keyCode;
        quint32 modifiers;
        bool operator==(const Combination &) const = default;
    };

    Status startListening() override
    {
        listening = listenStatus == noError;
        return listenStatus;
    }
    void stopListening() override { listening = false; }
    Status grab(quint32 keyCode, quint32 modifiers) override
    {
        grabRequests.append({keyCode, modifiers});
        if (grabStatus == noError)
            held = Combination {keyCode, modifiers};
        return grabStatus;
    }
    void ungrab() override
    {
        ++ungrabCount;
        held.reset();
    }

    // A press of the held combination, as the display server would deliver it.
    void press()
    {
        if (held && onPressed)
            onPressed();
    }
    // A keyboard-layout change after which the combination can no longer be held.
    void loseGrab(Status status)
    {
        held.reset();
        if (onGrabLost)
            onGrabLost(status);
    }

    Status listenStatus = noError;
    Status grabStatus = noError;
    bool listening = false;
    std::optional<Combination> held;
    QList<Combination> grabRequests;
    int ungrabCount = 0;
};
