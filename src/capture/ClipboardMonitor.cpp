#include "ClipboardMonitor.h"

#include "capture/ClipboardItemBuilder.h"
#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SerialQueue.h"
#include "platform/desktop/Workspace.h"

#include <QMimeData>

#include <cmath>

class ClipboardMonitor::Private : public std::enable_shared_from_this<ClipboardMonitor::Private>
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

    // Builds the entry of what a read gave and hands it on; a large content is built on a
    // thread of its own (converting and hashing a text of a hundred megabytes takes seconds),
    // and the monitor stays busy until the entry is handed on, so entries keep their order.
    void build(const PasteboardContent &content, const ClipboardItemBuilder::CopySource &source)
    {
        if (content.byteSize() < largeContentBytes) {
            deliver(makeItem(builder, content, source));
            finishWork(false);
            return;
        }
        if (!buildQueue)
            buildQueue = std::make_unique<SerialQueue>(QStringLiteral("larkspool.capture"));
        // The queue finishes its tasks before the builder goes away; only the main thread
        // touches the rest of the monitor.
        buildQueue->async([builder = &builder, content, source, weak = weak_from_this()] {
            std::optional<ClipboardItem> item = makeItem(*builder, content, source);
            MainQueue::async([weak, item = std::move(item)] {
                if (const std::shared_ptr<Private> d = weak.lock()) {
                    d->deliver(item);
                    d->finishWork(false);
                }
            });
        });
    }

    static std::optional<ClipboardItem> makeItem(const ClipboardItemBuilder &builder,
                                                 const PasteboardContent &content,
                                                 const ClipboardItemBuilder::CopySource &source)
    {
        const std::unique_ptr<QMimeData> mimeData = content.toMimeData();
        return builder.makeClipboardItem(PasteboardReader(mimeData.get()), source);
    }

    void deliver(const std::optional<ClipboardItem> &item)
    {
        if (!item)
            return;
        dependencies.itemManager.addItem(*item);
        if (monitor.onNewClipboardItem)
            monitor.onNewClipboardItem(*item);
    }

    // The read and the building of its entry are over: a change that arrived meanwhile, or
    // the one that superseded the read, is checked now rather than at the next poll.
    void finishWork(bool superseded)
    {
        isBusy = false;
        workTicket = PendingChanges::Ticket();
        if (!hasStopped && (checkAfterWork || superseded)) {
            checkAfterWork = false;
            monitor.checkForChanges();
        }
    }

    static void postPauseStateChanged()
    {
        NotificationCenter::defaultCenter().post(pauseStateChangedNotification);
    }

    ClipboardMonitor &monitor;
    const Dependencies dependencies;
    const ClipboardItemBuilder builder;
    qint64 lastChangeCount = 0;
    // A read of the content, or the building of its entry, is under way; a check asked for
    // meanwhile waits for its end.
    bool isBusy = false;
    bool checkAfterWork = false;
    // Held while busy: quitting waits for the copy on its way to the history.
    PendingChanges::Ticket workTicket;
    // Set by stopMonitoring: a read that ends after the stop is delivered, and no other begins.
    bool hasStopped = false;
    bool isPaused = false;
    bool isUserPaused = false;
    // The pending tasks are cancelled when the monitor goes away, so none runs after it.
    std::optional<Scheduler::TaskId> pollTask;
    std::optional<Scheduler::TaskId> settleTask;
    std::optional<Scheduler::TaskId> userPauseTask;
    // Declared last: it finishes its tasks while the builder is still there.
    std::unique_ptr<SerialQueue> buildQueue;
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
    d->hasStopped = false;
    d->dependencies.pasteboard.onChange = [this] { d->scheduleSettledCheck(); };
    d->schedulePoll();
}

void ClipboardMonitor::stopMonitoring()
{
    d->hasStopped = true;
    d->dependencies.pasteboard.onChange = nullptr;
    d->cancel(d->pollTask);
    d->cancel(d->settleTask);
}

void ClipboardMonitor::checkForChanges()
{
    if (d->isBusy) {
        d->checkAfterWork = true;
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
    d->isBusy = true;
    d->workTicket
        = d->dependencies.itemManager.announceChange(QStringLiteral("a copy in progress"));
    // The application in front now made the copy; by the end of a long read it may not be.
    ClipboardItemBuilder::CopySource source
        = d->builder.copySource(d->dependencies.workspace.frontmostApplication());
    d->dependencies.pasteboard.readContents(
        [weak = std::weak_ptr<Private>(d), source = std::move(source)](const PasteboardRead &read) {
            const std::shared_ptr<Private> d = weak.lock();
            if (!d)
                return;
            switch (read.outcome) {
            case PasteboardRead::Outcome::read:
                d->build(read.content, source);
                return;
            case PasteboardRead::Outcome::empty:
                logLine(QStringLiteral("Clipboard change not recorded: the clipboard is empty"));
                d->finishWork(false);
                return;
            case PasteboardRead::Outcome::superseded:
                d->finishWork(true);
                return;
            case PasteboardRead::Outcome::failed:
                logLine(QStringLiteral("Clipboard change not recorded: ") + read.failure);
                d->finishWork(false);
                return;
            }
        });
}
