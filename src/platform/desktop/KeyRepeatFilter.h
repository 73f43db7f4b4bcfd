#pragma once

#include <QtGlobal>

#include <optional>

// Tells the first press of a key from the presses the X server repeats while it is held. With
// detectable auto-repeat the server sends press, press, ..., release; without it each repeat is
// a release and a press that carry the same time stamp.
class KeyRepeatFilter
{
public:
    // Whether a press at time (server milliseconds) is a fresh one.
    bool press(quint32 time);
    void release(quint32 time);
    // Forgets the key's state, for example when it is no longer grabbed.
    void reset();

private:
    bool m_held = false;
    std::optional<quint32> m_lastRelease;
};
