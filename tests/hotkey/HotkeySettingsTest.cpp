#include "hotkey/HotkeySettingsManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/x11/X11HotkeyGrab.h"
#include "support/StdoutCapture.h"
#include "support/UnwritableDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class HotkeySettingsManagerTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    UserDefaults defaults {folder.filePath(QStringLiteral("larkspool.conf"))};
    HotkeySettingsManager manager {defaults};
};
} // namespace

TEST_F(HotkeySettingsManagerTest, AbsentPreferenceGivesSuperShiftV)
{
    StdoutCapture output;
    const HotkeySettings settings = manager.loadSettings();
    // Command+Shift+V in the stored form.
    EXPECT_EQ(settings, (HotkeySettings {9, 768}));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("No saved settings found, using defaults")});
    EXPECT_FALSE(defaults.contains(HotkeySettingsManager::kHotkeySettingsKey));
}

TEST_F(HotkeySettingsManagerTest, UnreadablePreferenceGivesDefault)
{
    const QString unreadable[] = {
        QStringLiteral("not json"),
        QStringLiteral("[49, 2048]"),
        QStringLiteral("{\"keyCode\": 0}"),
        QStringLiteral("{\"modifiers\": 256}"),
        QStringLiteral("{\"keyCode\": \"0\", \"modifiers\": 256}"),
        QStringLiteral("{\"keyCode\": -1, \"modifiers\": 256}"),
        QStringLiteral("{\"keyCode\": 1.5, \"modifiers\": 256}"),
        QStringLiteral("{\"keyCode\": 0, \"modifiers\": 4294967296}"),
        QStringLiteral("{\"keyCode\": null, \"modifiers\": 256}"),
    };
    for (const QString &stored : unreadable) {
        defaults.setString(HotkeySettingsManager::kHotkeySettingsKey, stored);
        StdoutCapture output;
        EXPECT_EQ(manager.loadSettings(), HotkeySettings {}) << stored.toStdString();
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("No saved settings found, using defaults")});
        // Reading never rewrites what is stored.
        EXPECT_EQ(defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey), stored);
    }
}

TEST_F(HotkeySettingsManagerTest, ValidPreferenceIsLoadedIgnoringOtherKeys)
{
    defaults.setString(
        HotkeySettingsManager::kHotkeySettingsKey,
        QStringLiteral("{\"keyCode\": 9, \"modifiers\": 4294967295, \"extra\": true}"));
    StdoutCapture output;
    EXPECT_EQ(manager.loadSettings(), (HotkeySettings {9, 4294967295u}));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral(
                  "Loaded hotkey settings from UserDefaults: keyCode=9, modifiers=4294967295")});
}

TEST_F(HotkeySettingsManagerTest, SavedSettingsReadBackFromTheFile)
{
    {
        StdoutCapture output;
        EXPECT_TRUE(manager.saveSettings({40, 256 | 512}));
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral(
                      "Saved hotkey settings to UserDefaults: keyCode=40, modifiers=768")});
    }
    EXPECT_EQ(defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey),
              QStringLiteral("{\"keyCode\":40,\"modifiers\":768}"));

    UserDefaults reopened(defaults.filePath());
    StdoutCapture output;
    EXPECT_EQ(HotkeySettingsManager(reopened).loadSettings(), (HotkeySettings {40, 768}));
}

TEST(HotkeySettingsManager, ASaveThatDoesNotReachTheFileIsReportedAsFailed)
{
    UnwritableDefaults unwritable;
    StdoutCapture output;
    EXPECT_FALSE(HotkeySettingsManager(unwritable.defaults()).saveSettings({9, 768}));
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Failed to save hotkey settings: ") + unwritable.failure()});
}

TEST(HotkeySettings, DisplayStringOrdersSymbolsCommandOptionControlShift)
{
    const struct
    {
        HotkeySettings settings;
        QString shown;
    } cases[] = {
        {{}, QStringLiteral("⌘⇧V")},
        {{49, 2048}, QStringLiteral("⌥Space")},
        {{53, 256 | 512 | 2048 | 4096}, QStringLiteral("⌘⌥⌃⇧Esc")},
        {{0, 512 | 4096}, QStringLiteral("⌃⇧A")},
        {{42, 0}, QStringLiteral("\\")},
        {{10, 256}, QStringLiteral("⌘Unknown")},
        // Bits other than the four modifiers show nothing.
        {{36, 1024}, QStringLiteral("Enter")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.settings.displayString(), c.shown) << c.shown.toStdString();
}

TEST(HotkeySettings, KeyNamesFollowTheMacKeyCodes)
{
    const std::pair<quint32, QString> cases[] = {
        {0, QStringLiteral("A")},
        {22, QStringLiteral("6")},
        {23, QStringLiteral("5")},
        {36, QStringLiteral("Enter")},
        {42, QStringLiteral("\\")},
        {50, QStringLiteral("`")},
        {53, QStringLiteral("Esc")},
        {55, QStringLiteral("⌘")},
        {61, QStringLiteral("Right Option")},
        {63, QStringLiteral("Fn")},
        {10, QStringLiteral("Unknown")},
        {52, QStringLiteral("Unknown")},
        {54, QStringLiteral("Unknown")},
        {64, QStringLiteral("Unknown")},
        {4294967295u, QStringLiteral("Unknown")},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(HotkeySettingsManager::keyName(code), name) << code;

    int named = 0;
    for (quint32 code = 0; code < 256; ++code)
        named += HotkeySettingsManager::keyName(code) != QStringLiteral("Unknown");
    EXPECT_EQ(named, 61);
}

TEST(HotkeySettings, EveryAvailableKeyHasTheCodeThatNamesIt)
{
    const QStringList &keys = HotkeySettingsManager::availableKeys();
    ASSERT_EQ(keys.size(), 50);
    EXPECT_EQ(keys.first(), QStringLiteral("A"));
    EXPECT_EQ(keys[25], QStringLiteral("Z"));
    EXPECT_EQ(keys[26], QStringLiteral("0"));
    EXPECT_EQ(keys.mid(36),
              (QStringList {"-", "=", "[", "]", ";", "'", ",", ".", "/", "`", "\\", "Enter", "Tab",
                            "Space"}));
    for (const QString &name : keys) {
        const auto code = HotkeySettingsManager::keyCode(name);
        ASSERT_TRUE(code) << name.toStdString();
        EXPECT_EQ(HotkeySettingsManager::keyName(*code), name);
    }
    EXPECT_FALSE(HotkeySettingsManager::keyCode(QStringLiteral("Unknown")));
    EXPECT_FALSE(HotkeySettingsManager::keyCode(QStringLiteral("a")));
}

TEST(HotkeySettings, EveryOfferedKeyCanBeGrabbedOnX11)
{
    for (const QString &name : HotkeySettingsManager::availableKeys())
        EXPECT_TRUE(X11HotkeyGrab::keysymForMacKeyCode(*HotkeySettingsManager::keyCode(name)))
            << name.toStdString();
}
