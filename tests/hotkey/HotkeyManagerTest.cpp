#include "hotkey/HotkeyManager.h"

#include "support/FakeGlobalHotkey.h"
#include "support/StdoutCapture.h"

#include <gtest/gtest.h>

namespace {
struct ManagedHotkey
{
    int presses = 0;
    FakeGlobalHotkey *hotkey = nullptr;
    std::unique_ptr<HotkeyManager> manager;

    ManagedHotkey()
    {
        auto fake = std::make_unique<FakeGlobalHotkey>();
        hotkey = fake.get();
        manager = std::make_unique<HotkeyManager>([this] { ++presses; }, std::move(fake));
    }
};
} // namespace

TEST(HotkeyManager, IdentityIsLkspOne)
{
    EXPECT_EQ(HotkeyManager::kSignature, 0x4C4B5350u);
    EXPECT_EQ(HotkeyManager::kHotkeyId, 1u);
}

TEST(HotkeyManager, StartUpRegistersAndPressesCallBack)
{
    ManagedHotkey hot;
    StdoutCapture output;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    EXPECT_EQ(
        output.lines(),
        (QStringList {QStringLiteral("Event handler installed successfully"),
                      QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768")}));
    EXPECT_EQ(hot.hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));
    EXPECT_EQ(hot.hotkey->ungrabCount, 0);

    hot.hotkey->press();
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 2);
}

TEST(HotkeyManager, NewSettingsReleaseTheOldCombinationFirst)
{
    ManagedHotkey hot;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    StdoutCapture output;
    hot.manager->registerHotkey({49, 2048});
    EXPECT_EQ(output.lines(),
              (QStringList {
                  QStringLiteral("Hotkey unregistered"),
                  QStringLiteral("Hotkey registered successfully: keyCode=49, modifiers=2048")}));
    EXPECT_EQ(hot.hotkey->ungrabCount, 1);
    EXPECT_EQ(hot.hotkey->held, (FakeGlobalHotkey::Combination {49, 2048}));
}

TEST(HotkeyManager, RefusedCombinationLeavesNoneAndALaterOneWorks)
{
    ManagedHotkey hot;
    int failures = 0;
    hot.manager->onRegistrationFailed = [&failures] { ++failures; };
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    EXPECT_EQ(failures, 0);
    hot.hotkey->grabStatus = 10;
    {
        StdoutCapture output;
        hot.manager->registerHotkey({0, 4096});
        EXPECT_EQ(output.lines(),
                  (QStringList {QStringLiteral("Hotkey unregistered"),
                                QStringLiteral("Failed to register hotkey: 10")}));
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(hot.hotkey->held);
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 0);

    // Nothing is held, so the next registration has nothing to release.
    hot.hotkey->grabStatus = GlobalHotkey::noError;
    StdoutCapture output;
    hot.manager->registerHotkey({1, 4096});
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Hotkey registered successfully: keyCode=1, modifiers=4096")});
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 1);
    EXPECT_EQ(failures, 1);
}

TEST(HotkeyManager, KeyboardWithoutTheKeyReportsOurCode)
{
    ManagedHotkey hot;
    hot.hotkey->grabStatus = GlobalHotkey::keyNotOnKeyboard;
    StdoutCapture output;
    hot.manager->registerHotkey({63, 2048});
    EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: -2")});
}

TEST(HotkeyManager, HandlerFailureStillRegistersButPressesReachNoOne)
{
    ManagedHotkey hot;
    hot.hotkey->listenStatus = GlobalHotkey::noDisplayConnection;
    StdoutCapture output;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    EXPECT_EQ(
        output.lines(),
        (QStringList {QStringLiteral("Failed to install event handler: -1"),
                      QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768")}));
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 0);
}

TEST(HotkeyManager, LostGrabIsReportedAndNotReleasedAgain)
{
    ManagedHotkey hot;
    int failures = 0;
    hot.manager->onRegistrationFailed = [&failures] { ++failures; };
    hot.manager->registerHotkey({});
    {
        StdoutCapture output;
        hot.hotkey->loseGrab(GlobalHotkey::keyNotOnKeyboard);
        EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: -2")});
    }
    EXPECT_EQ(failures, 1);
    StdoutCapture output;
    hot.manager->registerHotkey({});
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768")});
}

TEST(HotkeyManager, ReleasingTheManagerUngrabsAndRemovesTheHandler)
{
    ManagedHotkey hot;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    StdoutCapture output;
    hot.manager.reset();
    EXPECT_EQ(output.lines(),
              (QStringList {QStringLiteral("Hotkey unregistered"),
                            QStringLiteral("Event handler removed")}));
}

TEST(HotkeyManager, WithoutAnX11ConnectionEverythingFailsCleanly)
{
    // The suite runs on the offscreen platform.
    int presses = 0;
    StdoutCapture output;
    {
        HotkeyManager manager([&presses] { ++presses; });
        manager.installEventHandler();
        manager.registerHotkey({});
        manager.registerHotkey({0, 256});
    }
    EXPECT_EQ(output.lines(),
              (QStringList {QStringLiteral("Failed to install event handler: -1"),
                            QStringLiteral("Failed to register hotkey: -1"),
                            QStringLiteral("Failed to register hotkey: -1")}));
    EXPECT_EQ(presses, 0);
}
