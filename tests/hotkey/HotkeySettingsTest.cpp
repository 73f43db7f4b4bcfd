/*
 * Checks how HotkeySettingsManager loads and saves the hot key preference through a UserDefaults
 * file in a temporary directory, and checks the static tables that map key codes to names and
 * back. loadSettings falls back to the default combination (code 9 with modifiers 768) when the
 * stored JSON is missing, malformed or out of range, or is a bare key without Super, Ctrl or Alt,
 * and it never rewrites the stored value. saveSettings writes compact JSON and reports whether the
 * write reached the file. Further tests pin HotkeySettings' symbol and user display strings, the
 * canBeGlobal rule, and the round trip between key codes and X11 keysyms.
 */
#include "hotkey/HotkeySettingsManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/x11/X11HotkeyGrab.h"
#include "support/StdoutCapture.h"
#include "support/UnwritableDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Members are initialised in declaration order, so the folder exists before defaults opens a file
// inside it, and defaults exists before the manager is built from it.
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
    // With the key absent, the default combination is returned.
    const HotkeySettings settings = manager.loadSettings();
    // Command+Shift+V in the stored form.
    EXPECT_EQ(settings, (HotkeySettings {9, 768}));
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("No saved settings found, using defaults")});
    // Loading the default does not store it; the key stays absent.
    EXPECT_FALSE(defaults.contains(HotkeySettingsManager::kHotkeySettingsKey));
}

TEST_F(HotkeySettingsManagerTest, UnreadablePreferenceGivesDefault)
{
    // Each string fails one check: not JSON, not an object, a missing field, a string, negative,
    // fractional or null key code, or a modifiers value of 4294967296, one past the largest 32-bit
    // value.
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
        // Streaming the stored text names the failing case in the test output.
        EXPECT_EQ(manager.loadSettings(), HotkeySettings {}) << stored.toStdString();
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("No saved settings found, using defaults")});
        // Reading never rewrites what is stored.
        EXPECT_EQ(defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey), stored);
    }
}

TEST_F(HotkeySettingsManagerTest, ValidPreferenceIsLoadedIgnoringOtherKeys)
{
    // 4294967295 is the largest value that fits in 32 bits, so it is accepted where 4294967296
    // above is not; the unknown "extra" field is ignored.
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
        // The caller combines 256 | 512; the log and the stored JSON show the sum, 768.
        EXPECT_TRUE(manager.saveSettings({40, 256 | 512}));
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral(
                      "Saved hotkey settings to UserDefaults: keyCode=40, modifiers=768")});
    }
    EXPECT_EQ(defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey),
              QStringLiteral("{\"keyCode\":40,\"modifiers\":768}"));

    // A second UserDefaults on the same path shows the value can be read back from the file.
    UserDefaults reopened(defaults.filePath());
    StdoutCapture output;
    EXPECT_EQ(HotkeySettingsManager(reopened).loadSettings(), (HotkeySettings {40, 768}));
}

TEST(HotkeySettingsManager, ASaveThatDoesNotReachTheFileIsReportedAsFailed)
{
    // UnwritableDefaults provides defaults whose write fails together with the failure text;
    // saveSettings returns false and logs that text.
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
    // Symbols always come out in Command, Option, Control, Shift order whatever the bits: 256 is
    // ⌘, 2048 ⌥, 4096 ⌃, 512 ⇧. A code with no name shows Unknown.
    for (const auto &c : cases)
        EXPECT_EQ(c.settings.displayString(), c.shown) << c.shown.toStdString();
}

TEST(HotkeySettings, KeyNamesFollowTheMacKeyCodes)
{
    // Codes are not contiguous: 22 is 6 and 23 is 5, function keys are scattered (122 F1, 64 F17,
    // 90 F20), and gaps such as 10, 52, 54 and 65, as well as the largest quint32, are Unknown.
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
        {122, QStringLiteral("F1")},
        {64, QStringLiteral("F17")},
        {90, QStringLiteral("F20")},
        {65, QStringLiteral("Unknown")},
        {4294967295u, QStringLiteral("Unknown")},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(HotkeySettingsManager::keyName(code), name) << code;

    // Counting names over codes 0 to 255 fixes the table at 81 entries, so adding or removing a
    // name fails here.
    int named = 0;
    for (quint32 code = 0; code < 256; ++code)
        named += HotkeySettingsManager::keyName(code) != QStringLiteral("Unknown");
    EXPECT_EQ(named, 81);
}

TEST(HotkeySettings, EveryAvailableKeyHasTheCodeThatNamesIt)
{
    const QStringList &keys = HotkeySettingsManager::availableKeys();
    // The 70 offered keys are 26 letters, 10 digits, 14 punctuation and named keys from index 36,
    // then F1 to F20 from index 50.
    ASSERT_EQ(keys.size(), 70);
    EXPECT_EQ(keys.first(), QStringLiteral("A"));
    EXPECT_EQ(keys[25], QStringLiteral("Z"));
    EXPECT_EQ(keys[26], QStringLiteral("0"));
    EXPECT_EQ(keys.mid(36, 14),
              (QStringList {"-", "=", "[", "]", ";", "'", ",", ".", "/", "`", "\\", "Enter", "Tab",
                            "Space"}));
    EXPECT_EQ(keys[50], QStringLiteral("F1"));
    EXPECT_EQ(keys.constLast(), QStringLiteral("F20"));
    for (const QString &name : keys) {
        // keyCode inverts keyName for every offered name.
        const auto code = HotkeySettingsManager::keyCode(name);
        ASSERT_TRUE(code) << name.toStdString();
        EXPECT_EQ(HotkeySettingsManager::keyName(*code), name);
    }
    EXPECT_FALSE(HotkeySettingsManager::keyCode(QStringLiteral("Unknown")));
    // Lookup is case-sensitive: lowercase a has no code, and the literal Unknown is not a key.
    EXPECT_FALSE(HotkeySettingsManager::keyCode(QStringLiteral("a")));
}

TEST(HotkeySettings, EveryOfferedKeyCanBeGrabbedAndRecordedOnX11)
{
    for (const QString &name : HotkeySettingsManager::availableKeys()) {
        SCOPED_TRACE(name.toStdString());
        const quint32 code = *HotkeySettingsManager::keyCode(name);
        // keysymForMacKeyCode gives the X11 keysym used for the grab; every offered key must have
        // one.
        const auto keysym = X11HotkeyGrab::keysymForMacKeyCode(code);
        ASSERT_TRUE(keysym);
        // A pressed key's symbol names it again, a letter in either case.
        EXPECT_EQ(X11HotkeyGrab::macKeyCodeForKeysym(*keysym), code);
        if (name.size() == 1 && name.at(0).isLetter()) {
            // The uppercase letter's code point, used as a keysym, resolves to the same key code.
            EXPECT_EQ(X11HotkeyGrab::macKeyCodeForKeysym(name.at(0).unicode()), code);
        }
    }
    // Cyrillic em, the key of V in a Russian layout, names no key by itself.
    EXPECT_FALSE(X11HotkeyGrab::macKeyCodeForKeysym(0x6cd));
}

TEST(HotkeySettings, AGlobalHotKeyNeedsSuperCtrlOrAltUnlessItIsAFunctionKey)
{
    const struct
    {
        HotkeySettings settings;
        bool canBeGlobal;
        QString shown;
    } cases[] = {
        {{}, true, QStringLiteral("Super+Shift+V")},
        {{12, 0}, false, QStringLiteral("Q")},
        {{12, CarbonModifier::shift}, false, QStringLiteral("Shift+Q")},
        {{49, 0}, false, QStringLiteral("Space")},
        {{40, CarbonModifier::control}, true, QStringLiteral("Ctrl+K")},
        {{49, CarbonModifier::option}, true, QStringLiteral("Alt+Space")},
        {{17, CarbonModifier::control | CarbonModifier::option},
         true,
         QStringLiteral("Ctrl+Alt+T")},
        {{53, 256 | 512 | 2048 | 4096}, true, QStringLiteral("Super+Ctrl+Alt+Shift+Esc")},
        {{111, 0}, true, QStringLiteral("F12")},
        {{122, CarbonModifier::shift}, true, QStringLiteral("Shift+F1")},
        // Fn is no function key.
        {{63, 0}, false, QStringLiteral("Fn")},
        // Bits other than the four modifiers count for nothing.
        {{12, 1024}, false, QStringLiteral("Q")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // canBeGlobal requires the 256, 4096 or 2048 bit (Super, Ctrl, Alt) unless the key is a
        // function key; Shift alone is not enough. userDisplayString spells the modifiers out in
        // Super, Ctrl, Alt, Shift order.
        EXPECT_EQ(c.settings.canBeGlobal(), c.canBeGlobal);
        EXPECT_EQ(c.settings.userDisplayString(), c.shown);
    }
}

TEST_F(HotkeySettingsManagerTest, AStoredBareKeyFallsBackToTheDefault)
{
    // Both stored values are valid JSON: Space with no modifiers and Q with only Shift.
    for (const QString &stored : {QStringLiteral("{\"keyCode\": 49, \"modifiers\": 0}"),
                                  QStringLiteral("{\"keyCode\": 12, \"modifiers\": 512}")}) {
        SCOPED_TRACE(stored.toStdString());
        defaults.setString(HotkeySettingsManager::kHotkeySettingsKey, stored);
        StdoutCapture output;
        EXPECT_EQ(manager.loadSettings(), HotkeySettings {});
        const QStringList lines = output.lines();
        // The first line comes from reading the stored value; the second is the fallback notice,
        // and the stored string is left intact.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.constLast(),
                  QStringLiteral("Stored hotkey has no Super, Ctrl or Alt, using defaults"));
        EXPECT_EQ(defaults.stringValue(HotkeySettingsManager::kHotkeySettingsKey), stored);
    }
    // A function key may stand alone.
    defaults.setString(HotkeySettingsManager::kHotkeySettingsKey,
                       QStringLiteral("{\"keyCode\": 111, \"modifiers\": 0}"));
    StdoutCapture output;
    // F12 (code 111) with no modifiers is kept as stored.
    EXPECT_EQ(manager.loadSettings(), (HotkeySettings {111, 0}));
}
