#pragma once

#include "model/ClipboardItem.h"
#include "platform/core/Scheduler.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClipboardItemManager;
class Clock;
class Pasteboard;
class PrivacySettingsManager;
class Workspace;

// The capture engine: checks the clipboard's change count shortly after each change notice and,
// as a safety net, every half second; turns each change that no pause suppresses into at most
// one history entry, hands it to the history owner and reports it. The content is read without
// holding up the main thread; changes that arrive during a read are checked once it ends.
// Main thread only.
class ClipboardMonitor
{
public:
    static inline const QString pauseStateChangedNotification
        = QStringLiteral("clipboardMonitorPauseStateChanged");
    static inline const QString internalCopyWillWriteNotification
        = QStringLiteral("brinwickInternalCopyWillWrite");
    static constexpr std::chrono::milliseconds checkInterval {500};
    // How long a change notice waits before the check, so an application that clears the
    // clipboard and then sets it makes one entry. Later notices do not restart it.
    static constexpr std::chrono::milliseconds settleDelay {10};
    // Content of at least this size has its entry built off the main thread.
    static constexpr qsizetype largeContentBytes = 1024 * 1024;

    struct Dependencies
    {
        ClipboardItemManager &itemManager;
        PrivacySettingsManager &privacySettings;
        Pasteboard &pasteboard;
        Workspace &workspace;
        Scheduler &scheduler;
        const Clock &clock;
    };

    // The shared history owner and privacy settings, the general pasteboard, the workspace and
    // the main thread's scheduler.
    ClipboardMonitor();
    explicit ClipboardMonitor(Dependencies dependencies);
    ~ClipboardMonitor();
    ClipboardMonitor(const ClipboardMonitor &) = delete;
    ClipboardMonitor &operator=(const ClipboardMonitor &) = delete;

    ClipboardItemManager &itemManager() const;

    // Told about each entry after it was handed to the history owner.
    std::function<void(const ClipboardItem &)> onNewClipboardItem;

    // The programmatic pause, set by the application around its own clipboard writes.
    bool isPaused() const;
    void setPaused(bool paused);

    bool isUserPaused() const;
    // Sets or clears the user pause; a duration above zero seconds ends it by itself. Always
    // posts the pause notification.
    void setUserPaused(bool paused, std::optional<double> durationSeconds = std::nullopt);

    // Starts watching from the clipboard's current change count.
    void startMonitoring();
    // Stops watching (at termination). A copy being read or built is still delivered; the
    // history owner counts it as a change on its way until then.
    void stopMonitoring();

    void checkForChanges();
    // Reads the clipboard and delivers the entry built from what the read gave, if any.
    void processPasteboardChange();

private:
    class Private;
    // Shared so a read that ends after the monitor has gone can tell.
    std::shared_ptr<Private> d;
};
