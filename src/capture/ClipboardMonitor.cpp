#include "ClipboardMonitor.h"

#include "capture/ClipboardItemBuilder.h"
#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QMimeData>

#include <cmath>

class ClipboardMonitor::Private
{
public:
    Private(ClipboardMonitor &monitor, Dependencies dependencies)
        : monitor(monitor)
        , dependencies(dependencies)
        , builder({dependencies.privacySettings, dependencies.clock})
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

    // One check soon after a change notice; notices that arrive meanwhile join it.
    void scheduleSettledCheck()
    {
        if (settleTask)
            return;
        settleTask = dependencies.scheduler.schedule(settleDelay, [this] {
            settleTask.reset();
            monitor.checkForChanges();
        });
    }

    void cancel(std::optional<Scheduler::TaskId> &task)
    {
        if (task)
            dependencies.scheduler.cancel(*task);
        task.reset();
    }

    // Builds the entry of content read from the clipboard and hands it on, if there is one.
    void deliver(const PasteboardContent &content, const ClipboardItemBuilder::CopySource &source)
    {
        const std::unique_ptr<QMimeData> mimeData = content.toMimeData();
        const std::optional<ClipboardItem> item
            = builder.makeClipboardItem(PasteboardReader(mimeData.get()), source);
        if (!item)
            return;
        dependencies.itemManager.addItem(*item);
        if (monitor.onNewClipboardItem)
            monitor.onNewClipboardItem(*item);
    }

    static void postPauseStateChanged()
    {
        NotificationCenter::defaultCenter().post(pauseStateChangedNotification);
    }

    ClipboardMonitor &monitor;
    const Dependencies dependencies;
    const ClipboardItemBuilder builder;
    qint64 lastChangeCount = 0;
    // A read of the content is under way; a check asked for meanwhile waits for its end.
    bool isReading = false;
    bool checkAfterRead = false;
    bool isPaused = false;
    bool isUserPaused = false;
    // The pending tasks are cancelled when the monitor goes away, so none runs after it.
    std::optional<Scheduler::TaskId> pollTask;
    std::optional<Scheduler::TaskId> settleTask;
    std::optional<Scheduler::TaskId> userPauseTask;
};

ClipboardMonitor::ClipboardMonitor()
    : ClipboardMonitor(Dependencies {ClipboardItemManager::shared(),
                                     PrivacySettingsManager::shared(), Pasteboard::general(),
                                     Workspace::shared(), Scheduler::main(), Clock::system()})
{ }

ClipboardMonitor::ClipboardMonitor(Dependencies dependencies)
    : d(std::make_shared<Private>(*this, dependencies))
{ }

ClipboardMonitor::~ClipboardMonitor()
{
    stopMonitoring();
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
    stopMonitoring();
    d->lastChangeCount = d->dependencies.pasteboard.changeCount();
    d->dependencies.pasteboard.onChange = [this] { d->scheduleSettledCheck(); };
    d->schedulePoll();
}

void ClipboardMonitor::stopMonitoring()
{
    d->dependencies.pasteboard.onChange = nullptr;
    d->cancel(d->pollTask);
    d->cancel(d->settleTask);
}

void ClipboardMonitor::checkForChanges()
{
    if (d->isReading) {
        d->checkAfterRead = true;
        return;
    }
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
    d->isReading = true;
    // The application in front now made the copy; by the end of a long read it may not be.
    ClipboardItemBuilder::CopySource source
        = d->builder.copySource(d->dependencies.workspace.frontmostApplication());
    d->dependencies.pasteboard.readContents(
        [weak = std::weak_ptr<Private>(d), source = std::move(source)](const PasteboardRead &read) {
            const std::shared_ptr<Private> d = weak.lock();
            if (!d)
                return;
            d->isReading = false;
            ClipboardMonitor &monitor = d->monitor;
            if (read.outcome == PasteboardRead::Outcome::failed)
                logLine(QStringLiteral("Clipboard change not recorded: ") + read.failure);
            if (read.outcome == PasteboardRead::Outcome::read)
                d->deliver(read.content, source);
            // A change that arrived during the read (the reason a read is superseded) is checked
            // now rather than at the next poll.
            if (d->checkAfterRead || read.outcome == PasteboardRead::Outcome::superseded) {
                d->checkAfterRead = false;
                monitor.checkForChanges();
            }
        });
}
