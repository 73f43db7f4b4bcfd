// The settings window and its panes, offscreen, over the fixture's view model.
#include "settings/SettingsWindow.h"

#include "SettingsFixture.h"
#include "app/LaunchAtLogin.h"
#include "l10n/LanguageManager.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "settings/HotkeyRecorder.h"
#include "settings/MakerLinks.h"
#include "settings/panes/AboutPane.h"
#include "settings/panes/ApplicationChooser.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/PickerComboBox.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/panes/ShortcutsPane.h"
#include "settings/panes/StoragePane.h"
#include "support/LaidOutText.h"
#include "support/ScopedEnvironment.h"
#include "window/ClipboardSearchWindowPreferences.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

namespace {
// Adds a real settings window over a new view model, with a desktop entry index that reads only
// the test's own data folder.
class SettingsWindowTest : public SettingsFixture
{
protected:
    // The applications folder exists from the start, also in tests that write no desktop file.
    SettingsWindowTest() { QDir().mkpath(applicationsFolder()); }

    // Opens a window over a new view model; closing it counts in closes.
    void open()
    {
        // Each call makes a new model, so history, recorder or check state from an earlier window
        // does not carry over.
        model = makeModel();
        window = std::make_unique<SettingsWindow>([this] { ++closes; }, model,
                                                  SettingsView::Services {LaunchAtLogin::shared(),
                                                                          LanguageManager::shared(),
                                                                          applications});
        window->showAndActivate();
        // Keys and the focus go to the active window only.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    SettingsView &view() const { return window->view(); }

    QString applicationsFolder() const
    {
        return m_dataDirs.filePath(QStringLiteral("applications"));
    }
    void writeDesktopFile(const QString &relativePath, const QByteArray &contents) const
    {
        // relativePath may hold a subfolder, as with "kde/org.example.Vault.desktop"; mkpath
        // creates it first.
        const QString path = applicationsFolder() + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // An assertion in a helper returns from the helper only; the test itself goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Declared before the two environment members, which initialise in declaration order and so
    // see its path.
    QTemporaryDir m_dataDirs;
    // Only the test's own applications are installed.
    ScopedEnvironment m_dataDirsVariable {"XDG_DATA_DIRS", QFile::encodeName(m_dataDirs.path())};
    // Points at a folder under the fixture's directory that is never created, so no per-user
    // applications are read.
    ScopedEnvironment m_dataHomeVariable {"XDG_DATA_HOME",
                                          QFile::encodeName(dir.filePath(QStringLiteral("none")))};
    // Built after both variables are set, so the index reads only the test's folder.
    DesktopEntryIndex applications;
    std::shared_ptr<SettingsViewModel> model;
    std::unique_ptr<SettingsWindow> window;
    int closes = 0;
};

// Every text the window shows, or shows once its pane, row or choice list is shown, with the
// class of the widget showing it, in the order the widgets were made; its open dialogs
// included.
QStringList windowTexts(QWidget &window)
{
    QStringList texts;
    QList<QWidget *> widgets {&window};
    // findChildren also returns dialogs parented to the window, which is how open dialogs get into
    // the list.
    widgets += window.findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        // Each text is prefixed with the widget's class, so the same words moving from a label to
        // a button count as a difference; empty texts add no line.
        const auto add = [&](const QString &text) {
            if (!text.isEmpty())
                texts.append(QString::fromLatin1(widget->metaObject()->className())
                             + QStringLiteral(": ") + text);
        };
        // Only windows have titles worth comparing: the settings window and its dialogs.
        if (widget->isWindow())
            add(widget->windowTitle());
        add(widget->toolTip());
        if (const auto *label = qobject_cast<QLabel *>(widget))
            add(label->text());
        else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button->text());
        else if (const auto *box = qobject_cast<QGroupBox *>(widget))
            add(box->title());
        else if (const auto *edit = qobject_cast<QLineEdit *>(widget))
            add(edit->placeholderText());
        else if (const auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        else if (const auto *list = qobject_cast<QListWidget *>(widget))
            for (int row = 0; row < list->count(); ++row) {
                // A list row contributes its text and its tooltip, empty ones skipped by add().
                add(list->item(row)->text());
                add(list->item(row)->toolTip());
            }
    }
    return texts;
}

// The texts at which two lists of texts differ, one pair a line.
std::string differences(const QStringList &texts, const QStringList &expected)
{
    std::string lines;
    // Runs to the longer list and pads the shorter with "(none)": texts ["a", "b"] against ["a"]
    // give one pair, "b" instead of "(none)".
    for (qsizetype i = 0; i < std::max(texts.size(), expected.size()); ++i) {
        const QString text = texts.value(i, QStringLiteral("(none)"));
        const QString wanted = expected.value(i, QStringLiteral("(none)"));
        if (text != wanted)
            lines += "\n  " + text.toStdString() + "\n  instead of " + wanted.toStdString();
    }
    return lines;
}

TEST_F(SettingsWindowTest, TheTitleIsThePanesInTheInterfaceLanguage)
{
    model = makeModel();
    // Built without open(), so the title can be checked before the window is shown: it reads
    // "Settings" until showing makes it follow the pane.
    window = std::make_unique<SettingsWindow>([this] { ++closes; }, model,
                                              SettingsView::sharedServices());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // No minimise button: a minimised settings window has nothing in the taskbar to come back
    // from.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    window->showAndActivate();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));

    // Row 1 of the sidebar is the Storage pane.
    view().sidebar()->setCurrentRow(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Storage"));
    EXPECT_EQ(view().currentPane(), view().storagePane());
    EXPECT_TRUE(view().backButton()->isEnabled());
    EXPECT_FALSE(view().forwardButton()->isEnabled());

    // Another language names the same pane.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    // The language manager is shared by every test, so the guard sets it back even when an
    // assertion ends the test early.
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    language.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(u"存储"));
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Storage"));
    // Only a string names a pane.
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification, 7);
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Storage"));
    view().backButton()->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(view().currentPane(), view().generalPane());

    // Shown again, a minimised window comes back.
    window->showMinimized();
    // Minimising is asynchronous on some platforms, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    EXPECT_FALSE(window->isVisible());
    window->showAndActivate();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_EQ(closes, 1);
    // Destroying the window must also remove its observers; the posts below would otherwise reach
    // a deleted window.
    window.reset();
    // Nothing is left listening.
    NotificationCenter::defaultCenter().post(LanguageManager::languageChangedNotification);
    NotificationCenter::defaultCenter().post(
        SettingsViewModel::settingsPaneTitleChangedNotification, QStringLiteral("About"));
}

TEST_F(SettingsWindowTest, GeneralControlsWriteTheirSettingsAndTheLanguageRetitlesEveryPane)
{
    // The launch setting is shared by the process, so it is set to a known state before the window
    // reads it.
    LaunchAtLogin::shared().setEnabled(false);
    open();
    GeneralPane *general = view().generalPane();
    // The windows are told each new value.
    QList<QVariant> pinNotifications;
    const ScopedObserver pinObserver(
        ClipboardSearchWindowPreferences::pinButtonVisibilityChangedNotification,
        [&](const Notification &n) { pinNotifications.append(n.object); });
    ASSERT_TRUE(general->showPinButtonSwitch()->isChecked());
    general->showPinButtonSwitch()->click();
    EXPECT_EQ(defaults.boolValue(ClipboardSearchWindowPreferences::showsPinButtonKey), false);
    general->showPinButtonSwitch()->click();
    EXPECT_EQ(defaults.boolValue(ClipboardSearchWindowPreferences::showsPinButtonKey), true);
    // One notification per click, carrying the new value.
    EXPECT_EQ(pinNotifications, (QList<QVariant> {false, true}));

    // Launch at Login writes the autostart entry that starts this program, and removes it.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/larkspool.desktop");
    ASSERT_FALSE(QFile::exists(entry));
    ASSERT_FALSE(general->launchAtLoginSwitch()->isChecked());
    general->launchAtLoginSwitch()->click();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The entry's Exec line must be the one AutostartEntry makes for the running test binary, on a
    // line of its own.
    EXPECT_TRUE(contents.contains(
        "\nExec=" + AutostartEntry::execValue({QCoreApplication::applicationFilePath()}).toUtf8()
        + '\n'))
        << contents.toStdString();
    EXPECT_TRUE(general->launchAtLoginSwitch()->isChecked());
    general->launchAtLoginSwitch()->click();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(general->launchAtLoginSwitch()->isChecked());

    // The language picker changes the language once a choice is committed with Return.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    // Starting from English makes the picker's index known: Down moves it to index 2, which Return
    // then commits as Chinese.
    language.setLanguage(AppLanguage::english);
    PickerComboBox *picker = general->languagePicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(picker->currentIndex(), 2);
    // Moving through the list changes nothing until the choice is committed.
    EXPECT_EQ(language.currentLanguage(), AppLanguage::english);
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(language.currentLanguage(), AppLanguage::chinese);
    // The title, a sidebar row, a Storage button and a General switch all change at once, while
    // the window stays open.
    EXPECT_EQ(window->windowTitle(), QStringLiteral(u"通用"));
    EXPECT_EQ(view().sidebar()->item(1)->text(), QStringLiteral(u"存储"));
    EXPECT_EQ(view().storagePane()->clearButton()->text(), QStringLiteral(u"清除"));
    EXPECT_EQ(general->showPinButtonSwitch()->text(), QStringLiteral(u"显示置顶按钮"));
}

// A window open while the interface language changes shows what a window opened in that
// language shows: every pane with what it holds (the ignored applications among them), the
// outcome of an update check, why a hot key was refused, a recording's hint, and the dialogs
// of the panes.
TEST_F(SettingsWindowTest, EveryTextFollowsALanguageChangeAtOnce)
{
    // Applications whose names and order differ by language.
    writeDesktopFile(QStringLiteral("org.example.Editor.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Editor\nName[zh_CN]=编辑器\n");
    writeDesktopFile(QStringLiteral("org.example.Zeta.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Zeta\n");
    // As in the larger-font test, the update check against this address fails and leaves a message
    // in the About pane that must be translated as well.
    defaults.setString(MakerLinks::updateServerURLKey, QStringLiteral("http://127.0.0.1:1"));
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });

    // Each state is brought about on a freshly opened window, once before the language switch and
    // once on a window opened in the target language.
    const struct
    {
        const char *name;
        std::function<void()> prepare;
    } states[] = {
        {"recording on the Shortcuts pane",
         [&] {
             model->checkForUpdates();
             // The check must have ended, or the two windows could show it at different stages.
             ASSERT_TRUE(waitUntil([&] { return !model->isCheckingForUpdates(); }, 20s));
             // Row 3 of the sidebar is the Shortcuts pane.
             view().sidebar()->setCurrentRow(3);
             ShortcutsPane *shortcuts = view().shortcutsPane();
             // Shift+V alone is refused.
             shortcuts->commandSwitch()->click();
             shortcuts->recordButton()->click();
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier);
             QCoreApplication::sendEvent(shortcuts->recordButton(), &press);
             // The refused press keeps the recording running, so the hint with the refusal is
             // among the compared texts.
             ASSERT_TRUE(shortcuts->recorder().isRecording());
         }},
        {"the Privacy and Storage panes' dialogs open",
         [&] {
             view().sidebar()->setCurrentRow(2);
             // Leaves the chooser open with a row selected, so its texts and the selection's
             // effect are compared.
             view().privacyPane()->chooseIgnoredApp()->applicationList()->setCurrentRow(1);
             // The alert stays open and, being parented to the window, is collected by
             // windowTexts.
             view().storagePane()->confirmClearHistory();
         }},
    };
    const std::pair<AppLanguage, AppLanguage> changes[] = {
        {AppLanguage::chinese, AppLanguage::english},
        {AppLanguage::english, AppLanguage::chinese},
    };
    for (const auto &state : states) {
        for (const auto &[from, to] : changes) {
            SCOPED_TRACE(state.name
                         + (to == AppLanguage::english ? std::string(" into English")
                                                       : std::string(" into Chinese")));
            language.setLanguage(from);
            open();
            state.prepare();
            // Texts in the first language, to prove the switch changed something.
            const QStringList inTheFirstLanguage = windowTexts(*window);
            language.setLanguage(to);
            const QStringList switched = windowTexts(*window);
            window.reset();

            // Opened in the language just switched to, as the reference the switched window must
            // equal.
            open();
            state.prepare();
            const QStringList opened = windowTexts(*window);
            window.reset();
            // Without this check, a window that translated nothing could still pass the comparison
            // below.
            EXPECT_NE(switched, inTheFirstLanguage);
            // EXPECT_TRUE on == rather than EXPECT_EQ so the failure shows only the differing
            // lines.
            EXPECT_TRUE(switched == opened) << differences(switched, opened);
        }
    }

    // The Privacy pane's list names the desktop's password manager in the language of the
    // moment.
    language.setLanguage(AppLanguage::chinese);
    open();
    QListWidget *ignored = view().privacyPane()->ignoredAppList();
    ASSERT_EQ(ignored->count(), 2);
    EXPECT_TRUE(ignored->item(1)->text().contains(QStringLiteral(u"密码和密钥")));
    language.setLanguage(AppLanguage::english);
    // The rows are retranslated in place: still two, not two more appended.
    ASSERT_EQ(ignored->count(), 2);
    EXPECT_TRUE(ignored->item(1)->text().contains(QStringLiteral("Passwords and Keys")))
        << ignored->item(1)->text().toStdString();
    // The selection survives the retranslation.
    EXPECT_TRUE(ignored->item(0)->isSelected());
}

// The panes' dialogs answer in the interface language, Qt's own Cancel too: in a window opened
// in Chinese, and with the dialogs open through a switch into Chinese and one back into English.
TEST_F(SettingsWindowTest, TheDialogsButtonsReadInTheInterfaceLanguage)
{
    writeDesktopFile(QStringLiteral("org.example.Editor.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Editor\n");
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    // Takes the dialog's first button box and sorts its texts, so the platform's button order does
    // not matter.
    const auto buttonTexts = [](const QWidget *dialog) {
        QStringList texts;
        for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            texts.append(button->text());
        texts.sort();
        return texts;
    };
    const QStringList chineseChooser {QStringLiteral(u"取消"), QStringLiteral(u"添加…")};
    const QStringList chineseAlert {QStringLiteral(u"取消"), QStringLiteral(u"清除")};
    const struct
    {
        const char *name;
        AppLanguage opened;
        std::optional<AppLanguage> switched;
        QStringList chooser;
        QStringList clearAlert;
    } cases[] = {
        {"opened in Chinese", AppLanguage::chinese, std::nullopt, chineseChooser, chineseAlert},
        {"switched into Chinese", AppLanguage::english, AppLanguage::chinese, chineseChooser,
         chineseAlert},
        {"switched back into English",
         AppLanguage::chinese,
         AppLanguage::english,
         {QStringLiteral(u"Add…"), QStringLiteral("Cancel")},
         {QStringLiteral("Cancel"), QStringLiteral("Clear")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        language.setLanguage(c.opened);
        open();
        // Row 2 of the sidebar is the Privacy pane, where the chooser opens from.
        view().sidebar()->setCurrentRow(2);
        const ApplicationChooser *chooser = view().privacyPane()->chooseIgnoredApp();
        const QMessageBox *clearAlert = view().storagePane()->confirmClearHistory();
        // The switch happens while both dialogs are open.
        if (c.switched)
            language.setLanguage(*c.switched);
        EXPECT_EQ(buttonTexts(chooser), c.chooser);
        EXPECT_EQ(buttonTexts(clearAlert), c.clearAlert);
        // Destroying the window closes both dialogs with it.
        window.reset();
    }
}

TEST_F(SettingsWindowTest, ClearHistoryKeepsTheFavouritesAndAStrayReturnClearsNothing)
{
    itemManager().addItem(textItem(QStringLiteral("one")));
    itemManager().addItem(textItem(QStringLiteral("kept"), true));
    itemManager().addItem(textItem(QStringLiteral("two")));
    settle();
    open();
    view().sidebar()->setCurrentRow(1);
    StoragePane *storage = view().storagePane();
    // Two regular items out of the default limit of 1000; the favourite is not counted here.
    EXPECT_EQ(storage->currentUsageLabel()->text(), QStringLiteral("Regular History 2/1000 items"));

    // Finds a button by its text, or gives null when none has it.
    const auto button = [](QMessageBox *alert, const QString &title) {
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == title)
                return button;
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    // Return answers Cancel, which leaves everything as it is.
    QPointer<QMessageBox> alert = storage->confirmClearHistory();
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    ASSERT_TRUE(alert->defaultButton());
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
    // Return triggers the default button, Cancel.
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !alert; }));
    // Lets any clearing that was queued finish before the items are counted.
    settle();
    EXPECT_EQ(itemManager().items().size(), 3);

    alert = storage->confirmClearHistory();
    EXPECT_EQ(alert->text(), QStringLiteral("This action cannot be undone."));
    button(alert, QStringLiteral("Clear"))->click();
    settle();
    // The model's counts refresh after the history owner's completion, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return model->regularHistoryCount() == 0; }));
    const QList<ClipboardItem> left = itemManager().items();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.constFirst().stringValue, QStringLiteral("kept"));
    EXPECT_EQ(storage->currentUsageLabel()->text(), QStringLiteral("Regular History 0/1000 items"));
    EXPECT_EQ(model->favoriteHistoryCount(), 1);
}

TEST_F(SettingsWindowTest, ALowerCapacityTrimsTheHistoryOnceCommittedAndAStrayWheelChangesNothing)
{
    // With 10000 stored, the 1003 items below are not trimmed on adding.
    defaults.setInteger(SettingsViewModel::historyLimitKey, 10000);
    for (int i = 0; i < 1003; ++i)
        itemManager().addItem(textItem(QStringLiteral("entry %1").arg(i)));
    settle();
    open();
    // Lets the window's first figures arrive before the picker is read.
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

    // Up selects 1000, which applies only once the focus leaves the picker.
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    // 1000 is the entry just above 10000 in the list.
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(picker->currentData(), 1000);
    settle();
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 10000);
    EXPECT_EQ(itemManager().items().size(), 1003);
    // Moving the focus to the sidebar commits the choice and starts the trim.
    view().sidebar()->setFocus();
    settle();
    ASSERT_TRUE(waitUntil([&] { return model->regularHistoryCount() == 1000; }));
    EXPECT_EQ(itemManager().items().size(), 1000);
    EXPECT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 1000);
    EXPECT_EQ(view().storagePane()->currentUsageLabel()->text(),
              QStringLiteral("Regular History 1000/1000 items"));
}

TEST_F(SettingsWindowTest, TheRecorderTakesOneCombinationAndLetsNothingElseSeeTheKeys)
{
    // Option+Space is stored and registered, as at launch.
    storeHotkey(49, CarbonModifier::option);
    registerStoredHotkey();
    // The key with X key code 55 is V in the first group, whatever the layout types.
    globalHotkey.keyCodesOfKeys.insert(55, 9);
    open();
    view().sidebar()->setCurrentRow(3);
    ShortcutsPane *shortcuts = view().shortcutsPane();
    // Option is shown as Alt and Command as Super.
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Alt+Space"));
    EXPECT_TRUE(shortcuts->optionSwitch()->isChecked());
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("Space"));
    EXPECT_EQ(shortcuts->commandSwitch()->text(), QStringLiteral("Super"));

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

    const QString ruleText = QStringLiteral(
        "A hot key needs Super, Ctrl or Alt; only a function key may stand alone.");
    const QString unusableText = QStringLiteral("This key cannot be part of a hot key.");
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeKeyCode;
        // Why the press is refused; the recording goes on. Empty when it ends the recording.
        QString refusal;
        QString text;
    };
    const Case cases[] = {
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, 0, {}, QStringLiteral("Alt+Space")},
        {"Ctrl+Shift+K",
         Qt::Key_K,
         Qt::ControlModifier | Qt::ShiftModifier,
         0,
         {},
         QStringLiteral("Ctrl+Shift+K")},
        {"a bare q", Qt::Key_Q, Qt::NoModifier, 0, ruleText, QStringLiteral("Ctrl+Shift+K")},
        {"Shift alone", Qt::Key_Q, Qt::ShiftModifier, 0, ruleText, QStringLiteral("Ctrl+Shift+K")},
        {"a key that names nothing", Qt::Key_Exclam, Qt::ShiftModifier, 0, unusableText,
         QStringLiteral("Ctrl+Shift+K")},
        {"Super+Alt+J",
         Qt::Key_J,
         Qt::MetaModifier | Qt::AltModifier,
         0,
         {},
         QStringLiteral("Super+Alt+J")},
        {"Super+Space", Qt::Key_Space, Qt::MetaModifier, 0, {}, QStringLiteral("Super+Space")},
        {"Super and the key of V in a Cyrillic layout",
         0x041c,
         Qt::MetaModifier,
         55,
         {},
         QStringLiteral("Super+V")},
        {"a function key alone", Qt::Key_F5, Qt::NoModifier, 0, {}, QStringLiteral("F5")},
    };
    // A refused press leaves the recording running, so the bare q, Shift+Q and Shift+! cases share
    // the recording started before the bare q, which Super+Alt+J ends: nine cases, six recordings.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!shortcuts->recorder().isRecording())
            shortcuts->recordButton()->click();
        ASSERT_TRUE(shortcuts->recorder().isRecording());
        EXPECT_EQ(shortcuts->recordButton()->text(), QStringLiteral("Recording..."));
        // Modifier keys alone keep the recording going; they come before the key.
        QKeyEvent modifier(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(shortcuts->keyPicker(), &modifier);
        ASSERT_TRUE(shortcuts->recorder().isRecording());
        // The fourth argument is the native key code; only the Cyrillic case sets it, and its Qt
        // key value is then ignored in favour of code 55, which the fake maps to V.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.nativeKeyCode, 0, 0);
        QCoreApplication::sendEvent(shortcuts->keyPicker(), &press);
        // The recording goes on exactly when the press is refused.
        EXPECT_EQ(shortcuts->recorder().isRecording(), !c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(shortcuts->recordingHintLabel()->text(), c.refusal);
            EXPECT_FALSE(shortcuts->recordingHintLabel()->isHidden());
        }
        EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), c.text);
    }
    EXPECT_EQ(fired, 0);
    // Each recording is announced as it starts and ends: six of them.
    EXPECT_EQ(recordingStates,
              (QList<bool> {true, false, true, false, true, false, true, false, true, false, true,
                            false}));
    // F5 is saved with code 96 and no modifiers, announced and registered.
    EXPECT_EQ(hotkeySettings.loadSettings(), (HotkeySettings {96, 0}));
    EXPECT_EQ(postedHotkeys.constLast(), (HotkeySettings {96, 0}));
    EXPECT_EQ(hotkeys.registeredSettings(), (HotkeySettings {96, 0}));
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("F5"));
    // A function key alone leaves Super unticked in the pane.
    EXPECT_FALSE(shortcuts->commandSwitch()->isChecked());

    // Record clicked twice: nothing changes; closing the window ends a recording.
    shortcuts->recordButton()->click();
    // The second click stops the recording the first one started.
    shortcuts->recordButton()->click();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    EXPECT_TRUE(shortcuts->recordingHintLabel()->isHidden());
    shortcuts->recordButton()->click();
    window->close();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    // Closing the window announces the end of the recording like any other end.
    EXPECT_EQ(recordingStates.constLast(), false);

    // With the recorder idle the window's shortcut works again.
    window->showAndActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Sent to the sidebar with the window active: the shortcut fires once the recorder no longer
    // takes the keys.
    QTest::keyClick(view().sidebar(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fired, 1);
}

TEST_F(SettingsWindowTest, RecordingEndsWhenAnotherWindowTakesTheFocusAndSaysWhy)
{
    open();
    view().sidebar()->setCurrentRow(3);
    ShortcutsPane *shortcuts = view().shortcutsPane();
    const QString focusLost
        = QStringLiteral("Recording stopped: the window lost the keyboard focus.");
    const QString desktopTook = QStringLiteral("Recording stopped: the desktop took that %1 "
                                               "combination for itself before Larkspool saw it. "
                                               "Choose another one.");
    // Modifier keys pressed (true) or let go (false) before the focus goes: one still held
    // means the desktop acted on a combination with it.
    const struct
    {
        const char *name;
        QList<std::pair<int, bool>> keys;
        QString reason;
    } cases[] = {
        {"no key", {}, focusLost},
        {"Super let go", {{Qt::Key_Super_L, true}, {Qt::Key_Super_L, false}}, focusLost},
        {"Super held", {{Qt::Key_Super_L, true}}, desktopTook.arg(u"Super"_qs)},
        {"Ctrl and Alt held",
         {{Qt::Key_Alt, true}, {Qt::Key_Control, true}},
         desktopTook.arg(u"Ctrl+Alt"_qs)},
    };
    // A second top-level window, used to take the focus away.
    QWidget other;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The other window had the focus at the end of the previous round.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        shortcuts->recordButton()->click();
        ASSERT_TRUE(shortcuts->recorder().isRecording());
        for (const auto &[key, pressed] : c.keys) {
            // Sent without modifier flags: the recorder has to follow the presses and releases
            // itself.
            QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(shortcuts->recordButton(), &event);
        }
        ASSERT_TRUE(shortcuts->recorder().isRecording());

        other.show();
        other.activateWindow();
        // Activation is asynchronous, so the end of the recording is awaited.
        EXPECT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }));
        EXPECT_FALSE(window->isActiveWindow());
        EXPECT_EQ(shortcuts->recordingHintLabel()->text(), c.reason);
        EXPECT_FALSE(shortcuts->recordingHintLabel()->isHidden());
        // Hidden so that the next round can activate the settings window again.
        other.hide();
    }

    // The longer reason wraps within the smallest window.
    window->resize(window->minimumSize());
    QLabel *hint = shortcuts->recordingHintLabel();
    ASSERT_TRUE(waitUntil([&] { return window->size() == window->minimumSize(); }));
    QCoreApplication::processEvents();
    const QRect shown(hint->mapTo(window.get(), QPoint()), hint->size());
    EXPECT_LE(shown.right(), window->width());
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));

    // Told in the interface language.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    // The reason is rebuilt in Chinese while keeping the Ctrl+Alt combination it names.
    language.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(shortcuts->recordingHintLabel()->text(),
              QStringLiteral(u"录制已停止：桌面在 Larkspool 收到之前就把这个 Ctrl+Alt "
                             u"组合键留作自用。请另选一个。"));
    language.setLanguage(AppLanguage::english);

    // Any other end tells nothing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A new recording replaces the reason with the prompt.
    shortcuts->recordButton()->click();
    EXPECT_EQ(shortcuts->recordingHintLabel()->text(),
              QStringLiteral("Press a key combination, Esc to cancel"));
    // Stopped with Record: the hint hides and no reason is kept.
    shortcuts->recordButton()->click();
    EXPECT_TRUE(shortcuts->recordingHintLabel()->isHidden());
    EXPECT_TRUE(shortcuts->recorder().endReason().isEmpty());
}

TEST_F(SettingsWindowTest, ACombinationIsSavedOnlyOnceItIsRegistered)
{
    // Command+Shift+V stored and registered as at launch.
    storeHotkey(9, CarbonModifier::command | CarbonModifier::shift);
    registerStoredHotkey();
    open();
    view().sidebar()->setCurrentRow(3);
    ShortcutsPane *shortcuts = view().shortcutsPane();
    const HotkeySettings superShiftAltV {
        9, CarbonModifier::command | CarbonModifier::shift | CarbonModifier::option};
    // Ticking Alt saves and registers the whole new combination at once; the label lists Super,
    // Alt, Shift, then the key.
    shortcuts->optionSwitch()->click();
    EXPECT_EQ(hotkeySettings.loadSettings(), superShiftAltV);
    EXPECT_EQ(hotkeys.registeredSettings(), superShiftAltV);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+Alt+Shift+V"));
    EXPECT_TRUE(shortcuts->hotkeyProblemLabel()->isHidden());

    // Down steps through the keys; the choice counts once the focus leaves the picker.
    PickerComboBox *picker = shortcuts->keyPicker();
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    const qsizetype posts = postedHotkeys.size();
    // Two steps down from V reach X; nothing is saved or posted while the picker keeps the focus.
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(picker->currentText(), QStringLiteral("X"));
    EXPECT_EQ(hotkeySettings.loadSettings(), superShiftAltV);
    EXPECT_EQ(postedHotkeys.size(), posts);
    // The focus leaving the picker commits X, code 7, with the same modifiers.
    shortcuts->recordButton()->setFocus();
    const HotkeySettings superShiftAltX {7, superShiftAltV.modifiers};
    EXPECT_EQ(hotkeySettings.loadSettings(), superShiftAltX);
    EXPECT_EQ(postedHotkeys.size(), posts + 1);

    // Unticking the last of Super, Ctrl and Alt is refused and said why.
    shortcuts->commandSwitch()->click();
    shortcuts->optionSwitch()->click();
    EXPECT_TRUE(shortcuts->optionSwitch()->isChecked());
    EXPECT_EQ(
        shortcuts->hotkeyProblemLabel()->text(),
        QStringLiteral("A hot key needs Super, Ctrl or Alt; only a function key may stand alone."));
    EXPECT_FALSE(shortcuts->hotkeyProblemLabel()->isHidden());
    const HotkeySettings shiftAltX {7, CarbonModifier::shift | CarbonModifier::option};
    EXPECT_EQ(hotkeySettings.loadSettings(), shiftAltX);

    // A combination another client holds is refused; the one before stays registered.
    globalHotkey.heldElsewhere.append({2, CarbonModifier::command});
    const qsizetype postsBefore = postedHotkeys.size();
    model->handleRecordedKey(QStringLiteral("D"), true, false, false, false);
    // The failed registration leaves the label, the switches and the stored combination on
    // Alt+Shift+X, and nothing is posted.
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Alt+Shift+X"));
    EXPECT_EQ(shortcuts->hotkeyProblemLabel()->text(),
              QStringLiteral("Super+D could not be registered: another application or the "
                             "desktop already uses it."));
    EXPECT_FALSE(shortcuts->commandSwitch()->isChecked());
    EXPECT_EQ(hotkeySettings.loadSettings(), shiftAltX);
    EXPECT_EQ(hotkeys.registeredSettings(), shiftAltX);
    EXPECT_EQ(postedHotkeys.size(), postsBefore);

    // The problem is told in the interface language.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    language.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(shortcuts->hotkeyProblemLabel()->text(),
              QStringLiteral(u"无法注册 Super+D：其他应用或桌面已在使用该组合键。"));
    language.setLanguage(AppLanguage::english);

    // The next combination that is taken clears it.
    model->handleRecordedKey(QStringLiteral("D"), false, false, false, true);
    // Ctrl+D registers, so the problem label hides.
    EXPECT_EQ(hotkeys.registeredSettings(), (HotkeySettings {2, CarbonModifier::control}));
    EXPECT_TRUE(shortcuts->hotkeyProblemLabel()->isHidden());
}

TEST_F(SettingsWindowTest, AStoredHotKeyThatCouldNotBeRegisteredIsReportedWhenTheWindowOpens)
{
    storeHotkey(2, CarbonModifier::command);
    globalHotkey.heldElsewhere.append({2, CarbonModifier::command});
    // Registration fails at launch, so nothing is registered while Super+D stays stored.
    registerStoredHotkey();
    ASSERT_FALSE(hotkeys.registeredSettings());
    // The number of grabs before the window opens, to show that opening tries none.
    const qsizetype grabs = globalHotkey.grabRequests.size();
    open();
    // It is not tried again, nor saved again.
    EXPECT_EQ(globalHotkey.grabRequests.size(), grabs);
    EXPECT_TRUE(postedHotkeys.isEmpty());
    ShortcutsPane *shortcuts = view().shortcutsPane();
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+D"));
    EXPECT_EQ(shortcuts->hotkeyProblemLabel()->text(),
              QStringLiteral("Super+D could not be registered: another application or the "
                             "desktop already uses it."));
}

// What in the shown pane would not show whole: a label, button, choice list or section smaller
// than it asks to be (a wrapping label lower than its lines need), or lying where the pane's
// scroll area does not show it.
QStringList cutWidgets(const SettingsView &view)
{
    QWidget *pane = view.currentPane();
    // Taken to be the scroll area's viewport: a widget outside its rectangle is not shown.
    const QWidget *viewport = pane->parentWidget();
    QStringList cut;
    for (const QWidget *widget : pane->findChildren<QWidget *>()) {
        // Skips widgets hidden relative to the pane and any that are not a label, button, choice
        // list or group box.
        if (!widget->isVisibleTo(pane)
            || !(qobject_cast<const QLabel *>(widget)
                 || qobject_cast<const QAbstractButton *>(widget)
                 || qobject_cast<const QComboBox *>(widget)
                 || qobject_cast<const QGroupBox *>(widget)))
            continue;
        const bool wraps = widget->hasHeightForWidth();
        // A wrapping label's width is checked only against its minimum, since it may be narrower
        // than its one-line hint; its height must fit its lines at the width it has.
        const QSize needed = wraps
            ? QSize(widget->minimumSizeHint().width(), widget->heightForWidth(widget->width()))
            : widget->sizeHint();
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        // A label 200x16 that needs 200x32 is reported as "QLabel "text": 200x16 at (x,y), needs
        // 200x32".
        if (widget->width() < needed.width() || widget->height() < needed.height()
            || !viewport->rect().contains(shown)) {
            QString text;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                text = label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                text = button->text();
            else if (const auto *choices = qobject_cast<const QComboBox *>(widget))
                text = choices->currentText();
            else
                text = static_cast<const QGroupBox *>(widget)->title();
            cut << QStringLiteral("%1 \"%2\": %3x%4 at (%5,%6), needs %7x%8")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), text)
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(needed.width())
                       .arg(needed.height());
        }
    }
    return cut;
}

TEST_F(SettingsWindowTest, WithALargerFontEveryPaneShowsWholeInEachLanguage)
{
    // A desktop's larger font, as a Qt settings tool gives it.
    const QFont before = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(before); });
    QFont larger = before;
    // 12 points, set for the whole application and restored by the guard.
    larger.setPointSizeF(12);
    QApplication::setFont(larger);
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage beforeLanguage = language.currentLanguage();
    const auto restoreLanguage = qScopeGuard([&] { language.setLanguage(beforeLanguage); });
    // An update check that fails leaves its message in the About pane.
    defaults.setString(MakerLinks::updateServerURLKey, QStringLiteral("http://127.0.0.1:1"));

    const auto checkEveryPane = [&](const char *when) {
        for (int row = 0; row < view().sidebar()->count(); ++row) {
            SCOPED_TRACE(when + (u' ' + view().sidebar()->item(row)->text()).toStdString());
            view().sidebar()->setCurrentRow(row);
            // Each pane gets up to 2 seconds to lay itself out before it counts as cut.
            EXPECT_TRUE(waitUntil([&] { return cutWidgets(view()).isEmpty(); }, 2s))
                << cutWidgets(view()).join(u'\n').toStdString();
        }
    };
    // Opened in English, then switched to Chinese; opened in Chinese.
    language.setLanguage(AppLanguage::english);
    open();
    model->checkForUpdates();
    // The failed check's message must be in the About pane before the panes are measured.
    ASSERT_TRUE(waitUntil([&] { return !model->isCheckingForUpdates(); }, 20s));
    checkEveryPane("opened in English");
    language.setLanguage(AppLanguage::chinese);
    checkEveryPane("switched to Chinese");
    // Reopened so the Chinese layout is also checked on a window made in Chinese.
    window.reset();
    open();
    checkEveryPane("opened in Chinese");
    // Nor is the window ever made smaller than that.
    window->resize(window->minimumSize());
    checkEveryPane("at its smallest");
}

TEST_F(SettingsWindowTest, TheAboutPaneShowsLarkspoolsIcon)
{
    open();
    // Row 4 of the sidebar is the About pane.
    view().sidebar()->setCurrentRow(4);
    const QPixmap pixmap = view().aboutPane()->iconLabel()->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    // The sample points are given on a 56-pixel grid and scaled to the image; a 112-pixel image
    // gives scale 2, so the field is read at (12, 80).
    const qreal scale = image.width() / 56.0;
    // The violet field round the board, and the white board.
    const QColor field = image.pixelColor(QPoint(int(6 * scale), int(40 * scale)));
    EXPECT_GT(field.blue(), 180);
    // Blue above 180 and at least 60 above green reads as violet, not grey.
    EXPECT_GT(field.blue(), field.green() + 60);
    const QColor board = image.pixelColor(QPoint(int(28 * scale), int(20 * scale)));
    EXPECT_GT(board.red(), 220);
    EXPECT_GT(board.green(), 220);
}

TEST_F(SettingsWindowTest, HistoryWorkFinishingAfterTheWindowClosedWritesIntoNothing)
{
    itemManager().addItem(textItem(QStringLiteral("one")));
    itemManager().addItem(textItem(QStringLiteral("kept"), true));
    settle();
    open();
    view().sidebar()->setCurrentRow(1);
    PickerComboBox *picker = view().storagePane()->historyLimitPicker();
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    // Down from the default 1000 selects 10000, which Return commits.
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Return);
    ASSERT_EQ(defaults.integerValue(SettingsViewModel::historyLimitKey), 10000);
    // Queued on the history owner; its completion runs only in settle() below.
    model->clearHistoryConfirmed();

    // The window and its view model go before the history owner's completions run.
    const std::weak_ptr<SettingsViewModel> weakModel = model;
    window->close();
    window.reset();
    model.reset();
    EXPECT_TRUE(weakModel.expired());
    // The completions now run with no window or model left to update.
    settle();
    // The clearing itself still happened: only the favourite remains.
    ASSERT_EQ(itemManager().items().size(), 1);
    EXPECT_TRUE(itemManager().items().constFirst().isFavorite);
}

// A history that can only be read cannot be cleared, and the pane says so; a clearing the
// history refuses says why.
TEST_F(SettingsWindowTest, ClearingIsRefusedWithAWordWhenTheHistoryCannotBeWritten)
{
    itemManager().addItem(textItem(QStringLiteral("one")));
    settle();
    // The fake store fails its "purge" operation with this message.
    store->failOperation(QStringLiteral("purge"), QStringLiteral("database or disk is full"));
    open();
    view().sidebar()->setCurrentRow(1);
    StoragePane *pane = view().storagePane();
    const QLabel *caption = pane->clearCaptionLabel();
    // The store can be written, so clearing is offered.
    EXPECT_TRUE(pane->clearButton()->isEnabled());
    EXPECT_EQ(caption->text(), QStringLiteral("This action cannot be undone."));

    model->clearHistoryConfirmed();
    settle();
    EXPECT_EQ(itemManager().items().size(), 1);
    // The store's message is shown after "Not cleared: ", and the item stays.
    EXPECT_EQ(caption->text(), QStringLiteral("Not cleared: database or disk is full"));

    store->setReadOnly(true);
    // The read-only state is read only when the figures are refreshed.
    model->refreshStorageStats();
    EXPECT_FALSE(pane->clearButton()->isEnabled());
    EXPECT_EQ(caption->text(), QStringLiteral("The history is read-only: it cannot be cleared."));
}

TEST_F(SettingsWindowTest, ApplicationsAreChosenFromTheInstalledDesktopEntries)
{
    // The Exec line and the icon path that does not exist must not keep Editor out of the list.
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
    // The Link entry and the NoDisplay entry are left out; Vault's markup is shown as plain text,
    // each name wrapped by isolated().
    EXPECT_EQ(names,
              (QStringList {isolated(QStringLiteral("<b>Vault</b> & Keys")),
                            isolated(QStringLiteral("Editor"))}));

    // The filter ignores case: "vau" keeps "Vault" and hides Editor.
    chooser->filterField()->setText(QStringLiteral("vau"));
    EXPECT_TRUE(list->item(1)->isHidden());
    EXPECT_FALSE(list->item(0)->isHidden());
    list->item(0)->setSelected(true);
    chooser->accept();
    // An entry in a subfolder gets the subfolder joined by a hyphen as its identifier prefix, with
    // the full file path kept.
    const IgnoredApp vault {
        QStringLiteral("<b>Vault</b> & Keys"), QStringLiteral("kde-org.example.Vault"),
        applicationsFolder() + QStringLiteral("/kde/org.example.Vault.desktop")};
    EXPECT_TRUE(privacySettings.loadIgnoredApps().contains(vault));
    EXPECT_EQ(model->selectedIgnoredAppIDs(), QSet {vault.bundleIdentifier});
    ASSERT_EQ(privacy->ignoredAppList()->count(), 3);
    // Each row shows the name, then the identifier on the next line.
    EXPECT_EQ(privacy->ignoredAppList()->item(0)->text(),
              isolated(QStringLiteral("<b>Vault</b> & Keys")) + u'\n'
                  + isolated(QStringLiteral("kde-org.example.Vault")));

    // The localised name.
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    language.setLanguage(AppLanguage::chinese);
    // Reopened in Chinese, where row 1 is Editor's localised name.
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
    // Two built-in entries, Vault and Editor.
    EXPECT_EQ(privacySettings.loadIgnoredApps().size(), 4);

    // Remove takes the selected rows.
    privacy->ignoredAppList()->clearSelection();
    for (int row = 0; row < privacy->ignoredAppList()->count(); ++row)
        privacy->ignoredAppList()->item(row)->setSelected(true);
    EXPECT_TRUE(privacy->removeButton()->isEnabled());
    privacy->removeButton()->click();
    EXPECT_TRUE(privacySettings.loadIgnoredApps().isEmpty());
    EXPECT_FALSE(privacy->removeButton()->isEnabled());
    // With no entries the list hides and the empty label takes its place.
    EXPECT_TRUE(privacy->ignoredAppList()->isHidden());
    EXPECT_FALSE(privacy->emptyLabel()->isHidden());
}

TEST_F(SettingsWindowTest, TheChoosersNamesLineUpWhetherTheirApplicationsHaveIconsOrNot)
{
    // A light icon, so that the darkest pixels of a row are its name's.
    const QString iconFile = applicationsFolder() + QStringLiteral("/light.png");
    QImage light(48, 48, QImage::Format_ARGB32);
    // qGray of (255, 236, 150) is about 229, well above the threshold of 110 used below, so icon
    // pixels never pass for text.
    light.fill(QColor(255, 236, 150));
    ASSERT_TRUE(light.save(iconFile));
    writeDesktopFile(QStringLiteral("a.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Nord A\nIcon=" + iconFile.toUtf8()
                         + '\n');
    writeDesktopFile(QStringLiteral("b.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Nord B\nIcon=/nonexistent/b.png\n");
    writeDesktopFile(QStringLiteral("c.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Nord C\nIcon=no-such-theme-icon\n");
    writeDesktopFile(QStringLiteral("d.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Nord D\n");
    // An icon drawn smaller than the list's.
    const QString smallIconFile = applicationsFolder() + QStringLiteral("/small.png");
    ASSERT_TRUE(light.scaled(12, 12).save(smallIconFile));
    writeDesktopFile(
        QStringLiteral("e.desktop"),
        "[Desktop Entry]\nType=Application\nName=Nord E\nIcon=" + smallIconFile.toUtf8() + '\n');
    open();
    view().sidebar()->setCurrentRow(2);
    QListWidget *list = view().privacyPane()->chooseIgnoredApp()->applicationList();
    ASSERT_EQ(list->count(), 5);

    const QImage picture = list->viewport()->grab().toImage();
    // The grab is in device pixels, so logical item rectangles are scaled by this ratio.
    const qreal scale = picture.devicePixelRatio();
    QList<int> nameStarts;
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        int start = -1;
        // Columns are scanned left to right; the first column holding a pixel darker than 110 is
        // where the name starts.
        for (int x = int(rect.left() * scale); x <= int(rect.right() * scale) && start < 0; ++x) {
            for (int y = int(rect.top() * scale); y <= int(rect.bottom() * scale); ++y) {
                if (qGray(picture.pixel(x, y)) < 110) {
                    start = x;
                    break;
                }
            }
        }
        ASSERT_GE(start, 0) << "no name in row " << row;
        nameStarts.append(start);
    }
    // Every row's name must start in the same column as the first row's.
    EXPECT_EQ(nameStarts, QList<int>(5, nameStarts.constFirst()));
}

TEST_F(SettingsWindowTest, ARightToLeftOverrideInANameReordersNothingElseOfItsRow)
{
    // U+202E is the right-to-left override; the rest of the name follows it.
    const QString overriding = QChar(0x202E) + QStringLiteral("gnp.exe");
    writeDesktopFile(QStringLiteral("org.example.Tricky.desktop"),
                     "[Desktop Entry]\nType=Application\nName=" + overriding.toUtf8() + "\n");
    privacySettings.saveIgnoredApps(
        {IgnoredApp {overriding, QStringLiteral("org.example.app"), std::nullopt}});
    open();
    view().sidebar()->setCurrentRow(2);
    PrivacyPane *privacy = view().privacyPane();
    ASSERT_EQ(privacy->ignoredAppList()->count(), 1);
    const QString row = privacy->ignoredAppList()->item(0)->text();
    EXPECT_EQ(row, isolated(overriding) + u'\n' + isolated(QStringLiteral("org.example.app")));
    // The identifier on the line below the name still reads left to right.
    const LaidOutText layout(row);
    EXPECT_LT(layout.x(QStringLiteral("org")), layout.x(QStringLiteral("example")));
    EXPECT_LT(layout.x(QStringLiteral("example")), layout.x(QStringLiteral("app")));

    // The chooser shows the name set apart, and adds it as it stands.
    ApplicationChooser *chooser = privacy->chooseIgnoredApp();
    ASSERT_EQ(chooser->applicationList()->count(), 1);
    EXPECT_EQ(chooser->applicationList()->item(0)->text(), isolated(overriding));
    // The filter matches text that follows the override character.
    chooser->filterField()->setText(QStringLiteral("gnp"));
    EXPECT_FALSE(chooser->applicationList()->item(0)->isHidden());
    chooser->applicationList()->item(0)->setSelected(true);
    chooser->accept();
    // The name is stored with the override still in it; only the display isolates it.
    EXPECT_TRUE(privacySettings.loadIgnoredApps().contains(
        IgnoredApp {overriding, QStringLiteral("org.example.Tricky"),
                    applicationsFolder() + QStringLiteral("/org.example.Tricky.desktop")}));
}
} // namespace
