#pragma once

#include "platform/desktop/GlobalHotkey.h"

#include <QList>
#include <QMap>

#include <optional>
#include <utility>

// A global hot key that records what it is asked to do and fails when told to; a refused grab
// leaves the combination held before.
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
        if (heldElsewhere.contains(Combination {keyCode, modifiers}))
            return badAccess;
        if (grabStatus == noError) {
            held = Combination {keyCode, modifiers};
            lost.reset();
        }
        return grabStatus;
    }
    void ungrab() override
    {
        ++ungrabCount;
        held.reset();
        lost.reset();
    }
    std::optional<quint32> macKeyCodeOfKey(quint32 nativeKeyCode) const override
    {
        return keyCodesOfKeys.contains(nativeKeyCode)
            ? std::optional(keyCodesOfKeys.value(nativeKeyCode))
            : std::nullopt;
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
        lost = std::exchange(held, std::nullopt);
        if (onGrabLost)
            onGrabLost(status);
    }
    // A later layout change that holds the lost combination again, unless it was let go.
    void restoreGrab()
    {
        if (!lost)
            return;
        held = std::exchange(lost, std::nullopt);
        if (onGrabRestored)
            onGrabRestored();
    }

    // The display server's answer to a grab of keys another client holds.
    static constexpr Status badAccess = 10;

    Status listenStatus = noError;
    Status grabStatus = noError;
    bool listening = false;
    std::optional<Combination> held;
    // Lost to a layout change and still wanted back.
    std::optional<Combination> lost;
    // Combinations other clients hold: grabbing them fails with badAccess.
    QList<Combination> heldElsewhere;
    QList<Combination> grabRequests;
    int ungrabCount = 0;
    // The physical keys the keyboard names: native key code to macOS key code.
    QMap<quint32, quint32> keyCodesOfKeys;
};
