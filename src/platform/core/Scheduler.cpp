#include "Scheduler.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace {
// Runs each task from a timer of its own object, with no timer object or deferred deletion per
// task: a repeating poll costs nothing between its firings but the firing itself.
class TimerScheduler final : public QObject, public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        const TaskId id = ++m_lastId;
        m_tasks.push_back({id, startTimer(delay), std::move(task)});
        return id;
    }

    void cancel(TaskId id) override
    {
        const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                        [id](const Task &task) { return task.id == id; });
        if (found == m_tasks.end())
            return;
        killTimer(found->timerId);
        m_tasks.erase(found);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        const auto found = std::find_if(m_tasks.begin(), m_tasks.end(), [event](const Task &task) {
            return task.timerId == event->timerId();
        });
        if (found == m_tasks.end())
            return;
        killTimer(found->timerId);
        const std::function<void()> run = std::move(found->run);
        m_tasks.erase(found);
        run();
    }

private:
    struct Task
    {
        TaskId id;
        int timerId;
        std::function<void()> run;
    };

    TaskId m_lastId = 0;
    // The few tasks pending at a time.
    std::vector<Task> m_tasks;
};
} // namespace

Scheduler &Scheduler::main()
{
    static TimerScheduler scheduler;
    return scheduler;
}
