// The settings window inside a running Larkspool on a real X server with openbox's usual key
// bindings (Super+D shows the desktop, Alt+Space opens the window menu): a hot key recorded or
// picked in the Shortcuts pane and an application added in the Privacy pane take effect at once;
// a combination the desktop holds and a bare key are refused; the key picker saves only a
// committed choice; recording ends with the focus and reads keys in any layout; a minimised
// window comes back from the tray.
#include "TrayHost.h"
#include "app/AppDelegate.h"
#include "hotkey/HotkeySettingsManager.h"
#include "platform/desktop/Workspace.h"
#include "settings/HotkeyRecorder.h"
#include "settings/SettingsWindow.h"
#include "settings/panes/ApplicationChooser.h"
#include "settings/panes/PickerComboBox.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/panes/ShortcutsPane.h"
#include "support/LaidOutText.h"
#include "support/OutsideClient.h"
#include "support/StdoutTap.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Printed once per press the grab catches; tests compare its count with an earlier one to tell
// caught presses from missed ones.
const QString hotkeyLine = QStringLiteral("Hotkey triggered");
// Printed each time the history window is shown.
const QString historyLine = QStringLiteral("Showing clipboard history window...");
// The recorder's hint for a key without a modifier, compared word for word.
const QString ruleText
    = QStringLiteral("A hot key needs Super, Ctrl or Alt; only a function key may stand alone.");

// The combination as xdotool names it.
QString xdotoolCombination(const HotkeySettings &settings)
{
    // Modifiers go in a fixed order, super, ctrl, alt, shift, then the key name in lower case;
    // control and option with a key named K give ctrl+alt+k.
    QStringList keys;
    if (settings.modifiers & CarbonModifier::command)
        keys << QStringLiteral("super");
    if (settings.modifiers & CarbonModifier::control)
        keys << QStringLiteral("ctrl");
    if (settings.modifiers & CarbonModifier::option)
        keys << QStringLiteral("alt");
    if (settings.modifiers & CarbonModifier::shift)
        keys << QStringLiteral("shift");
    const QString name = HotkeySettingsManager::keyName(settings.keyCode);
    keys << (name == QStringLiteral("Space") ? QStringLiteral("space") : name.toLower());
    return keys.join(u'+');
}

// Sends the keys from a separate xdotool client, so they reach the X server as input from outside
// this process; true when runOutsideClient returns a value.
bool pressKeys(const QString &combination)
{
    return runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("key"), combination})
        .has_value();
}

// Every test shares one display, so each must leave it as it found it.
class SettingsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Launches as the application does on start; the tap, built with the fixture, already
        // catches the launch output.
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
    }

    // Opens the settings window and waits until it has the keyboard focus.
    SettingsWindow *openSettings()
    {
        delegate->showSettings();
        auto *window = dynamic_cast<SettingsWindow *>(delegate->settingsWindow());
        // Returns null instead of asserting, since ASSERT cannot be used in a function that
        // returns a value; callers assert on the result.
        if (!window || !waitUntil([window] { return window->isActiveWindow(); }, 10s))
            return nullptr;
        return window;
    }
    // Opens the settings window on the Shortcuts pane and waits until it has the focus.
    SettingsWindow *openShortcuts()
    {
        SettingsWindow *window = openSettings();
        // Sidebar row 3, the Shortcuts pane, is selected only when the window opened.
        if (window)
            window->view().sidebar()->setCurrentRow(3);
        return window;
    }
    // Waits for the delegate to drop its pointer, so the next openSettings builds a new window
    // instead of raising a closing one.
    void closeSettings(SettingsWindow *window)
    {
        window->close();
        ASSERT_TRUE(waitUntil([this] { return delegate->settingsWindow() == nullptr; }));
        // The delegate lets the window go on the next turn of the event loop.
        QCoreApplication::sendPostedEvents();
    }
    // Waits up to ten seconds for the tap to hold at least count matching lines; pass one more
    // than an earlier count to wait for a new line.
    bool waitForLine(const QString &line, qsizetype count = 1)
    {
        return waitUntil([&] { return tap.count(line) >= count; }, 10s);
    }
    // Every captured line, for failure messages.
    std::string output() { return tap.lines().join(u'\n').toStdString(); }

    // Declared before delegate, so it is built first and destroyed last.
    StdoutTap tap;
    std::unique_ptr<AppDelegate> delegate;
};

// The same with a tray host on the display, which the tray icon and its menu need.
class SettingsX11WithTray : public SettingsX11
{
protected:
    // The tray must be ready before the application launches, so the base SetUp runs only after
    // it; a failed assertion here skips the launch and the test body.
    void SetUp() override
    {
        ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
        SettingsX11::SetUp();
    }

    TrayHost tray;
};

// Records Ctrl+Alt+K, then checks that it opens the history, that the old combination is no longer
// grabbed, and that recording again lets the current combination through to the recorder.
TEST_F(SettingsX11, ARecordedHotKeyOpensTheHistoryAndTheOldOneNoLongerDoes)
{
    // Whatever is stored at the start; pressing it first proves it opened the history before the
    // change.
    const HotkeySettings old = HotkeySettingsManager::shared().loadSettings();
    ASSERT_TRUE(pressKeys(xdotoolCombination(old)));
    ASSERT_TRUE(waitForLine(historyLine, 1)) << output();

    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(shortcuts->recorder().isRecording());
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    // Key code 40 with Ctrl and Alt, the combination just pressed.
    const HotkeySettings recorded {40, CarbonModifier::control | CarbonModifier::option};
    // Polled because the recorder saves when the key event arrives through the event loop.
    ASSERT_TRUE(waitUntil([&] {
        return HotkeySettingsManager::shared().loadSettings() == recorded;
    })) << output();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    closeSettings(window);

    // Caught presses so far, counted after the close so the checks below look only at new ones.
    const qsizetype presses = tap.count(hotkeyLine);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine, presses + 1)) << output();
    // The history's second showing, the first being the old combination pressed above.
    EXPECT_TRUE(waitForLine(historyLine, 2));

    // The old combination, then the new one as a marker: only the marker reaches Larkspool.
    ASSERT_TRUE(pressKeys(xdotoolCombination(old)));
    // Absence cannot be waited for, so this press gives an event to wait on; xdotool sends the two
    // presses in order.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine, presses + 2));
    // Exactly two caught presses since the count: the old combination added none.
    EXPECT_EQ(tap.count(hotkeyLine), presses + 2);

    // While recording, the current hot key is let go: pressing it records it.
    window = openShortcuts();
    ASSERT_TRUE(window);
    shortcuts = window->view().shortcutsPane();
    // Recording again with Ctrl+Alt+K already stored and grabbed.
    shortcuts->recordButton()->click();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }));
    // The count has not moved: the grab did not catch the press, which went to the recorder
    // instead.
    EXPECT_EQ(tap.count(hotkeyLine), presses + 2);
    // Recording the same combination leaves the stored setting as it was.
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), recorded);
    closeSettings(window);
}

// An application chosen in the Privacy pane is ignored: a copy made while it is in front is
// recorded before the choice and ignored after it.
TEST_F(SettingsX11, ACopyInAnApplicationAddedInPrivacyIsIgnored)
{
    // The user's XDG applications directory; the entry written here makes the helper appear in the
    // chooser.
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.example.TextField.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // StartupWMClass ties the entry to the helper's windows by class; Name is what the chooser
    // lists and the log reports.
    entry.write("[Desktop Entry]\nType=Application\nName=Larkspool Test Field\n"
                "Exec=text_field_window\nStartupWMClass=text_field_window\n");
    entry.close();

    QProcess field;
    field.start(QStringLiteral(TEXT_FIELD_WINDOW), {});
    ASSERT_TRUE(field.waitForStarted());
    // True while the workspace reports the helper's process as the frontmost application.
    const auto fieldInFront = [&field] {
        const auto front = Workspace::shared().frontmostApplication();
        return front && front->pid == field.processId();
    };
    ASSERT_TRUE(waitUntil(fieldInFront, 10s));
    {
        // Scoped so the first copy is destroyed before the settings window opens.
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), "recorded copy");
        // Before the helper is ignored, its copy is recorded as a new item.
        ASSERT_TRUE(waitForLine(QStringLiteral("New clipboard item: text"), 1)) << output();
    }

    SettingsWindow *window = openSettings();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    // Sidebar row 2 is the Privacy pane.
    window->view().sidebar()->setCurrentRow(2);
    ApplicationChooser *chooser = window->view().privacyPane()->chooseIgnoredApp();
    // Names from outside are shown set apart.
    const QList<QListWidgetItem *> found = chooser->applicationList()->findItems(
        isolated(QStringLiteral("Larkspool Test Field")), Qt::MatchExactly);
    // Exactly one entry, so the entry written above is the one chosen.
    ASSERT_EQ(found.size(), 1);
    found.constFirst()->setSelected(true);
    // Accepting the chooser adds the selected application to the ignored list.
    chooser->accept();
    closeSettings(window);

    // The first window id xdotool finds for the helper's process; a failed search leaves it empty,
    // which stops the test below.
    const QString windowId
        = QString::fromLatin1(runOutsideClient(QStringLiteral("xdotool"),
                                               {QStringLiteral("search"), QStringLiteral("--pid"),
                                                QString::number(field.processId())})
                                  .value_or(QByteArray())
                                  .split('\n')
                                  .value(0));
    ASSERT_FALSE(windowId.isEmpty());
    // The settings window took the focus from the helper, so the helper is brought to the front
    // again before the second copy.
    runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowId});
    ASSERT_TRUE(waitUntil(fieldInFront, 10s));
    const XclipCopy copy(QStringLiteral("UTF8_STRING"), "secret copy");
    // The ignored copy is logged with the entry's name and its id, the file name without .desktop.
    EXPECT_TRUE(
        waitForLine(QStringLiteral("Ignored clipboard change from app: Larkspool Test Field "
                                   "(org.example.TextField)"),
                    1))
        << output();
    // Still the single item from the first copy: the second was not added.
    EXPECT_EQ(tap.count(QStringLiteral("New clipboard item: text")), 1);

    field.kill();
    field.waitForFinished();
}

// Turning off the shift switch stores Super+V; committing D in the picker asks for Super+D, which
// the desktop holds, so registration fails, the pane says why and everything stays at Super+V.
TEST_F(SettingsX11, ATakenCombinationIsRefusedAndTheOldOneStillOpensTheHistory)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    // Super+V is free on this desktop.
    shortcuts->shiftSwitch()->click();
    // Key code 9 with Super, shown as Super+V.
    const HotkeySettings superV {9, CarbonModifier::command};
    ASSERT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);

    // D typed in the key picker: Super+D is openbox's Show Desktop.
    PickerComboBox *picker = shortcuts->keyPicker();
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("d")));
    ASSERT_TRUE(waitUntil([&] { return picker->currentText() == QStringLiteral("D"); }));
    // Tab moves the focus out of the picker, which commits the typed choice.
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->hotkeyProblemLabel()->isHidden(); }))
        << output();
    EXPECT_EQ(shortcuts->hotkeyProblemLabel()->text(),
              QStringLiteral("Super+D could not be registered: another application or the "
                             "desktop already uses it."));
    // The label and the picker both go back to the combination still registered.
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+V"));
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("V"));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);
    // One failed attempt logged and no update: the refused choice was neither retried nor kept.
    EXPECT_EQ(tap.count(QStringLiteral("Failed to register hotkey: 10")), 1);
    EXPECT_EQ(tap.count(QStringLiteral("Hotkey updated: ⌘D")), 0);
    closeSettings(window);

    // History showings so far; the wait below asks for one more.
    const qsizetype shown = tap.count(historyLine);
    ASSERT_TRUE(pressKeys(QStringLiteral("super+v")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output();
    EXPECT_TRUE(waitForLine(historyLine, shown + 1));
}

// A bare key is refused with the rule as hint and recording goes on; Ctrl+Alt+K then ends it.
TEST_F(SettingsX11, ABareKeyIsRefusedWhileRecordingAndTheRecordingGoesOn)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(pressKeys(QStringLiteral("q")));
    ASSERT_TRUE(waitUntil([&] { return shortcuts->recordingHintLabel()->text() == ruleText; }));
    EXPECT_TRUE(shortcuts->recorder().isRecording());
    // The refused key changed nothing: the stored value still equals a default-built
    // HotkeySettings.
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), HotkeySettings {});

    const HotkeySettings controlAltK {40, CarbonModifier::control | CarbonModifier::option};
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), controlAltK);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Ctrl+Alt+K"));
    closeSettings(window);

    // q reaches other applications; Ctrl+Alt+K opens the history.
    ASSERT_TRUE(pressKeys(QStringLiteral("q")));
    // q goes first: were it grabbed, the count checked below would be two.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine)) << output();
    EXPECT_EQ(tap.count(hotkeyLine), 1);
}

// Down twice moves the focused picker from V to X without saving or registering; Tab commits, and
// exactly one save of Super+Shift+X follows.
TEST_F(SettingsX11, ArrowKeysInTheKeyPickerSaveNothingUntilTheChoiceIsCommitted)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    PickerComboBox *picker = shortcuts->keyPicker();
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    // Earlier saves of the same pair, so the check after Tab can ask for exactly one more.
    const qsizetype saves = tap.count(QStringLiteral("Saved hotkey settings to UserDefaults: "
                                                     "keyCode=7, modifiers=768"));
    ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return picker->currentText() == QStringLiteral("X"); }));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), HotkeySettings {});
    // No registration of another Super+Shift key while the arrows move through the list.
    EXPECT_EQ(tap.count(QStringLiteral("Hotkey registered successfully: keyCode=13, "
                                       "modifiers=768")),
              0);

    // Tab takes the focus on: the choice counts.
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
    // Key code 7 with Super and Shift, the pair whose save is counted above.
    const HotkeySettings superShiftX {7, CarbonModifier::command | CarbonModifier::shift};
    ASSERT_TRUE(
        waitUntil([&] { return HotkeySettingsManager::shared().loadSettings() == superShiftX; }));
    EXPECT_EQ(tap.count(QStringLiteral("Saved hotkey settings to UserDefaults: "
                                       "keyCode=7, modifiers=768")),
              saves + 1);
    closeSettings(window);
    ASSERT_TRUE(pressKeys(QStringLiteral("super+shift+x")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output();
}

// The helper window taking the focus ends the recording, names the reason in the hint and restores
// the grab of the stored hot key.
TEST_F(SettingsX11, RecordingEndsWhenAnotherWindowIsActivated)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(shortcuts->recorder().isRecording());

    QProcess other;
    other.start(QStringLiteral(TEXT_FIELD_WINDOW), {});
    // Kills the helper on every way out of the test, failed assertions included.
    const auto stop = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }, 10s));
    EXPECT_FALSE(window->isActiveWindow());
    EXPECT_EQ(shortcuts->recordButton()->text(), QStringLiteral("Record"));
    EXPECT_EQ(shortcuts->recordingHintLabel()->text(),
              QStringLiteral("Recording stopped: the window lost the keyboard focus."));

    // The hot key is registered again: it opens the history from the other application.
    ASSERT_TRUE(pressKeys(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output();
}

// openbox's own key bindings take their combinations before any window sees them: Super+D shows
// the desktop, Alt+Space opens the window menu, Super+F2 goes to the second desktop. The
// focus goes with them, and the recording ends saying why.
TEST_F(SettingsX11, RecordingACombinationTheDesktopTakesEndsItAndSaysWhy)
{
    // One row per binding: the keys pressed, the modifier the hint must name, and the keys that
    // undo what openbox did.
    const struct
    {
        QString keys;
        QString modifier;
        // What gives the settings window back its place.
        QString undo;
    } cases[] = {
        {QStringLiteral("super+d"), QStringLiteral("Super"), QStringLiteral("super+d")},
        {QStringLiteral("alt+space"), QStringLiteral("Alt"), QStringLiteral("Escape")},
        {QStringLiteral("super+F2"), QStringLiteral("Super"), QStringLiteral("super+F1")},
    };
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    // Each case first takes the focus back, since the previous binding moved it away.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        // activateWindow is asked again every half second until the window manager grants the
        // focus or the outer wait gives up.
        ASSERT_TRUE(waitUntil([&] {
            window->activateWindow();
            return waitUntil([&] { return window->isActiveWindow(); }, 500ms);
        })) << "the settings window did not take the focus back";
        shortcuts->recordButton()->click();
        ASSERT_TRUE(shortcuts->recorder().isRecording());
        ASSERT_TRUE(pressKeys(c.keys));
        // Kept, not asserted yet, so the undo below runs even when recording did not end and the
        // desktop is left as found.
        const bool ended = waitUntil([&] { return !shortcuts->recorder().isRecording(); });
        ASSERT_TRUE(pressKeys(c.undo));
        ASSERT_TRUE(ended);
        // The hint names the modifier of the combination the desktop took.
        EXPECT_EQ(shortcuts->recordingHintLabel()->text(),
                  QStringLiteral("Recording stopped: the desktop took that %1 combination for "
                                 "itself before Larkspool saw it. Choose another one.")
                      .arg(c.modifier));
        EXPECT_FALSE(shortcuts->recordingHintLabel()->isHidden());
        // Nothing was saved: the stored value still equals a default-built HotkeySettings.
        EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), HotkeySettings {});
    }

    // The stored hot key is held again: it opens the history.
    ASSERT_TRUE(pressKeys(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output();
    // The next recording starts without the last one's end.
    ASSERT_TRUE(waitUntil([&] {
        window->activateWindow();
        return waitUntil([&] { return window->isActiveWindow(); }, 500ms);
    }));
    // A new recording must show the prompt, not the hint left by the last case.
    shortcuts->recordButton()->click();
    EXPECT_EQ(shortcuts->recordingHintLabel()->text(),
              QStringLiteral("Press a key combination, Esc to cancel"));
    // Escape cancels the recording, which hides the hint.
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitUntil([&] { return shortcuts->recordingHintLabel()->isHidden(); }));
}

// The window is minimised through the window manager and brought back by the tray menu's
// Settings... item, which must reuse the same window; the tray fixture provides the tray.
TEST_F(SettingsX11WithTray, AMinimisedSettingsWindowComesBackFromTheTray)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    const QString id = QString::number(window->winId());
    // The window asks for no minimise (the Motif functions lack it, bit 8); openbox offers it
    // all the same.
    const auto hints = runOutsideClient(
        QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_MOTIF_WM_HINTS")});
    ASSERT_TRUE(hints);
    // xprop prints name = a, b, c; the part after '=' split on commas gives the fields, the second
    // being the Motif functions mask.
    const QList<QByteArray> fields = hints->mid(hints->indexOf('=') + 1).split(',');
    ASSERT_GE(fields.size(), 2) << hints->toStdString();
    // Base 0 lets toUInt read a 0x prefix; the minimise bit must be clear.
    EXPECT_EQ(fields[1].trimmed().toUInt(nullptr, 0) & 8, 0u) << hints->toStdString();

    // Minimised from outside, through the window manager, which the window's own hints do not
    // offer.
    ASSERT_TRUE(
        runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), id}));
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));

    // Takes the last action with this text in the tray's context menu.
    QAction *settingsItem = nullptr;
    for (QAction *action : delegate->contextMenu()->actions()) {
        if (action->text() == QStringLiteral("Settings..."))
            settingsItem = action;
    }
    ASSERT_TRUE(settingsItem);
    settingsItem->trigger();
    ASSERT_TRUE(waitUntil([&] { return !window->isMinimized() && window->isActiveWindow(); }));
    // Asks the X server whether the window is mapped, beside Qt's own view of it.
    const auto info = runOutsideClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains("Map State: IsViewable")) << info->toStdString();
    // The same window came back; no second one was made.
    EXPECT_EQ(delegate->settingsWindow(), window);
}

// In a Russian-first layout the key of V types Cyrillic em; the recorder must take the key's
// position, storing Super+V, and the same press must then reach the grab.
TEST_F(SettingsX11, SuperAndTheKeyOfVInARussianLayoutRecordV)
{
    ASSERT_TRUE(runOutsideClient(QStringLiteral("setxkbmap"),
                                 {QStringLiteral("-layout"), QStringLiteral("ru,us")}));
    // The display is shared with the tests after this one: its own layout comes back.
    const auto restore = qScopeGuard([] {
        // A failed restore is reported, since later tests type in the US layout.
        EXPECT_TRUE(runOutsideClient(QStringLiteral("setxkbmap"),
                                     {QStringLiteral("-layout"), QStringLiteral("us")}));
    });
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    // Cyrillic_em is the keysym that key gives in the Russian layout.
    ASSERT_TRUE(pressKeys(QStringLiteral("super+Cyrillic_em")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }))
        << shortcuts->recordingHintLabel()->text().toStdString();
    const HotkeySettings superV {9, CarbonModifier::command};
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+V"));
    closeSettings(window);

    // Still in the Russian layout, Super and the same key reach the grab.
    ASSERT_TRUE(pressKeys(QStringLiteral("super+Cyrillic_em")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output();
}
} // namespace
