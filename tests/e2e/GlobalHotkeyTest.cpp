// The global hot key on a real X server, pressed by xdotool as another client would.
#include "hotkey/HotkeyManager.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/XcbReply.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>

#include <X11/keysym.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {
constexpr quint16 controlMask = XCB_MOD_MASK_CONTROL;
constexpr quint16 lockMask = XCB_MOD_MASK_LOCK;

xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

X11Keymap currentKeymap()
{
    auto keymap = X11Keymap::fetch(qtConnection());
    if (!std::holds_alternative<X11Keymap>(keymap))
        qFatal("Cannot read the keyboard mapping");
    return std::get<X11Keymap>(keymap);
}

quint8 keycodeFor(quint32 keysym)
{
    const auto keycode = currentKeymap().keycodeForKeysym(keysym);
    if (!keycode)
        qFatal("The keyboard has no key for keysym %u", keysym);
    return *keycode;
}

quint16 altMask()
{
    return currentKeymap().modifierMaskHolding({XK_Alt_L, XK_Meta_L});
}

quint16 numLockMask()
{
    return currentKeymap().modifierMaskHolding({XK_Num_Lock});
}

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10'000)) << arguments.join(u' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Sees the events of one key on Qt's connection before the hot key's filter takes them.
class KeyEventWatcher final : public QAbstractNativeEventFilter
{
public:
    explicit KeyEventWatcher(quint8 keycode)
        : m_keycode(keycode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_key_press_event_t *>(message);
        const quint8 type = event->response_type & 0x7f;
        if (event->detail != m_keycode || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE))
            return false;
        held = type == XCB_KEY_PRESS;
        if (held) {
            ++presses;
            lastPressState = event->state;
        } else {
            ++releases;
        }
        return false;
    }

    int presses = 0;
    int releases = 0;
    bool held = false;
    quint16 lastPressState = 0;

private:
    quint8 m_keycode;
};

// Another X client on its own connection; its grabs end with it.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            qFatal("Cannot connect to the X server");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // The X error code of grabbing the key, 0 on success.
    int grab(quint8 keycode, quint16 modifiers)
    {
        return check(xcb_grab_key_checked(m_connection, false, m_root, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int setKeysyms(quint8 keycode, std::vector<xcb_keysym_t> keysyms)
    {
        return check(xcb_change_keyboard_mapping_checked(m_connection, 1, keycode,
                                                         quint8(keysyms.size()), keysyms.data()));
    }

private:
    int check(xcb_void_cookie_t cookie)
    {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        return error ? error->error_code : 0;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// The keyboard mapping as the server holds it, key code by key code.
class RawKeyboardMapping
{
public:
    RawKeyboardMapping()
    {
        xcb_connection_t *connection = qtConnection();
        const xcb_setup_t *setup = xcb_get_setup(connection);
        m_minKeycode = setup->min_keycode;
        const XcbReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                     quint8(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!reply)
            qFatal("Cannot read the keyboard mapping");
        m_perKeycode = reply->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
        m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    }

    std::vector<xcb_keysym_t> keysymsOf(quint8 keycode) const
    {
        const auto first = m_keysyms.begin() + (keycode - m_minKeycode) * m_perKeycode;
        return {first, first + m_perKeycode};
    }

    // The highest key code that gives no symbol, 0 when every one does.
    quint8 spareKeycode() const
    {
        const int count = int(m_keysyms.size()) / m_perKeycode;
        for (int index = count - 1; index >= 0; --index) {
            const auto keysyms = keysymsOf(quint8(m_minKeycode + index));
            if (std::all_of(keysyms.begin(), keysyms.end(),
                            [](xcb_keysym_t keysym) { return keysym == XCB_NO_SYMBOL; }))
                return quint8(m_minKeycode + index);
        }
        return 0;
    }

private:
    quint8 m_minKeycode = 0;
    int m_perKeycode = 0;
    std::vector<xcb_keysym_t> m_keysyms;
};

// Turns a lock key on for its lifetime.
class LockKeyOn
{
public:
    explicit LockKeyOn(QString key)
        : m_key(std::move(key))
    {
        xdotool({QStringLiteral("key"), m_key});
    }
    ~LockKeyOn() { xdotool({QStringLiteral("key"), m_key}); }

private:
    QString m_key;
};

class GlobalHotkeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        manager.installEventHandler();
    }

    // Runs what the event loop has queued, so that every press received has been answered.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    int calls = 0;
    HotkeyManager manager {[this] { ++calls; }};
};
} // namespace

TEST_F(GlobalHotkeyTest, EachPressCallsBackOnceAlsoWithLockKeysOn)
{
    // Control+Option+J
    manager.registerHotkey({38, 4096 | 2048});
    KeyEventWatcher watcher(keycodeFor(XK_j));

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
    ASSERT_TRUE(waitUntil([&] { return calls == 1 && watcher.releases == 1; }));
    settle();
    EXPECT_EQ(calls, 1);

    {
        LockKeyOn numLock(QStringLiteral("Num_Lock"));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
        ASSERT_TRUE(waitUntil([&] { return calls == 2 && watcher.releases == 2; }));
        EXPECT_TRUE(watcher.lastPressState & numLockMask());
    }
    {
        LockKeyOn capsLock(QStringLiteral("Caps_Lock"));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
        ASSERT_TRUE(waitUntil([&] { return calls == 3 && watcher.releases == 3; }));
        EXPECT_TRUE(watcher.lastPressState & lockMask);
    }
}

TEST_F(GlobalHotkeyTest, HeldKeyCallsBackOnce)
{
    // Control+Option+K held until the server repeats it.
    manager.registerHotkey({40, 4096 | 2048});
    KeyEventWatcher watcher(keycodeFor(XK_k));

    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+k")});
    const bool repeated = waitUntil([&] { return watcher.presses >= 2; });
    xdotool({QStringLiteral("keyup"), QStringLiteral("k")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt")});
    ASSERT_TRUE(repeated) << "the server did not repeat the held key";
    ASSERT_TRUE(waitUntil([&] { return !watcher.held; }));
    settle();
    EXPECT_EQ(calls, 1);

    // Let go and pressed again: a new press.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
}

TEST_F(GlobalHotkeyTest, CombinationHeldByAnotherClientIsRefusedAndLeftWhole)
{
    // Control+Option+L; the other client holds only the variant with both lock keys on, so the
    // earlier variants succeed and must be given back.
    const quint8 keycode = keycodeFor(XK_l);
    const quint16 modifiers = controlMask | altMask();
    const quint16 bothLocks = lockMask | numLockMask();
    {
        OtherClient holder;
        ASSERT_EQ(holder.grab(keycode, modifiers | bothLocks), 0);
        StdoutCapture output;
        manager.registerHotkey({37, 4096 | 2048});
        EXPECT_EQ(output.lines(), QStringList {QStringLiteral("Failed to register hotkey: 10")});

        OtherClient next;
        EXPECT_EQ(next.grab(keycode, modifiers), 0);
        EXPECT_EQ(next.grab(keycode, modifiers | lockMask), 0);
    }

    // Once the others are gone the combination is free, and then ours alone.
    StdoutCapture output;
    manager.registerHotkey({37, 4096 | 2048});
    EXPECT_EQ(
        output.lines(),
        QStringList {QStringLiteral("Hotkey registered successfully: keyCode=37, modifiers=6144")});
    OtherClient late;
    EXPECT_EQ(late.grab(keycode, modifiers), XCB_ACCESS);
    EXPECT_EQ(late.grab(keycode, modifiers | numLockMask()), XCB_ACCESS);
}

TEST_F(GlobalHotkeyTest, GrabFollowsTheKeyToAnotherKeycode)
{
    // Control+Option+\ ; then the backslash moves to a key code that gave nothing.
    const RawKeyboardMapping before;
    const quint8 oldKeycode = keycodeFor(XK_backslash);
    const quint8 spareKeycode = before.spareKeycode();
    ASSERT_NE(spareKeycode, 0);
    manager.registerHotkey({42, 4096 | 2048});

    OtherClient mapper;
    const auto restore = qScopeGuard([&] {
        mapper.setKeysyms(spareKeycode, before.keysymsOf(spareKeycode));
        mapper.setKeysyms(oldKeycode, before.keysymsOf(oldKeycode));
    });
    std::vector<xcb_keysym_t> moved(before.keysymsOf(oldKeycode).size(), XCB_NO_SYMBOL);
    moved[0] = XK_backslash;
    moved[1] = XK_bar;
    ASSERT_EQ(mapper.setKeysyms(spareKeycode, moved), 0);
    ASSERT_EQ(mapper.setKeysyms(oldKeycode, std::vector<xcb_keysym_t>(moved.size(), XCB_NO_SYMBOL)),
              0);
    ASSERT_EQ(keycodeFor(XK_backslash), spareKeycode);

    // The new grab follows the notification; until then a press goes nowhere.
    const bool followed = waitUntil([&] {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+backslash")});
        return waitUntil([&] { return calls > 0; }, std::chrono::milliseconds(200));
    });
    EXPECT_TRUE(followed);
}

TEST_F(GlobalHotkeyTest, ACombinationAnotherClientHoldsLeavesTheOneBeforeHeld)
{
    manager.registerHotkey({38, 4096 | 2048});
    OtherClient holder;
    ASSERT_EQ(holder.grab(keycodeFor(XK_u), controlMask | altMask()), 0);
    EXPECT_EQ(manager.registerHotkey({32, 4096 | 2048}), XCB_ACCESS);
    EXPECT_EQ(manager.registeredSettings(), (HotkeySettings {38, 4096 | 2048}));

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
    EXPECT_TRUE(waitUntil([&] { return calls == 1; }));
}

TEST_F(GlobalHotkeyTest, AKeyIsNamedByTheFirstSymbolOfAHotKeyItsLayoutGroupsGive)
{
    EXPECT_EQ(manager.keyCodeOfKey(keycodeFor(XK_v)), 9u);
    EXPECT_EQ(manager.keyCodeOfKey(keycodeFor(XK_1)), 18u);

    // A spare key made the one of V in a Russian layout beside an English one, then a key of
    // the Russian layout alone.
    const RawKeyboardMapping before;
    const quint8 spareKeycode = before.spareKeycode();
    ASSERT_NE(spareKeycode, 0);
    OtherClient mapper;
    const auto restore
        = qScopeGuard([&] { mapper.setKeysyms(spareKeycode, before.keysymsOf(spareKeycode)); });
    std::vector<xcb_keysym_t> keysyms(before.keysymsOf(spareKeycode).size(), XCB_NO_SYMBOL);
    ASSERT_GE(keysyms.size(), 4u);
    keysyms[0] = XK_Cyrillic_em;
    keysyms[1] = XK_Cyrillic_EM;
    keysyms[2] = XK_v;
    keysyms[3] = XK_V;
    ASSERT_EQ(mapper.setKeysyms(spareKeycode, keysyms), 0);
    EXPECT_EQ(manager.keyCodeOfKey(spareKeycode), 9u);
    keysyms[2] = keysyms[3] = XCB_NO_SYMBOL;
    ASSERT_EQ(mapper.setKeysyms(spareKeycode, keysyms), 0);
    EXPECT_FALSE(manager.keyCodeOfKey(spareKeycode));
}

// Layouts switched as a user switches them, from another client. The display's own layout comes
// back afterwards, since the tests after this one share it.
class KeyboardLayout
{
public:
    ~KeyboardLayout() { EXPECT_TRUE(set(QStringLiteral("us"))); }

    static bool set(const QString &layouts)
    {
        QProcess process;
        process.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
        return process.waitForFinished(10'000) && process.exitCode() == 0;
    }
};

TEST_F(GlobalHotkeyTest, TheHotKeyWorksInEveryLayoutAndAfterSwitchingBack)
{
    // Super+V. A Russian layout alone has no V: its key (the Cyrillic м) keeps the hot key.
    const quint8 keycodeOfV = keycodeFor(XK_v);
    ASSERT_EQ(manager.registerHotkey({9, 256}), GlobalHotkey::noError);
    KeyboardLayout layout;
    // The first press after a switch may still be taken under the layout before; by the time it
    // is answered the switch has been followed, since the notification came first. The second
    // press shows what the new layout holds.
    const auto pressTwice = [&](const QString &keys) {
        const int before = calls;
        const bool first = waitUntil([&] {
            xdotool({QStringLiteral("key"), keys});
            return waitUntil([&] { return calls > before; }, std::chrono::milliseconds(300));
        });
        xdotool({QStringLiteral("key"), keys});
        return first && waitUntil([&] { return calls == before + 2; });
    };

    ASSERT_TRUE(KeyboardLayout::set(QStringLiteral("ru")));
    ASSERT_EQ(currentKeymap().keycodeForKeysym(XK_v), std::nullopt);
    ASSERT_EQ(keycodeFor(XK_Cyrillic_em), keycodeOfV);
    EXPECT_TRUE(pressTwice(QStringLiteral("super+Cyrillic_em")));
    EXPECT_EQ(manager.registeredSettings(), (HotkeySettings {9, 256}));

    ASSERT_TRUE(KeyboardLayout::set(QStringLiteral("us")));
    EXPECT_TRUE(pressTwice(QStringLiteral("super+v")));
    EXPECT_EQ(manager.registeredSettings(), (HotkeySettings {9, 256}));
    EXPECT_FALSE(manager.lastFailure());
}

TEST_F(GlobalHotkeyTest, AHotKeyLostToAMappingIsTakenAgainOnceAMappingAllows)
{
    // Control+Option+\ ; the backslash moves to a spare key that another client holds with
    // these modifiers, then back.
    const RawKeyboardMapping before;
    const quint8 oldKeycode = keycodeFor(XK_backslash);
    const quint8 spareKeycode = before.spareKeycode();
    ASSERT_NE(spareKeycode, 0);
    QList<HotkeyRegistrationFailure> failures;
    manager.onRegistrationFailed
        = [&failures](const HotkeyRegistrationFailure &failure) { failures.append(failure); };
    const HotkeySettings controlAltBackslash {42, 4096 | 2048};
    ASSERT_EQ(manager.registerHotkey(controlAltBackslash), GlobalHotkey::noError);

    OtherClient holder;
    ASSERT_EQ(holder.grab(spareKeycode, controlMask | altMask()), 0);
    OtherClient mapper;
    const auto restore = qScopeGuard([&] {
        mapper.setKeysyms(spareKeycode, before.keysymsOf(spareKeycode));
        mapper.setKeysyms(oldKeycode, before.keysymsOf(oldKeycode));
    });
    std::vector<xcb_keysym_t> backslash(before.keysymsOf(oldKeycode).size(), XCB_NO_SYMBOL);
    backslash[0] = XK_backslash;
    backslash[1] = XK_bar;
    ASSERT_EQ(mapper.setKeysyms(spareKeycode, backslash), 0);
    ASSERT_EQ(mapper.setKeysyms(oldKeycode, std::vector<xcb_keysym_t>(backslash.size(), 0)), 0);
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, (QList {HotkeyRegistrationFailure {controlAltBackslash, XCB_ACCESS}}));
    EXPECT_FALSE(manager.registeredSettings());

    // The backslash back on its own key: held again without a new registration.
    ASSERT_EQ(mapper.setKeysyms(spareKeycode, before.keysymsOf(spareKeycode)), 0);
    ASSERT_EQ(mapper.setKeysyms(oldKeycode, before.keysymsOf(oldKeycode)), 0);
    ASSERT_TRUE(waitUntil([&] { return manager.registeredSettings() == controlAltBackslash; }));
    EXPECT_FALSE(manager.lastFailure());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+backslash")});
    EXPECT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(failures.size(), 1);
}
