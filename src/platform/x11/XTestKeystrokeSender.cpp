/*
 * Sends a paste shortcut as synthetic key events through XTest, over an Xlib connection of its own
 * to the display Qt uses. The constructor opens that connection and checks for XTest once, and
 * isTrusted gates postPaste on both results. postPaste first takes in pending mapping changes,
 * then turns each keysym into a keycode of the current layout, presses and releases the keys, and
 * waits for the server with XSync. The shared instance is a function-local static, built on first
 * use.
 */
#include "XTestKeystrokeSender.h"

#include "XcbConnection.h"
#include "platform/core/Log.h"

#include <QList>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

void XTestKeystrokeSender::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

XTestKeystrokeSender::XTestKeystrokeSender()
{
    // No name means Qt does not run on X11; the sender then keeps no display and stays untrusted.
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

bool XTestKeystrokeSender::postPaste(PasteKeystroke keystroke)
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
    QList<KeySym> keysyms;
    switch (keystroke) {
    case PasteKeystroke::controlV:
        keysyms = {XK_Control_L, XK_v};
        break;
    case PasteKeystroke::controlShiftV:
        keysyms = {XK_Control_L, XK_Shift_L, XK_v};
        break;
    case PasteKeystroke::shiftInsert:
        keysyms = {XK_Shift_L, XK_Insert};
        break;
    }
    QList<KeyCode> keys;
    for (const KeySym keysym : keysyms) {
        // A keycode of 0 means no key of the current mapping makes this keysym, so nothing is
        // pressed at all.
        const KeyCode key = XKeysymToKeycode(display, keysym);
        if (key == 0) {
            logLine(QStringLiteral("Cannot paste: the keyboard layout has no %1 key")
                        .arg(QString::fromLatin1(XKeysymToString(keysym))));
            return false;
        }
        keys.append(key);
    }
    // The keys go down in order and up in reverse. Every press is released, even when a request
    // before it failed, so no key stays down.
    bool posted = true;
    for (const KeyCode key : keys)
        posted = XTestFakeKeyEvent(display, key, True, CurrentTime) != 0 && posted;
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        posted = XTestFakeKeyEvent(display, *key, False, CurrentTime) != 0 && posted;
    // Flushes the queued fake events and waits until the server has handled them, so they are out
    // before the result is returned.
    XSync(display, False);
    return posted;
}

KeystrokeSender &KeystrokeSender::shared()
{
    // Built once, on the first call; its display connection then stays open until the program
    // ends.
    static XTestKeystrokeSender sender;
    return sender;
}
