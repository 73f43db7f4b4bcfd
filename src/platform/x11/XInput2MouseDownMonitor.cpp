/*
 * Reports left and right mouse presses anywhere on the screen, through an Xlib connection of its
 * own that selects XInput 2 raw button presses on the root window. start opens that connection and
 * hooks its socket to a QSocketNotifier. readEvents drains the queue and calls the handler at most
 * once per wake. stop, which start and the destructor also run, drops the notifier, the connection
 * and the handler.
 */
#include "XInput2MouseDownMonitor.h"

#include "XcbConnection.h"
#include "platform/core/Log.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

void XInput2MouseDownMonitor::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

XInput2MouseDownMonitor::XInput2MouseDownMonitor() = default;

XInput2MouseDownMonitor::~XInput2MouseDownMonitor()
{
    stop();
}

bool XInput2MouseDownMonitor::start(std::function<void()> onMouseDown)
{
    // A second start replaces the first connection and handler.
    stop();
    const std::optional<QByteArray> name = qtX11DisplayName();
    if (!name)
        return false;
    m_display.reset(XOpenDisplay(name->constData()));
    if (!m_display)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    // m_opcode, the extension's major opcode, later identifies its events. Version 2.0 is asked
    // for, and the test fails when the server does not offer it.
    if (!XQueryExtension(m_display.get(), "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(m_display.get(), &major, &minor) != Success) {
        logLine(QStringLiteral("XInput 2 is not available: clicks outside the history window "
                               "do not close it"));
        m_display.reset();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    // Raw events selected on the root for all master devices arrive whichever window the pointer
    // is over.
    XIEventMask mask {XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_display.get(), DefaultRootWindow(m_display.get()), &mask, 1);
    XFlush(m_display.get());

    m_onMouseDown = std::move(onMouseDown);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.get()),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    return true;
}

void XInput2MouseDownMonitor::stop()
{
    // The notifier goes before the display, so it never watches a closed socket.
    m_notifier.reset();
    m_display.reset();
    m_onMouseDown = nullptr;
}

void XInput2MouseDownMonitor::readEvents()
{
    bool pressed = false;
    while (XPending(m_display.get()) > 0) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type == GenericEvent && cookie->extension == m_opcode
            && XGetEventData(m_display.get(), cookie)) {
            // The left and right buttons; wheel turns come as buttons 4 to 7.
            if (cookie->evtype == XI_RawButtonPress) {
                const int button = static_cast<const XIRawEvent *>(cookie->data)->detail;
                pressed = pressed || button == Button1 || button == Button3;
            }
            XFreeEventData(m_display.get(), cookie);
        }
    }
    // The handler may stop this monitor.
    if (pressed && m_onMouseDown) {
        // The copy keeps the callable alive if stop clears m_onMouseDown while it runs.
        const std::function<void()> onMouseDown = m_onMouseDown;
        onMouseDown();
    }
}
