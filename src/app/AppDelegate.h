#pragma once

#include "app/ClipboardSearchWindowProtocol.h"
#include "app/SettingsWindowProtocol.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/RunningApplication.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClipboardItemManager;
class ClipboardMonitor;
class Clock;
class GlobalHotkey;
class HotkeyManager;
struct HotkeyRegistrationFailure;
class HotkeySettingsManager;
class KeystrokeSender;
class Pasteboard;
class PasteController;
class PrivacySettingsManager;
class QAction;
class QMenu;
class Scheduler;
class Workspace;

// The application itself: owns the capture engine, the paste sequence, the global hot key, the
// tray icon with its menus and the history and settings windows while they exist, and runs
// start-up and shutdown. One lives for the whole run. Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Builds a history window over items wired to the callbacks.
    using SearchWindowFactory = std::function<std::unique_ptr<ClipboardSearchWindowProtocol>(
        const QList<ClipboardItem> &items, ClipboardSearchWindowProtocol::Callbacks callbacks)>;
    // Builds the settings window over the hot key it sets; it calls onClose once it has closed.
    using SettingsWindowFactory = std::function<std::unique_ptr<SettingsWindowProtocol>(
        std::function<void()> onClose, HotkeyManager &hotkeys)>;

    // How long shutdown waits for the changes on their way to the history (a copy being read or
    // built, an edit being saved) and its queued changes to reach the disk: the usual wait,
    // after which it says it is still saving, and the most it waits in all. A change begun
    // before the end is written before the process leaves unless it or the disk stalls that
    // long; one that does is named in the log as dropped.
    struct ShutdownWait
    {
        std::chrono::milliseconds usual {std::chrono::seconds(3)};
        std::chrono::milliseconds limit {std::chrono::seconds(30)};
    };

    struct Dependencies
    {
        ClipboardItemManager &itemManager;
        PrivacySettingsManager &privacySettings;
        Pasteboard &pasteboard;
        Workspace &workspace;
        KeystrokeSender &keystrokes;
        Scheduler &scheduler;
        const Clock &clock;
        HotkeySettingsManager &hotkeySettings;
        std::function<std::unique_ptr<GlobalHotkey>()> makeGlobalHotkey;
        SearchWindowFactory makeSearchWindow;
        // Empty while there is no such window: asking for it then only logs a line.
        SettingsWindowFactory makeSettingsWindow;
        // Whether the desktop has a tray to put the status icon in.
        std::function<bool()> isSystemTrayAvailable;
        ShutdownWait shutdownWait = {};
    };

    // The shared history, settings and desktop services (this loads the history).
    explicit AppDelegate(QObject *parent = nullptr);
    explicit AppDelegate(Dependencies dependencies, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence, once the event loop runs.
    void applicationDidFinishLaunching();
    // One of Larkspool's windows took the focus: shows the history window unless the settings
    // window is on screen.
    void applicationDidBecomeActive();
    // The shutdown steps, as the event loop ends.
    void applicationWillTerminate();

    // Shows the history window, making it when needed, and records the application to paste
    // into.
    void showClipboardHistoryWindow();
    void showSettings();
    void hotkeyTriggered();
    // Told by the capture engine about each new entry.
    void handleNewClipboardItem(const ClipboardItem &item);

    // Redraws the tray icon with or without the pause badge; its tooltip says which.
    void updateStatusItemIcon(bool paused);
    // Pauses capture for the chosen pause item's duration (until resumed for 0 or none).
    void toggleUserPause(QAction *sender);
    void resumeUserPause();
    // Retitles the pause entries before the tray menu opens.
    void menuNeedsUpdate(QMenu *menu);

    ClipboardMonitor &clipboardMonitor() const { return *m_clipboardMonitor; }
    PasteController &pasteController() const { return *m_pasteController; }
    // The tray icon; none when the desktop has no tray.
    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    QMenu *contextMenu() const { return m_contextMenu.get(); }
    QAction *pauseMenuItem() const { return m_pauseMenuItem; }
    QAction *showMenuItem() const { return m_showMenuItem; }
    // The application and Edit menus, which no menu bar shows: their shortcuts work in
    // Larkspool's windows.
    QMenu *mainMenu() const { return m_mainMenu.get(); }
    ClipboardSearchWindowProtocol *searchWindow() const { return m_searchWindow.get(); }
    SettingsWindowProtocol *settingsWindow() const { return m_settingsWindow.get(); }
    const std::optional<RunningApplication> &previouslyActiveApp() const
    {
        return m_previouslyActiveApp;
    }

private:
    void setupMainMenu();
    void setupMenuBar();
    void buildContextMenu();
    void updateMenuTitles();
    void updateStatusItemToolTip(bool paused);
    QList<QAction *> mainMenuShortcutActions() const;
    void statusBarButtonClicked(QSystemTrayIcon::ActivationReason reason);
    void toggleSearchWindow();
    void hideApplication();

    void setupHotkey();
    void reportHotkeyUnavailable(const HotkeyRegistrationFailure &failure);
    void reportHistoryUnwritable();
    // Tells, in the tray, of a change the user made that the history did not store, unless a
    // window in front tells it already.
    void reportChangeNotSaved(const Notification &notification);
    // "Not saved" at the tray icon, with what was not done (the change's name as the
    // notification gives it) and why.
    void tellChangeNotSavedInTray(const QString &change, const QString &reason);
    // Shows a message at the tray icon, and prints it; without a tray, only prints it.
    void showTrayMessage(const QString &title, const QString &message,
                         QSystemTrayIcon::MessageIcon icon);
    void hotkeySettingsChanged(const Notification &notification);
    void hotkeyRecordingChanged(bool recording);
    void observeLanguageChanges();
    void handleLanguageChanged();
    void pauseForInternalCopy();

    ClipboardSearchWindowProtocol::Callbacks searchWindowCallbacks();
    void handlePasteSelected(const ClipboardItem &item);
    void handleSearchWindowHidden();
    void handleFavoriteToggled(const QUuid &id);
    void handleSettingsWindowClosed();
    template<typename Window>
    void releaseLater(std::unique_ptr<Window> &window);

    ClipboardItemManager &m_itemManager;
    Workspace &m_workspace;
    Scheduler &m_scheduler;
    HotkeySettingsManager &m_hotkeySettings;
    const std::function<std::unique_ptr<GlobalHotkey>()> m_makeGlobalHotkey;
    const SearchWindowFactory m_makeSearchWindow;
    const SettingsWindowFactory m_makeSettingsWindow;
    const std::function<bool()> m_isSystemTrayAvailable;
    const ShutdownWait m_shutdownWait;

    const std::unique_ptr<ClipboardMonitor> m_clipboardMonitor;
    const std::unique_ptr<PasteController> m_pasteController;
    std::unique_ptr<HotkeyManager> m_hotkeyManager;

    // The main menu; its items belong to it.
    std::unique_ptr<QMenu> m_mainMenu;
    QAction *m_mainMenuItem = nullptr;
    QAction *m_aboutMenuItem = nullptr;
    QAction *m_appSettingsMenuItem = nullptr;
    QAction *m_hideMenuItem = nullptr;
    QAction *m_hideOthersMenuItem = nullptr;
    QAction *m_showAllMenuItem = nullptr;
    QAction *m_appQuitMenuItem = nullptr;
    QAction *m_editMenuItem = nullptr;
    QAction *m_cutMenuItem = nullptr;
    QAction *m_copyMenuItem = nullptr;
    QAction *m_pasteMenuItem = nullptr;
    QAction *m_selectAllMenuItem = nullptr;

    // The tray menu; its items belong to it. Declared before the tray icon, which shows it.
    std::unique_ptr<QMenu> m_contextMenu;
    QAction *m_showMenuItem = nullptr;
    QAction *m_settingsMenuItem = nullptr;
    QAction *m_quitMenuItem = nullptr;
    QAction *m_pauseMenuItem = nullptr;
    // Whether the pause submenu's first item resumes (while paused) instead of pausing.
    bool m_firstPauseItemResumes = false;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;

    std::unique_ptr<ClipboardSearchWindowProtocol> m_searchWindow;
    std::unique_ptr<SettingsWindowProtocol> m_settingsWindow;
    // Windows that have let go of themselves, until the next turn of the event loop.
    std::vector<std::shared_ptr<void>> m_releasedWindows;
    std::optional<RunningApplication> m_previouslyActiveApp;

    ScopedObserver m_languageObserver;
    ScopedObserver m_hotkeySettingsObserver;
    ScopedObserver m_hotkeyRecordingObserver;
    // Kept for the whole run.
    ScopedObserver m_pauseStateObserver;
    ScopedObserver m_internalCopyObserver;
    ScopedObserver m_historyObserver;
    ScopedObserver m_changeNotSavedObserver;
};
