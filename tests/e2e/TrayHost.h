#pragma once

// A tray host on the test display, for the display tests whose application needs a tray, and
// Larkspool's icon and windows on that display.
#include "platform/x11/XcbReply.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <optional>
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

// The window of Larkspool's icon embedded in the tray host's panel, if there is one.
inline std::optional<QString> larkspoolTrayIcon()
{
    const auto tree = runOutsideClient(QStringLiteral("xwininfo"),
                                       {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!tree)
        return std::nullopt;
    // The panel's line, then lines indented deeper: its descendants.
    static const QRegularExpression panel(
        QStringLiteral("^( *)\\S+ \"panel\": \\(\"panel\" \"trayer\"\\)"));
    static const QRegularExpression icon(
        QStringLiteral("^ *(0x[0-9a-f]+) .*\\(\"larkspool\" \"Larkspool\"\\)"));
    const QStringList lines = QString::fromLocal8Bit(*tree).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto match = panel.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const qsizetype depth = match.capturedLength(1);
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const qsizetype indent = lines[j].size() - lines[j].trimmed().size();
            if (lines[j].trimmed().isEmpty() || indent <= depth)
                break;
            if (const auto found = icon.match(lines[j]); found.hasMatch())
                return found.captured(1);
        }
    }
    return std::nullopt;
}

// Larkspool's windows on screen (its tray icon is one).
inline QStringList visibleLarkspoolWindows()
{
    const auto windows
        = runOutsideClient(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--classname"), QStringLiteral("^larkspool$")});
    return windows ? QString::fromLatin1(*windows).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList {};
}

// Whether one of Larkspool's windows on screen is a notification bubble (a message at its tray
// icon).
inline bool showsLarkspoolBubble()
{
    for (const QString &window : visibleLarkspoolWindows()) {
        const auto type = runOutsideClient(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type && type->contains("_NET_WM_WINDOW_TYPE_TOOLTIP"))
            return true;
    }
    return false;
}
