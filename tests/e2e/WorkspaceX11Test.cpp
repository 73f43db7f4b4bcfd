/*
 * Checks X11Workspace against a real X server and window manager: which window is in front, how
 * its application is named and which process it belongs to, and bringing a recorded window back.
 * The windows come from this process or from outside programs, and xdotool and xprop change their
 * properties between checks. Every check polls with waitUntil, because the window manager and the
 * workspace's notifications answer asynchronously.
 */
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/x11/X11Workspace.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A window of this process that the window manager put in front.
std::unique_ptr<QWidget> showFrontWindow(const X11Workspace &workspace)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Larkspool test window"));
    window->resize(240, 120);
    window->show();
    window->activateWindow();
    const quint64 id = window->winId();
    const bool inFront = waitUntil([&] {
        const std::optional<RunningApplication> application = workspace.frontmostApplication();
        return application && application->windowId == id;
    });
    // A failure is recorded but the window is still returned, so the test goes on and its later
    // checks report what went wrong.
    EXPECT_TRUE(inFront) << "the test window did not come to the front";
    return window;
}

bool isFront(const X11Workspace &workspace, quint64 windowId)
{
    const std::optional<RunningApplication> application = workspace.frontmostApplication();
    return application && application->windowId == windowId;
}
} // namespace

TEST(WorkspaceX11, FrontmostApplicationIsNamedByTheBestIdItsWindowGives)
{
    // The entry is written before the index and workspace are created. Its StartupWMClass,
    // LarkspoolHelper, is what the second step's class larkspoolhelper is expected to match even
    // though the case differs, giving the id org.example.Helper and the name Helper Window.
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.example.Helper.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Helper Window\nExec=true\n"
                "StartupWMClass=LarkspoolHelper\n");
    entry.close();

    DesktopEntryIndex index;
    X11Workspace workspace(index);
    const auto window = showFrontWindow(workspace);
    const QString id = QString::number(window->winId());

    const RunningApplication own = workspace.frontmostApplication().value();
    EXPECT_EQ(own.pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(workspace.isOwnProcess(own));

    struct Step
    {
        const char *name;
        QString program;
        QStringList arguments;
        QString bundleIdentifier;
        QString localizedName;
    };
    // The steps build on one another: each outside client adds properties to the same window and
    // none are removed. The KDE step therefore still carries the class larkspoolhelper and takes
    // its name from it. The GTK step still has the KDE property set, which shows the GTK id is
    // preferred.
    const QList<Step> steps = {
        {"a class no application claims",
         "xdotool",
         {"set_window", "--classname", "helper", "--class", "Unlisted", id},
         "Unlisted",
         "Unlisted"},
        {"the class of an installed application",
         "xdotool",
         {"set_window", "--classname", "helper", "--class", "larkspoolhelper", id},
         "org.example.Helper",
         "Helper Window"},
        {"a KDE desktop file name",
         "xprop",
         {"-id", id, "-f", "_KDE_NET_WM_DESKTOP_FILE", "8u", "-set", "_KDE_NET_WM_DESKTOP_FILE",
          "org.example.Kde.desktop"},
         "org.example.Kde",
         "larkspoolhelper"},
        {"a GTK application id over the KDE name",
         "xprop",
         {"-id", id, "-f", "_GTK_APPLICATION_ID", "8u", "-set", "_GTK_APPLICATION_ID",
          "org.example.Helper"},
         "org.example.Helper",
         "Helper Window"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(runOutsideClient(step.program, step.arguments));
        const std::optional<RunningApplication> application = workspace.frontmostApplication();
        ASSERT_TRUE(application);
        EXPECT_EQ(application->windowId, window->winId());
        EXPECT_EQ(application->bundleIdentifier, step.bundleIdentifier);
        EXPECT_EQ(application->localizedName, step.localizedName);
    }
}

TEST(WorkspaceX11, ActivationBringsARecordedWindowBackUnlessItIsGone)
{
    X11Workspace workspace;
    const auto window = showFrontWindow(workspace);
    const RunningApplication own = workspace.frontmostApplication().value();

    // Set by each activation notification, so the waits below can see which application was
    // announced last.
    std::optional<RunningApplication> announced;
    const ScopedObserver observer(
        Workspace::didActivateApplicationNotification,
        [&announced](const Notification &notification) {
            announced = notification.userInfo.value(Workspace::applicationKey)
                            .value<RunningApplication>();
        },
        workspace.notificationCenter());

    QProcess xmessage;
    xmessage.start(QStringLiteral("xmessage"), {QStringLiteral("Larkspool test")});
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<RunningApplication> front = workspace.frontmostApplication();
        return front && front->windowId != own.windowId;
    }));
    const RunningApplication foreign = workspace.frontmostApplication().value();
    EXPECT_EQ(foreign.bundleIdentifier, "Xmessage");
    EXPECT_EQ(foreign.localizedName, "Xmessage");
    // With no process id from the window the pid stays 0, and the record is still not taken as
    // this process.
    EXPECT_EQ(foreign.pid, 0) << "xmessage does not give its process id";
    EXPECT_FALSE(workspace.isOwnProcess(foreign));
    EXPECT_TRUE(waitUntil([&] { return announced == foreign; }));

    EXPECT_TRUE(workspace.activate(own));
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, own.windowId); }));
    EXPECT_TRUE(waitUntil([&] { return announced == own; }));
    EXPECT_TRUE(workspace.activate(foreign));
    EXPECT_TRUE(waitUntil([&] { return isFront(workspace, foreign.windowId); }));

    // The same window with another process id; activation is expected to turn this record down.
    RunningApplication otherProcess = own;
    otherProcess.pid += 1;
    EXPECT_FALSE(workspace.activate(otherProcess));

    xmessage.kill();
    xmessage.waitForFinished();
    // Waiting until xmessage's window has left the front makes sure it is gone before activation
    // is tried on its old record.
    ASSERT_TRUE(waitUntil([&] { return !isFront(workspace, foreign.windowId); }));
    EXPECT_FALSE(workspace.activate(foreign));
}
