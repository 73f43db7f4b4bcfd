#pragma once

#include "PasteKeystroke.h"

// Types keys into whichever window has the keyboard focus, as if the user pressed them.
class KeystrokeSender
{
public:
    virtual ~KeystrokeSender() = default;

    // Whether keystrokes can be sent at all.
    virtual bool isTrusted() const = 0;
    // Presses and releases the keystroke's keys; true when all key events were sent.
    virtual bool postPaste(PasteKeystroke keystroke) = 0;

    // The sender for the display Larkspool runs on. Needs a running QGuiApplication.
    static KeystrokeSender &shared();
};
