/*
 * Keeps a virtual now and pending tasks keyed by increasing id. schedule sets each due time
 * relative to the current now. advance runs due tasks one at a time and moves now to each task's
 * due time before running it.
 */
#include "ManualScheduler.h"

#include <QTimeZone>

ManualScheduler::ManualScheduler(QDateTime start)
    : m_now(std::move(start))
{ }

Scheduler::TaskId ManualScheduler::schedule(std::chrono::milliseconds delay,
                                            std::function<void()> task)
{
    const TaskId id = ++m_lastId;
    m_tasks.emplace(id, Task {m_now.addMSecs(delay.count()), std::move(task)});
    return id;
}

void ManualScheduler::cancel(TaskId id)
{
    m_tasks.erase(id);
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const QDateTime end = m_now.addMSecs(by.count());
    for (;;) {
        // The earliest due task; ties run in the order they were scheduled.
        auto next = m_tasks.end();
        // Strict less-than keeps the first task met among equal due times, and map order is id
        // order, which is scheduling order. The scan restarts after each task, so work scheduled
        // by a task also runs if due in range: advance(100) from 0 runs a task due at 50, which
        // schedules one 30 ms later that then runs at 80.
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it->second.due <= end
                && (next == m_tasks.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_tasks.end())
            break;
        m_now = next->second.due;
        // The task is moved out and erased before it runs, so it can schedule or cancel others
        // without invalidating next.
        const std::function<void()> run = std::move(next->second.run);
        m_tasks.erase(next);
        run();
    }
    // Now ends at the target even when no task fell due.
    m_now = end;
}

qint64 ManualScheduler::nextDueIn() const
{
    qint64 best = -1;
    for (const auto &[id, task] : m_tasks) {
        const qint64 in = m_now.msecsTo(task.due);
        if (best < 0 || in < best)
            best = in;
    }
    return best;
}
