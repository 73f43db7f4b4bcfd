// The global hot key while the settings record a new one.
#include "AppDelegateFixture.h"
#include "settings/HotkeyRecorder.h"

namespace {
TEST_F(AppDelegateTest, TheHotKeyIsLetGoWhileTheSettingsRecordAndTakenAgainAfterwards)
{
    hotkeySettings.saveSettings({40, CarbonModifier::control});
    launch();
    ASSERT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {40, CarbonModifier::control}));

    NotificationCenter::defaultCenter().post(HotkeyRecorder::recordingChangedNotification, true);
    EXPECT_FALSE(hotkey->held);
    // A press now reaches the recorder, not the history.
    hotkey->press();
    EXPECT_TRUE(searchWindows.empty());

    hotkeySettings.saveSettings({9, CarbonModifier::command});
    NotificationCenter::defaultCenter().post(HotkeyRecorder::recordingChangedNotification, false);
    EXPECT_EQ(hotkey->held, (FakeGlobalHotkey::Combination {9, CarbonModifier::command}));
}
} // namespace
