// The larkspool program itself on a real X server with a tray, driven by outside clients.
#include "LarkspoolRun.h"
#include "TrayHost.h"
#include "hotkey/HotkeySettingsManager.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "platform/core/UserDefaults.h"
#include "support/OutsideClient.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
// Fixture giving each test a fresh temporary home that LarkspoolRun turns into the program's
// config, data, cache and runtime folders, so two runs in one test share one set of folders and
// one history.
class LarkspoolApp : public ::testing::Test
{
protected:
    QTemporaryDir home;
    // Where the history lands under the XDG_DATA_HOME that LarkspoolRun sets to home's data
    // folder; tests open it directly to seed it beforehand or to read what the program left there.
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
    QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768"),
    QStringLiteral("Hotkey setup complete: ⌘⇧V"),
    QStringLiteral("Larkspool fully initialized"),
};

TEST_F(LarkspoolApp, RunsInTheTrayCapturesCopiesAnswersItsHotKeyAndKeepsTheLastCopy)
{
    // Started before the program so that a system tray is there for its icon.
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";

    LarkspoolRun app(home);
    // Waiting for the last start-up line and then comparing the first lines with the whole list
    // checks two things: start-up finished, and its steps came in this order with nothing between
    // them.
    ASSERT_TRUE(app.waitForLine(startUpLines.constLast()))
        << app.lines().join(u'\n').toStdString() << app.errorOutput().toStdString();
    EXPECT_EQ(app.lines().mid(0, startUpLines.size()), startUpLines);
    // larkspoolTrayIcon gives the icon's window as an optional, and the clicks below dereference
    // it, so this wait has to pass first.
    ASSERT_TRUE(waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s))
        << "no Larkspool icon in the tray";

    // A left click on the icon asks for the history window.
    ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                                QStringLiteral("click"), QStringLiteral("1")}),
              QByteArray());
    // The ASSERT_EQ above compares the client's result with an empty QByteArray, which asserts
    // both that xdotool ran and that it printed nothing.
    EXPECT_TRUE(app.waitForLine(QStringLiteral("Showing clipboard history window...")));

    {
        // Kept in its own block so this XclipCopy is destroyed once the program has reported the
        // new item.
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), "first copy");
        ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text")))
            << app.lines().join(u'\n').toStdString();
    }

    // The hot key puts the history window, which the click brought up, away and brings it back.
    for (const int press : {1, 2}) {
        // press takes 1 and then 2, so each round waits for the total count of "Hotkey triggered"
        // lines to reach that number, and the second press cannot pass on the first one's line.
        ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("super+shift+v")}),
                  QByteArray());
        EXPECT_TRUE(app.waitForLine(QStringLiteral("Hotkey triggered"), press));
    }
    // Two showings in all: one from the click and one from the second press, the first press
    // having put the window away.
    EXPECT_TRUE(app.waitForLine(QStringLiteral("Showing clipboard history window..."), 2))
        << app.lines().join(u'\n').toStdString();
    // No tray message is expected on this ordinary path, unlike the refused hot key and unwritable
    // history tests below.
    EXPECT_FALSE(showsLarkspoolBubble());

    // The copy right before the logout reaches the disk.
    const XclipCopy lastCopy(QStringLiteral("UTF8_STRING"), "last copy before logout");
    // A count of 2 means this second text item, after "first copy", was captured before SIGTERM is
    // sent.
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 2));
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();

    // The store is opened only after the process ended, so it reads what the program left on disk;
    // the expected list puts the newest copy first.
    auto store = SwiftDataClipboardHistoryStore::open(storePath());
    ASSERT_TRUE(store) << store.error().description.toStdString();
    const auto items = (*store)->loadAll();
    ASSERT_TRUE(items) << items.error().description.toStdString();
    QStringList texts;
    // whole() gives an optional; a missing text becomes an empty string, which fails the
    // comparison instead of being skipped.
    for (const ClipboardItem &item : *items)
        texts.append(item.stringValue.whole().value_or(QString()));
    EXPECT_EQ(
        texts,
        (QStringList {QStringLiteral("last copy before logout"), QStringLiteral("first copy")}));
}

// The visible windows of a process whose title matches the pattern (all when it is empty).
QStringList visibleWindows(qint64 pid, const QString &titlePattern = {})
{
    // With --all, xdotool requires every condition to match, so adding --name narrows the pid's
    // visible windows to matching titles; it prints one window id per line.
    QStringList arguments {QStringLiteral("search"), QStringLiteral("--all"),
                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(pid)};
    if (!titlePattern.isEmpty())
        arguments << QStringLiteral("--name") << titlePattern;
    const auto found = runOutsideClient(QStringLiteral("xdotool"), arguments);
    // A failed client run gives an empty list, just as no match does; SkipEmptyParts drops the
    // empty piece after the last newline.
    return found ? QString::fromLatin1(*found).split(u'\n', Qt::SkipEmptyParts) : QStringList {};
}

// Opens Settings from the tray menu as a user does: a right click on Larkspool's icon, then the
// menu's third item. The settings windows then on screen; none, with the failure noted, when the
// icon, the menu or the window did not come up.
QStringList openSettingsFromTheTrayMenu(const LarkspoolRun &app)
{
    if (!waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s)) {
        ADD_FAILURE() << "no Larkspool icon in the tray";
        return {};
    }
    // The count taken before the right click lets the menu be recognised as one more visible
    // window of the process, without knowing its title.
    const qsizetype windowsBefore = visibleWindows(app.pid()).size();
    if (!runOutsideClient(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"),
                           *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                           QStringLiteral("click"), QStringLiteral("3")})
        || !waitUntil([&] { return visibleWindows(app.pid()).size() > windowsBefore; }, 10s)) {
        ADD_FAILURE() << "the tray menu did not open";
        return {};
    }
    QStringList settings;
    // Three Down presses and then Return pick the menu's third item, so this depends on the menu's
    // item order.
    if (!runOutsideClient(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                           QStringLiteral("Down"), QStringLiteral("Return")})
        || !waitUntil(
            [&] {
                // settings is reassigned on each poll, so after a timeout it is empty and the
                // caller's isEmpty check fails as well as this ADD_FAILURE.
                settings = visibleWindows(app.pid(), QStringLiteral("^General$"));
                return !settings.isEmpty();
            },
            10s))
        ADD_FAILURE() << "no settings window: " << app.lines().join(u'\n').toStdString();
    return settings;
}

TEST_F(LarkspoolApp, ARightClickOnTheTrayIconOpensItsMenuAndNotTheHistory)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());
    ASSERT_TRUE(waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s))
        << "no Larkspool icon in the tray";

    ASSERT_EQ(runOutsideClient(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                                QStringLiteral("click"), QStringLiteral("3")}),
              QByteArray());
    // Here the open menu is recognised by a fixed count of the program's visible windows rather
    // than by the before-and-after count in openSettingsFromTheTrayMenu.
    ASSERT_TRUE(waitUntil([] { return visibleLarkspoolWindows().size() == 2; }, 10s))
        << "the tray menu did not open";
    // The menu's Settings item: the menu and everything it set off has been handled once its
    // line is out.
    ASSERT_EQ(
        runOutsideClient(QStringLiteral("xdotool"),
                         {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                          QStringLiteral("Down"), QStringLiteral("Return")}),
        QByteArray());
    ASSERT_TRUE(waitUntil(
        [&] { return !visibleWindows(app.pid(), QStringLiteral("^General$")).isEmpty(); }, 10s))
        << "no settings window: " << app.lines().join(u'\n').toStdString();
    // Checked only after the settings window is up, so a history showing set off by the right
    // click would already have printed its line.
    EXPECT_FALSE(app.lines().contains(QStringLiteral("Showing clipboard history window...")));

    // The hot key stays registered until the process ends.
    const qsizetype before = app.lines().size();
    // before was taken just ahead of SIGTERM, so mid(before) below holds exactly what shutdown
    // printed, and the test expects that to be nothing.
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();
    EXPECT_EQ(app.lines().mid(before), QStringList());
}

TEST_F(LarkspoolApp, WithoutAnXDisplayItSaysSoInOneLineAndEnds)
{
    // A null display leaves DISPLAY unset, while a string sets it to a display that nothing
    // answers on; each expected message ends in one newline because errorOutput returns standard
    // error as it was written.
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
        // adjust runs after LarkspoolRun has forced the xcb platform and set its environment, so
        // removing QT_QPA_PLATFORM and DISPLAY here undoes that for this run.
        LarkspoolRun app(home, [&](QProcessEnvironment &environment) {
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.remove(QStringLiteral("DISPLAY"));
            if (noDisplay.display)
                environment.insert(QStringLiteral("DISPLAY"),
                                   QString::fromLatin1(noDisplay.display));
        });
        // Exit code 1, exactly the one message on standard error, and no standard output lines at
        // all.
        ASSERT_TRUE(app.waitForExit());
        EXPECT_TRUE(app.exitedWith(1));
        EXPECT_EQ(app.errorOutput(), noDisplay.line);
        EXPECT_TRUE(app.lines().isEmpty());
    }
}

TEST_F(LarkspoolApp, TheTrayMenusSettingsItemOpensTheSettingsWindowAboveOthers)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitForLine(startUpLines.constLast()))
        << app.lines().join(u'\n').toStdString() << app.errorOutput().toStdString();

    const QStringList settings = openSettingsFromTheTrayMenu(app);
    ASSERT_FALSE(settings.isEmpty());
    // xprop prints the window's _NET_WM_STATE property; _NET_WM_STATE_ABOVE in it is the state
    // that keeps a window above others.
    const auto state = runOutsideClient(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), settings.constFirst(), QStringLiteral("_NET_WM_STATE")});
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->contains("_NET_WM_STATE_ABOVE")) << state->toStdString();

    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();
}

TEST_F(LarkspoolApp, ASecondLaunchAsksTheFirstToShowItsHistoryAndEnds)
{
    // No TrayHost here: this test needs only two runs given the same home, and so the same config,
    // data and runtime folders.
    LarkspoolRun first(home);
    ASSERT_TRUE(first.waitUntilReady());
    const qsizetype before = first.lines().size();

    LarkspoolRun second(home);
    // The second run has to exit by itself with status 0, having printed exactly the one line
    // below.
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedCleanly());
    EXPECT_EQ(
        second.lines(),
        QStringList {QStringLiteral("Larkspool is already running; asked it to show its history")});

    // Waiting for this line ensures the first run has printed since before, which constFirst below
    // needs on a non-empty list.
    ASSERT_TRUE(first.waitForLine(QStringLiteral("Total items: 0")));
    const QStringList answer = first.lines().mid(before);
    EXPECT_EQ(answer.constFirst(), QStringLiteral("Showing clipboard history window..."));

    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly());
}

TEST_F(LarkspoolApp, ASecondLaunchShowsTheHistoryWhileTheSettingsAreOpen)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    LarkspoolRun first(home);
    ASSERT_TRUE(first.waitUntilReady());

    const QStringList settings = openSettingsFromTheTrayMenu(first);
    ASSERT_FALSE(settings.isEmpty());
    // Asks xdotool for the active window's id; trimming drops the trailing newline so it compares
    // equal to ids from visibleWindows, and a failed run gives an empty string that matches
    // nothing.
    const auto activeWindow = [] {
        const auto active
            = runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        return active ? QString::fromLatin1(active->trimmed()) : QString();
    };
    // The settings window has to be active first, so the later check shows the history coming in
    // front of it.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == settings.constFirst(); }, 10s));

    LarkspoolRun second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedCleanly());

    // The history comes up in front, and the settings stay open behind it.
    QStringList history;
    EXPECT_TRUE(waitUntil(
        [&] {
            // history is refreshed on each poll, so the later checks and the failure message see
            // the latest search.
            history = visibleWindows(first.pid(), QStringLiteral("^Clipboard History$"));
            return !history.isEmpty() && activeWindow() == history.constFirst();
        },
        10s))
        << "no history window: " << first.lines().join(u'\n').toStdString();
    // Comparing with the earlier list checks that the same settings window ids are still visible,
    // not just some window titled General.
    EXPECT_EQ(visibleWindows(first.pid(), QStringLiteral("^General$")), settings);

    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly());
}

TEST_F(LarkspoolApp, LaunchAtLoginStartsTheCopyThatRanLast)
{
    // Switched on from a build folder that has gone since.
    const QString entryPath = home.filePath(QStringLiteral("config/autostart/larkspool.desktop"));
    // An autostart entry whose Exec names a program path that does not exist stands for Launch at
    // Login switched on from a removed build folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entryPath).absolutePath()));
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Larkspool\n"
                "Exec=/gone/build-release/larkspool\n");
    entry.close();

    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());
    // canonicalFilePath resolves links, so the expected path takes the form the program is
    // expected to write.
    const QString program = QFileInfo(QStringLiteral(LARKSPOOL_BINARY)).canonicalFilePath();
    EXPECT_TRUE(app.lines().contains(QStringLiteral("Launch at Login now starts ") + program))
        << app.lines().join(u'\n').toStdString();
    // Reopening the same QFile after the run reads the entry as the program left it; the newlines
    // around the match require a whole Exec line.
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=" + program.toUtf8() + '\n'));
    ASSERT_TRUE(app.terminate());
}

TEST_F(LarkspoolApp, HostileHtmlCopiesLeaveItResponsive)
{
    // The copies below go into a std::list, which builds each XclipCopy in place, never moves the
    // earlier ones, and keeps all of them alive to the end of the test.
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());

    // Each copy takes the clipboard over from the one before, which then ends by itself.
    std::list<XclipCopy> owners;
    // Read as an endless style sheet, this grew the program until it was killed.
    owners.emplace_back(QStringLiteral("text/html"),
                        "<style>@import url(/dev/zero);</style><p>styled text</p>");
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text")))
        << app.lines().join(u'\n').toStdString();
    // This took 24 seconds to read.
    owners.emplace_back(QStringLiteral("text/html"), QByteArray("<div>").repeated(88'000));
    // 88,000 nested opening div tags; the expected line reports that depth against the program's
    // limit of 128.
    ASSERT_TRUE(app.waitForLine(QStringLiteral("HTML nests 88000 elements deep, over the "
                                               "limit of 128; its text is not read")))
        << app.lines().join(u'\n').toStdString();
    owners.emplace_back(QStringLiteral("UTF8_STRING"), "the next copy");
    // A second text item after the plain copy shows the program is still handling the clipboard
    // after both HTML copies.
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 2))
        << app.lines().join(u'\n').toStdString();
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();
}

TEST_F(LarkspoolApp, AHotKeyTheWindowManagerHoldsIsRefusedAndTheTraySaysSo)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    // Alt+Space opens openbox's window menu.
    UserDefaults(home.filePath(QStringLiteral("config/larkspool/larkspool.conf")))
        .setString(HotkeySettingsManager::kHotkeySettingsKey,
                   QStringLiteral(R"({"keyCode":49,"modifiers":2048})"));
    // The hot key was written to the settings file before start, so this run loads it instead of
    // the default.
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());
    // The refused registration is expected as this exact logged line.
    EXPECT_TRUE(app.lines().contains(QStringLiteral("Failed to register hotkey: 10")))
        << app.lines().join(u'\n').toStdString();
    // showsLarkspoolBubble itself is passed as the condition, so the tray message is polled for up
    // to ten seconds.
    EXPECT_TRUE(waitUntil(showsLarkspoolBubble, 10s)) << "no message on the tray icon";
    ASSERT_TRUE(app.terminate());
}

TEST_F(LarkspoolApp, AHistoryThatCannotBeWrittenIsShownAndTheTraySaysSo)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    const QString dataFolder = home.filePath(QStringLiteral("data/larkspool"));
    ASSERT_TRUE(QDir().mkpath(dataFolder + QStringLiteral("/images")));
    {
        // The store is seeded with one item and closed at the end of this block, before any
        // permission is taken away.
        auto store = SwiftDataClipboardHistoryStore::open(storePath());
        ASSERT_TRUE(store.ok());
        ASSERT_TRUE((*store)
                        ->upsert(ClipboardItem({.id = QUuid::createUuid(),
                                                .timestamp = QDateTime::currentDateTimeUtc(),
                                                .stringValue = QStringLiteral("kept before")}))
                        .ok());
    }
    QFile storeFile(storePath());
    ASSERT_TRUE(storeFile.open(QIODevice::ReadOnly));
    // The store's bytes are kept so the end of the test can show the run wrote nothing to it.
    const QByteArray stored = storeFile.readAll();
    storeFile.close();
    // Read and execute for the owner only: the folders can still be listed and entered, but
    // nothing in them can be created, renamed or removed.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    for (const QString &path : {dataFolder + QStringLiteral("/images"), dataFolder})
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    ASSERT_TRUE(QFile::setPermissions(storePath(), QFileDevice::ReadOwner));
    // Gives the folders back their write permission when the test leaves, even after a failed
    // assertion, so the temporary home can be removed.
    const auto writable = qScopeGuard([&dataFolder] {
        const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString &path : {dataFolder, dataFolder + QStringLiteral("/images")})
            QFile::setPermissions(path, all);
    });

    // heldToPermissions drops the capabilities that let root pass over permission bits, so the
    // read-only folders hold the program back even when the tests run as root.
    LarkspoolRun app(home, {}, LarkspoolRun::Privileges::heldToPermissions);
    ASSERT_TRUE(app.waitUntilReady());
    // The first two lines are the read-only notice naming the data folder, then the count of the
    // one seeded item.
    EXPECT_EQ(app.lines().mid(0, 2),
              (QStringList {QStringLiteral("The history in %1 can only be read (%1 cannot be "
                                           "written): it is shown as stored, and new copies "
                                           "cannot be kept")
                                .arg(dataFolder),
                            QStringLiteral("Loaded 1 items from disk")}));
    EXPECT_TRUE(waitUntil(showsLarkspoolBubble, 10s)) << "no message on the tray icon";
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.errorOutput().toStdString();
    // The same QFile reopened after the run has to read back byte for byte what was stored before
    // it.
    ASSERT_TRUE(storeFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(storeFile.readAll(), stored);
}
} // namespace
