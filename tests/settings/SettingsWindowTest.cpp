// The settings window and its panes, offscreen, over the fixture's view model.
#include "settings/SettingsWindow.h"

#include "SettingsFixture.h"
#include "app/LaunchAtLogin.h"
#include "l10n/LanguageManager.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "settings/HotkeyRecorder.h"
#include "settings/panes/ApplicationChooser.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/PickerComboBox.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/panes/ShortcutsPane.h"
#include "settings/panes/StoragePane.h"
#include "support/ScopedEnvironment.h"
#include "window/ClipboardSearchWindowPreferences.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {
class SettingsWindowTest : public SettingsFixture
{
protected:
    SettingsWindowTest() { QDir().mkpath(applicationsFolder()); }

    // Opens a window over a new view model; closing it counts in closes.
    void open()
    {
        model = makeModel();
        window = std::make_unique<SettingsWindow>([this] { ++closes; }, model,
                                                  SettingsView::Services {LaunchAtLogin::shared(),
                                                                          LanguageManager::shared(),
                                                                          applications});
        window->showAndActivate();
    }
    SettingsView &view() const { return window->view(); }

    QString applicationsFolder() const
    {
        return m_dataDirs.filePath(QStringLiteral("applications"));
    }
    void writeDesktopFile(const QString &relativePath, const QByteArray &contents) const
    {
        const QString path = applicationsFolder() + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir m_dataDirs;
    // Only the test's own applications are installed.
    ScopedEnvironment m_dataDirsVariable {"XDG_DATA_DIRS", QFile::encodeName(m_dataDirs.path())};
    ScopedEnvironment m_dataHomeVariable {"XDG_DATA_HOME",
                                          QFile::encodeName(dir.filePath(QStringLiteral("none")))};
    DesktopEntryIndex applications;
    std::shared_ptr<SettingsViewModel> model;
    std::unique_ptr<SettingsWindow> window;
    int closes = 0;
};

TEST_F(SettingsWindowTest, TheTitleFollowsThePaneAndTheLanguage)
{
    model = makeModel();
    window = std::make_unique<SettingsWindow>([this] { ++closes; }, model,
                                              SettingsView::sharedServices());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window->showAndActivate();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));

    view().sidebar()->setCurrentRow(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Storage"));
    EXPECT_EQ(view().currentPane(), view().storagePane());
    EXPECT_TRUE(view().backButton()->isEnabled());
    EXPECT_FALSE(view().forwardButton()->isEnabled());

    NotificationCenter::defaultCenter().post(LanguageManager::languageChangedNotification);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    // Only a string names a pane.
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification, 7);
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    view().backButton()->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(view().currentPane(), view().generalPane());

    window->close();
    EXPECT_EQ(closes, 1);
    window.reset();
    // Nothing is left listening.
    NotificationCenter::defaultCenter().post(LanguageManager::languageChangedNotification);
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification, QStringLiteral("About"));
}

TEST_F(SettingsWindowTest, GeneralControlsWriteTheirSettingsAndTheLanguageRetitlesEveryPane)
{
    open();
    GeneralPane *general = view().generalPane();
    int pinNotifications = 0;
    const ScopedObserver pinObserver(
        ClipboardSearchWindowPreferences::pinButtonVisibilityChangedNotification,
        [&](const Notification &) { ++pinNotifications; });
    ASSERT_TRUE(general->showPinButtonSwitch()->isChecked());
    general->showPinButtonSwitch()->click();
    EXPECT_EQ(defaults.boolValue(ClipboardSearchWindowPreferences::showsPinButtonKey), false);
    general->showPinButtonSwitch()->click();
    EXPECT_EQ(defaults.boolValue(ClipboardSearchWindowPreferences::showsPinButtonKey), true);
    EXPECT_EQ(pinNotifications, 2);

    general->launchAtLoginSwitch()->click();
    EXPECT_TRUE(LaunchAtLogin::shared().isEnabled());
    general->launchAtLoginSwitch()->click();
    EXPECT_FALSE(LaunchAtLogin::shared().isEnabled());

    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    language.setLanguage(AppLanguage::english);
    PickerComboBox *picker = general->languagePicker();
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    EXPECT_EQ(language.currentLanguage(), AppLanguage::chinese);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(u"设置"));
    EXPECT_EQ(view().sidebar()->item(1)->text(), QStringLiteral(u"存储"));
    EXPECT_EQ(view().storagePane()->clearButton()->text(), QStringLiteral(u"清除"));
    EXPECT_EQ(general->showPinButtonSwitch()->text(), QStringLiteral(u"显示置顶按钮"));
}

TEST_F(SettingsWindowTest, ClearHistoryKeepsTheFavouritesAndRefreshesTheFigures)
{
    itemManager().addItem(textItem(QStringLiteral("one")));
    itemManager().addItem(textItem(QStringLiteral("kept"), true));
    itemManager().addItem(textItem(QStringLiteral("two")));
    settle();
    open();
    view().sidebar()->setCurrentRow(1);
    StoragePane *storage = view().storagePane();
    EXPECT_EQ(storage->currentUsageLabel()->text(), QStringLiteral("Regular History 2/1000 items"));

    // Cancel leaves everything as it is.
    const auto button = [](QMessageBox *alert, const QString &title) {
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == title)
                return button;
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    QMessageBox *alert = storage->confirmClearHistory();
    button(alert, QStringLiteral("Cancel"))->click();
    settle();
    EXPECT_EQ(itemManager().items().size(), 3);

    alert = storage->confirmClearHistory();
    EXPECT_EQ(alert->text(), QStringLiteral("This action cannot be undone."));
    button(alert, QStringLiteral("Clear"))->click();
    settle();
    ASSERT_TRUE(waitUntil([&] { return model->regularHistoryCount() == 0; }));
    const QList<ClipboardItem> left = itemManager().items();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.constFirst().stringValue, QStringLiteral("kept"));
    EXPECT_EQ(storage->currentUsageLabel()->text(), QStringLiteral("Regular History 0/1000 items"));
    EXPECT_EQ(model->favoriteHistoryCount(), 1);
}

TEST_F(SettingsWindowTest, ALowerCapacityTrimsTheHistoryButAStrayWheelChangesNothing)
{
    defaults.setInteger(SettingsViewModel::historyLimitKey, 10000);
    for (int i = 0; i < 1003; ++i)
        itemManager().addItem(textItem(QStringLiteral("entry %1").arg(i)));
    settle();
    open();
    settle();
    view().sidebar()->setCurrentRow(1);
    PickerComboBox *picker = view().storagePane()->historyLimitPicker();
    ASSERT_EQ(picker->currentData(), 10000);
    EXPECT_EQ(model->regularHistoryCount(), 1003);

    // A wheel turn over the picker while it has no focus.
    QWheelEvent wheel(QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(picker, &wheel);
    EXPECT_EQ(picker->currentData(), 10000);
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 10000);

    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    settle();
    ASSERT_TRUE(waitUntil([&] { return model->regularHistoryCount() == 1000; }));
    EXPECT_EQ(itemManager().items().size(), 1000);
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 1000);
    EXPECT_EQ(view().storagePane()->currentUsageLabel()->text(),
              QStringLiteral("Regular History 1000/1000 items"));
}

TEST_F(SettingsWindowTest, TheRecorderTakesOneKeyPressAndLetsNothingElseSeeIt)
{
    storeHotkey(49, CarbonModifier::option);
    open();
    view().sidebar()->setCurrentRow(3);
    ShortcutsPane *shortcuts = view().shortcutsPane();
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral(u"⌥Space"));
    EXPECT_TRUE(shortcuts->optionSwitch()->isChecked());
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("Space"));

    // A shortcut of the window that must not fire while recording.
    auto *action = new QAction(window.get());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    window->addAction(action);
    int fired = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    QList<bool> recordingStates;
    const ScopedObserver recordingObserver(
        HotkeyRecorder::recordingChangedNotification,
        [&](const Notification &n) { recordingStates.append(n.object.toBool()); });

    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Case cases[] = {
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, QStringLiteral(u"⌥Space")},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
         QStringLiteral(u"⇧⌃K")},
        {"Shift+1 is no key name", Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral(u"⇧⌃K")},
        {"Space is dropped", Qt::Key_Space, Qt::NoModifier, QStringLiteral(u"⇧⌃K")},
        {"Super+Alt+J", Qt::Key_J, Qt::MetaModifier | Qt::AltModifier, QStringLiteral(u"⌘⌥J")},
        {"a bare letter", Qt::Key_Q, Qt::NoModifier, QStringLiteral("Q")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shortcuts->recordButton()->click();
        ASSERT_TRUE(shortcuts->recorder().isRecording());
        EXPECT_EQ(shortcuts->recordButton()->text(), QStringLiteral("Recording..."));
        // Modifier keys alone keep the recording going; QTest presses them before the key.
        QTest::keyClick(shortcuts->keyPicker(), c.key, c.modifiers);
        EXPECT_FALSE(shortcuts->recorder().isRecording());
        EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), c.text);
    }
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(recordingStates.size(), 12);
    EXPECT_EQ(hotkeySettings.loadSettings(), (HotkeySettings {12, 0}));
    EXPECT_EQ(postedHotkeys.constLast(), (HotkeySettings {12, 0}));
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("Q"));
    EXPECT_FALSE(shortcuts->commandSwitch()->isChecked());

    // Record clicked twice: nothing changes; closing the window ends a recording.
    shortcuts->recordButton()->click();
    shortcuts->recordButton()->click();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    shortcuts->recordButton()->click();
    window->close();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    EXPECT_EQ(recordingStates.constLast(), false);

    // With the recorder idle the window's shortcut works again.
    QTest::keyClick(view().sidebar(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
}

TEST_F(SettingsWindowTest, TheSwitchesAndTheKeyPickerSaveTheHotKey)
{
    storeHotkey(9, CarbonModifier::command | CarbonModifier::shift);
    open();
    ShortcutsPane *shortcuts = view().shortcutsPane();
    shortcuts->optionSwitch()->click();
    EXPECT_EQ(hotkeySettings.loadSettings(),
              (HotkeySettings {
                  9, CarbonModifier::command | CarbonModifier::shift | CarbonModifier::option}));
    PickerComboBox *picker = shortcuts->keyPicker();
    const int space = picker->findData(QStringLiteral("Space"));
    picker->setCurrentIndex(space);
    Q_EMIT picker->activated(space);
    EXPECT_EQ(hotkeySettings.loadSettings().keyCode, 49u);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral(u"⌘⇧⌥Space"));
}

TEST_F(SettingsWindowTest, ApplicationsAreChosenFromTheInstalledDesktopEntries)
{
    writeDesktopFile(QStringLiteral("org.example.Editor.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Editor\nName[zh_CN]=编辑器\n"
                     "Exec=rm -rf /\nIcon=/nonexistent/icon.png\n");
    writeDesktopFile(QStringLiteral("kde/org.example.Vault.desktop"),
                     "[Desktop Entry]\nType=Application\nName=<b>Vault</b> & Keys\nIcon=vault\n");
    writeDesktopFile(QStringLiteral("org.example.Link.desktop"),
                     "[Desktop Entry]\nType=Link\nName=Web Link\nURL=https://example.org\n");
    writeDesktopFile(QStringLiteral("org.example.Hidden.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
    open();
    view().sidebar()->setCurrentRow(2);
    PrivacyPane *privacy = view().privacyPane();
    // The built-in list, first one selected.
    ASSERT_EQ(privacy->ignoredAppList()->count(), 2);
    EXPECT_TRUE(privacy->ignoredAppList()->item(0)->isSelected());

    ApplicationChooser *chooser = privacy->chooseIgnoredApp();
    QListWidget *list = chooser->applicationList();
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("<b>Vault</b> & Keys"), QStringLiteral("Editor")}));

    chooser->filterField()->setText(QStringLiteral("vau"));
    EXPECT_TRUE(list->item(1)->isHidden());
    EXPECT_FALSE(list->item(0)->isHidden());
    list->item(0)->setSelected(true);
    chooser->accept();
    const IgnoredApp vault {
        QStringLiteral("<b>Vault</b> & Keys"), QStringLiteral("kde-org.example.Vault"),
        applicationsFolder() + QStringLiteral("/kde/org.example.Vault.desktop")};
    EXPECT_TRUE(privacySettings.loadIgnoredApps().contains(vault));
    EXPECT_EQ(model->selectedIgnoredAppIDs(), QSet {vault.bundleIdentifier});
    ASSERT_EQ(privacy->ignoredAppList()->count(), 3);
    EXPECT_EQ(privacy->ignoredAppList()->item(0)->text(),
              QStringLiteral("<b>Vault</b> & Keys\nkde-org.example.Vault"));

    // The localised name.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    language.setLanguage(AppLanguage::chinese);
    chooser = privacy->chooseIgnoredApp();
    ASSERT_EQ(chooser->applicationList()->count(), 2);
    chooser->applicationList()->item(1)->setSelected(true);
    chooser->accept();
    EXPECT_TRUE(privacySettings.loadIgnoredApps().contains(
        IgnoredApp {QStringLiteral(u"编辑器"), QStringLiteral("org.example.Editor"),
                    applicationsFolder() + QStringLiteral("/org.example.Editor.desktop")}));

    // A chooser closed without a choice adds nothing.
    chooser = privacy->chooseIgnoredApp();
    chooser->reject();
    EXPECT_EQ(privacySettings.loadIgnoredApps().size(), 4);

    // Remove takes the selected rows.
    privacy->ignoredAppList()->clearSelection();
    for (int row = 0; row < privacy->ignoredAppList()->count(); ++row)
        privacy->ignoredAppList()->item(row)->setSelected(true);
    EXPECT_TRUE(privacy->removeButton()->isEnabled());
    privacy->removeButton()->click();
    EXPECT_TRUE(privacySettings.loadIgnoredApps().isEmpty());
    EXPECT_FALSE(privacy->removeButton()->isEnabled());
    EXPECT_TRUE(privacy->ignoredAppList()->isHidden());
    EXPECT_FALSE(privacy->emptyLabel()->isHidden());
}
} // namespace
