#include "Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <unordered_map>

namespace {
class TimerScheduler final : public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        const TaskId id = ++m_lastId;
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, task = std::move(task)] {
            m_timers.erase(id);
            timer->deleteLater();
            task();
        });
        m_timers.emplace(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(TaskId id) override
    {
        const auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        if (QTimer *timer = found->second) {
            timer->stop();
            timer->deleteLater();
        }
        m_timers.erase(found);
    }

private:
    TaskId m_lastId = 0;
    std::unordered_map<TaskId, QPointer<QTimer>> m_timers;
};
} // namespace

Scheduler &Scheduler::main()
{
    static TimerScheduler scheduler;
    return scheduler;
}
