#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>

// One run of the larkspool program with the user folders it is given (a runtime folder of the
// user's own among them, made when missing, as a session makes it), its output collected line by
// line; adjust changes its environment further.
class LarkspoolRun
{
public:
    enum class Privileges
    {
        asStarted,
        // Held to the permission bits of files as any user is, also when the tests run as root.
        heldToPermissions,
    };

    explicit LarkspoolRun(const QTemporaryDir &home,
                          const std::function<void(QProcessEnvironment &)> &adjust = {},
                          Privileges privileges = Privileges::asStarted)
    {
        if (privileges == Privileges::heldToPermissions) {
            // Root's capabilities that pass over permissions are gone from the program; another
            // user has none to give up.
            m_process.setChildProcessModifier([] {
                prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        }
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The tray through the X11 protocol, not a desktop bus of the machine.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (adjust)
            adjust(environment);
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).chopped(1));
        });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(LARKSPOOL_BINARY), {});
    }
    ~LarkspoolRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    LarkspoolRun(const LarkspoolRun &) = delete;
    LarkspoolRun &operator=(const LarkspoolRun &) = delete;

    const QStringList &lines() const { return m_lines; }
    qint64 pid() const { return m_process.processId(); }

    // Waits until the program says it is ready; a failure carries what it printed.
    ::testing::AssertionResult waitUntilReady()
    {
        if (waitForLine(QStringLiteral("Larkspool fully initialized")))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << m_lines.join(u'\n').toStdString() << errorOutput().toStdString();
    }

    // Waits until the program has printed line count times in all.
    bool waitForLine(const QString &line, int count = 1,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return waitUntil([&] { return m_lines.count(line) >= count; }, timeout);
    }

    // Waits until the program has printed a line that starts with prefix.
    bool waitForLineStartingWith(const QString &prefix,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return waitUntil(
            [&] {
                return std::any_of(m_lines.cbegin(), m_lines.cend(),
                                   [&](const QString &line) { return line.startsWith(prefix); });
            },
            timeout);
    }

    // Sends SIGTERM, as a logout does, and waits for the program to end.
    bool terminate(std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        m_process.terminate();
        return waitForExit(timeout);
    }
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeout);
    }
    bool exitedCleanly() const { return exitedWith(0); }
    bool exitedWith(int status) const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status;
    }
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QStringList m_lines;
};
