#include "ClipboardMonitor.h"

#include "capture/ClipboardItemBuilder.h"
#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <cmath>

class ClipboardMonitor::Private
{
public:
    Private(ClipboardMonitor &monitor, Dependencies dependencies)
        : monitor(monitor)
        , dependencies(dependencies)
        , builder({dependencies.privacySettings, dependencies.workspace, dependencies.clock})
    { }

    // One poll per period, each scheduling the next, until polling stops.
    void schedulePoll()
    {
        pollTask = dependencies.scheduler.schedule(checkInterval, [this] {
            pollTask.reset();
            schedulePoll();
            monitor.checkForChanges();
        });
    }

    void cancel(std::optional<Scheduler::TaskId> &task)
    {
        if (task)
            dependencies.scheduler.cancel(*task);
        task.reset();
    }

    static void postPauseStateChanged()
    {
        NotificationCenter::defaultCenter().post(pauseStateChangedNotification);
    }

    ClipboardMonitor &monitor;
    const Dependencies dependencies;
    const ClipboardItemBuilder builder;
    qint64 lastChangeCount = 0;
    bool isPaused = false;
    bool isUserPaused = false;
    // The pending tasks are cancelled when the monitor goes away, so none runs after it.
    std::optional<Scheduler::TaskId> pollTask;
    std::optional<Scheduler::TaskId> userPauseTask;
};

ClipboardMonitor::ClipboardMonitor()
    : ClipboardMonitor(Dependencies {ClipboardItemManager::shared(),
                                     PrivacySettingsManager::shared(), Pasteboard::general(),
                                     Workspace::shared(), Scheduler::main(), Clock::system()})
{ }

ClipboardMonitor::ClipboardMonitor(Dependencies dependencies)
    : d(std::make_unique<Private>(*this, dependencies))
{ }

ClipboardMonitor::~ClipboardMonitor()
{
    d->cancel(d->pollTask);
    d->cancel(d->userPauseTask);
}

ClipboardItemManager &ClipboardMonitor::itemManager() const
{
    return d->dependencies.itemManager;
}

bool ClipboardMonitor::isPaused() const
{
    return d->isPaused;
}

void ClipboardMonitor::setPaused(bool paused)
{
    d->isPaused = paused;
}

bool ClipboardMonitor::isUserPaused() const
{
    return d->isUserPaused;
}

void ClipboardMonitor::setUserPaused(bool paused, std::optional<double> durationSeconds)
{
    d->cancel(d->userPauseTask);
    d->isUserPaused = paused;
    if (paused && durationSeconds && *durationSeconds > 0) {
        const std::chrono::milliseconds duration(std::llround(*durationSeconds * 1000));
        d->userPauseTask = d->dependencies.scheduler.schedule(duration, [this] {
            d->userPauseTask.reset();
            d->isUserPaused = false;
            Private::postPauseStateChanged();
        });
    }
    Private::postPauseStateChanged();
}

void ClipboardMonitor::startMonitoring()
{
    d->cancel(d->pollTask);
    d->lastChangeCount = d->dependencies.pasteboard.changeCount();
    d->schedulePoll();
}

void ClipboardMonitor::stopMonitoring()
{
    d->cancel(d->pollTask);
}

void ClipboardMonitor::checkForChanges()
{
    const qint64 changeCount = d->dependencies.pasteboard.changeCount();
    if (changeCount == d->lastChangeCount)
        return;
    // A change seen during a pause is used up: it is not captured after the pause either.
    d->lastChangeCount = changeCount;
    if (d->isPaused || d->isUserPaused)
        return;
    processPasteboardChange();
}

void ClipboardMonitor::processPasteboardChange()
{
    const std::optional<ClipboardItem> item
        = d->builder.makeClipboardItem(d->dependencies.pasteboard);
    if (!item)
        return;
    d->dependencies.itemManager.addItem(*item);
    if (onNewClipboardItem)
        onNewClipboardItem(*item);
}
