#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The modifier bits of a stored hot key. They keep the values of the Carbon modifier mask, so a
// saved combination reads the same on every system.
namespace CarbonModifier {
constexpr quint32 command = 256;
constexpr quint32 shift = 512;
constexpr quint32 option = 2048;
constexpr quint32 control = 4096;
} // namespace CarbonModifier

// One system-wide key combination, given as a macOS virtual key code and a Carbon modifier mask
// and translated to the display server's keys by the implementation.
//
// Status values: 0 is success; a positive value is the display server's error code (10, BadAccess,
// when another client already holds the combination); the negative values below are our own.
class GlobalHotkey
{
public:
    using Status = int;
    static constexpr Status noError = 0;
    // The application does not run on an X11 connection (for example the offscreen platform).
    static constexpr Status noDisplayConnection = -1;
    // The key has no symbol, or the keyboard has no key for it.
    static constexpr Status keyNotOnKeyboard = -2;
    // The combination needs a modifier (Super or Alt) that no modifier key gives.
    static constexpr Status modifierNotOnKeyboard = -3;

    virtual ~GlobalHotkey() = default;

    // Starts delivering presses of the grabbed combination to onPressed.
    virtual Status startListening() = 0;
    virtual void stopListening() = 0;

    // Takes the combination system-wide. Once it is taken it replaces an earlier one; on failure
    // the earlier one stays held.
    virtual Status grab(quint32 macKeyCode, quint32 carbonModifiers) = 0;
    virtual void ungrab() = 0;

    // The macOS key code of the physical key with this native key code, named by the first
    // symbol of a hot key that its layout groups give, group by group: with a Russian layout
    // beside an English one the key of the Cyrillic м is V. None for a key that gives no such
    // symbol, or without a display connection.
    virtual std::optional<quint32> macKeyCodeOfKey(quint32 nativeKeyCode) const = 0;

    // Runs on the main thread once per press of the combination; held-key repeats do not count.
    std::function<void()> onPressed;
    // Runs on the main thread when a keyboard-layout change left the combination impossible to
    // take again; nothing is held afterwards, but the combination is taken again, and
    // onGrabRestored runs, as soon as a later change of layout allows it (until ungrab()).
    std::function<void(Status)> onGrabLost;
    std::function<void()> onGrabRestored;
};
