// The settings window inside a running Larkspool on a real X server: a hot key recorded in the
// Shortcuts pane and an application added in the Privacy pane take effect at once.
#include "app/AppDelegate.h"
#include "hotkey/HotkeySettingsManager.h"
#include "platform/desktop/Workspace.h"
#include "settings/HotkeyRecorder.h"
#include "settings/SettingsWindow.h"
#include "settings/panes/ApplicationChooser.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/panes/ShortcutsPane.h"
#include "support/OutsideClient.h"
#include "support/StdoutTap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
const QString hotkeyLine = QStringLiteral("Hotkey triggered");
const QString historyLine = QStringLiteral("Showing clipboard history window...");

// The combination as xdotool names it.
QString xdotoolCombination(const HotkeySettings &settings)
{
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

bool pressKeys(const QString &combination)
{
    return runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("key"), combination})
        .has_value();
}

class SettingsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
    }

    // Opens the settings window and waits until it has the keyboard focus.
    SettingsWindow *openSettings()
    {
        delegate->showSettings();
        auto *window = dynamic_cast<SettingsWindow *>(delegate->settingsWindow());
        if (!window || !waitUntil([window] { return window->isActiveWindow(); }, 10s))
            return nullptr;
        return window;
    }
    void closeSettings(SettingsWindow *window)
    {
        window->close();
        ASSERT_TRUE(waitUntil([this] { return delegate->settingsWindow() == nullptr; }));
        // The delegate lets the window go on the next turn of the event loop.
        QCoreApplication::sendPostedEvents();
    }
    bool waitForLine(const QString &line, qsizetype count)
    {
        return waitUntil([&] { return tap.count(line) >= count; }, 10s);
    }

    StdoutTap tap;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SettingsX11, ARecordedHotKeyOpensTheHistoryAndTheOldOneNoLongerDoes)
{
    const HotkeySettings old = HotkeySettingsManager::shared().loadSettings();
    ASSERT_TRUE(pressKeys(xdotoolCombination(old)));
    ASSERT_TRUE(waitForLine(historyLine, 1)) << tap.lines().join(u'\n').toStdString();

    SettingsWindow *window = openSettings();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    window->view().sidebar()->setCurrentRow(3);
    ShortcutsPane *shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(shortcuts->recorder().isRecording());
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    const HotkeySettings recorded {40, CarbonModifier::control | CarbonModifier::option};
    ASSERT_TRUE(waitUntil([&] {
        return HotkeySettingsManager::shared().loadSettings() == recorded;
    })) << tap.lines().join(u'\n').toStdString();
    EXPECT_FALSE(shortcuts->recorder().isRecording());
    closeSettings(window);

    const qsizetype presses = tap.count(hotkeyLine);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine, presses + 1)) << tap.lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitForLine(historyLine, 2));

    // The old combination, then the new one as a marker: only the marker reaches Larkspool.
    ASSERT_TRUE(pressKeys(xdotoolCombination(old)));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(waitForLine(hotkeyLine, presses + 2));
    EXPECT_EQ(tap.count(hotkeyLine), presses + 2);

    // While recording, the current hot key is let go: pressing it records it.
    window = openSettings();
    ASSERT_TRUE(window);
    window->view().sidebar()->setCurrentRow(3);
    shortcuts = window->view().shortcutsPane();
    shortcuts->recordButton()->click();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(waitUntil([&] { return !shortcuts->recorder().isRecording(); }));
    EXPECT_EQ(tap.count(hotkeyLine), presses + 2);
    EXPECT_EQ(HotkeySettingsManager::shared().loadSettings(), recorded);
    closeSettings(window);
}

TEST_F(SettingsX11, ACopyInAnApplicationAddedInPrivacyIsIgnored)
{
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.example.TextField.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Larkspool Test Field\n"
                "Exec=text_field_window\nStartupWMClass=text_field_window\n");
    entry.close();

    QProcess field;
    field.start(QStringLiteral(TEXT_FIELD_WINDOW), {});
    ASSERT_TRUE(field.waitForStarted());
    const auto fieldInFront = [&field] {
        const auto front = Workspace::shared().frontmostApplication();
        return front && front->pid == field.processId();
    };
    ASSERT_TRUE(waitUntil(fieldInFront, 10s));
    {
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), "recorded copy");
        ASSERT_TRUE(waitForLine(QStringLiteral("New clipboard item: text"), 1))
            << tap.lines().join(u'\n').toStdString();
    }

    SettingsWindow *window = openSettings();
    ASSERT_TRUE(window) << "the settings window did not take the focus";
    window->view().sidebar()->setCurrentRow(2);
    ApplicationChooser *chooser = window->view().privacyPane()->chooseIgnoredApp();
    const QList<QListWidgetItem *> found = chooser->applicationList()->findItems(
        QStringLiteral("Larkspool Test Field"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found.constFirst()->setSelected(true);
    chooser->accept();
    closeSettings(window);

    const QString windowId
        = QString::fromLatin1(runOutsideClient(QStringLiteral("xdotool"),
                                               {QStringLiteral("search"), QStringLiteral("--pid"),
                                                QString::number(field.processId())})
                                  .value_or(QByteArray())
                                  .split('\n')
                                  .value(0));
    ASSERT_FALSE(windowId.isEmpty());
    runOutsideClient(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowId});
    ASSERT_TRUE(waitUntil(fieldInFront, 10s));
    const XclipCopy copy(QStringLiteral("UTF8_STRING"), "secret copy");
    EXPECT_TRUE(
        waitForLine(QStringLiteral("Ignored clipboard change from app: Larkspool Test Field "
                                   "(org.example.TextField)"),
                    1))
        << tap.lines().join(u'\n').toStdString();
    EXPECT_EQ(tap.count(QStringLiteral("New clipboard item: text")), 1);

    field.kill();
    field.waitForFinished();
}
} // namespace
