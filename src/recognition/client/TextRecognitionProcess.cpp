/*
 * Runs a helper recognizer program as a child process connected by a Unix socket pair, and reads
 * newline-ended lines from it within a deadline. start spawns the program with one argument per
 * language, sends its standard streams to /dev/null and places its socket end at the protocol's
 * fixed descriptor. write sends requests, and readLine and waitWhileIdle drain m_buffer, which
 * receive fills. wait polls the socket, a caller's wake descriptor and a process descriptor. Each
 * failure stores m_error and calls kill, so later calls see m_socket below zero and report an end.
 */
#include "TextRecognitionProcess.h"

#include "recognition/RecognitionProtocol.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process's own environment, which helperEnvironment copies.
extern char **environ;

namespace {

constexpr auto programName = "larkspool-text-recognizer";

// The environment of the helper: Larkspool's own, with the engine held to one thread.
std::vector<std::string> helperEnvironment()
{
    // Every entry is kept except an existing OMP_THREAD_LIMIT, so the helper sees one value: with
    // "OMP_THREAD_LIMIT=8" inherited, only "OMP_THREAD_LIMIT=1" remains.
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "OMP_THREAD_LIMIT=", 17) != 0)
            environment.emplace_back(*variable);
    }
    environment.emplace_back("OMP_THREAD_LIMIT=1");
    return environment;
}

// The pointers point into the strings, so the vector of strings must stay alive and unchanged
// until posix_spawn returns.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

TextRecognitionProcess::TextRecognitionProcess(QString program, QStringList languages)
    : m_program(std::move(program))
    , m_languages(std::move(languages))
{ }

TextRecognitionProcess::~TextRecognitionProcess()
{
    kill();
}

QString TextRecognitionProcess::defaultProgram()
{
    const QString beside
        = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(programName);
    // A copy beside the application wins over the path built in as LARKSPOOL_TEXT_RECOGNIZER.
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(LARKSPOOL_TEXT_RECOGNIZER);
}

bool TextRecognitionProcess::start()
{
    // An earlier helper is killed and reaped first, so one object owns at most one child.
    kill();
    int sockets[2];
    // Both ends are close-on-exec, so only the end duplicated into the helper by the file action
    // survives the exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], RecognitionProtocol::socketDescriptor);
    std::vector<std::string> arguments {m_program.toStdString()};
    for (const QString &languages : m_languages)
        arguments.push_back(languages.toStdString());
    std::vector<std::string> environment = helperEnvironment();
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, hence strerror(status).
    const int status = ::posix_spawn(&pid, arguments.front().c_str(), &actions, nullptr,
                                     pointersTo(arguments).data(), pointersTo(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (status != 0) {
        ::close(sockets[0]);
        m_error = QStringLiteral("cannot start %1: %2")
                      .arg(m_program, QString::fromLocal8Bit(std::strerror(status)));
        return false;
    }
    m_pid = pid;
    // If pidfd_open fails this is -1, and wait then polls only two descriptors and notices the end
    // through the socket alone.
    m_processDescriptor = int(::syscall(SYS_pidfd_open, pid, 0));
    m_socket = sockets[0];
    m_buffer.clear();
    m_error.clear();
    return true;
}

void TextRecognitionProcess::kill()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (m_processDescriptor >= 0)
        ::close(m_processDescriptor);
    m_processDescriptor = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Waiting after SIGKILL reaps the child, retrying when a signal interrupts, so no zombie
        // remains.
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
    m_pid = 0;
    m_buffer.clear();
}

bool TextRecognitionProcess::write(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; with no helper running
    // the result is false.
    while (size > 0 && m_socket >= 0) {
        const ssize_t sent = ::send(m_socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            m_error = QStringLiteral("the text recognizer stopped unexpectedly");
            kill();
            return false;
        }
        bytes += sent;
        size -= std::size_t(sent);
    }
    return m_socket >= 0;
}

void TextRecognitionProcess::ended()
{
    m_error = QStringLiteral("the text recognizer stopped unexpectedly");
    kill();
}

TextRecognitionProcess::Wait
TextRecognitionProcess::wait(int wakeDescriptor, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The time left is recomputed each round, so interruptions and empty polls never stretch
        // the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return Wait::timedOut;
        pollfd descriptors[] = {
            {m_socket, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}, {m_processDescriptor, POLLIN, 0}};
        const int ready = ::poll(descriptors, m_processDescriptor >= 0 ? 3 : 2,
                                 int(std::min<qint64>(left.count() + 1, 60'000)));
        if (ready < 0 && errno != EINTR) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            kill();
            return Wait::ended;
        }
        if (ready <= 0)
            continue;
        // Output is checked before the wake descriptor, so a waiting answer wins; hangup or error
        // also counts, and receive then notices the end.
        if (descriptors[0].revents != 0)
            return Wait::readable;
        if (descriptors[1].revents & POLLIN)
            return Wait::woken;
        if (descriptors[2].revents != 0) {
            // What the helper said before it ended is still read.
            if (!receive(MSG_DONTWAIT))
                return Wait::ended;
            // A full line sent before exiting is still handed out; the following read finds the
            // end.
            if (m_buffer.find('\n') != std::string::npos)
                return Wait::readable;
            ended();
            return Wait::ended;
        }
    }
}

bool TextRecognitionProcess::receive(int flags)
{
    // At most one chunk is read per call; with MSG_DONTWAIT, no data counts as success, while zero
    // bytes or another error ends the helper.
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, flags);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got <= 0) {
            ended();
            return false;
        }
        m_buffer.append(chunk, std::size_t(got));
        return true;
    }
}

TextRecognitionProcess::Read
TextRecognitionProcess::readLine(std::string *line, int wakeDescriptor,
                                 std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Buffered lines are returned before any waiting, without their newline.
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line->assign(m_buffer, 0, end);
            m_buffer.erase(0, end + 1);
            return Read::line;
        }
        if (m_socket < 0)
            return Read::ended;
        // Checked only when no newline is buffered, so the buffer stays within the maximum line
        // length plus one chunk.
        if (endedForTooLongALine())
            return Read::ended;
        switch (wait(wakeDescriptor, deadline)) {
        case Wait::woken:
            return Read::woken;
        case Wait::timedOut:
            return Read::timedOut;
        case Wait::ended:
            return Read::ended;
        case Wait::readable:
            // The wait may already have buffered a line while handling the helper's exit.
            if (m_buffer.find('\n') == std::string::npos && !receive(0))
                return Read::ended;
            break;
        }
    }
}

bool TextRecognitionProcess::endedForTooLongALine()
{
    if (m_buffer.size() <= RecognitionProtocol::maximumLineLength)
        return false;
    m_error = QStringLiteral("the text recognizer answered with too long a line");
    kill();
    return true;
}

TextRecognitionProcess::Read
TextRecognitionProcess::waitWhileIdle(int wakeDescriptor,
                                      std::chrono::steady_clock::time_point deadline)
{
    // Used when no answer is expected: it returns only on a wake, the deadline or the helper's
    // end, never with a line.
    for (;;) {
        if (m_socket < 0)
            return Read::ended;
        switch (wait(wakeDescriptor, deadline)) {
        case Wait::woken:
            return Read::woken;
        case Wait::timedOut:
            return Read::timedOut;
        case Wait::ended:
            return Read::ended;
        case Wait::readable:
            // Nothing is asked of an idle helper: what it says is kept, and its end noticed.
            if (!receive(0) || endedForTooLongALine())
                return Read::ended;
            break;
        }
    }
}
