/*
 * Rings the X server's bell through the display Qt opened; does nothing without a QGuiApplication
 * or off X11.
 */
#include "platform/desktop/Beeper.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace {
class X11Beeper final : public Beeper
{
public:
    void beep() override
    {
        const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!application)
            return;
        const auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        if (Display *display = x11 ? x11->display() : nullptr) {
            // Percent 0 rings at the base volume; XFlush sends the request at once.
            XBell(display, 0);
            XFlush(display);
        }
    }
};
} // namespace

Beeper &Beeper::system()
{
    static X11Beeper beeper;
    return beeper;
}
