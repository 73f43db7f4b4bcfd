/*
 * Runs queued closures one at a time on a single worker thread, in the order they were queued.
 * async() appends a task and wakes the worker. sync() and enqueueAndWait() block the caller until
 * their task finishes. drain() waits on m_idle, which run() signals when the queue empties.
 */
#include "SerialQueue.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
    , m_thread([this] { run(); })
{
    // Linux thread names hold at most 15 characters, so the label's end is kept:
    // "clipboard-capture-io" becomes "oard-capture-io".
    pthread_setname_np(m_thread.native_handle(), m_label.right(15).toUtf8().constData());
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialQueue::enqueueAndWait(std::function<void()> task)
{
    if (isCurrent()) {
        std::fprintf(stderr, "SerialQueue %s: sync called from its own thread\n",
                     qPrintable(m_label));
        assert(!"SerialQueue::sync called from its own thread");
        std::abort();
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The task is captured by reference because finished.wait() keeps this frame alive until it
    // has run.
    async([&task, &done] {
        task();
        done.set_value();
    });
    finished.wait();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

bool SerialQueue::drain(std::chrono::milliseconds timeout)
{
    if (isCurrent())
        return false;
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_tasks.empty() && !m_busy; });
}

void SerialQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        // Tasks still queued when m_stopping is set keep running, and the thread returns only once
        // the queue is empty.
        if (m_tasks.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        lock.unlock();
        task();
        lock.lock();
        m_busy = false;
        if (m_tasks.empty())
            m_idle.notify_all();
    }
}
