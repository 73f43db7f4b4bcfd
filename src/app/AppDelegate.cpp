/*
 * The application's coordinator, built from a set of dependencies (the shared instances by
 * default, or injected ones), owns the clipboard monitor and the paste controller and hands the
 * controller a callback that pauses the monitor. Nothing runs until applicationDidFinishLaunching,
 * which builds the menus and tray icon, reports an unwritable history, starts monitoring,
 * registers the hot key and subscribes to notifications through ScopedObserver members. Every
 * callback holds a QPointer to the delegate, so a call arriving after it is destroyed does
 * nothing. The tray click, the hot key and the menu items lead to toggleSearchWindow or
 * showClipboardHistoryWindow, which record the application to paste into and create the history
 * window on demand; windows that report their own closing are dropped through releaseLater. On
 * termination monitoring stops, pending history work is awaited in two stages, and the store is
 * closed, or the process ends at once when the second wait also runs out.
 */
#include "AppDelegate.h"

#include "app/StatusItemIcon.h"
#include "capture/ClipboardMonitor.h"
#include "capture/PrivacySettingsManager.h"
#include "hotkey/HotkeyManager.h"
#include "hotkey/HotkeySettingsManager.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/store/ClipboardHistoryStore.h"
#include "paste/PasteController.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/KeystrokeSender.h"
#include "platform/desktop/WindowActivator.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11GlobalHotkey.h"
#include "settings/HotkeyRecorder.h"
#include "settings/SettingsWindow.h"
#include "window/SearchWindowFactory.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace {
// How long capture stays paused around a copy Larkspool makes itself, so that the next poll
// takes the change for its own.
constexpr std::chrono::milliseconds internalCopyPause {600};

// The pause submenu's items: their durations in seconds (0: until resumed) and titles.
struct PauseItem
{
    // Stored as each pause action's data and read back by toggleUserPause, so the 15-minute entry
    // reaches setUserPaused as 900.
    int seconds;
    const char *key;
    const char16_t *fallback;
};
// The first entry is special: while paused, menuNeedsUpdate retitles it to resume and its handler
// resumes instead of pausing, which is why updateMenuTitles titles only the entries from index 1
// on.
constexpr PauseItem pauseItems[] = {
    {0, "menu.pause", u"暂停"},
    {900, "menu.pause_15m", u"暂停 15 分钟"},
    {1800, "menu.pause_30m", u"暂停 30 分钟"},
    {3600, "menu.pause_1h", u"暂停 1 小时"},
};

QString pauseItemTitle(const PauseItem &item)
{
    // The fallback is a UTF-16 literal (Chinese text), hence fromUtf16 rather than fromLatin1 as
    // for the key.
    return localized(QString::fromLatin1(item.key), QString::fromUtf16(item.fallback));
}

QString applicationName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    // With no display name set, titles such as "About " and "Hide " still end in a name.
    return name.isEmpty() ? QStringLiteral("Larkspool") : name;
}

void setTitle(QAction *item, const QString &title)
{
    // Titles are set before every item exists: setupMainMenu calls updateMenuTitles before the
    // tray menu is built, and without a system tray it is never built, so null items are skipped.
    if (item)
        item->setText(title);
}

// Hands an editing command ("copy", ...) to the widget with the keyboard focus, or to the
// nearest of its parents that takes it.
void sendToFocusWidget(const char *command)
{
    // indexOfMethod wants the normalized signature, so "copy" becomes "copy()"; only a method
    // without parameters matches.
    const QByteArray signature = QByteArray(command) + "()";
    // For example, with the focus in a line edit, the line edit's own copy() takes the command; a
    // widget without the method passes it to its parent, and with no focus widget or no taker
    // nothing happens.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(widget, command);
            return;
        }
    }
}

AppDelegate::Dependencies sharedDependencies()
{
    // The user's input is timed from the start: the tray click that opens the first history
    // window activates it.
    WindowActivator::shared();
    // Members of Dependencies not named here, such as shutdownWait, keep the struct's own default
    // values.
    return {
        .itemManager = ClipboardItemManager::shared(),
        .privacySettings = PrivacySettingsManager::shared(),
        .pasteboard = Pasteboard::general(),
        .workspace = Workspace::shared(),
        .keystrokes = KeystrokeSender::shared(),
        .scheduler = Scheduler::main(),
        .clock = Clock::system(),
        .hotkeySettings = HotkeySettingsManager::shared(),
        .makeGlobalHotkey = [] { return std::make_unique<X11GlobalHotkey>(); },
        .makeSearchWindow = &makeClipboardSearchWindow,
        .makeSettingsWindow =
            [](std::function<void()> onClose, HotkeyManager &hotkeys) {
                // The settings window gets the close callback and the hot key manager it edits;
                // showSettings supplies both.
                return std::make_unique<SettingsWindow>(std::move(onClose), hotkeys);
            },
        .isSystemTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
    };
}
} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : AppDelegate(sharedDependencies(), parent)
{ }

// The monitor must exist before the paste controller, whose pause callback captures the monitor's
// raw pointer; members are built in their declaration order, so m_clipboardMonitor has to be
// declared before m_pasteController.
AppDelegate::AppDelegate(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_itemManager(dependencies.itemManager)
    , m_workspace(dependencies.workspace)
    , m_scheduler(dependencies.scheduler)
    , m_hotkeySettings(dependencies.hotkeySettings)
    , m_makeGlobalHotkey(std::move(dependencies.makeGlobalHotkey))
    , m_makeSearchWindow(std::move(dependencies.makeSearchWindow))
    , m_makeSettingsWindow(std::move(dependencies.makeSettingsWindow))
    , m_isSystemTrayAvailable(std::move(dependencies.isSystemTrayAvailable))
    , m_shutdownWait(dependencies.shutdownWait)
    , m_clipboardMonitor(std::make_unique<ClipboardMonitor>(ClipboardMonitor::Dependencies {
          dependencies.itemManager, dependencies.privacySettings, dependencies.pasteboard,
          dependencies.workspace, dependencies.scheduler, dependencies.clock}))
    , m_pasteController(std::make_unique<PasteController>(PasteController::Dependencies {
          dependencies.itemManager, dependencies.pasteboard, dependencies.workspace,
          dependencies.keystrokes, dependencies.scheduler, dependencies.clock,
          [monitor = m_clipboardMonitor.get()](bool paused) { monitor->setPaused(paused); }}))
{ }

// The owned menus, tray icon, windows, observers, monitor and paste controller go with the
// members, as do any windows still waiting in m_releasedWindows.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    logLine(QStringLiteral("Larkspool started"));
    // Larkspool has no main window and no taskbar entry: its windows are tool windows, and the
    // tray icon is its only permanent presence.
    setupMainMenu();
    setupMenuBar();
    // After setupMenuBar, because showTrayMessage shows the message only once m_statusItem exists;
    // earlier it would only be logged.
    reportHistoryUnwritable();
    // Every callback below checks this pointer first, so one delivered after the delegate is gone
    // is dropped.
    QPointer self(this);
    // Set before startMonitoring so that the first change the monitor reports already has a
    // receiver.
    m_clipboardMonitor->onNewClipboardItem = [self](const ClipboardItem &item) {
        if (self)
            self->handleNewClipboardItem(item);
    };
    m_clipboardMonitor->startMonitoring();
    // After setupMenuBar: a failed registration is told through a tray message, which needs the
    // status item.
    setupHotkey();
    observeLanguageChanges();
    // Each observation lasts as long as its member holds it; resetting the member, as
    // applicationWillTerminate does, ends it.
    m_hotkeySettingsObserver
        = ScopedObserver(HotkeySettingsManager::hotkeySettingsChangedNotification,
                         [self](const Notification &notification) {
                             if (self)
                                 self->hotkeySettingsChanged(notification);
                         });
    m_hotkeyRecordingObserver = ScopedObserver(
        HotkeyRecorder::recordingChangedNotification, [self](const Notification &notification) {
            // The notification's object carries whether the recorder is now recording.
            if (self)
                self->hotkeyRecordingChanged(notification.object.toBool());
        });
    m_pauseStateObserver
        = ScopedObserver(ClipboardMonitor::pauseStateChangedNotification, [self](const auto &) {
              // Icon and tooltip are redrawn from the monitor's user pause state whenever it
              // changes.
              if (self)
                  self->updateStatusItemIcon(self->m_clipboardMonitor->isUserPaused());
          });
    m_internalCopyObserver
        = ScopedObserver(ClipboardMonitor::internalCopyWillWriteNotification, [self](const auto &) {
              if (self)
                  self->pauseForInternalCopy();
          });
    // A new image joins the history once its files are written, after it was reported.
    m_historyObserver
        = ScopedObserver(ClipboardItemManager::historyChangedNotification, [self](const auto &) {
              // Without a history window nothing is refreshed: showClipboardHistoryWindow reads
              // the items afresh when it next opens.
              if (self && self->m_searchWindow)
                  self->m_searchWindow->updateItems(self->m_itemManager.items());
          });
    m_changeNotSavedObserver = ScopedObserver(ClipboardItemManager::changeNotSavedNotification,
                                              [self](const Notification &notification) {
                                                  if (self)
                                                      self->reportChangeNotSaved(notification);
                                              });
    logLine(QStringLiteral("Larkspool fully initialized"));
}

void AppDelegate::applicationDidBecomeActive()
{
    // The history window coming up makes the application active itself: shown again then, late
    // on a busy desktop, it would take the focus back from a window the user has gone to since.
    if (m_searchWindow && m_searchWindow->isVisible() && !m_searchWindow->isHideAnimationInFlight())
        return;
    // Activation while the settings window is showing does not raise the history window over it; a
    // history window in the middle of hiding is shown again.
    if (!m_settingsWindow || !m_settingsWindow->isVisible())
        showClipboardHistoryWindow();
}

void AppDelegate::applicationWillTerminate()
{
    m_pasteController->releaseActiveScopedFileURLIfNeeded(QStringLiteral("app terminate"));
    // Monitoring stops first so that no new copies join the pending work being awaited below.
    m_clipboardMonitor->stopMonitoring();
    // The observers are dropped so that no hot key, recording or language notification calls back
    // into the delegate during the wait.
    m_hotkeySettingsObserver.reset();
    m_hotkeyRecordingObserver.reset();
    m_languageObserver.reset();
    // The last copies or edits may still be on their way to the history (a long copy being read
    // or built, a long edit being read back from the editor) or to the disk. A long text takes
    // its time; what was on its way is still written, unless it or the disk stalls.
    const auto seconds = [](std::chrono::milliseconds wait) {
        // For example, 2500 ms gives "2.5".
        return QString::number(double(wait.count()) / 1000);
    };
    // Two stages: with usual at 5 s and limit at 20 s, the first wait lasts up to 5 s and, if it
    // runs out, a line is logged and a second wait of up to 15 s follows, 20 s in all; limit is
    // expected to be at least usual.
    if (!m_itemManager.waitForPendingWork(m_shutdownWait.usual)) {
        logLine(QStringLiteral("Still saving the history after %1 seconds; waiting up to %2 "
                               "seconds in all")
                    .arg(seconds(m_shutdownWait.usual), seconds(m_shutdownWait.limit)));
        if (!m_itemManager.waitForPendingWork(m_shutdownWait.limit - m_shutdownWait.usual)) {
            // Each change still on its way is logged by name before the process ends without it.
            for (const QString &change : m_itemManager.changesOnTheirWay())
                logLine(QStringLiteral("Dropped %1: it did not reach the history within %2 "
                                       "seconds")
                            .arg(change, seconds(m_shutdownWait.limit)));
            logLine(QStringLiteral("Stopped waiting for the history to be saved after %1 seconds")
                        .arg(seconds(m_shutdownWait.limit)));
            // The history's worker threads still run on the shared instances: end the process
            // without the destructors that would take those away under them.
            std::fflush(stdout);
            // _Exit runs neither static destructors nor atexit handlers and does not flush stdio
            // buffers, hence the explicit flush before it.
            std::_Exit(EXIT_FAILURE);
        }
    }
    // Everything is saved: closing folds the database's log into its file.
    m_itemManager.closeStore();
}

// Internal-copy pause: a copy Larkspool makes itself is about to be written.
void AppDelegate::pauseForInternalCopy()
{
    // The pause is lifted by the scheduled call below, not by the copy finishing; a delegate
    // destroyed within the 600 ms takes the monitor with it, and the QPointer turns the resume
    // into a no-op.
    m_clipboardMonitor->setPaused(true);
    m_scheduler.schedule(internalCopyPause, [self = QPointer(this)] {
        if (self)
            self->m_clipboardMonitor->setPaused(false);
    });
}

// Main menu ----------------------------------------------------------------------------------

void AppDelegate::setupMainMenu()
{
    // This menu is never shown here: its actions serve as shortcuts that the history and settings
    // windows add through mainMenuShortcutActions; the submenus are its children and are freed
    // with it.
    m_mainMenu = std::make_unique<QMenu>();

    auto *appMenu = new QMenu(m_mainMenu.get());
    m_mainMenuItem = m_mainMenu->addMenu(appMenu);
    // The about box is titled with the localized "About" text and shows the application name as
    // its text.
    m_aboutMenuItem = appMenu->addAction(QString(), this, [] {
        QMessageBox::about(
            nullptr,
            localized(QStringLiteral("menu.about"), QStringLiteral("About ") + applicationName()),
            applicationName());
    });
    appMenu->addSeparator();
    m_appSettingsMenuItem = appMenu->addAction(QString(), this, &AppDelegate::showSettings);
    m_appSettingsMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    appMenu->addSeparator();
    m_hideMenuItem = appMenu->addAction(QString(), this, &AppDelegate::hideApplication);
    m_hideMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // The desktop owns the other applications' windows: these two do nothing on Linux.
    m_hideOthersMenuItem = appMenu->addAction(QString());
    m_hideOthersMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    m_showAllMenuItem = appMenu->addAction(QString());
    appMenu->addSeparator();
    m_appQuitMenuItem = appMenu->addAction(QString(), qApp, &QCoreApplication::quit);
    m_appQuitMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto *editMenu = new QMenu(m_mainMenu.get());
    m_editMenuItem = m_mainMenu->addMenu(editMenu);
    // Each item captures its command as a pointer to a string literal, which stays valid for the
    // whole run.
    const auto addEditItem = [editMenu](Qt::Key key, const char *command) {
        QAction *item
            = editMenu->addAction(QString(), editMenu, [command] { sendToFocusWidget(command); });
        item->setShortcut(QKeySequence(Qt::CTRL | key));
        return item;
    };
    m_cutMenuItem = addEditItem(Qt::Key_X, "cut");
    m_copyMenuItem = addEditItem(Qt::Key_C, "copy");
    m_pasteMenuItem = addEditItem(Qt::Key_V, "paste");
    editMenu->addSeparator();
    m_selectAllMenuItem = addEditItem(Qt::Key_A, "selectAll");

    // Called once every main menu item exists; the tray items are still null here and are titled
    // later in setupMenuBar.
    updateMenuTitles();
}

QList<QAction *> AppDelegate::mainMenuShortcutActions() const
{
    // Before setupMainMenu there are no items to hand out.
    if (!m_mainMenu)
        return {};
    // Exactly the items that carry a shortcut; About and Show All have none and are left out.
    return {m_appSettingsMenuItem, m_hideMenuItem, m_hideOthersMenuItem, m_appQuitMenuItem,
            m_cutMenuItem,         m_copyMenuItem, m_pasteMenuItem,      m_selectAllMenuItem};
}

// Hide: takes Larkspool's windows off the screen.
void AppDelegate::hideApplication()
{
    if (m_searchWindow && m_searchWindow->isVisible())
        m_searchWindow->hide();
    // The settings window is hidden whether or not it is visible.
    if (m_settingsWindow)
        m_settingsWindow->hide();
}

// Tray icon and its menu ---------------------------------------------------------------------

void AppDelegate::setupMenuBar()
{
    logLine(QStringLiteral("Setting up menu bar..."));
    // Without a tray no status item or context menu is built: m_statusItem, m_showMenuItem and the
    // other tray items stay null, every later use checks them, and tray messages are only logged.
    if (!m_isSystemTrayAvailable()) {
        logLine(QStringLiteral("ERROR: Failed to create status item!"));
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    logLine(QStringLiteral("Status item created successfully"));
    logLine(QStringLiteral("Status item button exists"));
    // The first icon and tooltip follow the monitor's user pause state as it stands now.
    updateStatusItemIcon(m_clipboardMonitor->isUserPaused());
    m_statusItem->show();
    logLine(QStringLiteral("Menu bar button set up"));
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            &AppDelegate::statusBarButtonClicked);
    logLine(QStringLiteral("Button action configured"));

    // Built before updateMenuTitles so that its items are titled; its items are created with empty
    // titles.
    buildContextMenu();
    // The tray shows the menu on a right click.
    m_statusItem->setContextMenu(m_contextMenu.get());
    updateMenuTitles();
    // The show item never carries a shortcut: the global hot key does its job.
    m_showMenuItem->setShortcut(QKeySequence());
    logLine(QStringLiteral("Status bar set up complete"));
}

void AppDelegate::buildContextMenu()
{
    m_contextMenu = std::make_unique<QMenu>();
    m_showMenuItem
        = m_contextMenu->addAction(QString(), this, &AppDelegate::showClipboardHistoryWindow);
    m_contextMenu->addSeparator();

    // The pause submenu is a child of the context menu and is freed with it.
    auto *pauseMenu = new QMenu(m_contextMenu.get());
    for (const PauseItem &pauseItem : pauseItems) {
        QAction *item = pauseMenu->addAction(pauseItemTitle(pauseItem));
        item->setData(pauseItem.seconds);
        // The first entry is recognized by its address in pauseItems.
        const bool isFirst = &pauseItem == &pauseItems[0];
        // The choice is made at click time from m_firstPauseItemResumes, which menuNeedsUpdate
        // sets each time the menu opens, so the first entry resumes exactly when the menu was
        // opened while paused.
        connect(item, &QAction::triggered, this, [this, item, isFirst] {
            if (isFirst && m_firstPauseItemResumes)
                resumeUserPause();
            else
                toggleUserPause(item);
        });
    }
    m_pauseMenuItem = m_contextMenu->addMenu(pauseMenu);
    m_pauseMenuItem->setText(
        localized(QStringLiteral("menu.pause_recording"), QStringLiteral(u"暂停记录")));
    m_contextMenu->addSeparator();

    m_settingsMenuItem = m_contextMenu->addAction(QString(), this, &AppDelegate::showSettings);
    m_settingsMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_contextMenu->addSeparator();
    m_quitMenuItem = m_contextMenu->addAction(QString(), qApp, &QCoreApplication::quit);
    m_quitMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Each opening refreshes the pause titles, so they follow a pause that ended or began since
    // the last opening.
    connect(m_contextMenu.get(), &QMenu::aboutToShow, this,
            [this] { menuNeedsUpdate(m_contextMenu.get()); });
}

void AppDelegate::updateMenuTitles()
{
    const QString name = applicationName();
    setTitle(m_mainMenuItem, name);
    setTitle(m_aboutMenuItem,
             localized(QStringLiteral("menu.about"), QStringLiteral("About ") + name));
    setTitle(m_appSettingsMenuItem,
             localized(QStringLiteral("menu.settings"), QStringLiteral("Settings...")));
    setTitle(m_hideMenuItem,
             localized(QStringLiteral("menu.hide"), QStringLiteral("Hide ") + name));
    setTitle(m_hideOthersMenuItem,
             localized(QStringLiteral("menu.hide_others"), QStringLiteral("Hide Others")));
    setTitle(m_showAllMenuItem,
             localized(QStringLiteral("menu.show_all"), QStringLiteral("Show All")));
    setTitle(m_appQuitMenuItem,
             localized(QStringLiteral("menu.quit"), QStringLiteral("Quit Larkspool")));
    setTitle(m_editMenuItem, localized(QStringLiteral("menu.edit"), QStringLiteral("Edit")));
    setTitle(m_cutMenuItem, localized(QStringLiteral("menu.cut"), QStringLiteral("Cut")));
    setTitle(m_copyMenuItem, localized(QStringLiteral("menu.copy"), QStringLiteral("Copy")));
    setTitle(m_pasteMenuItem, localized(QStringLiteral("menu.paste"), QStringLiteral("Paste")));
    setTitle(m_selectAllMenuItem,
             localized(QStringLiteral("menu.select_all"), QStringLiteral("Select All")));

    setTitle(
        m_showMenuItem,
        localized(QStringLiteral("menu.show_history"), QStringLiteral("Show Clipboard History")));
    setTitle(m_settingsMenuItem,
             localized(QStringLiteral("menu.settings"), QStringLiteral("Settings...")));
    setTitle(m_quitMenuItem,
             localized(QStringLiteral("menu.quit"), QStringLiteral("Quit Larkspool")));

    // The tooltip is rebuilt so that it follows a change of language.
    updateStatusItemToolTip(m_clipboardMonitor->isUserPaused());
    if (m_settingsWindow)
        m_settingsWindow->setTitle(
            localized(QStringLiteral("settings.window.title"), QStringLiteral("Settings")));

    // The pause item and the first pause entry are titled when the menu opens.
    if (m_pauseMenuItem) {
        const QList<QAction *> items = m_pauseMenuItem->menu()->actions();
        // Starts at 1, since the first entry's title depends on the pause state and is set by
        // menuNeedsUpdate; bounded by both the menu's and the table's sizes.
        for (qsizetype i = 1; i < items.size() && i < qsizetype(std::size(pauseItems)); ++i)
            items[i]->setText(pauseItemTitle(pauseItems[i]));
    }
}

void AppDelegate::updateStatusItemIcon(bool paused)
{
    if (!m_statusItem)
        return;
    m_statusItem->setIcon(StatusItemIcon::icon(paused));
    updateStatusItemToolTip(paused);
}

void AppDelegate::updateStatusItemToolTip(bool paused)
{
    if (!m_statusItem)
        return;
    m_statusItem->setToolTip(paused ? localized(QStringLiteral("status_item.tooltip.paused"),
                                                QStringLiteral("Larkspool: paused"))
                                    : localized(QStringLiteral("status_item.tooltip.recording"),
                                                QStringLiteral("Larkspool: recording copies")));
}

// Trigger is a single click; double and middle clicks do nothing here.
void AppDelegate::statusBarButtonClicked(QSystemTrayIcon::ActivationReason reason)
{
    // A right click opens the menu by itself.
    if (reason == QSystemTrayIcon::Trigger)
        toggleSearchWindow();
}

void AppDelegate::toggleUserPause(QAction *sender)
{
    bool isNumber = false;
    // A null sender or data that is not a number gives 0, the open-ended pause; the 30-minute
    // entry gives 1800.
    double seconds = sender ? sender->data().toDouble(&isNumber) : 0;
    if (!isNumber)
        seconds = 0;
    m_clipboardMonitor->setUserPaused(true, seconds);
}

void AppDelegate::resumeUserPause()
{
    m_clipboardMonitor->setUserPaused(false);
}

void AppDelegate::menuNeedsUpdate(QMenu *menu)
{
    // Only the tray's context menu has pause items to retitle.
    if (menu != m_contextMenu.get() || !m_pauseMenuItem)
        return;
    const bool paused = m_clipboardMonitor->isUserPaused();
    m_pauseMenuItem->setText(
        paused ? localized(QStringLiteral("menu.paused"), QStringLiteral(u"已暂停"))
               : localized(QStringLiteral("menu.pause_recording"), QStringLiteral(u"暂停记录")));
    const QList<QAction *> items = m_pauseMenuItem->menu()->actions();
    if (items.isEmpty())
        return;
    // Remembered for the first entry's click handler, so it acts on the state seen when the menu
    // opened.
    m_firstPauseItemResumes = paused;
    items.constFirst()->setText(
        paused ? localized(QStringLiteral("menu.resume"), QStringLiteral(u"恢复"))
               : pauseItemTitle(pauseItems[0]));
}

// History window -----------------------------------------------------------------------------

void AppDelegate::toggleSearchWindow()
{
    // A window whose hide animation is running counts as hidden: the toggle shows it again instead
    // of hiding it twice.
    if (m_searchWindow && m_searchWindow->isVisible() && !m_searchWindow->isHideAnimationInFlight())
        m_searchWindow->hide();
    else
        showClipboardHistoryWindow();
}

void AppDelegate::showClipboardHistoryWindow()
{
    logLine(QStringLiteral("Showing clipboard history window..."));
    // The application to paste into; Larkspool's own windows never are.
    if (const auto front = m_workspace.frontmostApplication();
        front && !m_workspace.isOwnProcess(*front)) {
        // Only a foreign application replaces the target: when Larkspool's own window is in front,
        // or nothing is known, the application recorded at an earlier showing stays the one pasted
        // into.
        m_previouslyActiveApp = front;
        logLine(QStringLiteral("Recorded previous app: ")
                + (front->localizedName.isEmpty() ? QStringLiteral("Unknown")
                                                  : logValue(front->localizedName)));
    }
    const QList<ClipboardItem> items = m_itemManager.items();
    logLine(QStringLiteral("Total items: %1").arg(items.size()));

    // The window is reused when it exists; since hiding it drops it through
    // handleSearchWindowHidden, most showings after a hide create a new one.
    if (m_searchWindow) {
        m_searchWindow->updateItems(items);
    } else {
        m_searchWindow = m_makeSearchWindow(items, searchWindowCallbacks());
        // The main menu's shortcuts are added once, when the window is created.
        m_searchWindow->addMenuShortcuts(mainMenuShortcutActions());
    }
    m_searchWindow->show();
}

ClipboardSearchWindowProtocol::Callbacks AppDelegate::searchWindowCallbacks()
{
    QPointer self(this);
    // Each callback holds a QPointer, so one fired by a window outliving the delegate does
    // nothing.
    return {
        .onPasteSelected =
            [self](const ClipboardItem &item) {
                if (self)
                    self->handlePasteSelected(item);
            },
        .onWindowHidden =
            [self] {
                if (self)
                    self->handleSearchWindowHidden();
            },
        .onFavoriteToggled =
            [self](const QUuid &id) {
                if (self)
                    self->handleFavoriteToggled(id);
            },
        // The rows the window marked go with it: the tray keeps it said.
        .onClosedWithEditNotSaved =
            [self](const QString &reason) {
                if (self)
                    self->tellChangeNotSavedInTray(ClipboardItemManager::changeEdit, reason);
            },
    };
}

void AppDelegate::handlePasteSelected(const ClipboardItem &item)
{
    // The paste goes to the application recorded when the window was shown; the window is hidden
    // once the controller calls back.
    m_pasteController->pasteItem(item, m_previouslyActiveApp, [self = QPointer(this)] {
        if (self && self->m_searchWindow)
            self->m_searchWindow->hide();
    });
}

// Drops a window from inside one of its own callbacks: it goes away once that callback has
// returned. A Qt window goes through deleteLater(), which also waits for any event loop it runs
// (a menu of its own) to end; any other on the next turn of the event loop, or with the delegate
// when the loop has ended meanwhile (as when quitting closes the windows).
template<typename Window>
void AppDelegate::releaseLater(std::unique_ptr<Window> &window)
{
    // QObject windows are told apart from others at run time; a null window gives a null pointer
    // here and ends up in m_releasedWindows.
    if (auto *object = dynamic_cast<QObject *>(window.get())) {
        // Released first so that the unique_ptr does not delete the window as well; the member is
        // null at once, so a later showing creates a new window.
        window.release();
        object->deleteLater();
        return;
    }
    // The window stays alive in m_releasedWindows while the member becomes null; the list is
    // emptied on the next turn of the main queue.
    m_releasedWindows.push_back(std::shared_ptr<Window>(std::move(window)));
    // If the delegate is gone by then, its list went with it, and the QPointer skips the clear.
    MainQueue::async([self = QPointer(this)] {
        if (self)
            self->m_releasedWindows.clear();
    });
}

void AppDelegate::handleSearchWindowHidden()
{
    // Every hide drops the window, so the next showing builds it anew with the items as they are
    // then.
    releaseLater(m_searchWindow);
}

void AppDelegate::handleFavoriteToggled(const QUuid &id)
{
    m_itemManager.toggleFavorite(id);
}

void AppDelegate::handleNewClipboardItem(const ClipboardItem &item)
{
    // A change seen while the paste controller is pasting is not reported as new; only the log and
    // the window refresh are skipped here.
    if (m_pasteController->isPasting()) {
        logLine(QStringLiteral("Ignoring clipboard change during paste operation"));
        return;
    }
    logLine(QStringLiteral("New clipboard item: ") + toStoredString(item.contentType));
    if (m_searchWindow)
        m_searchWindow->updateItems(m_itemManager.items());
}

void AppDelegate::hotkeyTriggered()
{
    logLine(QStringLiteral("Hotkey triggered"));
    toggleSearchWindow();
}

// Hot key ------------------------------------------------------------------------------------

void AppDelegate::setupHotkey()
{
    // The stored combination is loaded before the manager exists and registered once its handlers
    // are in place.
    const HotkeySettings settings = m_hotkeySettings.loadSettings();
    m_hotkeyManager = std::make_unique<HotkeyManager>(
        [self = QPointer(this)] {
            if (self)
                self->hotkeyTriggered();
        },
        m_makeGlobalHotkey());
    // Set before registerHotkey so that a failure of the very first registration reaches the tray.
    m_hotkeyManager->onRegistrationFailed
        = [self = QPointer(this)](const HotkeyRegistrationFailure &failure) {
              if (self)
                  self->reportHotkeyUnavailable(failure);
          };
    // The event handler is installed before the combination is registered, so that its presses
    // have a receiver.
    m_hotkeyManager->installEventHandler();
    m_hotkeyManager->registerHotkey(settings);
    logLine(QStringLiteral("Hotkey setup complete: ") + settings.displayString());
}

// Without a hot key a user may not know how to reach the history: the tray says so.
void AppDelegate::reportHotkeyUnavailable(const HotkeyRegistrationFailure &failure)
{
    // The failure's own message is followed by the hint to choose another combination.
    showTrayMessage(localized(QStringLiteral("hotkey.unavailable.title"),
                              QStringLiteral("Hot key unavailable")),
                    failure.message() + u' '
                        + localized(QStringLiteral("hotkey.unavailable.choose_another"),
                                    QStringLiteral("Choose another one in Settings.")),
                    QSystemTrayIcon::Warning);
}

// New copies that cannot be kept, or not yet, would otherwise go unnoticed: the tray says so
// once.
void AppDelegate::reportHistoryUnwritable()
{
    // At most one message is shown: history unwritable for now is checked first, then read-only
    // caused by damage, then read-only for another cause.
    if (const std::optional<QString> reason = m_itemManager.unwritableAtOpen()) {
        showTrayMessage(localized(QStringLiteral("history.unwritable_for_now.title"),
                                  QStringLiteral("History cannot be saved for now")),
                        localized(QStringLiteral("history.unwritable_for_now.message"),
                                  QStringLiteral("The history database cannot be written for now "
                                                 "(%1): the history is shown as stored, and "
                                                 "copies and changes are saved once it can be "
                                                 "written."))
                            .arg(*reason),
                        QSystemTrayIcon::Warning);
        return;
    }
    const std::optional<StoreReadOnly> readOnly = m_itemManager.readOnly();
    if (!readOnly)
        return;
    if (readOnly->cause == StoreReadOnly::Cause::damaged) {
        showTrayMessage(
            localized(QStringLiteral("history.damaged_read_only.title"),
                      QStringLiteral("History is damaged")),
            localized(QStringLiteral("history.damaged_read_only.message"),
                      QStringLiteral("The history database %1 is damaged and its folder cannot "
                                     "be written: what still reads is shown, but the history can "
                                     "be neither repaired nor saved."))
                .arg(readOnly->path),
            QSystemTrayIcon::Warning);
        return;
    }
    showTrayMessage(localized(QStringLiteral("history.read_only.title"),
                              QStringLiteral("History cannot be saved")),
                    localized(QStringLiteral("history.read_only.message"),
                              QStringLiteral("%1 cannot be written: the history is shown as it "
                                             "was, and new copies cannot be kept."))
                        .arg(readOnly->path),
                    QSystemTrayIcon::Warning);
}

void AppDelegate::reportChangeNotSaved(const Notification &notification)
{
    // The change names the kind of change ("edit", "clear", ...) and the reason fills the
    // message's placeholder.
    const QString change = notification.userInfo.value(QStringLiteral("change")).toString();
    const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
    // The window in front tells it itself: the settings of a clearing, the history window of the
    // rest.
    const bool told = change == ClipboardItemManager::changeClear
        ? m_settingsWindow && m_settingsWindow->isVisible()
        : m_searchWindow && m_searchWindow->isVisible()
            && !m_searchWindow->isHideAnimationInFlight();
    // When the window in front does not tell the user itself, the tray does.
    if (!told)
        tellChangeNotSavedInTray(change, reason);
}

void AppDelegate::tellChangeNotSavedInTray(const QString &change, const QString &reason)
{
    const std::pair<const char *, const char *> texts[] = {
        {"history.not_saved.edit", "The edit was not saved: %1"},
        {"history.not_saved.delete", "The entry was not deleted: %1"},
        {"history.not_saved.clear", "The history was not cleared: %1"},
        {"history.not_saved.favorite", "The favorite was not saved: %1"},
        {"history.not_saved.tags", "The tags were not saved: %1"},
    };
    // The change's name completes the key: "delete" gives "history.not_saved.delete", whose
    // fallback reads "The entry was not deleted: %1".
    const QString key = QStringLiteral("history.not_saved.") + change;
    const auto text = std::find_if(std::begin(texts), std::end(texts),
                                   [&key](const auto &entry) { return key == entry.first; });
    // A change with no entry in the table shows nothing and logs nothing.
    if (text == std::end(texts))
        return;
    showTrayMessage(
        localized(QStringLiteral("history.not_saved.title"), QStringLiteral("Not saved")),
        localized(key, QString::fromUtf8(text->second)).arg(reason), QSystemTrayIcon::Warning);
}

void AppDelegate::showTrayMessage(const QString &title, const QString &message,
                                  QSystemTrayIcon::MessageIcon icon)
{
    // Always logged; shown only when a status item exists.
    logLine(QStringLiteral("Told the user: %1: %2").arg(title, message));
    if (m_statusItem)
        m_statusItem->showMessage(title, message, icon);
}

void AppDelegate::hotkeySettingsChanged(const Notification &notification)
{
    // Notifications whose object is not a HotkeySettings are ignored.
    if (notification.object.metaType() != QMetaType::fromType<HotkeySettings>())
        return;
    const auto settings = notification.object.value<HotkeySettings>();
    // Without a manager, before launch, the new settings are only logged; with one, a combination
    // that fails to register ends the handling before the log.
    if (m_hotkeyManager) {
        logLine(QStringLiteral("Updating hotkey settings..."));
        // A combination that cannot be taken leaves the one before registered.
        if (m_hotkeyManager->registerHotkey(settings) != GlobalHotkey::noError)
            return;
    }
    logLine(QStringLiteral("Hotkey updated: ") + settings.displayString());
    // The show item keeps no shortcut after any change of settings.
    if (m_showMenuItem)
        m_showMenuItem->setShortcut(QKeySequence());
}

// While the settings record a new hot key, the current one is let go, so that its press reaches
// the recorder; it is taken again from the stored settings afterwards.
void AppDelegate::hotkeyRecordingChanged(bool recording)
{
    // Before launch there is no hot key to let go or take again.
    if (!m_hotkeyManager)
        return;
    if (recording)
        m_hotkeyManager->unregisterHotkey();
    else
        m_hotkeyManager->registerHotkey(m_hotkeySettings.loadSettings());
}

// Language and settings ----------------------------------------------------------------------

void AppDelegate::observeLanguageChanges()
{
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self = QPointer(this)](const Notification &) {
                                            if (self)
                                                self->handleLanguageChanged();
                                        });
}

void AppDelegate::handleLanguageChanged()
{
    // Menus and tooltip are retitled, and an open history window relocalizes itself.
    updateMenuTitles();
    if (m_searchWindow)
        m_searchWindow->applyLocalization();
}

void AppDelegate::showSettings()
{
    // The history window is hidden first, which also drops it through its hidden callback.
    if (m_searchWindow)
        m_searchWindow->hide();
    // Before launch there is no hot key to set.
    if (!m_hotkeyManager)
        return;
    // Created on demand and dropped on close through handleSettingsWindowClosed, so each reopening
    // after a close builds a new window with the main menu's shortcuts.
    if (!m_settingsWindow) {
        m_settingsWindow = m_makeSettingsWindow(
            [self = QPointer(this)] {
                if (self)
                    self->handleSettingsWindowClosed();
            },
            *m_hotkeyManager);
        m_settingsWindow->addMenuShortcuts(mainMenuShortcutActions());
    }
    m_settingsWindow->showAndActivate();
}

void AppDelegate::handleSettingsWindowClosed()
{
    // The settings window asks for this from inside its own close callback, so it is deleted only
    // once that callback has returned.
    releaseLater(m_settingsWindow);
}
