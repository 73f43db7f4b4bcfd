#pragma once

// A tray host on the test display, for the display tests whose application needs a tray.
#include "platform/x11/XcbReply.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>

#include <chrono>
#include <xcb/xcb.h>

// trayer on the test display for as long as this object exists.
class TrayHost
{
public:
    TrayHost()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"),
                         QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                         QStringLiteral("--height"), QStringLiteral("24")});
    }
    ~TrayHost()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // Waits until the tray selection of the default screen has an owner.
    bool waitUntilReady() { return waitUntil(&TrayHost::trayIsManaged, std::chrono::seconds(10)); }

private:
    static bool trayIsManaged()
    {
        xcb_connection_t *connection
            = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const QByteArray name = "_NET_SYSTEM_TRAY_S0";
        const auto atomCookie
            = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
        const XcbReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, atomCookie, nullptr));
        if (!atom)
            return false;
        const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    QProcess m_process;
};
