/*
 * Keeps the X server time of the latest key or button event Qt delivers by filtering Qt's native
 * event stream; note also takes times from callers that see presses elsewhere.
 */
#include "X11UserTime.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

X11UserTime &X11UserTime::shared()
{
    static X11UserTime userTime;
    return userTime;
}

X11UserTime::X11UserTime()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11UserTime::~X11UserTime()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11UserTime::note(quint32 time)
{
    // Time 0 is X's CurrentTime and is ignored. The signed difference orders times across the
    // wrap: with latest 0xFFFFFFF0, time 0x10 differs by 0x20 and is taken, while 900 after 1000
    // differs by -100 and is not.
    if (time != 0 && (m_latest == 0 || qint32(time - m_latest) > 0))
        m_latest = time;
}

bool X11UserTime::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // Key and button events share one layout.
        note(static_cast<const xcb_key_press_event_t *>(message)->time);
        break;
    default:
        break;
    }
    // Returns false so every event still reaches Qt.
    return false;
}
