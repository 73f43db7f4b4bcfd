#pragma once

#include "capture/IgnoredApp.h"
#include "hotkey/HotkeyRegistrationFailure.h"
#include "hotkey/HotkeySettings.h"
#include "settings/MakerLinks.h"
#include "settings/panes/SettingsPane.h"
#include "settings/update/UpdateManifestFetcher.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class ClipboardItemManager;
class HotkeyManager;
class HotkeySettingsManager;
class PrivacySettingsManager;
class Scheduler;
class UserDefaults;

// Everything the settings window shows and edits, without widgets: the selected pane and the
// pane history, the hot key, the pin-button and storage preferences, the storage figures, the
// ignored applications and the state of the update check.
//
// Every edit is a step: the fields it assigns change together, and once it is over the change
// handlers of the fields that really changed run (each once), seeing the final values. They
// never run for a field's initial value. The handlers store the values and apply them at once.
//
// Made with std::make_shared: a running update check keeps its view model alive until it has
// finished. Main thread only.
class SettingsViewModel : public QObject, public std::enable_shared_from_this<SettingsViewModel>
{
    Q_OBJECT

public:
    enum class UpdateCheckStatusLevel
    {
        neutral,
        success,
        error
    };

    static inline const QString settingsPaneTitleChangedNotification
        = QStringLiteral("settingsPaneTitleChanged");
    static inline const QString imageStorageFormatKey = QStringLiteral("image.storage.format");
    static inline const QString historyLimitKey = QStringLiteral("history.limit");

    struct Dependencies
    {
        HotkeySettingsManager &hotkeySettings;
        // The registered hot key: a combination is saved only once it is registered.
        HotkeyManager &hotkeys;
        PrivacySettingsManager &privacySettings;
        ClipboardItemManager &itemManager;
        UserDefaults &defaults;
        Scheduler &scheduler;
        // Hands an address to the desktop (browser, mail program); false when nothing took it.
        std::function<bool(const QUrl &)> openURL;
        UpdateManifestFetcher::Options updateCheck;
    };
    // The shared settings owners, the application's hot key and the desktop's URL handling.
    static Dependencies sharedDependencies(HotkeyManager &hotkeys);

    explicit SettingsViewModel(Dependencies dependencies);
    ~SettingsViewModel() override;

    // The window is shown: selects and announces the pane, loads every setting, the ignored
    // applications and the storage figures.
    void handleAppear();
    void loadCurrentSettings();

    // Panes ----------------------------------------------------------------------------------
    SettingsPane selectedPane() const { return m_selectedPane; }
    const QList<SettingsPane> &paneHistory() const { return m_paneHistory; }
    int paneHistoryIndex() const { return m_paneHistoryIndex; }
    bool canGoBack() const { return m_paneHistoryIndex >= 1; }
    bool canGoForward() const { return m_paneHistoryIndex + 1 < m_paneHistory.size(); }
    void selectPane(SettingsPane pane, bool recordHistory);
    void goBack();
    void goForward();

    // Hot key --------------------------------------------------------------------------------
    QString selectedKey() const { return m_selectedKey; }
    bool cmdEnabled() const { return m_cmdEnabled; }
    bool shiftEnabled() const { return m_shiftEnabled; }
    bool optionEnabled() const { return m_optionEnabled; }
    bool controlEnabled() const { return m_controlEnabled; }
    void setSelectedKey(const QString &key);
    void setCmdEnabled(bool enabled);
    void setShiftEnabled(bool enabled);
    void setOptionEnabled(bool enabled);
    void setControlEnabled(bool enabled);
    // The combination as the pane shows it: "Super+Shift+V" (HotkeySettings::userDisplayString).
    QString currentHotkeyText() const;
    // Why the combination shown is not the one the user asked for, or is not registered, in the
    // interface language; none while all is well.
    std::optional<QString> hotkeyProblem() const;
    // A key press the recorder captured: an offered key name becomes the hot key with these
    // modifiers, anything else is dropped.
    void handleRecordedKey(const QString &name, bool command, bool shift, bool option,
                           bool control);
    // The offered key name of the physical key with this native key code, read from the first
    // layout group that names it; none when no group does.
    std::optional<QString> keyNameOfKey(quint32 nativeKeyCode) const;

    // General --------------------------------------------------------------------------------
    bool showPinButton() const { return m_showPinButton; }
    void setShowPinButton(bool show);

    // Storage --------------------------------------------------------------------------------
    QString imageStorageFormat() const { return m_imageStorageFormat; }
    void setImageStorageFormat(const QString &format);
    int historyLimitSelection() const { return m_historyLimitSelection; }
    void setHistoryLimitSelection(int limit);
    int displayedHistoryLimit() const;
    int regularHistoryCount() const { return m_regularHistoryCount; }
    int favoriteHistoryCount() const { return m_favoriteHistoryCount; }
    qint64 totalDiskUsage() const { return m_totalDiskUsage; }
    void refreshStorageStats();
    // Clears every entry but the favourites, then refreshes the figures.
    void clearHistoryConfirmed();
    // Whether the history can only be read: it cannot be cleared.
    bool isHistoryReadOnly() const;
    // Why the last clearing was refused; none when it was not.
    const std::optional<QString> &clearHistoryFailure() const { return m_clearHistoryFailure; }

    // Privacy --------------------------------------------------------------------------------
    // The listed applications sorted by name, the built-in ones named in the interface language
    // of the moment.
    QList<IgnoredApp> ignoredApps() const;
    const QSet<QString> &selectedIgnoredAppIDs() const { return m_selectedIgnoredAppIDs; }
    void setSelectedIgnoredAppIDs(const QSet<QString> &ids);
    void reloadIgnoredApps();
    // Selects an application already listed, else lists, selects and stores it.
    void addIgnoredApp(const IgnoredApp &app);
    void removeSelectedIgnoredApps();

    // About and the update check -------------------------------------------------------------
    MakerLinks makerLinks() const { return MakerLinks(m_defaults); }
    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    // The outcome of the check, in the current interface language.
    std::optional<QString> updateCheckMessage() const;
    UpdateCheckStatusLevel updateCheckStatusLevel() const { return m_updateCheckStatusLevel; }
    // Starts a check unless one runs.
    void checkForUpdates();
    // Where a newer version is downloaded: the manifest's http(s) address, else the web
    // site's download section.
    QUrl downloadPageURL(const UpdateManifest &manifest) const;
    // Opens a web address (http or https, with a host) or a mail address; anything else is
    // refused. A line says so when it cannot be opened.
    bool openLink(const QUrl &url);

Q_SIGNALS:
    void paneChanged();
    void hotkeyChanged();
    void generalChanged();
    void storageChanged();
    void ignoredAppsChanged();
    void updateCheckChanged();

private:
    // The change handlers, in the order they run after a step.
    enum class Handler
    {
        hotkey,
        pinButton,
        imageFormat,
        historyLimit,
        pane
    };
    // What an assignment tells the panes about.
    enum class Area
    {
        pane,
        hotkey,
        general,
        storage
    };
    class ChangeStep;

    template<typename T>
    void assign(T &field, const T &value, Handler handler, Area area);
    void runPendingWork();
    void run(Handler handler);

    void postPaneTitle() const;
    // The modifier mask of the four modifier fields.
    quint32 selectedModifiers() const;
    void saveHotkeySettings();
    // Shows a combination in the hot-key fields without saving it.
    void showHotkey(const HotkeySettings &settings);
    // Shows the saved combination again, with why the one asked for was refused: it breaks
    // the rule of global hot keys (no failure), or could not be registered.
    void refuseHotkey(const std::optional<HotkeyRegistrationFailure> &failure);
    void applyShowPinButton();
    void applyImageStorageFormat();
    void applyHistoryLimit();
    void paneSelectionChanged();

    void finishUpdateCheck(const UpdateManifestFetcher::Result &result,
                           const QString &currentVersion);
    void presentUpdateCheckResult(bool isNewer, const UpdateManifest &manifest,
                                  const QString &latestVersion, const QString &currentVersion);
    void presentUpdateCheckError(const UpdateCheckFailure &failure);
    // message gives the text in the interface language of the moment it is read.
    void setUpdateCheckState(UpdateCheckStatusLevel level, std::function<QString()> message,
                             bool checking);

    HotkeySettingsManager &m_hotkeySettings;
    HotkeyManager &m_hotkeys;
    PrivacySettingsManager &m_privacySettings;
    ClipboardItemManager &m_itemManager;
    UserDefaults &m_defaults;
    const std::function<bool(const QUrl &)> m_openURL;
    QNetworkAccessManager m_network;
    UpdateManifestFetcher m_updateFetcher;

    SettingsPane m_selectedPane = SettingsPane::general;
    QList<SettingsPane> m_paneHistory {SettingsPane::general};
    int m_paneHistoryIndex = 0;
    QString m_selectedKey = QStringLiteral("V");
    bool m_cmdEnabled = true;
    bool m_shiftEnabled = true;
    bool m_optionEnabled = false;
    bool m_controlEnabled = false;
    // The combination last loaded or saved, which the fields show again after a refusal.
    HotkeySettings m_savedHotkey;
    // Set while the hot key shown is not registered, or one asked for could not be.
    std::optional<HotkeyRegistrationFailure> m_hotkeyFailure;
    // Set when the combination asked for had no Super, Ctrl or Alt.
    bool m_hotkeyRuleBroken = false;
    bool m_showPinButton;
    QString m_imageStorageFormat = QStringLiteral("jpeg");
    int m_historyLimitSelection = 1000;
    int m_regularHistoryCount = 0;
    int m_favoriteHistoryCount = 0;
    qint64 m_totalDiskUsage = 0;
    std::optional<QString> m_clearHistoryFailure;
    bool m_isCheckingForUpdates = false;
    // None until a check starts.
    std::function<QString()> m_updateCheckMessage;
    UpdateCheckStatusLevel m_updateCheckStatusLevel = UpdateCheckStatusLevel::neutral;
    // As loaded and edited: the built-in entries' names are those of the language they were
    // loaded in.
    QList<IgnoredApp> m_ignoredApps;
    QSet<QString> m_selectedIgnoredAppIDs;

    int m_stepDepth = 0;
    std::set<Handler> m_pendingHandlers;
    std::set<Area> m_changedAreas;
};
