// The settings window and the hot key on openbox as a new user meets it: with its stock key
// bindings (Super+D shows the desktop, Alt+Space opens the window menu, Alt+Tab switches windows)
// and a tray. Each check runs in a child process of this test program, on a private desktop of
// its own.
#include "StockDesktop.h"
#include "app/AppDelegate.h"
#include "hotkey/HotkeySettingsManager.h"
#include "settings/HotkeyRecorder.h"
#include "settings/SettingsWindow.h"
#include "settings/panes/PickerComboBox.h"
#include "settings/panes/ShortcutsPane.h"
#include "support/OutsideClient.h"
#include "support/StdoutTap.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Set in the child process that runs one check on the private desktop.
const char checkVariable[] = "LARKSPOOL_STOCK_DESKTOP_CHECK";

// Printed each time the grabbed combination reaches the application; tests compare its count with
// an earlier one to tell caught presses from missed ones.
const QString hotkeyLine = QStringLiteral("Hotkey triggered");
// Printed each time the history window is shown, so a test counts it before a press and waits for
// one more.
const QString historyLine = QStringLiteral("Showing clipboard history window...");
// The recorder's hint for a key without a modifier, compared word for word, so a change to that
// wording must be made here too.
const QString ruleText
    = QStringLiteral("A hot key needs Super, Ctrl or Alt; only a function key may stand alone.");

// Sends the keys from a separate xdotool client, so they reach the X server as input from outside
// this process; true when runOutsideClient returns a value.
bool press(const QString &keys)
{
    return runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
}

// Larkspool in this process, on the private desktop.
class StockOpenboxSettings : public ::testing::Test
{
protected:
    // Launches a fresh delegate for each check, as the application does on start; the tap, built
    // with the fixture, already catches the launch output.
    void SetUp() override
    {
        // Outside the child process this fixture skips, so a plain run of the program leaves the
        // user's desktop alone and reaches these checks only through the parameterised suite
        // below.
        if (!qEnvironmentVariableIsSet(checkVariable))
            GTEST_SKIP() << "runs on a private desktop, from SettingsOnStockOpenbox";
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
    }

    // Opens the settings window on the Shortcuts pane and waits until it has the focus.
    SettingsWindow *openShortcuts()
    {
        // Opens or raises the window; the cast gives null if the delegate holds some other widget.
        delegate->showSettings();
        auto *window = dynamic_cast<SettingsWindow *>(delegate->settingsWindow());
        // Returns null instead of asserting, since ASSERT cannot be used in a function that
        // returns a value; each caller asserts on the result.
        if (!window || !waitUntil([window] { return window->isActiveWindow(); }, 10s))
            return nullptr;
        // Sidebar row 3 is the Shortcuts pane.
        window->view().sidebar()->setCurrentRow(3);
        return window;
    }
    // Waits until the delegate has dropped its pointer, so the next open builds a new window; a
    // fatal failure here ends only this helper.
    void closeSettings(SettingsWindow *window)
    {
        window->close();
        ASSERT_TRUE(waitUntil([this] { return delegate->settingsWindow() == nullptr; }));
        // Delivers events still queued from the close before the test goes on.
        QCoreApplication::sendPostedEvents();
    }
    // True once the tap holds at least count matching lines, waiting up to ten seconds; passing
    // one more than an earlier count waits for a new line, not an old one.
    bool waitForLine(const QString &line, qsizetype count = 1)
    {
        return waitUntil([&] { return tap.count(line) >= count; }, 10s);
    }
    // All captured lines joined, attached to failure messages.
    QString output() { return tap.lines().join(u'\n'); }

    // Declared before delegate, so it is built before it and destroyed after it, catching output
    // from launch to shutdown.
    StdoutTap tap;
    std::unique_ptr<AppDelegate> delegate;
};

// Turning the shift switch off stores Super+V; committing D in the picker then asks for Super+D,
// which the desktop holds, so registration fails, the pane says why and everything stays at
// Super+V.
TEST_F(StockOpenboxSettings, ATakenCombinationIsRefusedAndTheOldOneStillOpensTheHistory)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    // Super+V is free on this desktop.
    shortcuts->shiftSwitch()->click();
    // Key code 9 with Super, which the pane shows as Super+V.
    const HotkeySettings superV {9, CarbonModifier::command};
    ASSERT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);

    // D typed in the key picker: Super+D is openbox's Show Desktop.
    PickerComboBox *picker = shortcuts->keyPicker();
    picker->setFocus();
    ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); }));
    // A letter typed in the focused picker selects that key without committing it.
    ASSERT_TRUE(press(QStringLiteral("d")));
    ASSERT_TRUE(waitUntil([&] { return picker->currentText() == QStringLiteral("D"); }));
    // Tab moves the focus out of the picker, which commits the typed choice.
    ASSERT_TRUE(press(QStringLiteral("Tab")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->hotkeyProblemLabel()->isHidden(); }))
        << output().toStdString();
    EXPECT_EQ(shortcuts->hotkeyProblemLabel()->text(),
              QStringLiteral("Super+D could not be registered: another application or the "
                             "desktop already uses it."));
    // The label and the picker both go back to the combination still registered.
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+V"));
    EXPECT_EQ(shortcuts->keyPicker()->currentText(), QStringLiteral("V"));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);
    // One failed attempt is logged and no update, so the refused choice was neither retried nor
    // kept.
    EXPECT_EQ(tap.count(QStringLiteral("Failed to register hotkey: 10")), 1);
    EXPECT_EQ(tap.count(QStringLiteral("Hotkey updated: ⌘D")), 0);
    closeSettings(window);

    // History showings so far; the wait below asks for one more.
    const qsizetype shown = tap.count(historyLine);
    ASSERT_TRUE(press(QStringLiteral("super+v")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output().toStdString();
    EXPECT_TRUE(waitForLine(historyLine, shown + 1));
}

// A bare key is refused while recording goes on; Ctrl+Alt+K then ends it, and after the close only
// that combination is grabbed.
TEST_F(StockOpenboxSettings, ABareKeyIsRefusedWhileRecordingAndTheRecordingGoesOn)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(press(QStringLiteral("q")));
    // Polled because the key press arrives through the event loop.
    ASSERT_TRUE(waitUntil([&] { return shortcuts->recordingHintLabel()->text() == ruleText; }));
    EXPECT_TRUE(shortcuts->recorder().isRecording());
    // The refused key changed nothing: the stored value still equals a default-built
    // HotkeySettings.
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), HotkeySettings {});

    const HotkeySettings controlAltK {40, CarbonModifier::control | CarbonModifier::option};
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), controlAltK);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Ctrl+Alt+K"));
    closeSettings(window);

    // q reaches other applications; Ctrl+Alt+K opens the history.
    ASSERT_TRUE(press(QStringLiteral("q")));
    // q goes first: were it grabbed, the count checked below would be two.
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine)) << output().toStdString();
    EXPECT_EQ(tap.count(hotkeyLine), 1);
}

// Down twice moves the focused picker from V to X on screen only; nothing is saved or registered
// until Tab commits the choice.
TEST_F(StockOpenboxSettings, ArrowKeysInTheKeyPickerSaveNothingUntilTheChoiceIsCommitted)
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
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return picker->currentText() == QStringLiteral("X"); }));
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), HotkeySettings {});
    // No registration of another Super+Shift key while the arrows move through the list.
    EXPECT_EQ(tap.count(QStringLiteral("Hotkey registered successfully: keyCode=13, "
                                       "modifiers=768")),
              0);

    // Tab takes the focus on: the choice counts.
    ASSERT_TRUE(press(QStringLiteral("Tab")));
    // Key code 7 with Super and Shift, the pair whose save is counted above.
    const HotkeySettings superShiftX {7, CarbonModifier::command | CarbonModifier::shift};
    ASSERT_TRUE(
        waitUntil([&] { return HotkeySettingsManager::shared().loadSettings() == superShiftX; }));
    EXPECT_EQ(tap.count(QStringLiteral("Saved hotkey settings to UserDefaults: "
                                       "keyCode=7, modifiers=768")),
              saves + 1);
    closeSettings(window);
    ASSERT_TRUE(press(QStringLiteral("super+shift+x")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output().toStdString();
}

// Another application's window takes the focus while recording; recording stops, the button reads
// Record again and the stored hot key is grabbed once more.
TEST_F(StockOpenboxSettings, RecordingEndsWhenAnotherWindowIsActivated)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(shortcuts->recorder().isRecording());

    // A helper program with a text field; its window taking the focus is what ends the recording.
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

    // The hot key is registered again: it opens the history from the other application.
    ASSERT_TRUE(press(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output().toStdString();
}

// The window is minimised through the window manager, then brought back by the tray menu's
// Settings... item, which must reuse the same window.
TEST_F(StockOpenboxSettings, AMinimisedSettingsWindowComesBackFromTheTray)
{
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    const QString id = QString::number(window->winId());
    // The window asks for no minimise (the Motif functions lack it, bit 8); openbox offers it
    // all the same.
    const auto hints = runOutsideClient(
        QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_MOTIF_WM_HINTS")});
    ASSERT_TRUE(hints);
    // xprop prints the property as name = a, b, c; the text after '=' split on commas gives the
    // fields, the second being the Motif functions mask.
    const QList<QByteArray> fields = hints->mid(hints->indexOf('=') + 1).split(',');
    ASSERT_GE(fields.size(), 2) << hints->toStdString();
    // Base 0 lets toUInt read a 0x prefix; the minimise bit must be clear.
    EXPECT_EQ(fields[1].trimmed().toUInt(nullptr, 0) & 8, 0u) << hints->toStdString();

    // Minimised from outside, through the window manager, since the window's own hints do not
    // offer it.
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
    // Triggered directly, not through a click on the tray icon.
    settingsItem->trigger();
    ASSERT_TRUE(waitUntil([&] { return !window->isMinimized() && window->isActiveWindow(); }));
    const auto info = runOutsideClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    ASSERT_TRUE(info);
    // Asks the X server itself whether the window is mapped, beside Qt's own view.
    EXPECT_TRUE(info->contains("Map State: IsViewable")) << info->toStdString();
    EXPECT_EQ(delegate->settingsWindow(), window);
}

// With a Russian layout first, the key that types V in a US layout types Cyrillic em; recording
// must store the key's position, Super+V, and the same press must then reach the grab.
TEST_F(StockOpenboxSettings, SuperAndTheKeyOfVInARussianLayoutRecordV)
{
    ASSERT_TRUE(runOutsideClient(QStringLiteral("setxkbmap"),
                                 {QStringLiteral("-layout"), QStringLiteral("ru,us")}));
    // Sets the US layout back on every way out of the test; its result is not checked.
    const auto restore = qScopeGuard([] {
        runOutsideClient(QStringLiteral("setxkbmap"),
                         {QStringLiteral("-layout"), QStringLiteral("us")});
    });
    SettingsWindow *window = openShortcuts();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    // Cyrillic_em is the keysym that key gives in the Russian layout.
    ASSERT_TRUE(press(QStringLiteral("super+Cyrillic_em")));
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }))
        << shortcuts->recordingHintLabel()->text().toStdString();
    const HotkeySettings superV {9, CarbonModifier::command};
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), superV);
    EXPECT_EQ(shortcuts->currentHotkeyLabel()->text(), QStringLiteral("Super+V"));
    closeSettings(window);

    // Still in the Russian layout, Super and the same key reach the grab.
    ASSERT_TRUE(press(QStringLiteral("super+Cyrillic_em")));
    EXPECT_TRUE(waitForLine(hotkeyLine)) << output().toStdString();
}

// Runs one check of StockOpenboxSettings in a child process on a private desktop: Xvfb, openbox
// with its stock configuration and a tray.
class SettingsOnStockOpenbox : public ::testing::TestWithParam<const char *>
{
};

// Builds a private desktop, runs this same program filtered to one StockOpenboxSettings check with
// checkVariable set, and judges the child by its exit and output.
TEST_P(SettingsOnStockOpenbox, PassesOnAPrivateDesktop)
{
    // Inside the child this suite skips, so the child does not build desktops of its own.
    if (qEnvironmentVariableIsSet(checkVariable))
        GTEST_SKIP() << "this is the private desktop";
    // The stock configuration must be on disk before a desktop is built with it.
    ASSERT_TRUE(QFile::exists(StockDesktop::stockConfiguration));
    const StockDesktop desktop;
    ASSERT_TRUE(desktop.isReady()) << "no openbox and tray on a private X server";
    // The child inherits this process's environment with the private desktop's settings laid over
    // it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    desktop.addTo(environment);
    // Only the presence of the variable counts; SetUp does not read its value.
    environment.insert(QString::fromLatin1(checkVariable), QStringLiteral("1"));
    QProcess check;
    check.setProcessEnvironment(environment);
    // Standard error is merged into what is read below, so gtest's messages and the application's
    // logs come back together on failure.
    check.setProcessChannelMode(QProcess::MergedChannels);
    // The parameter is appended to the filter, so each value must be the exact name of a test in
    // StockOpenboxSettings.
    check.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=StockOpenboxSettings.") + QString::fromLatin1(GetParam())});
    // Ninety seconds for the whole check, including launching the application on the new desktop.
    ASSERT_TRUE(waitUntil([&] { return check.state() == QProcess::NotRunning; }, 90s));
    const QByteArray output = check.readAll();
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
    // gtest prints this only when exactly one test ran and passed; a skipped check or a filter
    // matching nothing still exits with zero, so the exit code alone is not enough.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// One child process per listed name; a check added to StockOpenboxSettings runs on the private
// desktop only once its name is added here.
INSTANTIATE_TEST_SUITE_P(
    Checks, SettingsOnStockOpenbox,
    ::testing::Values("ATakenCombinationIsRefusedAndTheOldOneStillOpensTheHistory",
                      "ABareKeyIsRefusedWhileRecordingAndTheRecordingGoesOn",
                      "ArrowKeysInTheKeyPickerSaveNothingUntilTheChoiceIsCommitted",
                      "RecordingEndsWhenAnotherWindowIsActivated",
                      "AMinimisedSettingsWindowComesBackFromTheTray",
                      "SuperAndTheKeyOfVInARussianLayoutRecordV"));
} // namespace
