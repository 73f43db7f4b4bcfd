#pragma once

#include "platform/desktop/KeystrokeSender.h"

// Counts the pastes it is asked to type instead of typing them.
class FakeKeystrokeSender final : public KeystrokeSender
{
public:
    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

    // Posts when trusted, unless told to fail.
    bool postPaste() override
    {
        ++m_attempts;
        const bool posted = m_trusted && m_postSucceeds;
        m_posted += posted ? 1 : 0;
        return posted;
    }
    void setPostSucceeds(bool succeeds) { m_postSucceeds = succeeds; }
    int attemptCount() const { return m_attempts; }
    int postedCount() const { return m_posted; }

private:
    bool m_trusted = true;
    bool m_postSucceeds = true;
    int m_attempts = 0;
    int m_posted = 0;
};
