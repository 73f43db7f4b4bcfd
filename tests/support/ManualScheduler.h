#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"

#include <QTimeZone>

#include <map>
#include <utility>

// A scheduler and clock that only move when a test advances them.
class ManualScheduler final : public Scheduler, public Clock
{
public:
    explicit ManualScheduler(QDateTime start
                             = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));

    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;
    QDateTime now() const override { return m_now; }

    // Moves time forward, running every task that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by);
    std::size_t pendingCount() const { return m_tasks.size(); }
    // Milliseconds from now until the next task is due, or -1 when none is pending.
    qint64 nextDueIn() const;

private:
    struct Task
    {
        QDateTime due;
        std::function<void()> run;
    };

    QDateTime m_now;
    TaskId m_lastId = 0;
    std::map<TaskId, Task> m_tasks;
};
