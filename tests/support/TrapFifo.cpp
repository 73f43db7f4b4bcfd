#include "TrapFifo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TrapFifo::TrapFifo(QString path, std::chrono::milliseconds deadline)
    : m_path(std::move(path))
{
    m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    if (m_made)
        m_watch = std::thread([this, deadline] { watch(deadline); });
}

TrapFifo::~TrapFifo()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

void TrapFifo::watch(std::chrono::milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    if (m_stopped.wait_for(lock, deadline, [this] { return m_stop; }))
        return;
    // From here on, until the test ends, every reader that comes is let go at once.
    do {
        // Fails unless a reader has it open.
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            m_caught = true;
            ::close(writer);
        }
    } while (!m_stopped.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; }));
}
