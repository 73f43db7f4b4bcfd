/*
 * Forwards Unix signals to the Qt signalReceived() through a socket pair. The handler writes the
 * signal number, and a QSocketNotifier reads it back on the owner's thread.
 */
#include "UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// One pair serves the whole process, because the static handler cannot reach any instance.
int g_pipe[2] = {-1, -1};
}

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signals, QObject *parent)
    : QObject(parent)
    , m_signals(signals)
{
    // The pair is made once; if that fails, the watcher gets no notifier and installs no handlers.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        int signal = 0;
        if (::read(g_pipe[0], &signal, sizeof signal) == sizeof signal)
            Q_EMIT signalReceived(signal);
    });
    for (const int signal : signals) {
        struct sigaction action = {};
        action.sa_handler = &UnixSignalWatcher::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    for (const int signal : m_signals)
        ::signal(signal, SIG_DFL);
}

void UnixSignalWatcher::handle(int signal)
{
    // The handler only calls write(). It restores errno for the interrupted code, and a full
    // nonblocking socket drops the signal instead of blocking.
    const int saved = errno;
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &signal, sizeof signal);
    errno = saved;
}
