#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// A named queue with one worker thread that runs its tasks one at a time, in the order they
// were queued. The destructor runs what is still queued, then joins the thread.
class SerialQueue
{
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }

    void async(std::function<void()> task);

    // Runs task on the queue after everything queued before it and returns its result. Calling
    // it from the queue's own thread would wait forever, so that is caught as a programming
    // error.
    template<typename Function>
    auto sync(Function &&task) -> decltype(task())
    {
        using Result = decltype(task());
        std::packaged_task<Result()> packaged(std::forward<Function>(task));
        std::future<Result> future = packaged.get_future();
        enqueueAndWait([&packaged] { packaged(); });
        return future.get();
    }

    // True when called from the queue's own thread.
    bool isCurrent() const;

    // Waits until everything queued so far has run, for at most timeout. Returns whether it did.
    bool drain(std::chrono::milliseconds timeout);

private:
    void enqueueAndWait(std::function<void()> task);
    void run();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
