#include "app/AppDelegate.h"
#include "app/AppIcon.h"
#include "app/LaunchAtLogin.h"
#include "app/SingleInstanceGuard.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/UnixSignalWatcher.h"
#include "platform/x11/XcbConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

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

// Larkspool becomes active when one of its windows takes the focus. On X11 the tray icon's menu
// takes it as well when it opens: a popup coming up is no activation.
bool isBecomingActive(Qt::ApplicationState state)
{
    const QWindow *focusWindow = QGuiApplication::focusWindow();
    return state == Qt::ApplicationActive && focusWindow && focusWindow->type() != Qt::Popup;
}

// Whether Qt will find the X display it is to run on. Without one Qt would only advise
// reinstalling it: this says what is missing instead.
bool displayAnswers()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith("xcb")) || defaultX11DisplayAnswers())
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    const QString problem = display.isEmpty()
        ? QStringLiteral("DISPLAY is not set")
        : QStringLiteral("the X display \"%1\" does not answer")
              .arg(QString::fromLocal8Bit(display));
    std::fprintf(stderr, "Larkspool needs an X11 session (or XWayland), and %s\n",
                 qPrintable(problem));
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    MemoryPolicy::configureHeap();
    // Every log line reaches the output whole and at once, also through a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The hot key, the paste keystroke and the active application need X11: in a Wayland
    // session Larkspool runs on XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!displayAnswers())
        return EXIT_FAILURE;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspool"));
    QGuiApplication::setDesktopFileName(QStringLiteral("larkspool"));
    QApplication::setWindowIcon(AppIcon::icon());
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

    // A login is to start the copy that runs now, also after it was installed or moved.
    LaunchAtLogin::shared().followRunningProgram();

    AppDelegate delegate;
    // Starting Larkspool again asks for its history, whatever else of it is open.
    QObject::connect(&instanceGuard, &SingleInstanceGuard::activationRequested, &delegate,
                     &AppDelegate::showClipboardHistoryWindow);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (isBecomingActive(state))
                             delegate.applicationDidBecomeActive();
                     });
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    const int status = QApplication::exec();
    // The delegate lives as long as the process, and its hot key stays registered until the
    // process ends: leave without tearing it down.
    std::exit(status);
}
