#pragma once

// A tray host, and a private desktop of openbox as it is installed, for the display tests.
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

inline xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The environment of a program run on an X display; the test's own display when none is named.
inline QProcessEnvironment environmentOn(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// Runs an outside program on another X display to its end; its standard output, or none when it
// failed.
inline std::optional<QByteArray> runOn(const QString &display, const QString &program,
                                       const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environmentOn(display));
    process.start(program, arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Whether a tray host owns the system tray selection of the default screen.
inline bool trayIsManaged(xcb_connection_t *connection = qtConnection())
{
    const QByteArray name = "_NET_SYSTEM_TRAY_S0";
    const auto atomCookie = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &free);
    return owner && owner->owner != XCB_NONE;
}

// A tray host on the test display for as long as it exists.
class TrayHost
{
public:
    explicit TrayHost(const QString &display = QString())
    {
        m_process.setProcessEnvironment(environmentOn(display));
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

    bool waitUntilReady()
    {
        return waitUntil([] { return trayIsManaged(); }, std::chrono::seconds(10));
    }

private:
    QProcess m_process;
};

// A private X server with openbox in the configuration it is installed with, as a new user
// meets it (its key bindings include Alt+Space for the window menu), and a tray host.
class StockDesktop
{
public:
    static inline const QString stockConfiguration = QStringLiteral("/etc/xdg/openbox/rc.xml");

    StockDesktop()
    {
        // Xvfb picks a free display number and writes it to the descriptor it is given.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!waitUntil([this] { return m_server.canReadLine(); }, std::chrono::seconds(10)))
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
        m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_windowManager.setProcessEnvironment(environmentOn(m_display));
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"),
                              {QStringLiteral("--config-file"), stockConfiguration});
        const bool managed = waitUntil(
            [this] {
                const auto root
                    = runOn(m_display, QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                return root && root->contains("window id");
            },
            std::chrono::seconds(10));
        if (!managed)
            return;
        m_tray = std::make_unique<TrayHost>(m_display);
        m_ready
            = waitUntil([this] { return trayIsManaged(m_connection); }, std::chrono::seconds(10));
    }
    ~StockDesktop()
    {
        m_tray.reset();
        if (m_connection)
            xcb_disconnect(m_connection);
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    StockDesktop(const StockDesktop &) = delete;
    StockDesktop &operator=(const StockDesktop &) = delete;

    bool isReady() const { return m_ready; }
    const QString &display() const { return m_display; }
    // Points a program's environment at this desktop.
    void addTo(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("DISPLAY"), m_display);
    }

    // Whether one of Larkspool's windows on screen is a notification bubble.
    bool showsLarkspoolBubble() const
    {
        const auto windows = runOn(m_display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("larkspool")});
        if (!windows)
            return false;
        for (const QByteArray &window : windows->split('\n')) {
            if (window.isEmpty())
                continue;
            const auto type = runOn(m_display, QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), QString::fromLatin1(window),
                                     QStringLiteral("_NET_WM_WINDOW_TYPE")});
            if (type && type->contains("_NET_WM_WINDOW_TYPE_TOOLTIP"))
                return true;
        }
        return false;
    }

private:
    QProcess m_server;
    QProcess m_windowManager;
    std::unique_ptr<TrayHost> m_tray;
    xcb_connection_t *m_connection = nullptr;
    QString m_display;
    bool m_ready = false;
};
