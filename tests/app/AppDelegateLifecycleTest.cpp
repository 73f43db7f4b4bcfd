// Start-up, shutdown, the internal-copy pause and hot-key changes of the application.
#include "AppDelegateFixture.h"
#include "l10n/LanguageManager.h"
#include "platform/core/UserDefaults.h"
#include "support/StdoutCapture.h"

#include <QScopeGuard>
#include <QTemporaryFile>

using namespace std::chrono_literals;

namespace {
// The tray lines expected between "Setting up menu bar..." and the settings lines when a tray is
// available.
const QStringList trayLines = {
    QStringLiteral("Status item created successfully"), QStringLiteral("Status item button exists"),
    QStringLiteral("Menu bar button set up"),           QStringLiteral("Button action configured"),
    QStringLiteral("Status bar set up complete"),
};

// The full expected start-up output for fresh defaults: only the menu-bar part changes between
// cases, and with no saved settings the hot key registered is keyCode 9 with modifiers 768.
QStringList startUpLines(const QStringList &menuBarLines)
{
    return QStringList {QStringLiteral("Larkspool started"),
                        QStringLiteral("Setting up menu bar...")}
    + menuBarLines
        + QStringList {
            QStringLiteral("No saved settings found, using defaults"),
            QStringLiteral("Event handler installed successfully"),
            QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768"),
            QStringLiteral("Hotkey setup complete: ⌘⇧V"),
            QStringLiteral("Larkspool fully initialized"),
        };
}

TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrder)
{
    struct Case
    {
        const char *name;
        bool trayAvailable;
        QStringList menuBarLines;
    };
    const Case cases[] = {
        {"with a tray", true, trayLines},
        // Everything but the tray icon still works.
        {"without a tray", false, {QStringLiteral("ERROR: Failed to create status item!")}},
    };
    // Both cases run in one fixture, so searchWindows is cleared and the application reset at the
    // end of each, leaving windowCount() and hotkey counting only the current case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trayAvailable = c.trayAvailable;
        searchWindows.clear();
        makeDelegate();
        {
            StdoutCapture output;
            // Only the launch is captured here; the capture below starts fresh for the copy.
            delegate->applicationDidFinishLaunching();
            EXPECT_EQ(output.lines(), startUpLines(c.menuBarLines));
        }
        EXPECT_EQ(delegate->statusItem() != nullptr, c.trayAvailable);
        ASSERT_TRUE(hotkey);
        EXPECT_TRUE(hotkey->listening);
        EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));

        // Capture runs and reports to the application.
        StdoutCapture output;
        copyText(QStringLiteral("copied"));
        // Moving the clock by 500 ms runs the clipboard poll that falls due, and settle() lets the
        // history owner record the copy.
        advance(500ms);
        settle();
        EXPECT_TRUE(output.lines().contains(QStringLiteral("New clipboard item: text")));
        ASSERT_EQ(itemManager->items().size(), 1);

        // The hot key reaches the application.
        hotkey->press();
        EXPECT_EQ(windowCount(), 1u);
        // The application holds the history owner by reference, so it is destroyed before the next
        // makeDelegate replaces itemManager.
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, TheHistoryIsLoadedBeforeLaunching)
{
    // The stored entry is loaded as the history owner is made, before any launch.
    makeDelegate({textItem(QStringLiteral("stored"))});
    ASSERT_EQ(itemManager->items().size(), 1);
    // Nothing runs before launching: no polling, no hot key.
    copyText(QStringLiteral("early"));
    advance(1s);
    settle();
    EXPECT_EQ(itemManager->items().size(), 1);
    // The factory has not been called, since only the launch asks for the hot key.
    EXPECT_EQ(hotkey, nullptr);
}

TEST_F(AppDelegateTest, AnInternalCopyIsNotCaptured)
{
    launch();
    // The notification pauses the monitor at once, before the application writes.
    NotificationCenter::defaultCenter().post(ClipboardMonitor::internalCopyWillWriteNotification);
    EXPECT_TRUE(monitor().isPaused());
    // Larkspool's own write, seen by the next poll inside the pause.
    copyText(QStringLiteral("written by Larkspool"));
    // At 500 ms the pause still holds and the poll sees the write; by 600 ms it has ended.
    advance(500ms);
    EXPECT_TRUE(monitor().isPaused());
    advance(100ms);
    EXPECT_FALSE(monitor().isPaused());
    // At 1 s in all the history is still empty: the change seen during the pause is not picked up
    // by polls after it ends.
    advance(400ms);
    settle();
    EXPECT_TRUE(itemManager->items().isEmpty());

    // The next outside copy is captured again.
    copyText(QStringLiteral("outside"));
    advance(500ms);
    settle();
    ASSERT_EQ(itemManager->items().size(), 1);
    EXPECT_EQ(itemManager->items().constFirst().stringValue, QStringLiteral("outside"));
}

TEST_F(AppDelegateTest, ANewHotKeyReplacesTheOldOne)
{
    launch();
    {
        StdoutCapture output;
        // A notification carrying HotkeySettings unregisters the old combination first and then
        // registers the new one, printing each step.
        NotificationCenter::defaultCenter().post(
            HotkeySettingsManager::hotkeySettingsChangedNotification,
            QVariant::fromValue(HotkeySettings {9, 256}));
        EXPECT_EQ(output.lines(),
                  (QStringList {QStringLiteral("Updating hotkey settings..."),
                                QStringLiteral("Hotkey unregistered"),
                                QStringLiteral("Hotkey registered successfully: keyCode=9, "
                                               "modifiers=256"),
                                QStringLiteral("Hotkey updated: ⌘V")}));
    }
    EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, 256}));
    // The Show item carries no shortcut after the change.
    EXPECT_TRUE(delegate->showMenuItem()->shortcut().isEmpty());

    // A notification without hot-key settings changes nothing.
    StdoutCapture output;
    // A string payload and no payload both fail to carry HotkeySettings, so neither prints nor
    // touches the registration.
    NotificationCenter::defaultCenter().post(
        HotkeySettingsManager::hotkeySettingsChangedNotification, QStringLiteral("⌘V"));
    NotificationCenter::defaultCenter().post(
        HotkeySettingsManager::hotkeySettingsChangedNotification);
    EXPECT_TRUE(output.lines().isEmpty());
    EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, 256}));
}

TEST_F(AppDelegateTest, ACombinationThatCannotBeTakenIsNeverAnnounced)
{
    launch();
    // The fake refuses a combination listed in heldElsewhere, so registering keyCode 2 with
    // modifiers 256 fails.
    hotkey->heldElsewhere.append({2, 256});
    StdoutCapture output;
    NotificationCenter::defaultCenter().post(
        HotkeySettingsManager::hotkeySettingsChangedNotification,
        QVariant::fromValue(HotkeySettings {2, 256}));
    // Only the failure is printed, with no unregister line and no "Hotkey updated" line.
    EXPECT_EQ(output.lines(),
              (QStringList {QStringLiteral("Updating hotkey settings..."),
                            QStringLiteral("Failed to register hotkey: 10")}));
    // The combination before keeps opening the history.
    EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));
    hotkey->press();
    EXPECT_EQ(windowCount(), 1u);
}

TEST_F(AppDelegateTest, ShutdownSavesTheHistoryAndStopsCaptureAndTheChangeObservers)
{
    launch();
    copyText(QStringLiteral("last copy"));
    // The poll records the copy and queues its store write; terminate must flush it.
    advance(500ms);
    const QUuid lastId = itemManager->items().constFirst().id;

    {
        StdoutCapture output;
        // Shutdown waits for queued store writes itself, so no settle() is needed before the
        // store's log is read; it prints nothing when they finish in time.
        delegate->applicationWillTerminate();
        EXPECT_TRUE(output.lines().isEmpty());
    }
    // Every queued store write has run, and then the store was closed.
    EXPECT_TRUE(store->callLog().contains(callText(QStringLiteral("upsert"), {lastId})));
    EXPECT_EQ(store->callLog().constLast(), callText(QStringLiteral("close")));

    StdoutCapture output;
    copyText(QStringLiteral("after shutdown"));
    advance(1s);
    NotificationCenter::defaultCenter().post(
        HotkeySettingsManager::hotkeySettingsChangedNotification,
        QVariant::fromValue(HotkeySettings {9, 256}));
    // After shutdown neither a poll nor a hot-key notification prints anything.
    EXPECT_TRUE(output.lines().isEmpty());
    settle();
    EXPECT_EQ(itemManager->items().size(), 1);
    // The hot key stays at the start-up combination, so the settings notification was not acted
    // on.
    EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));

    // The menus keep their titles; the tray icon keeps following the pause.
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    EXPECT_EQ(delegate->showMenuItem()->text(), QStringLiteral("Show Clipboard History"));
    LanguageManager::shared().setLanguage(AppLanguage::english);
    monitor().setUserPaused(true);
    EXPECT_TRUE(iconShowsPause());
}
TEST_F(AppDelegateTest, ShutdownWaitsPastTheUsualTimeForAWriteStillRunning)
{
    // After the first 200 ms shutdown prints a notice and keeps waiting, up to 10 s in all; the
    // 600 ms upsert lands between the two.
    shutdownWait = {200ms, 10s};
    launch();
    // The upsert is held up by 600 ms, longer than the first wait and shorter than the limit.
    store->delayOperation(QStringLiteral("upsert"), 600ms);
    copyText(QStringLiteral("a long text on its way to the disk"));
    advance(500ms);
    const QUuid id = itemManager->items().constFirst().id;

    StdoutCapture output;
    delegate->applicationWillTerminate();
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Still saving the history after 0.2 "
                                          "seconds; waiting up to 10 seconds in "
                                          "all")});
    EXPECT_TRUE(store->callLog().contains(callText(QStringLiteral("upsert"), {id})));
    EXPECT_EQ(store->callLog().constLast(), callText(QStringLiteral("close")));
}

TEST_F(AppDelegateTest, ShutdownLeavesWhenTheHistoryIsStillSavingAtTheLimit)
{
    // The threadsafe style runs the death test in a fresh process of its own, which suits an
    // application with worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A 30 s write outlasts the 300 ms limit, so shutdown leaves the process with EXIT_FAILURE
    // instead of returning.
    shutdownWait = {100ms, 300ms};
    EXPECT_EXIT(
        {
            launch();
            store->delayOperation(QStringLiteral("upsert"), std::chrono::seconds(30));
            copyText(QStringLiteral("held up on its way to the disk"));
            advance(500ms);
            delegate->applicationWillTerminate();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(AppDelegateTest, ShutdownEndsTheLeaseOfAFileBeingPasted)
{
    // The release below is printed only while this debug flag is on; the guard removes it again
    // when the test ends.
    UserDefaults::standard().setBool(QStringLiteral("debug.drag_paste_logging"), true);
    const auto loggingOff = qScopeGuard(
        [] { UserDefaults::standard().remove(QStringLiteral("debug.drag_paste_logging")); });
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = kNow;
    fields.contentType = ClipboardContentType::file;
    fields.filePath = file.fileName();
    fields.fileTypes = {QStringLiteral("public.file-url")};
    workspace.setFrontmostApplication(application(QStringLiteral("Files")));
    launch({ClipboardItem(std::move(fields))});
    // Pasting the stored file entry from the history window takes a lease on the file.
    delegate->showClipboardHistoryWindow();
    window().callbacks.onPasteSelected(window().initialItems.constFirst());

    StdoutCapture output;
    delegate->applicationWillTerminate();
    // Terminating releases the lease with the reason "app terminate"; heldMs is 0 because the
    // clock has not moved since the paste.
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("[DragPaste] releaseActiveScopedFileURLIfNeeded "
                                          "reason=app terminate path=%1 heldMs=0")
                               .arg(file.fileName())});
}
} // namespace
