#include "app/AppDelegate.h"
#include "app/SingleInstanceGuard.h"
#include "platform/Log.h"
#include "platform/UnixSignalWatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

namespace {
// The folder the single-instance lock lives in: the user's runtime folder, else Larkspool's
// data folder (made private to the user when missing).
QString instanceFolder()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/larkspool");
    const QString folder = SingleInstanceGuard::defaultFolder(dataFolder);
    if (!QDir(folder).exists() && QDir().mkpath(folder))
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}
} // namespace

int main(int argc, char *argv[])
{
    // Blocks of a megabyte and more (the buffers of a large copy) come from the system and go
    // back to it when freed: glibc would otherwise raise this threshold as large blocks are
    // freed, and keep later ones in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // Every log line reaches the output whole and at once, also through a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The hot key, the paste keystroke and the active application need X11: in a Wayland
    // session Larkspool runs on XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspool"));
    QGuiApplication::setDesktopFileName(QStringLiteral("larkspool"));
    // Larkspool lives in the tray: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // A logout sends SIGTERM: quitting through the event loop runs the shutdown steps.
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app,
                     &QCoreApplication::quit);

    // Two instances writing one history would lose entries: a later launch hands over to the
    // running one before the history is opened.
    SingleInstanceGuard instanceGuard(instanceFolder(), QStringLiteral("larkspool"));
    switch (instanceGuard.claim()) {
    case SingleInstanceGuard::Outcome::firstInstance:
        break;
    case SingleInstanceGuard::Outcome::otherInstanceAsked:
        logLine(QStringLiteral("Larkspool is already running; asked it to show its history"));
        return 0;
    case SingleInstanceGuard::Outcome::otherInstanceUnreachable:
        logLine(QStringLiteral("Larkspool is already running but did not answer: ")
                + instanceGuard.errorString());
        return 0;
    case SingleInstanceGuard::Outcome::lockUnavailable:
        logLine(QStringLiteral("Cannot check for another running Larkspool (")
                + instanceGuard.errorString() + QStringLiteral("); starting anyway"));
        break;
    }

    AppDelegate delegate;
    QObject::connect(&instanceGuard, &SingleInstanceGuard::activationRequested, &delegate,
                     &AppDelegate::applicationDidBecomeActive);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
