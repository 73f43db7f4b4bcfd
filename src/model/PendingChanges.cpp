/*
 * Keeps the announced changes in a map that the registry and each ticket it hands out share
 * through one State. announce files an entry under the next ID and returns its ticket; release,
 * run by the ticket's destructor or move assignment, erases it and, when none is left, wakes both
 * condition-variable waiters and the event loop waitUntilNone pumps. Tickets own the State
 * jointly, so one can be released after the registry is gone.
 */
#include "PendingChanges.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

struct PendingChanges::State
{
    std::mutex mutex;
    std::condition_variable settled;
    // Ordered by an ID that only grows, so iterating the map gives the order of announcement.
    std::map<quint64, QString> pending;
    quint64 nextID = 1;
    // The event loop's thread waits: woken when the last change ends.
    QAbstractEventDispatcher *waitingDispatcher = nullptr;
};

PendingChanges::Ticket::Ticket(std::shared_ptr<State> state, quint64 id)
    : m_state(std::move(state))
    , m_id(id)
{ }

PendingChanges::Ticket::Ticket(Ticket &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(other.m_id)
{ }

PendingChanges::Ticket &PendingChanges::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        // The ticket's own change ends before it takes over the other's; a moved-from or default
        // ticket has no state and releases nothing.
        release();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
    }
    return *this;
}

PendingChanges::Ticket::~Ticket()
{
    release();
}

void PendingChanges::Ticket::release()
{
    if (!m_state)
        return;
    // Clearing the pointer before anything else makes any later release of this ticket a no-op.
    const std::shared_ptr<State> state = std::exchange(m_state, nullptr);
    const std::lock_guard lock(state->mutex);
    state->pending.erase(m_id);
    if (!state->pending.empty())
        return;
    state->settled.notify_all();
    if (state->waitingDispatcher)
        state->waitingDispatcher->wakeUp();
}

PendingChanges::PendingChanges()
    : m_state(std::make_shared<State>())
{ }

PendingChanges::~PendingChanges() = default;

PendingChanges::Ticket PendingChanges::announce(const QString &what)
{
    const std::lock_guard lock(m_state->mutex);
    const quint64 id = m_state->nextID++;
    m_state->pending.emplace(id, what);
    return Ticket(m_state, id);
}

QStringList PendingChanges::pending() const
{
    const std::lock_guard lock(m_state->mutex);
    QStringList names;
    for (const auto &[id, what] : m_state->pending)
        names.append(what);
    return names;
}

bool PendingChanges::waitUntilNone(std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_state->mutex);
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return m_state->settled.wait_until(lock, deadline,
                                           [this] { return m_state->pending.empty(); });
    // The events run here one batch at a time; the last change to end, or the deadline, wakes
    // the wait for the next batch. The timer is set afresh for each batch: one that fired a
    // little before the deadline would leave nothing to wake the next.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    m_state->waitingDispatcher = QAbstractEventDispatcher::instance();
    while (!m_state->pending.empty() && Clock::now() < deadline) {
        // Unlocked while events run: a ticket released in them on this thread locks the same
        // mutex, which is not recursive.
        lock.unlock();
        // E.g. 0.3 ms left rounds up to 1 ms; a deadline passed since the loop's check gives a
        // negative span, raised to 1 ms.
        deadlineTimer.start(
            std::max(std::chrono::milliseconds(1),
                     std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now())));
        QEventLoop().processEvents(QEventLoop::WaitForMoreEvents
                                   | QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
    // Cleared under the lock, so no release wakes a dispatcher once the wait is over.
    m_state->waitingDispatcher = nullptr;
    return m_state->pending.empty();
}
