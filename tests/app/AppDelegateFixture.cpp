/*
 * Builds the application under test from fakes. makeDelegate gives the history owner a store
 * opener that makes a FakeHistoryStore over the given entries, and gives the application window
 * factories whose fakes share a record with the fixture, so a test can inspect and drive each
 * window after the application owns it. launch adds the start-up. The other helpers copy text,
 * drain queued work, end a hide animation, read the tray icon and build entries.
 */
#include "AppDelegateFixture.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

void AppDelegateTest::makeDelegate(std::vector<ClipboardItem> stored)
{
    // The ManualScheduler also serves as the clock, here and for the application, so timestamps
    // and delays move only with advance().
    itemManager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        .dataFolder = dir.filePath(QStringLiteral("data")),
        .openStore =
            [this, stored = std::move(stored)](const QString &) {
                auto fake = std::make_unique<FakeHistoryStore>(stored);
                // store points into the object the manager owns: it is valid only while
                // itemManager lives and is replaced when makeDelegate runs again.
                store = fake.get();
                return ClipboardItemManager::OpenedStore {std::move(fake), true};
            },
        .defaults = defaults,
        .clock = scheduler,
        .makeImageWriter = makeImageWriter,
    });

    AppDelegate::SearchWindowFactory makeSearchWindow
        = [this](const QList<ClipboardItem> &items,
                 ClipboardSearchWindowProtocol::Callbacks callbacks) {
              // Each window built appends a new record to searchWindows, so window() always
              // returns the record of the most recently built one.
              auto record = std::make_shared<SearchWindowRecord>();
              record->initialItems = items;
              record->callbacks = std::move(callbacks);
              searchWindows.push_back(record);
              return std::make_unique<FakeSearchWindow>(record);
          };
    AppDelegate::SettingsWindowFactory makeSettingsWindow
        = [this](std::function<void()> onClose, HotkeyManager &) {
              auto record = std::make_shared<SettingsWindowRecord>();
              record->onClose = std::move(onClose);
              settingsWindows.push_back(record);
              return std::make_unique<FakeSettingsWindow>(record);
          };

    delegate = std::make_unique<AppDelegate>(AppDelegate::Dependencies {
        .itemManager = *itemManager,
        .privacySettings = privacySettings,
        .pasteboard = pasteboard,
        .workspace = workspace,
        .keystrokes = keystrokes,
        .scheduler = scheduler,
        .clock = scheduler,
        .hotkeySettings = hotkeySettings,
        .makeGlobalHotkey =
            [this] {
                // hotkey stays null until the application asks for its hot key; the application
                // owns the fake.
                auto fake = std::make_unique<FakeGlobalHotkey>();
                hotkey = fake.get();
                return fake;
            },
        .makeSearchWindow = std::move(makeSearchWindow),
        .makeSettingsWindow = std::move(makeSettingsWindow),
        .isSystemTrayAvailable = [this] { return trayAvailable; },
        .shutdownWait = shutdownWait,
    });
}

void AppDelegateTest::launch(std::vector<ClipboardItem> stored)
{
    makeDelegate(std::move(stored));
    delegate->applicationDidFinishLaunching();
}

void AppDelegateTest::copyText(const QString &text)
{
    auto content = std::make_unique<QMimeData>();
    content->setText(text);
    pasteboard.copy(std::move(content));
}

void AppDelegateTest::settle()
{
    // Waiting on the history owner's work comes first, so events posted as that work ends are
    // among those processed.
    itemManager->waitForPendingWork();
    QCoreApplication::processEvents();
}

void AppDelegateTest::finishHide()
{
    // The window's state is set before onWindowHidden is called, so the application sees a hidden
    // window with no animation running when it is told.
    SearchWindowRecord &record = window();
    record.visible = false;
    record.hideAnimationInFlight = false;
    record.callbacks.onWindowHidden();
}

bool AppDelegateTest::iconShowsPause() const
{
    // Only the paused icon is wider than it is high.
    const QList<QSize> sizes = delegate->statusItem()->icon().availableSizes();
    // The first available size decides: one wider than high, say 24 by 16, reads as paused, a
    // square one as not.
    return !sizes.isEmpty() && sizes.constFirst().width() > sizes.constFirst().height();
}

ClipboardItem AppDelegateTest::textItem(const QString &text, int secondsAgo)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    // Timestamps count back from the fixed kNow, so secondsAgo = 60 gives a minute before the
    // scheduler's starting time.
    fields.timestamp = kNow.addSecs(-secondsAgo);
    fields.stringValue = text;
    return ClipboardItem(std::move(fields));
}

RunningApplication AppDelegateTest::application(const QString &name, qint64 pid)
{
    // The window id is derived from the pid, so the default 4242 gives 67872 and different pids
    // give different ids.
    return {.windowId = quint64(pid) * 16,
            .pid = pid,
            .bundleIdentifier = QStringLiteral("org.example.") + name,
            .localizedName = name};
}
