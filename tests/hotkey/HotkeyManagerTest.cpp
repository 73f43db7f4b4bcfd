/*
 * Exercises HotkeyManager against a FakeGlobalHotkey, which records grabs, ungrabs and refused
 * combinations and can simulate presses, lost grabs and restored grabs. Each test builds a
 * manager, usually calls installEventHandler before registerHotkey, and checks both the fake's
 * state and the exact stdout lines captured by StdoutCapture. A new combination is expected to be
 * grabbed before the old one is dropped, so a refused combination leaves the previous hot key
 * working. In these tests onRegistrationFailed is called only when the user is left with no hot
 * key at all. The last test uses the manager's own backend on the offscreen platform, where every
 * call fails.
 */
#include "hotkey/HotkeyManager.h"

#include "support/FakeGlobalHotkey.h"
#include "support/StdoutCapture.h"

#include <gtest/gtest.h>

namespace {
// The raw pointer is taken before the move, because fake is empty once its ownership passes into
// the manager.
struct ManagedHotkey
{
    // Counts how many times the manager's callback ran.
    int presses = 0;
    FakeGlobalHotkey *hotkey = nullptr;
    std::unique_ptr<HotkeyManager> manager;

    ManagedHotkey()
    {
        auto fake = std::make_unique<FakeGlobalHotkey>();
        hotkey = fake.get();
        // The callback captures this, so a ManagedHotkey has to stay where it was constructed; the
        // tests keep it on the stack.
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
    // An empty HotkeySettings means the default combination, which the log and held show as
    // keyCode=9, modifiers=768.
    hot.manager->registerHotkey({});
    EXPECT_EQ(
        output.lines(),
        (QStringList {QStringLiteral("Event handler installed successfully"),
                      QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768")}));
    // ungrabCount stays zero because nothing was registered before this grab.
    EXPECT_EQ(hot.hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));
    EXPECT_EQ(hot.hotkey->ungrabCount, 0);

    // Each press() reaches the callback through the installed event handler, once per call.
    hot.hotkey->press();
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 2);
}

TEST(HotkeyManager, ANewCombinationReplacesTheOldOneOnceItIsTaken)
{
    ManagedHotkey hot;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    {
        StdoutCapture output;
        // The log shows the default being unregistered before the new grab succeeds, even though
        // the fake's ungrabCount stays 0 below.
        EXPECT_EQ(hot.manager->registerHotkey({49, 2048}), GlobalHotkey::noError);
        EXPECT_EQ(
            output.lines(),
            (QStringList {
                QStringLiteral("Hotkey unregistered"),
                QStringLiteral("Hotkey registered successfully: keyCode=49, modifiers=2048")}));
    }
    // The platform lets the old keys go once it holds the new ones.
    EXPECT_EQ(hot.hotkey->ungrabCount, 0);
    // held switched straight to {49, 2048}, so the new grab itself displaced the old keys.
    EXPECT_EQ(hot.hotkey->held, (FakeGlobalHotkey::Combination {49, 2048}));
    EXPECT_EQ(hot.manager->registeredSettings(), (HotkeySettings {49, 2048}));

    // The combination already registered is left as it is.
    const qsizetype requests = hot.hotkey->grabRequests.size();
    StdoutCapture output;
    EXPECT_EQ(hot.manager->registerHotkey({49, 2048}), GlobalHotkey::noError);
    // An unchanged grabRequests size proves no grab request reached the fake.
    EXPECT_EQ(hot.hotkey->grabRequests.size(), requests);
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST(HotkeyManager, ARefusedCombinationLeavesTheOldOneRegistered)
{
    ManagedHotkey hot;
    QList<HotkeyRegistrationFailure> reported;
    hot.manager->onRegistrationFailed
        = [&reported](const HotkeyRegistrationFailure &failure) { reported.append(failure); };
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    // heldElsewhere makes the fake refuse {2, 256} as if another client owned it, yielding
    // badAccess, which is logged as 10.
    hot.hotkey->heldElsewhere.append({2, 256});
    {
        StdoutCapture output;
        EXPECT_EQ(hot.manager->registerHotkey({2, 256}), FakeGlobalHotkey::badAccess);
        EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: 10")});
    }
    // The user keeps the hot key they had, so nobody needs to be told through the tray.
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(hot.hotkey->held, (FakeGlobalHotkey::Combination {9, 768}));
    // The earlier registration with {} stays in force, so registeredSettings still equals the
    // default.
    EXPECT_EQ(hot.manager->registeredSettings(), HotkeySettings {});
    // lastFailure keeps the refused combination and its status even though the callback was not
    // called.
    EXPECT_EQ(hot.manager->lastFailure(),
              (HotkeyRegistrationFailure {{2, 256}, FakeGlobalHotkey::badAccess}));
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 1);

    // A later combination that is taken clears the failure.
    StdoutCapture output;
    // Both lines are logged: the default is released first, then the new keys are registered, and
    // this success clears lastFailure.
    hot.manager->registerHotkey({1, 4096});
    EXPECT_EQ(output.lines(),
              (QStringList {
                  QStringLiteral("Hotkey unregistered"),
                  QStringLiteral("Hotkey registered successfully: keyCode=1, modifiers=4096")}));
    EXPECT_FALSE(hot.manager->lastFailure());
}

TEST(HotkeyManager, AFailureThatLeavesNoHotKeyIsReported)
{
    ManagedHotkey hot;
    QList<HotkeyRegistrationFailure> reported;
    hot.manager->onRegistrationFailed
        = [&reported](const HotkeyRegistrationFailure &failure) { reported.append(failure); };
    hot.manager->installEventHandler();
    // grabStatus makes the fake refuse the next grab with status 10, with no earlier registration
    // to fall back on.
    hot.hotkey->grabStatus = 10;
    hot.manager->registerHotkey({2, 256});
    EXPECT_EQ(reported, (QList {HotkeyRegistrationFailure {{2, 256}, 10}}));
    // registeredSettings converts to false when nothing is registered.
    EXPECT_FALSE(hot.manager->registeredSettings());
    // message() renders {2, 256} as Super+D and status 10 as the already-in-use wording.
    EXPECT_EQ(reported.constFirst().message(),
              QStringLiteral("Super+D could not be registered: another application or the "
                             "desktop already uses it."));

    // Nothing is held, so the next registration has nothing to release.
    hot.hotkey->grabStatus = GlobalHotkey::noError;
    StdoutCapture output;
    hot.manager->registerHotkey({1, 4096});
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Hotkey registered successfully: keyCode=1, modifiers=4096")});
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 1);
    // The later success does not call onRegistrationFailed again.
    EXPECT_EQ(reported.size(), 1);
}

TEST(HotkeyManager, KeyboardWithoutTheKeyReportsOurCode)
{
    ManagedHotkey hot;
    // keyNotOnKeyboard is logged as -2.
    hot.hotkey->grabStatus = GlobalHotkey::keyNotOnKeyboard;
    StdoutCapture output;
    hot.manager->registerHotkey({63, 2048});
    EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: -2")});
}

TEST(HotkeyManager, HandlerFailureStillRegistersButPressesReachNoOne)
{
    ManagedHotkey hot;
    // With listening refused, the handler is not installed (logged as -1), yet the grab still goes
    // ahead; presses are then dropped, so the count stays 0.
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
    QList<HotkeyRegistrationFailure> reported;
    hot.manager->onRegistrationFailed
        = [&reported](const HotkeyRegistrationFailure &failure) { reported.append(failure); };
    hot.manager->registerHotkey({});
    {
        StdoutCapture output;
        // loseGrab simulates the platform dropping the grab; the manager logs it as a failed
        // registration and passes the settings it held, here the default {}, to
        // onRegistrationFailed.
        hot.hotkey->loseGrab(GlobalHotkey::keyNotOnKeyboard);
        EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: -2")});
    }
    EXPECT_EQ(reported, (QList {HotkeyRegistrationFailure {{}, GlobalHotkey::keyNotOnKeyboard}}));
    EXPECT_EQ(reported.constFirst().message(),
              QStringLiteral("Super+Shift+V could not be registered: the keyboard has no such key "
                             "or modifier."));
    StdoutCapture output;
    // Only a success line appears, with no "Hotkey unregistered", so the lost grab is not released
    // a second time.
    hot.manager->registerHotkey({});
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=768")});
}

TEST(HotkeyManager, AGrabLostToALayoutComesBackWithALaterOneUnlessLetGo)
{
    ManagedHotkey hot;
    hot.manager->installEventHandler();
    // {9, 256} is the V key with only the 256 modifier bit.
    hot.manager->registerHotkey({9, 256});
    hot.hotkey->loseGrab(GlobalHotkey::modifierNotOnKeyboard);
    ASSERT_FALSE(hot.manager->registeredSettings());
    ASSERT_TRUE(hot.manager->lastFailure());
    {
        StdoutCapture output;
        // restoreGrab simulates the keys becoming available again; the manager re-registers on its
        // own and clears lastFailure.
        hot.hotkey->restoreGrab();
        EXPECT_EQ(output.lines(),
                  QStringList {
                      QStringLiteral("Hotkey registered successfully: keyCode=9, modifiers=256")});
    }
    EXPECT_EQ(hot.manager->registeredSettings(), (HotkeySettings {9, 256}));
    EXPECT_FALSE(hot.manager->lastFailure());
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 1);

    // Let go while lost (a recording starts): no later layout brings it back.
    hot.hotkey->loseGrab(GlobalHotkey::keyNotOnKeyboard);
    // Records the count so the next check can show unregisterHotkey ungrabs exactly once.
    const int ungrabs = hot.hotkey->ungrabCount;
    {
        StdoutCapture output;
        // While the grab is lost, unregisterHotkey logs nothing yet still ungrabs once, and marks
        // the hot key as released so restoreGrab brings nothing back.
        hot.manager->unregisterHotkey();
        EXPECT_TRUE(output.lines().isEmpty());
    }
    EXPECT_EQ(hot.hotkey->ungrabCount, ungrabs + 1);
    hot.hotkey->restoreGrab();
    EXPECT_FALSE(hot.manager->registeredSettings());
    hot.hotkey->press();
    EXPECT_EQ(hot.presses, 1);
}

TEST(HotkeyManager, ReleasingTheManagerUngrabsAndRemovesTheHandler)
{
    ManagedHotkey hot;
    hot.manager->installEventHandler();
    hot.manager->registerHotkey({});
    StdoutCapture output;
    // Destroying the manager unregisters the hot key first, then removes the handler, in that
    // order.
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
        // Without an injected GlobalHotkey the manager uses its own; with no X11 connection the
        // handler and both registrations fail with -1, the noDisplayConnection code.
        HotkeyManager manager([&presses] { ++presses; });
        manager.installEventHandler();
        manager.registerHotkey({});
        manager.registerHotkey({0, 256});
    }
    EXPECT_EQ(output.lines(),
              (QStringList {QStringLiteral("Failed to install event handler: -1"),
                            QStringLiteral("Failed to register hotkey: -1"),
                            QStringLiteral("Failed to register hotkey: -1")}));
    // No press ever reaches the callback.
    EXPECT_EQ(presses, 0);
}
