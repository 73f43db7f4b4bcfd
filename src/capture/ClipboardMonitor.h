#pragma once

#include "model/ClipboardItem.h"
#include "platform/Scheduler.h"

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

// The capture engine: polls the clipboard's change count, turns each change that no pause
// suppresses into at most one history entry, hands it to the history owner and reports it.
// Main thread only.
class ClipboardMonitor
{
public:
    static inline const QString pauseStateChangedNotification
        = QStringLiteral("clipboardMonitorPauseStateChanged");
    static inline const QString internalCopyWillWriteNotification
        = QStringLiteral("brinwickInternalCopyWillWrite");
    static constexpr std::chrono::milliseconds checkInterval {500};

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

    // Starts polling from the clipboard's current change count.
    void startMonitoring();
    // Stops polling (at termination).
    void stopMonitoring();

    void checkForChanges();
    void processPasteboardChange();

private:
    class Private;
    std::unique_ptr<Private> d;
};
