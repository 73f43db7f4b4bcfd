#pragma once

#include "platform/desktop/KeystrokeSender.h"

#include <memory>

struct _XDisplay;

// Sends keystrokes through the XTest extension of the X display Qt runs on. Trusted when that
// display has XTest; never trusted when Qt does not run on X11.
class XTestKeystrokeSender final : public KeystrokeSender
{
public:
    XTestKeystrokeSender();
    ~XTestKeystrokeSender() override;

    bool isTrusted() const override;
    bool postPaste(PasteKeystroke keystroke) override;

private:
    struct DisplayCloser
    {
        void operator()(_XDisplay *display) const;
    };

    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
    bool m_hasXTest = false;
};
