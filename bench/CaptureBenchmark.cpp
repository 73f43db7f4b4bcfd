// larkspool-bench: display
// How fast a copy made in another application reaches the history, and what a burst of copies
// leaves there. Another application copies with xclip on the X display; the monitor polls the
// clipboard as Larkspool does (a check shortly after each change notice, the poll as a safety
// net) and hands each entry to a history kept in a database in a temporary folder. Needs an X
// display: scripts/bench.sh runs it under scripts/with-xvfb.sh.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "SilencedOutput.h"
#include "capture/ClipboardMonitor.h"
#include "capture/PrivacySettingsManager.h"
#include "model/ClipboardItemManager.h"
#include "model/store/ClipboardHistoryStore.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/x11/X11Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <list>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// Runs the event loop until the timer reaches at (nanoseconds since it started).
void runEventsUntil(const QElapsedTimer &timer, qint64 at)
{
    const qint64 remaining = (at - timer.nsecsElapsed()) / 1'000'000;
    if (remaining <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(remaining), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

// A fresh history with a monitor polling the display's clipboard into it. Each copy is made by
// an xclip process, which owns the clipboard until the next copy takes it over.
class CaptureRig
{
public:
    CaptureRig()
    {
        m_manager = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
            m_dir.filePath(QStringLiteral("larkspool")), &ClipboardItemManager::openStandardStore,
            m_defaults, Clock::system()});
        m_monitor = std::make_unique<ClipboardMonitor>(ClipboardMonitor::Dependencies {
            *m_manager, m_privacy, m_pasteboard, m_workspace, Scheduler::main(), Clock::system()});
        m_monitor->onNewClipboardItem = [this](const ClipboardItem &item) {
            // Keyed by the first line, which is all the big copies need to be told apart.
            const QByteArray &text = item.stringValue.utf8();
            const qsizetype newline = text.indexOf('\n');
            const qsizetype keyLength
                = std::min<qsizetype>(newline < 0 ? text.size() : newline, 64);
            m_recordedAt.insert(QString::fromUtf8(text.left(keyLength)), m_timer.nsecsElapsed());
        };
        m_timer.start();
        m_monitor->startMonitoring();
    }

    ~CaptureRig()
    {
        m_monitor.reset();
        m_manager->waitForPendingWork(10s);
        for (const auto &process : m_copies) {
            process->kill();
            process->waitForFinished();
        }
    }

    const QElapsedTimer &timer() const { return m_timer; }

    // Copies text from another application; gives when the copy was made.
    qint64 copy(const QString &text) { return copyBytes(text.toUtf8()); }
    qint64 copyBytes(const QByteArray &utf8)
    {
        m_copies.remove_if([](const std::unique_ptr<QProcess> &process) {
            return process->state() == QProcess::NotRunning;
        });
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const qint64 madeAt = m_timer.nsecsElapsed();
        process->start(QStringLiteral("xclip"),
                       {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard"), QStringLiteral("-t"),
                        QStringLiteral("UTF8_STRING"), QStringLiteral("-i")});
        process->write(utf8);
        process->closeWriteChannel();
        m_copies.push_back(std::move(process));
        return madeAt;
    }

    // When the entry of text reached the history, if it did.
    std::optional<qint64> recordedAt(const QString &text) const
    {
        const auto found = m_recordedAt.constFind(text);
        return found == m_recordedAt.cend() ? std::nullopt : std::optional(*found);
    }

    // Runs the event loop until text is recorded or the deadline passes.
    void waitForEntry(const QString &text, std::chrono::milliseconds deadline)
    {
        const qint64 until = m_timer.nsecsElapsed() + deadline.count() * 1'000'000;
        while (!recordedAt(text) && m_timer.nsecsElapsed() < until)
            runEventsUntil(m_timer, std::min(until, m_timer.nsecsElapsed() + 10'000'000));
    }

    QList<ClipboardItem> history() const { return m_manager->items(); }
    bool waitForPendingWork() { return m_manager->waitForPendingWork(60s); }

private:
    QTemporaryDir m_dir;
    UserDefaults m_defaults {m_dir.filePath(QStringLiteral("larkspool.conf"))};
    PrivacySettingsManager m_privacy {m_defaults};
    DesktopEntryIndex m_desktopEntries;
    X11Workspace m_workspace {m_desktopEntries};
    QtPasteboard m_pasteboard {QGuiApplication::clipboard()};
    std::unique_ptr<ClipboardItemManager> m_manager;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    QElapsedTimer m_timer;
    QHash<QString, qint64> m_recordedAt;
    std::list<std::unique_ptr<QProcess>> m_copies;
};

// 300 copies 200 ms apart: how many are recorded (all of them, the goal), and the time from each
// copy to its entry in the history over those that were.
void CopyToEntryLatency(benchmark::State &state)
{
    constexpr int copies = 300;
    constexpr qint64 spacing = 200'000'000;
    std::vector<double> latencies;
    int recorded = 0;
    for (auto _ : state) {
        const SilencedOutput silenced;
        CaptureRig rig;
        QHash<QString, qint64> madeAt;
        const qint64 start = rig.timer().nsecsElapsed() + spacing;
        for (int i = 0; i < copies; ++i) {
            runEventsUntil(rig.timer(), start + i * spacing);
            const QString text = QStringLiteral("latency %1").arg(i);
            madeAt.insert(text, rig.copy(text));
        }
        rig.waitForEntry(QStringLiteral("latency %1").arg(copies - 1), 3s);
        for (auto it = madeAt.cbegin(); it != madeAt.cend(); ++it) {
            if (const std::optional<qint64> at = rig.recordedAt(it.key())) {
                latencies.push_back(static_cast<double>(*at - it.value()) / 1e6);
                ++recorded;
            }
        }
    }
    state.counters["p50_ms"] = percentile(latencies, 0.5);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["max_ms"] = percentile(latencies, 1.0);
    state.counters["recorded"] = recorded;
    state.counters["copies"] = copies;
}
BENCHMARK(CopyToEntryLatency)->Iterations(1)->Unit(benchmark::kSecond);

// Ten copies of 21 MB and one of 100 MB, one after the other, each once the one before is
// stored: the longest the main thread went without running a 10 ms timer, how much the process
// grew compared with the size of the texts it now holds, and the most it grew while a copy was
// captured and stored, for the copy's size (resident memory sampled every 10 ms).
void BigCopies(benchmark::State &state)
{
    double longestGapMs = 0;
    double growthMB = 0;
    double storedMB = 0;
    double peakPerSize = 0;
    for (auto _ : state) {
        const SilencedOutput silenced;
        CaptureRig rig;
        const long before = residentKilobytes();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        qint64 storedBytes = 0;
        // The most the process grew while a copy was captured and stored, for its size.
        long peak = 0;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { peak = std::max(peak, residentKilobytes()); });
        for (int i = 0; i < 11; ++i) {
            const qsizetype size = i < 10 ? 21 * 1024 * 1024 : 100 * 1024 * 1024;
            const QString key = QStringLiteral("big copy %1").arg(i);
            QByteArray text = key.toLatin1() + '\n';
            text.append(size - text.size(), char('a' + i));
            storedBytes += size;
            rig.copyBytes(text);
            text = QByteArray();
            const long resting = residentKilobytes();
            peak = resting;
            sinceTick.start();
            ticker.start(10);
            rig.waitForEntry(key, 60s);
            const bool stored = rig.waitForPendingWork();
            ticker.stop();
            if (!stored) {
                state.SkipWithError("the history did not store the copies");
                return;
            }
            peakPerSize = std::max(peakPerSize, double(peak - resting) * 1024 / double(size));
        }
        longestGapMs = double(longestGap);
        growthMB = double(residentKilobytes() - before) / 1024.0;
        storedMB = double(storedBytes) / (1024.0 * 1024.0);
    }
    state.counters["longest_main_thread_gap_ms"] = longestGapMs;
    state.counters["rss_growth_MB"] = growthMB;
    state.counters["texts_MB"] = storedMB;
    state.counters["peak_growth_per_copy_size"] = peakPerSize;
}
BENCHMARK(BigCopies)->Iterations(1)->Unit(benchmark::kSecond);

// 100 copies 20 ms apart: how many entries they leave, and whether the last copy is the newest
// entry.
void BurstOfCopies(benchmark::State &state)
{
    constexpr int copies = 100;
    constexpr qint64 spacing = 20'000'000;
    int entries = 0;
    bool lastRecorded = false;
    double lastLatency = 0;
    for (auto _ : state) {
        const SilencedOutput silenced;
        CaptureRig rig;
        const qint64 start = rig.timer().nsecsElapsed() + 200'000'000;
        qint64 lastMadeAt = 0;
        for (int i = 0; i < copies; ++i) {
            runEventsUntil(rig.timer(), start + i * spacing);
            lastMadeAt = rig.copy(QStringLiteral("burst %1").arg(i));
        }
        const QString last = QStringLiteral("burst %1").arg(copies - 1);
        rig.waitForEntry(last, 3s);
        const QList<ClipboardItem> history = rig.history();
        entries = static_cast<int>(history.size());
        lastRecorded = !history.isEmpty() && history.first().stringValue == last;
        if (const std::optional<qint64> at = rig.recordedAt(last))
            lastLatency = static_cast<double>(*at - lastMadeAt) / 1e6;
    }
    state.counters["entries"] = entries;
    state.counters["last_recorded"] = lastRecorded ? 1 : 0;
    state.counters["last_latency_ms"] = lastLatency;
    state.counters["copies"] = copies;
}
BENCHMARK(BurstOfCopies)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("CaptureBenchmark"))
        return 1;
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // As Larkspool's own start sets it.
    MemoryPolicy::configureHeap();
    QGuiApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
