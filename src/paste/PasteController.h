#pragma once

#include "model/ClipboardItem.h"
#include "platform/desktop/RunningApplication.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClipboardItemManager;
class Clock;
class KeystrokeSender;
class Pasteboard;
class Scheduler;
class Workspace;

// Pastes a history entry into the application that was in front before the history window
// appeared: puts the entry on the clipboard, brings that application back and types the paste
// keystroke into it: Ctrl+V, or the one of the terminal it is (PasteKeystroke), with the entry
// offered as the PRIMARY selection as well for a terminal that pastes that one. Capture is
// paused around the clipboard write so it does not come back as a new entry, and a pasted file
// is leased until shortly after the keystroke. Main thread only.
class PasteController
{
public:
    struct Dependencies
    {
        ClipboardItemManager &itemManager;
        Pasteboard &pasteboard;
        Workspace &workspace;
        KeystrokeSender &keystrokes;
        Scheduler &scheduler;
        const Clock &clock;
        // Pauses (true) or resumes (false) clipboard capture.
        std::function<void(bool)> setCapturePaused;
    };

    explicit PasteController(Dependencies dependencies);
    // Steps still scheduled do nothing once the controller is gone.
    ~PasteController();
    PasteController(const PasteController &) = delete;
    PasteController &operator=(const PasteController &) = delete;

    // The whole paste: the clipboard write now, hideWindow (when given) right after it, the
    // target's activation 0.25 s later and the keystroke 0.15 s after that; capture resumes
    // 0.2 s after the keystroke. Without a target nothing is activated or typed and capture
    // resumes at the activation step; when the keystroke cannot be sent it resumes at once.
    void pasteItem(const ClipboardItem &item, const std::optional<RunningApplication> &target,
                   const std::function<void()> &hideWindow);
    // From the start of a paste until capture resumes.
    bool isPasting() const;
    // Ends the lease of a pasted file now, if one is held (at termination: "app terminate").
    void releaseActiveScopedFileURLIfNeeded(const QString &reason);

private:
    class Private;
    std::shared_ptr<Private> d;
};
