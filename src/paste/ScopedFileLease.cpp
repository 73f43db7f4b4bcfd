/*
 * Keeps at most one file lease in Private, which is shared so that delayed tasks can hold it
 * weakly. begin ends any current lease, records the path and a fresh lease id, and asks the access
 * gate; only when access is granted does it note the start time and arm an 8-second watchdog.
 * Scheduled, watchdog and immediate releases all go through release, which cancels the watchdog,
 * logs how long granted access was held and clears all lease state. A delayed task acts only while
 * the lease id it captured still matches, so a release meant for an earlier lease never ends a
 * newer one.
 */
#include "ScopedFileLease.h"

#include "model/UuidText.h"
#include "platform/core/Clock.h"
#include "platform/core/DragPasteDebugLog.h"
#include "platform/core/Scheduler.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace {
// How long a lease that nothing else ends is held.
constexpr std::chrono::milliseconds watchdogDelay {8000};
} // namespace

class ScopedFileLease::Private : public std::enable_shared_from_this<Private>
{
public:
    Private(Scheduler &scheduler, const Clock &clock, AccessGate startAccessing)
        : m_scheduler(scheduler)
        , m_clock(clock)
        , m_startAccessing(std::move(startAccessing))
    { }

    bool begin(const QString &path);
    void scheduleRelease(const QString &reason, std::chrono::milliseconds delay);
    void release(const QString &reason);
    void cancelWatchdog();

private:
    Scheduler &m_scheduler;
    const Clock &m_clock;
    const AccessGate m_startAccessing;

    // The leased file; set for every lease, also when access was refused.
    std::optional<QString> m_path;
    // Only access that was granted is ended and reported at release.
    bool m_accessing = false;
    // A fresh id for every begin, even when access was refused; delayed tasks compare against it.
    std::optional<QUuid> m_leaseId;
    // Only the watchdog's task id is kept, so that it can be cancelled; tasks from scheduleRelease
    // are not kept and rely on the id check instead.
    std::optional<Scheduler::TaskId> m_watchdog;
    // Set only when access was granted.
    std::optional<QDateTime> m_startedAt;
};

bool ScopedFileLease::Private::begin(const QString &path)
{
    // Releasing first means a new lease never inherits the previous lease's watchdog, path or
    // start time.
    release(FileLeaseReason::normal);
    m_path = path;
    // With no gate, access counts as granted.
    m_accessing = !m_startAccessing || m_startAccessing(path);
    const QUuid leaseId = QUuid::createUuid();
    m_leaseId = leaseId;
    if (!m_accessing) {
        dragPasteDebugLog([&path] {
            return QStringLiteral("beginScopedFileURLAccess startAccessing returned false path=")
                + path;
        });
        // A refused lease keeps its path and id, so a scheduled release still clears it, but no
        // watchdog is armed and its release logs nothing.
        return false;
    }
    m_startedAt = m_clock.now();
    m_watchdog = m_scheduler.schedule(watchdogDelay, [weak = weak_from_this(), leaseId] {
        const std::shared_ptr<Private> self = weak.lock();
        // If a newer lease began within the 8000 ms, the ids differ and this watchdog does
        // nothing.
        if (self && self->m_leaseId == leaseId)
            self->release(FileLeaseReason::watchdogTimeout);
    });
    dragPasteDebugLog([&path, &leaseId] {
        return QStringLiteral("beginScopedFileURLAccess started path=") + path
            + QStringLiteral(" lease=") + uuidText(leaseId);
    });
    return true;
}

void ScopedFileLease::Private::scheduleRelease(const QString &reason,
                                               std::chrono::milliseconds delay)
{
    // With no lease held, there is nothing to schedule.
    if (!m_path)
        return;
    // The current id is captured now. For example, a release scheduled for 350 ms ends nothing if
    // another paste began a lease at 200 ms.
    m_scheduler.schedule(delay, [weak = weak_from_this(), leaseId = m_leaseId, reason] {
        const std::shared_ptr<Private> self = weak.lock();
        if (self && self->m_leaseId == leaseId)
            self->release(reason);
    });
}

void ScopedFileLease::Private::release(const QString &reason)
{
    cancelWatchdog();
    // Held time is reported only for granted access; a watchdog release, for example, reports
    // about 8000 ms.
    if (m_accessing && m_path && m_startedAt) {
        const qint64 heldMs = m_startedAt->msecsTo(m_clock.now());
        dragPasteDebugLog([&] {
            return QStringLiteral("releaseActiveScopedFileURLIfNeeded reason=") + reason
                + QStringLiteral(" path=") + *m_path + QStringLiteral(" heldMs=")
                + QString::number(heldMs);
        });
    }
    // Everything is cleared, so a second call finds no lease and logs nothing.
    m_path.reset();
    m_accessing = false;
    m_leaseId.reset();
    m_startedAt.reset();
}

void ScopedFileLease::Private::cancelWatchdog()
{
    if (m_watchdog)
        m_scheduler.cancel(*m_watchdog);
    m_watchdog.reset();
}

ScopedFileLease::ScopedFileLease(Scheduler &scheduler, const Clock &clock,
                                 AccessGate startAccessing)
    : d(std::make_shared<Private>(scheduler, clock, std::move(startAccessing)))
{ }

ScopedFileLease::~ScopedFileLease()
{
    // Only the watchdog is cancelled and nothing is logged; pending scheduled releases are skipped
    // because their weak reference no longer locks.
    d->cancelWatchdog();
}

bool ScopedFileLease::beginScopedFileURLAccess(const QString &path)
{
    return d->begin(path);
}

void ScopedFileLease::scheduleScopedFileURLRelease(const QString &reason,
                                                   std::chrono::milliseconds delay)
{
    d->scheduleRelease(reason, delay);
}

void ScopedFileLease::releaseActiveScopedFileURLIfNeeded(const QString &reason)
{
    d->release(reason);
}
