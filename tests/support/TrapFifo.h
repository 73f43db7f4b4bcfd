#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO put where a file is expected. A reader that opens it for reading waits for a writer,
// for good: after the deadline the FIFO lets every such reader go (it opens itself for writing
// and closes again, which the reader sees as an empty file) and notes that it had to, so that a
// test of a reader that must never wait fails instead of hanging.
class TrapFifo
{
public:
    explicit TrapFifo(QString path, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    ~TrapFifo();
    TrapFifo(const TrapFifo &) = delete;
    TrapFifo &operator=(const TrapFifo &) = delete;

    bool isMade() const { return m_made; }
    // Whether a reader was found waiting and let go.
    bool caughtAReader() const { return m_caught; }

private:
    void watch(std::chrono::milliseconds deadline);

    const QString m_path;
    bool m_made = false;
    std::atomic_bool m_caught = false;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_watch;
};
