#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

// Runs tasks on the main thread after a delay. Timed sequences (paste steps, pauses, leases,
// debounces) take a Scheduler so tests can step through them without waiting.
class Scheduler
{
public:
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Schedules task to run once after delay; the id lets the caller cancel it before it runs.
    virtual TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Cancels a task that has not run yet; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;

    // The main thread's event loop, through QTimer.
    static Scheduler &main();
};
