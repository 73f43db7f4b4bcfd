#pragma once

#include "capture/PrivacySettingsManager.h"
#include "hotkey/HotkeyManager.h"
#include "hotkey/HotkeySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "model/store/ClipboardHistoryStore.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "settings/SettingsViewModel.h"
#include "support/FakeGlobalHotkey.h"
#include "support/FakeHistoryStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <memory>

// A view model over a fresh preference file, the real history owner on a temporary folder (over
// a store in memory), a hot key on a keyboard of the test's own and a browser that only records
// what it is asked to open.
class SettingsFixture : public ::testing::Test
{
protected:
    SettingsFixture()
    {
        m_hotkeyObserver
            = ScopedObserver(HotkeySettingsManager::hotkeySettingsChangedNotification,
                             [this](const Notification &n) {
                                 postedHotkeys.append(n.object.value<HotkeySettings>());
                             });
        m_paneTitleObserver = ScopedObserver(
            SettingsViewModel::settingsPaneTitleChangedNotification,
            [this](const Notification &n) { paneTitles.append(n.object.toString()); });
    }

    ClipboardItemManager &itemManager()
    {
        if (!m_itemManager)
            m_itemManager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
                dir.filePath(QStringLiteral("data")),
                [this](const QString &) {
                    auto fake = std::make_unique<FakeHistoryStore>();
                    store = fake.get();
                    return ClipboardItemManager::OpenedStore {std::move(fake), true};
                },
                defaults, Clock::system()});
        return *m_itemManager;
    }

    SettingsViewModel::Dependencies dependencies()
    {
        return {
            .hotkeySettings = hotkeySettings,
            .hotkeys = hotkeys,
            .privacySettings = privacySettings,
            .itemManager = itemManager(),
            .defaults = defaults,
            .scheduler = scheduler,
            .openURL =
                [this](const QUrl &url) {
                    openedURLs.append(url);
                    return browserOpens;
                },
            .updateCheck = {.allowsPlainHttpOnLoopback = true},
        };
    }

    std::shared_ptr<SettingsViewModel> makeModel()
    {
        return std::make_shared<SettingsViewModel>(dependencies());
    }

    // Waits for the history owner's queued work and its completions.
    void settle()
    {
        ASSERT_TRUE(itemManager().waitForPendingWork(std::chrono::seconds(20)));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static ClipboardItem textItem(const QString &text, bool favorite = false)
    {
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        fields.timestamp = QDateTime::currentDateTimeUtc();
        fields.stringValue = text;
        ClipboardItem item(std::move(fields));
        item.isFavorite = favorite;
        return item;
    }

    void storeHotkey(quint32 keyCode, quint32 modifiers)
    {
        hotkeySettings.saveSettings({keyCode, modifiers});
    }
    // What the application does at launch.
    void registerStoredHotkey() { hotkeys.registerHotkey(hotkeySettings.loadSettings()); }
    std::optional<QString> storedHotkey() const
    {
        return defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey);
    }

    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("larkspool.conf"))};
    HotkeySettingsManager hotkeySettings {defaults};
    std::unique_ptr<FakeGlobalHotkey> m_ownedGlobalHotkey = std::make_unique<FakeGlobalHotkey>();
    FakeGlobalHotkey &globalHotkey = *m_ownedGlobalHotkey;
    // As the application has it: the stored combination is registered when the test starts it
    // with registerStoredHotkey().
    HotkeyManager hotkeys {[] {}, std::move(m_ownedGlobalHotkey)};
    PrivacySettingsManager privacySettings {defaults};
    ManualScheduler scheduler;
    QList<QUrl> openedURLs;
    bool browserOpens = true;
    QList<HotkeySettings> postedHotkeys;
    QStringList paneTitles;
    // The history owner's store, once itemManager() made it.
    FakeHistoryStore *store = nullptr;

private:
    std::unique_ptr<ClipboardItemManager> m_itemManager;
    ScopedObserver m_hotkeyObserver;
    ScopedObserver m_paneTitleObserver;
};
