#include "XTestKeystrokeSender.h"

#include "XcbConnection.h"
#include "platform/core/Log.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

void XTestKeystrokeSender::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

XTestKeystrokeSender::XTestKeystrokeSender()
{
    const std::optional<QByteArray> name = qtX11DisplayName();
    if (!name)
        return;
    m_display.reset(XOpenDisplay(name->constData()));
    if (!m_display)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_hasXTest = XTestQueryExtension(m_display.get(), &eventBase, &errorBase, &major, &minor);
}

XTestKeystrokeSender::~XTestKeystrokeSender() = default;

bool XTestKeystrokeSender::isTrusted() const
{
    return m_display && m_hasXTest;
}

bool XTestKeystrokeSender::postPaste()
{
    if (!isTrusted())
        return false;
    Display *display = m_display.get();
    // Take in keyboard-layout changes, so the keys below are those of the current layout.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    if (control == 0 || v == 0) {
        logLine(QStringLiteral("Cannot paste: the keyboard layout has no Control or V key"));
        return false;
    }
    // Every press is released, even when a request before it failed, so no key stays down.
    bool posted = XTestFakeKeyEvent(display, control, True, CurrentTime) != 0;
    posted = XTestFakeKeyEvent(display, v, True, CurrentTime) != 0 && posted;
    posted = XTestFakeKeyEvent(display, v, False, CurrentTime) != 0 && posted;
    posted = XTestFakeKeyEvent(display, control, False, CurrentTime) != 0 && posted;
    XSync(display, False);
    return posted;
}

KeystrokeSender &KeystrokeSender::shared()
{
    static XTestKeystrokeSender sender;
    return sender;
}
