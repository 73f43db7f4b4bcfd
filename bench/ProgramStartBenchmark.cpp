// larkspool-bench: display
// The whole program's start with a full history: from exec until it prints "Larkspool fully
// initialized", and its resident memory then; and what an idle Larkspool costs. Larkspool runs
// as a child process on the X display with settings and data of its own in a temporary folder.
// Needs an X display: scripts/bench.sh runs it under scripts/with-xvfb.sh.

#include "BenchmarkMain.h"
#include "SampleHistory.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A home of its own for Larkspool: settings keeping 10,000 entries, and a history of the kind
// asked for (none for an empty one), written by a child process.
class ProgramHome
{
public:
    explicit ProgramHome(std::optional<SampleHistory::Kind> history)
    {
        const QString config = m_dir.filePath(QStringLiteral("config/larkspool"));
        QDir().mkpath(config);
        UserDefaults(config + QStringLiteral("/larkspool.conf"))
            .setInteger(QStringLiteral("history.limit"), 10000);
        const QString data = m_dir.filePath(QStringLiteral("data/larkspool"));
        QDir().mkpath(data);
        QDir().mkpath(runtimeFolder());
        QFile::setPermissions(runtimeFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        if (!history)
            return;
        const pid_t child = fork();
        if (child == 0) {
            _exit(SampleHistory::writeDatabase(data + QStringLiteral("/clipboard_history.store"),
                                               SampleHistory::kEntries, *history)
                      ? 0
                      : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("Cannot write the sample history");
    }

    QString runtimeFolder() const { return m_dir.filePath(QStringLiteral("runtime")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           m_dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

private:
    QTemporaryDir m_dir;
};

// One run of Larkspool, ended when this goes away.
class RunningProgram
{
public:
    explicit RunningProgram(const ProgramHome &home)
    {
        m_process.setProcessEnvironment(home.environment());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_started.start();
        m_process.start(QStringLiteral(LARKSPOOL_BINARY), {});
    }
    ~RunningProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10'000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Milliseconds from exec until the line, or a negative value when it never came.
    double millisecondsUntil(const QByteArray &line)
    {
        while (m_started.elapsed() < 30'000) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == line)
                    return double(m_started.nsecsElapsed()) / 1e6;
            }
            if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
                break;
        }
        return -1;
    }

    // A figure from /proc/<pid>/status, in kilobytes.
    long statusKilobytes(const std::string &field) const
    {
        std::ifstream status("/proc/" + std::to_string(m_process.processId()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field + ":", 0) == 0)
                return std::stol(line.substr(field.size() + 1));
        }
        return 0;
    }

    // User and system CPU time so far, in milliseconds.
    double cpuMilliseconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_process.processId()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command name, which is in parentheses and may hold spaces.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15)
                ticks += std::stol(field);
        }
        return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess m_process;
    QElapsedTimer m_started;
};

const QByteArray readyLine = QByteArrayLiteral("Larkspool fully initialized");

void startWith(benchmark::State &state, SampleHistory::Kind kind)
{
    const ProgramHome home(kind);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    double residentMB = 0;
    for (auto _ : state) {
        RunningProgram program(home);
        const double ms = program.millisecondsUntil(readyLine);
        if (ms < 0) {
            state.SkipWithError("Larkspool never said it was ready");
            return;
        }
        times.push_back(ms);
        cpuTimes.push_back(program.cpuMilliseconds());
        residentMB = std::max(residentMB, double(program.statusKilobytes("VmRSS")) / 1024.0);
    }
    std::sort(times.begin(), times.end());
    state.counters["ready_min_ms"] = times.front();
    state.counters["ready_median_ms"] = times[times.size() / 2];
    // The process's own work until then, which a busy machine does not stretch as it does the
    // wall-clock time.
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["cpu_until_ready_median_ms"] = cpuTimes[cpuTimes.size() / 2];
    state.counters["rss_at_ready_MiB"] = residentMB;
}

// 10,000 texts of 50 to 200 bytes.
void StartWithShortTexts(benchmark::State &state)
{
    startWith(state, SampleHistory::Kind::shortTexts);
}
BENCHMARK(StartWithShortTexts)->Iterations(10)->Unit(benchmark::kMillisecond);

// 10,000 texts of which 1,000 are 10 to 100 KB long.
void StartWithMixedHistory(benchmark::State &state)
{
    startWith(state, SampleHistory::Kind::mixed);
}
BENCHMARK(StartWithMixedHistory)->Iterations(10)->Unit(benchmark::kMillisecond);

// An idle Larkspool with an empty history: CPU time used over one minute after it is ready.
void IdleMinute(benchmark::State &state)
{
    const ProgramHome home(std::nullopt);
    double cpuMs = 0;
    for (auto _ : state) {
        RunningProgram program(home);
        if (program.millisecondsUntil(readyLine) < 0) {
            state.SkipWithError("Larkspool never said it was ready");
            return;
        }
        const double before = program.cpuMilliseconds();
        QElapsedTimer minute;
        minute.start();
        while (minute.elapsed() < 60'000)
            ::usleep(100'000);
        cpuMs = program.cpuMilliseconds() - before;
    }
    state.counters["cpu_ms_per_minute"] = cpuMs;
}
BENCHMARK(IdleMinute)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("ProgramStartBenchmark"))
        return 1;
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
