/*
 * Holds the state behind the settings window and applies the user's choices. Each setter opens a
 * ChangeStep and records its edits through assign, which notes a handler to run and an area to
 * announce only when a value really changes. When the outermost step ends, runPendingWork emits
 * one signal per changed area and runs the noted handlers one by one, each in a step of its own,
 * until nothing is left. The handlers register and save the hot key, write the storage and pin
 * button preferences, and react to a new pane. The ignored applications, the storage figures and
 * the update check signal directly, outside this scheme.
 */
#include "SettingsViewModel.h"

#include "capture/PrivacySettingsManager.h"
#include "hotkey/HotkeyManager.h"
#include "hotkey/HotkeySettingsManager.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "settings/update/AppVersion.h"
#include "window/ClipboardSearchWindowPreferences.h"

#include <QDesktopServices>
#include <QPointer>

#include <algorithm>

namespace {
// Only these formats are stored; any other, missing or loaded, becomes "jpeg".
const QStringList imageFormats {QStringLiteral("jpeg"), QStringLiteral("png"),
                                QStringLiteral("tiff")};
// The offered history limits; any other number shows and is stored as 1000.
constexpr int historyLimits[] = {1000, 10000};

bool isHistoryLimit(qint64 limit)
{
    // An exact match only: 5000 is not a limit.
    return std::find(std::begin(historyLimits), std::end(historyLimits), limit)
        != std::end(historyLimits);
}
} // namespace

// Collects the assignments of one edit; the outermost step runs what they call for when it
// ends.
class SettingsViewModel::ChangeStep
{
public:
    explicit ChangeStep(SettingsViewModel &model)
        : m_model(model)
    {
        // Steps nest: a setter called while another step is open only adds to its work.
        ++m_model.m_stepDepth;
    }
    ~ChangeStep()
    {
        // Only the step that brings the depth back to zero runs the collected work.
        if (--m_model.m_stepDepth == 0)
            m_model.runPendingWork();
    }
    // A copy would decrement the depth once more when destroyed and run the work too early.
    ChangeStep(const ChangeStep &) = delete;
    ChangeStep &operator=(const ChangeStep &) = delete;

private:
    SettingsViewModel &m_model;
};

SettingsViewModel::Dependencies SettingsViewModel::sharedDependencies(HotkeyManager &hotkeys)
{
    return {
        .hotkeySettings = HotkeySettingsManager::shared(),
        .hotkeys = hotkeys,
        .privacySettings = PrivacySettingsManager::shared(),
        .itemManager = ClipboardItemManager::shared(),
        .defaults = UserDefaults::standard(),
        .scheduler = Scheduler::main(),
        .openURL = &QDesktopServices::openUrl,
        .updateCheck = {},
    };
}

// m_showPinButton starts at the stored value, so loadCurrentSettings schedules no pin button write
// unless the preference changed meanwhile.
SettingsViewModel::SettingsViewModel(Dependencies dependencies)
    : m_hotkeySettings(dependencies.hotkeySettings)
    , m_hotkeys(dependencies.hotkeys)
    , m_privacySettings(dependencies.privacySettings)
    , m_itemManager(dependencies.itemManager)
    , m_defaults(dependencies.defaults)
    , m_openURL(std::move(dependencies.openURL))
    , m_updateFetcher(m_network, dependencies.scheduler, dependencies.updateCheck)
    , m_showPinButton(ClipboardSearchWindowPreferences::showsPinButton(m_defaults))
{ }

SettingsViewModel::~SettingsViewModel() = default;

template<typename T>
void SettingsViewModel::assign(T &field, const T &value, Handler handler, Area area)
{
    // An unchanged value schedules nothing, so assigning what is already shown neither saves nor
    // signals.
    if (field == value)
        return;
    field = value;
    // Both are sets: key and modifier assignments in one step still run the hot key handler once.
    m_pendingHandlers.insert(handler);
    m_changedAreas.insert(area);
}

void SettingsViewModel::runPendingWork()
{
    // Handlers and the slots of the emitted signals can add areas and handlers, so the loop runs
    // until both sets stay empty.
    while (!m_changedAreas.empty() || !m_pendingHandlers.empty()) {
        // The set is taken before emitting, so areas added by slots wait for the next round
        // instead of changing the set being walked; std::set emits them in the order of Area's
        // values.
        const std::set<Area> areas = std::exchange(m_changedAreas, {});
        for (const Area area : areas) {
            switch (area) {
            case Area::pane:
                Q_EMIT paneChanged();
                break;
            case Area::hotkey:
                Q_EMIT hotkeyChanged();
                break;
            case Area::general:
                Q_EMIT generalChanged();
                break;
            case Area::storage:
                Q_EMIT storageChanged();
                break;
            }
        }
        if (m_pendingHandlers.empty())
            continue;
        // One handler per round, the lowest Handler value first.
        const Handler handler = *m_pendingHandlers.begin();
        m_pendingHandlers.erase(m_pendingHandlers.begin());
        // What a handler assigns is a step of its own, whose handlers follow.
        ChangeStep step(*this);
        run(handler);
    }
}

void SettingsViewModel::run(Handler handler)
{
    switch (handler) {
    case Handler::hotkey:
        saveHotkeySettings();
        break;
    case Handler::pinButton:
        applyShowPinButton();
        break;
    case Handler::imageFormat:
        applyImageStorageFormat();
        break;
    case Handler::historyLimit:
        applyHistoryLimit();
        break;
    case Handler::pane:
        paneSelectionChanged();
        break;
    }
}

// Showing and loading ------------------------------------------------------------------------

void SettingsViewModel::handleAppear()
{
    // Re-reads everything the window shows each time it appears, starting with the title of the
    // selected pane.
    postPaneTitle();
    loadCurrentSettings();
    reloadIgnoredApps();
    refreshStorageStats();
}

void SettingsViewModel::loadCurrentSettings()
{
    // One step for the whole load, so each area is announced once and the scheduled handlers run
    // after every field is set.
    ChangeStep step(*this);
    const HotkeySettings settings = m_hotkeySettings.loadSettings();
    m_savedHotkey = settings;
    // A stored combination that could not be registered at start, or since.
    const auto &failure = m_hotkeys.lastFailure();
    // A failure is kept only when it concerns exactly the stored combination and no hot key is
    // registered now; a failure for another combination is dropped.
    m_hotkeyFailure = failure && failure->settings == settings && !m_hotkeys.registeredSettings()
        ? failure
        : std::nullopt;
    m_hotkeyRuleBroken = false;
    // Announced even when no field changes, as the saved combination and its problem may have.
    m_changedAreas.insert(Area::hotkey);
    assign(m_cmdEnabled, bool(settings.modifiers & CarbonModifier::command), Handler::hotkey,
           Area::hotkey);
    assign(m_shiftEnabled, bool(settings.modifiers & CarbonModifier::shift), Handler::hotkey,
           Area::hotkey);
    assign(m_optionEnabled, bool(settings.modifiers & CarbonModifier::option), Handler::hotkey,
           Area::hotkey);
    assign(m_controlEnabled, bool(settings.modifiers & CarbonModifier::control), Handler::hotkey,
           Area::hotkey);
    const QString name = HotkeySettingsManager::keyName(settings.keyCode);
    // A loaded combination that differs from the fields, is offered and has no failure goes on to
    // saveHotkeySettings after the load, which registers and saves it.
    assign(m_selectedKey, name, Handler::hotkey, Area::hotkey);
    // A stored key the settings do not offer is shown as it is and stays stored: loading
    // must not turn it into another combination. One that could not be registered is not
    // tried again, and stays stored until the user chooses another.
    if (!HotkeySettingsManager::availableKeys().contains(name) || m_hotkeyFailure)
        m_pendingHandlers.erase(Handler::hotkey);

    const QString format = m_defaults.stringValue(imageStorageFormatKey).value_or(QString());
    // A missing or unknown format shows as "jpeg"; when that changes the field,
    // applyImageStorageFormat writes it back.
    assign(m_imageStorageFormat, imageFormats.contains(format) ? format : QStringLiteral("jpeg"),
           Handler::imageFormat, Area::storage);
    const qint64 limit = m_defaults.integerValue(historyLimitKey).value_or(0);
    // A missing limit reads as 0, which is not a limit, so it shows as 1000; a stored 5000 also
    // becomes 1000, and when that changes the field applyHistoryLimit stores 1000 and asks the
    // item manager to enforce the limits.
    assign(m_historyLimitSelection, isHistoryLimit(limit) ? int(limit) : 1000,
           Handler::historyLimit, Area::storage);
    assign(m_showPinButton, ClipboardSearchWindowPreferences::showsPinButton(m_defaults),
           Handler::pinButton, Area::general);
}

// Panes --------------------------------------------------------------------------------------

void SettingsViewModel::selectPane(SettingsPane pane, bool recordHistory)
{
    ChangeStep step(*this);
    // Choosing the selected pane again schedules no handler.
    assign(m_selectedPane, pane, Handler::pane, Area::pane);
    // Without history, Back and Forward keep their entries, and the selection may differ from the
    // entry at the index.
    if (!recordHistory)
        return;
    // Selecting after going back drops the entries ahead: history [general, storage, privacy] at
    // index 0 becomes [general] before the new pane is added. An empty history gives -1 here and
    // is left alone.
    if (m_paneHistoryIndex < m_paneHistory.size() - 1) {
        m_paneHistory.resize(m_paneHistoryIndex + 1);
        m_changedAreas.insert(Area::pane);
    }
    // The same pane twice in a row is recorded once.
    if (!m_paneHistory.isEmpty() && m_paneHistory.constLast() == pane)
        return;
    m_paneHistory.append(pane);
    m_paneHistoryIndex = int(m_paneHistory.size()) - 1;
    m_changedAreas.insert(Area::pane);
}

void SettingsViewModel::goBack()
{
    if (!canGoBack())
        return;
    ChangeStep step(*this);
    // Area::pane is marked even when the pane stays the same, because canGoBack and canGoForward
    // change with the index.
    --m_paneHistoryIndex;
    m_changedAreas.insert(Area::pane);
    assign(m_selectedPane, m_paneHistory.at(m_paneHistoryIndex), Handler::pane, Area::pane);
}

void SettingsViewModel::goForward()
{
    if (!canGoForward())
        return;
    ChangeStep step(*this);
    ++m_paneHistoryIndex;
    m_changedAreas.insert(Area::pane);
    assign(m_selectedPane, m_paneHistory.at(m_paneHistoryIndex), Handler::pane, Area::pane);
}

void SettingsViewModel::paneSelectionChanged()
{
    // Storage figures are read afresh each time the storage pane is entered.
    if (m_selectedPane == SettingsPane::storage)
        refreshStorageStats();
    postPaneTitle();
}

void SettingsViewModel::postPaneTitle() const
{
    NotificationCenter::defaultCenter().post(settingsPaneTitleChangedNotification,
                                             settingsPaneTitle(m_selectedPane));
}

// Hot key ------------------------------------------------------------------------------------

void SettingsViewModel::setSelectedKey(const QString &key)
{
    ChangeStep step(*this);
    // Each single edit makes a save attempt for the whole combination; a refused one puts the
    // saved combination back.
    assign(m_selectedKey, key, Handler::hotkey, Area::hotkey);
}

void SettingsViewModel::setCmdEnabled(bool enabled)
{
    ChangeStep step(*this);
    assign(m_cmdEnabled, enabled, Handler::hotkey, Area::hotkey);
}

void SettingsViewModel::setShiftEnabled(bool enabled)
{
    ChangeStep step(*this);
    assign(m_shiftEnabled, enabled, Handler::hotkey, Area::hotkey);
}

void SettingsViewModel::setOptionEnabled(bool enabled)
{
    ChangeStep step(*this);
    assign(m_optionEnabled, enabled, Handler::hotkey, Area::hotkey);
}

void SettingsViewModel::setControlEnabled(bool enabled)
{
    ChangeStep step(*this);
    assign(m_controlEnabled, enabled, Handler::hotkey, Area::hotkey);
}

quint32 SettingsViewModel::selectedModifiers() const
{
    // The Carbon bits of the ticked boxes, OR'd: Command and Shift give command | shift.
    quint32 modifiers = 0;
    if (m_cmdEnabled)
        modifiers |= CarbonModifier::command;
    if (m_shiftEnabled)
        modifiers |= CarbonModifier::shift;
    if (m_optionEnabled)
        modifiers |= CarbonModifier::option;
    if (m_controlEnabled)
        modifiers |= CarbonModifier::control;
    return modifiers;
}

QString SettingsViewModel::currentHotkeyText() const
{
    return HotkeySettings::userDisplayString(selectedModifiers(), m_selectedKey);
}

void SettingsViewModel::handleRecordedKey(const QString &name, bool command, bool shift,
                                          bool option, bool control)
{
    // A name outside the offered keys is ignored, with no change and no signal.
    if (!HotkeySettingsManager::availableKeys().contains(name))
        return;
    ChangeStep step(*this);
    assign(m_selectedKey, name, Handler::hotkey, Area::hotkey);
    assign(m_cmdEnabled, command, Handler::hotkey, Area::hotkey);
    assign(m_shiftEnabled, shift, Handler::hotkey, Area::hotkey);
    assign(m_optionEnabled, option, Handler::hotkey, Area::hotkey);
    assign(m_controlEnabled, control, Handler::hotkey, Area::hotkey);
    // A recorded combination is saved and announced even when it is the current one.
    m_pendingHandlers.insert(Handler::hotkey);
}

std::optional<QString> SettingsViewModel::keyNameOfKey(quint32 nativeKeyCode) const
{
    // Goes from native code to key code to name; a key with no code, or whose name is not offered,
    // gives nullopt.
    const auto code = m_hotkeys.keyCodeOfKey(nativeKeyCode);
    if (!code)
        return std::nullopt;
    const QString name = HotkeySettingsManager::keyName(*code);
    if (!HotkeySettingsManager::availableKeys().contains(name))
        return std::nullopt;
    return name;
}

void SettingsViewModel::saveHotkeySettings()
{
    const auto keyCode = HotkeySettingsManager::keyCode(m_selectedKey);
    // A key name with no key code is logged, and the fields stay as they are with no problem
    // shown.
    if (!keyCode) {
        logLine(QStringLiteral("Invalid key: ") + logValue(m_selectedKey));
        return;
    }
    const HotkeySettings settings {*keyCode, selectedModifiers()};
    // A combination that cannot be global is refused with no failure, which marks the rule as
    // broken.
    if (!settings.canBeGlobal()) {
        refuseHotkey(std::nullopt);
        return;
    }
    // Registered before it is saved and announced: a combination the desktop or another
    // application holds leaves the user the hot key they had.
    if (m_hotkeys.registerHotkey(settings) != GlobalHotkey::noError) {
        refuseHotkey(m_hotkeys.lastFailure());
        return;
    }
    // Reached only after registration succeeds: the combination becomes the saved one and any
    // shown problem is cleared.
    m_savedHotkey = settings;
    m_hotkeyFailure.reset();
    m_hotkeyRuleBroken = false;
    // The fields already hold this combination, so the area is marked by hand for the cleared
    // problem to be announced.
    m_changedAreas.insert(Area::hotkey);
    m_hotkeySettings.saveSettings(settings);
    NotificationCenter::defaultCenter().post(
        HotkeySettingsManager::hotkeySettingsChangedNotification, QVariant::fromValue(settings));
}

void SettingsViewModel::refuseHotkey(const std::optional<HotkeyRegistrationFailure> &failure)
{
    // No failure means the combination broke the rule for global hot keys; a failure means
    // registration was refused.
    m_hotkeyFailure = failure;
    m_hotkeyRuleBroken = !failure;
    showHotkey(m_savedHotkey);
}

std::optional<QString> SettingsViewModel::hotkeyProblem() const
{
    if (m_hotkeyRuleBroken)
        return HotkeySettings::globalRuleText();
    if (m_hotkeyFailure)
        return m_hotkeyFailure->message();
    return std::nullopt;
}

void SettingsViewModel::showHotkey(const HotkeySettings &settings)
{
    // Written directly, not through assign, so the revert schedules no handler and is neither
    // saved nor registered again.
    m_cmdEnabled = settings.modifiers & CarbonModifier::command;
    m_shiftEnabled = settings.modifiers & CarbonModifier::shift;
    m_optionEnabled = settings.modifiers & CarbonModifier::option;
    m_controlEnabled = settings.modifiers & CarbonModifier::control;
    m_selectedKey = HotkeySettingsManager::keyName(settings.keyCode);
    m_changedAreas.insert(Area::hotkey);
}

// General ------------------------------------------------------------------------------------

void SettingsViewModel::setShowPinButton(bool show)
{
    ChangeStep step(*this);
    assign(m_showPinButton, show, Handler::pinButton, Area::general);
}

void SettingsViewModel::applyShowPinButton()
{
    ClipboardSearchWindowPreferences::setShowsPinButton(m_showPinButton, m_defaults);
}

// Storage ------------------------------------------------------------------------------------

void SettingsViewModel::setImageStorageFormat(const QString &format)
{
    ChangeStep step(*this);
    assign(m_imageStorageFormat, format, Handler::imageFormat, Area::storage);
}

void SettingsViewModel::applyImageStorageFormat()
{
    // An unknown format is replaced by "jpeg" through assign, which schedules this handler again;
    // the second run stores "jpeg".
    if (imageFormats.contains(m_imageStorageFormat))
        m_defaults.setString(imageStorageFormatKey, m_imageStorageFormat);
    else
        assign(m_imageStorageFormat, QStringLiteral("jpeg"), Handler::imageFormat, Area::storage);
}

void SettingsViewModel::setHistoryLimitSelection(int limit)
{
    ChangeStep step(*this);
    assign(m_historyLimitSelection, limit, Handler::historyLimit, Area::storage);
}

int SettingsViewModel::displayedHistoryLimit() const
{
    return isHistoryLimit(m_historyLimitSelection) ? m_historyLimitSelection : 1000;
}

void SettingsViewModel::applyHistoryLimit()
{
    if (!isHistoryLimit(m_historyLimitSelection)) {
        // As with the format, the next run of this handler stores 1000.
        assign(m_historyLimitSelection, 1000, Handler::historyLimit, Area::storage);
        return;
    }
    m_defaults.setInteger(historyLimitKey, m_historyLimitSelection);
    // The figures are refreshed once the item manager reports back, unless the model is gone by
    // then.
    m_itemManager.enforceCurrentLimits([self = QPointer(this)] {
        if (self)
            self->refreshStorageStats();
    });
}

void SettingsViewModel::refreshStorageStats()
{
    const QList<ClipboardItem> items = m_itemManager.items();
    // Every item that is not a favourite counts as regular; favourites are the rest.
    const auto regular = std::count_if(items.cbegin(), items.cend(),
                                       [](const ClipboardItem &item) { return !item.isFavorite; });
    m_regularHistoryCount = int(regular);
    m_favoriteHistoryCount = int(items.size() - regular);
    m_totalDiskUsage = m_itemManager.storageUsageBytes();
    // Emitted directly, outside any step: the figures have no handler to schedule.
    Q_EMIT storageChanged();
}

void SettingsViewModel::clearHistoryConfirmed()
{
    // On success an earlier failure is cleared; either way the figures are read again.
    m_itemManager.clearHistory(true, [self = QPointer(this)](const Expected<void> &cleared) {
        if (!self)
            return;
        self->m_clearHistoryFailure.reset();
        if (!cleared)
            self->m_clearHistoryFailure = cleared.error().description;
        self->refreshStorageStats();
    });
}

bool SettingsViewModel::isHistoryReadOnly() const
{
    return m_itemManager.isReadOnly();
}

// Privacy ------------------------------------------------------------------------------------

void SettingsViewModel::setSelectedIgnoredAppIDs(const QSet<QString> &ids)
{
    // Signals only when the selection really changes.
    if (ids == m_selectedIgnoredAppIDs)
        return;
    m_selectedIgnoredAppIDs = ids;
    Q_EMIT ignoredAppsChanged();
}

QList<IgnoredApp> SettingsViewModel::ignoredApps() const
{
    return PrivacySettingsManager::sortedByName(
        PrivacySettingsManager::localizedDefaultNames(m_ignoredApps));
}

void SettingsViewModel::reloadIgnoredApps()
{
    m_ignoredApps = m_privacySettings.loadIgnoredApps();
    // With nothing selected, the first application in the shown order is selected; otherwise the
    // selection keeps only the identifiers still listed.
    if (m_selectedIgnoredAppIDs.isEmpty() && !m_ignoredApps.isEmpty()) {
        m_selectedIgnoredAppIDs = {ignoredApps().constFirst().bundleIdentifier};
    } else {
        QSet<QString> listed;
        for (const IgnoredApp &app : std::as_const(m_ignoredApps))
            listed.insert(app.bundleIdentifier);
        m_selectedIgnoredAppIDs.intersect(listed);
    }
    Q_EMIT ignoredAppsChanged();
}

void SettingsViewModel::addIgnoredApp(const IgnoredApp &app)
{
    // Adding an identifier that is already listed stores nothing, but still selects it and
    // signals.
    const bool listed
        = std::any_of(m_ignoredApps.cbegin(), m_ignoredApps.cend(), [&app](const IgnoredApp &a) {
              return a.bundleIdentifier == app.bundleIdentifier;
          });
    m_selectedIgnoredAppIDs = {app.bundleIdentifier};
    if (!listed) {
        // Last, so that the list shows it after any application of the same name.
        m_ignoredApps.append(app);
        m_privacySettings.saveIgnoredApps(m_ignoredApps);
    }
    Q_EMIT ignoredAppsChanged();
}

void SettingsViewModel::removeSelectedIgnoredApps()
{
    if (m_selectedIgnoredAppIDs.isEmpty())
        return;
    // Every selected application goes, and then nothing is selected.
    m_ignoredApps.removeIf([this](const IgnoredApp &app) {
        return m_selectedIgnoredAppIDs.contains(app.bundleIdentifier);
    });
    m_selectedIgnoredAppIDs.clear();
    m_privacySettings.saveIgnoredApps(m_ignoredApps);
    Q_EMIT ignoredAppsChanged();
}

// Update check -------------------------------------------------------------------------------

void SettingsViewModel::checkForUpdates()
{
    // One check at a time: a press while checking does nothing.
    if (m_isCheckingForUpdates)
        return;
    // The message is kept as a function and built when read, so it follows a language change while
    // it is shown.
    setUpdateCheckState(
        UpdateCheckStatusLevel::neutral,
        [] {
            return localized(QStringLiteral("settings.about.update.checking"),
                             QStringLiteral(u"正在检查更新..."));
        },
        true);
    const QString currentVersion = currentAppVersion();
    // shared_from_this needs the model to be owned by a std::shared_ptr; the captured pointer
    // keeps it alive until the fetch reports. The version is taken at the start, so the result is
    // compared with the version that asked.
    m_updateFetcher.fetch(
        makerLinks().updateServerURL(),
        [self = shared_from_this(), currentVersion](const UpdateManifestFetcher::Result &result) {
            self->finishUpdateCheck(result, currentVersion);
        });
}

void SettingsViewModel::finishUpdateCheck(const UpdateManifestFetcher::Result &result,
                                          const QString &currentVersion)
{
    if (const auto *failure = std::get_if<UpdateCheckFailure>(&result)) {
        presentUpdateCheckError(*failure);
        return;
    }
    const auto &manifest = std::get<UpdateManifest>(result);
    // The version is trimmed; an empty or overlong one, such as a version of only spaces, counts
    // as an invalid manifest.
    const QString latest = manifest.version.trimmed();
    if (latest.isEmpty() || latest.size() > UpdateManifest::maximumVersionLength) {
        presentUpdateCheckError({UpdateCheckFailure::Kind::invalidManifest});
        return;
    }
    presentUpdateCheckResult(isVersionNewerThan(latest, currentVersion), manifest, latest,
                             currentVersion);
}

void SettingsViewModel::presentUpdateCheckResult(bool isNewer, const UpdateManifest &manifest,
                                                 const QString &latestVersion,
                                                 const QString &currentVersion)
{
    if (isNewer) {
        // The download page is opened for the user, and the status says so.
        openLink(downloadPageURL(manifest));
        setUpdateCheckState(
            UpdateCheckStatusLevel::success,
            [latestVersion] {
                return localized(QStringLiteral("settings.about.update.available_prefix"),
                                 QStringLiteral(u"发现新版本"))
                    + u' ' + latestVersion + QStringLiteral(u"，")
                    + localized(QStringLiteral("settings.about.update.available_suffix"),
                                QStringLiteral(u"已为你打开下载页面。"));
            },
            false);
    } else {
        setUpdateCheckState(
            UpdateCheckStatusLevel::success,
            [currentVersion] {
                return localized(QStringLiteral("settings.about.update.latest_prefix"),
                                 QStringLiteral(u"当前已是最新版本"))
                    + QStringLiteral(u"（") + currentVersion + QStringLiteral(u"）");
            },
            false);
    }
}

void SettingsViewModel::presentUpdateCheckError(const UpdateCheckFailure &failure)
{
    setUpdateCheckState(
        UpdateCheckStatusLevel::error, [failure] { return updateCheckErrorMessage(failure); },
        false);
}

std::optional<QString> SettingsViewModel::updateCheckMessage() const
{
    if (!m_updateCheckMessage)
        return std::nullopt;
    // Built afresh at each read from the stored function.
    return m_updateCheckMessage();
}

void SettingsViewModel::setUpdateCheckState(UpdateCheckStatusLevel level,
                                            std::function<QString()> message, bool checking)
{
    m_updateCheckStatusLevel = level;
    m_updateCheckMessage = std::move(message);
    m_isCheckingForUpdates = checking;
    Q_EMIT updateCheckChanged();
}

QUrl SettingsViewModel::downloadPageURL(const UpdateManifest &manifest) const
{
    if (manifest.downloadURL) {
        // The manifest's address is used only when it is strictly valid, http or https, and has a
        // host; anything else, an ftp address for one, gives the site's download section.
        const QUrl url(manifest.downloadURL->trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()
            && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            return url;
    }
    return QUrl(makerLinks().fallbackDownloadURL());
}

bool SettingsViewModel::openLink(const QUrl &url)
{
    // A web address needs a host and a mail address needs the part after "mailto:"; anything else
    // is logged and not opened.
    const bool isWebAddress
        = (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
    const bool isMailAddress = url.scheme() == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(isWebAddress || isMailAddress)) {
        logLine(
            QStringLiteral("Not opening %1: not a web or mail address").arg(url.toDisplayString()));
        return false;
    }
    // The opener, QDesktopServices::openUrl by default, reports whether it succeeded.
    if (m_openURL(url))
        return true;
    logLine(QStringLiteral("Cannot open ") + logValue(url.toDisplayString()));
    return false;
}
