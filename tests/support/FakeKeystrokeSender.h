#pragma once

#include "platform/desktop/KeystrokeSender.h"

#include <QList>

// Records the pastes it is asked to type instead of typing them.
class FakeKeystrokeSender final : public KeystrokeSender
{
public:
    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

    // Posts when trusted, unless told to fail.
    bool postPaste(PasteKeystroke keystroke) override
    {
        m_attempts.append(keystroke);
        const bool posted = m_trusted && m_postSucceeds;
        m_posted += posted ? 1 : 0;
        return posted;
    }
    void setPostSucceeds(bool succeeds) { m_postSucceeds = succeeds; }
    int attemptCount() const { return int(m_attempts.size()); }
    int postedCount() const { return m_posted; }
    // The keystroke of every attempt, in order.
    const QList<PasteKeystroke> &attempts() const { return m_attempts; }

private:
    bool m_trusted = true;
    bool m_postSucceeds = true;
    QList<PasteKeystroke> m_attempts;
    int m_posted = 0;
};
