#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Reads what is written to standard output while it exists, so a test can wait for a log line
// as it is written; what it reads goes on to the real standard output. Restores standard output
// when it goes away.
class StdoutTap
{
public:
    StdoutTap()
    {
        std::fflush(stdout);
        if (::pipe(m_pipe) != 0)
            qFatal("Cannot make a pipe for standard output");
        ::fcntl(m_pipe[0], F_SETFL, ::fcntl(m_pipe[0], F_GETFL) | O_NONBLOCK);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_pipe[1], STDOUT_FILENO);
    }
    ~StdoutTap()
    {
        std::fflush(stdout);
        lines();
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    StdoutTap(const StdoutTap &) = delete;
    StdoutTap &operator=(const StdoutTap &) = delete;

    // Every whole line written so far.
    const QStringList &lines()
    {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(m_pipe[0], buffer, sizeof buffer)) > 0) {
            m_pending.append(buffer, count);
            for (ssize_t written = 0, step = 0; written < count; written += step) {
                step = ::write(m_saved, buffer + written, size_t(count - written));
                if (step <= 0)
                    break;
            }
        }
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
        return m_lines;
    }
    // How often line was written so far.
    qsizetype count(const QString &line) { return lines().count(line); }

private:
    int m_pipe[2] {-1, -1};
    int m_saved = -1;
    QByteArray m_pending;
    QStringList m_lines;
};
