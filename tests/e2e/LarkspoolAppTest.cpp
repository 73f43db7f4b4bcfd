// The larkspool program itself on a real X server with a tray, driven by outside clients.
#include "model/SwiftDataClipboardHistoryStore.h"
#include "support/OutsideClient.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {
xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Whether a tray host owns the system tray selection of the default screen.
bool trayIsManaged()
{
    xcb_connection_t *connection = qtConnection();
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

// The window of Larkspool's icon embedded in the tray host's panel, if there is one.
std::optional<QString> larkspoolTrayIcon()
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

// How many of Larkspool's windows are on screen (its tray icon is one).
qsizetype visibleLarkspoolWindows()
{
    const auto windows
        = runOutsideClient(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--classname"), QStringLiteral("^larkspool$")});
    return windows ? windows->trimmed().split('\n').size() : 0;
}

// A tray host on the test display for as long as it exists.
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

    bool waitUntilReady() { return waitUntil(trayIsManaged, 10s); }

private:
    QProcess m_process;
};

// One run of the larkspool program with the user folders it is given, its output collected
// line by line; adjust changes its environment further.
class LarkspoolRun
{
public:
    explicit LarkspoolRun(const QTemporaryDir &home,
                          const std::function<void(QProcessEnvironment &)> &adjust = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The tray through the X11 protocol, not a desktop bus of the machine.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (adjust)
            adjust(environment);
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).chopped(1));
        });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(LARKSPOOL_BINARY), {});
    }
    ~LarkspoolRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    LarkspoolRun(const LarkspoolRun &) = delete;
    LarkspoolRun &operator=(const LarkspoolRun &) = delete;

    const QStringList &lines() const { return m_lines; }

    // Waits until the program has printed line count times in all.
    bool waitForLine(const QString &line, int count = 1, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&] { return m_lines.count(line) >= count; }, timeout);
    }

    // Sends SIGTERM, as a logout does, and waits for the program to end.
    bool terminate()
    {
        m_process.terminate();
        return waitForExit();
    }
    bool waitForExit()
    {
        return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 15s);
    }
    bool exitedCleanly() const { return exitedWith(0); }
    bool exitedWith(int status) const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status;
    }
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QStringList m_lines;
};

class LarkspoolApp : public ::testing::Test
{
protected:
    QTemporaryDir home;
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
    }
    QString storePath() const
    {
        return home.filePath(QStringLiteral("data/larkspool/clipboard_history.store"));
    }
};

// The history is loaded before the event loop starts, then the start-up steps run.
const QStringList startUpLines = {
    QStringLiteral("Loaded 0 items from disk"),
    QStringLiteral("Larkspool started"),
    QStringLiteral("Setting up menu bar..."),
    QStringLiteral("Status item created successfully"),
    QStringLiteral("Status item button exists"),
    QStringLiteral("Menu bar button set up"),
    QStringLiteral("Button action configured"),
    QStringLiteral("Status bar set up complete"),
    QStringLiteral("No saved settings found, using defaults"),
    QStringLiteral("Event handler installed successfully"),
    QStringLiteral("Hotkey registered successfully: keyCode=49, modifiers=2048"),
    QStringLiteral("Hotkey setup complete: ⌥Space"),
    QStringLiteral("Larkspool fully initialized"),
};

TEST_F(LarkspoolApp, RunsInTheTrayCapturesCopiesAnswersItsHotKeyAndKeepsTheLastCopy)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";

    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitForLine(startUpLines.constLast()))
        << app.lines().join(u'\n').toStdString() << app.errorOutput().toStdString();
    EXPECT_EQ(app.lines().mid(0, startUpLines.size()), startUpLines);
    ASSERT_TRUE(waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s))
        << "no Larkspool icon in the tray";

    // A left click on the icon asks for the history window.
    ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                                QStringLiteral("click"), QStringLiteral("1")}),
              QByteArray());
    EXPECT_TRUE(app.waitForLine(QStringLiteral("Showing clipboard history window...")));

    {
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), "first copy");
        ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text")))
            << app.lines().join(u'\n').toStdString();
    }

    ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                               {QStringLiteral("key"), QStringLiteral("alt+space")}),
              QByteArray());
    EXPECT_TRUE(app.waitForLine(QStringLiteral("Hotkey triggered")));
    EXPECT_TRUE(app.waitForLine(QStringLiteral("Showing clipboard history window..."), 2));

    // The copy right before the logout reaches the disk.
    const XclipCopy lastCopy(QStringLiteral("UTF8_STRING"), "last copy before logout");
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 2));
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();

    auto store = SwiftDataClipboardHistoryStore::open(storePath());
    ASSERT_TRUE(store) << store.error().description.toStdString();
    const auto items = (*store)->loadAll();
    ASSERT_TRUE(items) << items.error().description.toStdString();
    QStringList texts;
    for (const ClipboardItem &item : *items)
        texts.append(item.stringValue.value_or(QString()));
    EXPECT_EQ(
        texts,
        (QStringList {QStringLiteral("last copy before logout"), QStringLiteral("first copy")}));
}

TEST_F(LarkspoolApp, ARightClickOnTheTrayIconOpensItsMenuAndNotTheHistory)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitForLine(QStringLiteral("Larkspool fully initialized")))
        << app.lines().join(u'\n').toStdString() << app.errorOutput().toStdString();
    ASSERT_TRUE(waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s))
        << "no Larkspool icon in the tray";

    ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                                QStringLiteral("click"), QStringLiteral("3")}),
              QByteArray());
    ASSERT_TRUE(waitUntil([] { return visibleLarkspoolWindows() == 2; }, 10s))
        << "the tray menu did not open";
    // The menu's Settings item: the menu and everything it set off has been handled once its
    // line is out.
    ASSERT_EQ(
        runOutsideClient(QStringLiteral("xdotool"),
                         {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                          QStringLiteral("Down"), QStringLiteral("Return")}),
        QByteArray());
    ASSERT_TRUE(app.waitForLine(QStringLiteral("Settings window is not available yet")))
        << app.lines().join(u'\n').toStdString();
    EXPECT_FALSE(app.lines().contains(QStringLiteral("Showing clipboard history window...")));

    // The hot key stays registered until the process ends.
    const qsizetype before = app.lines().size();
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();
    EXPECT_EQ(app.lines().mid(before), QStringList());
}

TEST_F(LarkspoolApp, WithoutAnXDisplayItSaysSoInOneLineAndEnds)
{
    const struct
    {
        const char *display;
        QString line;
    } cases[] = {
        {nullptr,
         QStringLiteral("Larkspool needs an X11 session (or XWayland), and DISPLAY is "
                        "not set\n")},
        {":4040",
         QStringLiteral("Larkspool needs an X11 session (or XWayland), and the X display "
                        "\":4040\" does not answer\n")},
    };
    for (const auto &noDisplay : cases) {
        LarkspoolRun app(home, [&](QProcessEnvironment &environment) {
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.remove(QStringLiteral("DISPLAY"));
            if (noDisplay.display)
                environment.insert(QStringLiteral("DISPLAY"),
                                   QString::fromLatin1(noDisplay.display));
        });
        ASSERT_TRUE(app.waitForExit());
        EXPECT_TRUE(app.exitedWith(1));
        EXPECT_EQ(app.errorOutput(), noDisplay.line);
        EXPECT_TRUE(app.lines().isEmpty());
    }
}

TEST_F(LarkspoolApp, ASecondLaunchAsksTheFirstToShowItsHistoryAndEnds)
{
    LarkspoolRun first(home);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("Larkspool fully initialized")))
        << first.lines().join(u'\n').toStdString() << first.errorOutput().toStdString();
    const qsizetype before = first.lines().size();

    LarkspoolRun second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedCleanly());
    EXPECT_EQ(
        second.lines(),
        QStringList {QStringLiteral("Larkspool is already running; asked it to show its history")});

    ASSERT_TRUE(first.waitForLine(QStringLiteral("History window is not available yet")));
    const QStringList answer = first.lines().mid(before);
    EXPECT_EQ(answer.constFirst(), QStringLiteral("Showing clipboard history window..."));
    EXPECT_TRUE(answer.contains(QStringLiteral("Total items: 0")));

    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly());
}
} // namespace
