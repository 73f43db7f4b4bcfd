// larkspool-bench: display
// How fast the hot key brings the history window up over a full history, what the window costs
// in memory, what the first keystroke after start costs the UI thread, and how fast the window
// comes up while a large copied image is being written. The program's own
// delegate runs in a process of its own for each measurement, over a database with 10,000
// entries: short texts with one 100 MB and one 10 MB text on top for the window, the mixed
// history (one text in ten of 10 to 100 KB) for the keystroke. Keys are pressed through XTest
// as a keyboard would. Needs an X display with a window manager: scripts/bench.sh runs it under
// scripts/with-xvfb.sh.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "SampleHistory.h"
#include "SilencedOutput.h"
#include "app/AppDelegate.h"
#include "capture/ClipboardMonitor.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/UserDefaults.h"
#include "window/ClipboardSearchWindowBase.h"
#include "window/list/ClipboardTableViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {
constexpr int kPresses = 40;
constexpr int kStarts = 5;

// Presses keys through XTest on a connection of its own.
class KeyPresser
{
public:
    KeyPresser()
        : m_display(XOpenDisplay(nullptr))
    { }
    ~KeyPresser()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    KeyPresser(const KeyPresser &) = delete;
    KeyPresser &operator=(const KeyPresser &) = delete;

    bool isReady() const { return m_display && code(XK_Super_L) && code(XK_v) && code(XK_e); }
    // The default hot key, Super+Shift+V.
    void pressHotkey() { press({code(XK_Super_L), code(XK_Shift_L), code(XK_v)}); }
    void pressE() { press({code(XK_e)}); }

private:
    KeyCode code(KeySym symbol) const { return XKeysymToKeycode(m_display, symbol); }
    void press(const std::vector<KeyCode> &keys)
    {
        for (KeyCode key : keys)
            XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            XTestFakeKeyEvent(m_display, *key, False, CurrentTime);
        XFlush(m_display);
    }

    Display *m_display;
};

// Notes the first paint of each history window.
class FirstPaintWatch : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted
            && qobject_cast<ClipboardSearchWindowBase *>(object))
            painted = true;
        return false;
    }
};

// The UI thread's CPU time from its start, in all and the most between two turns of the event
// loop (a timer that comes round every millisecond notes it): the longest the thread worked
// without a break. CPU time, so that other processes on the machine's cores do not count.
class BusyClock
{
public:
    BusyClock()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_tick.start(1);
    }
    // The figures up to now.
    void note()
    {
        const double now = threadCpuMilliseconds();
        longest = std::max(longest, now - m_last);
        busy = now - m_start;
        m_last = now;
    }

    double busy = 0;
    double longest = 0;

private:
    const double m_start = threadCpuMilliseconds();
    double m_last = m_start;
    QTimer m_tick;
};

// Runs the event loop as the program does (sleeping while there is nothing to do) until the
// condition holds; false after the timeout.
bool runUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() > timeout.count())
            loop.quit();
    });
    poll.start(1);
    if (!condition())
        loop.exec();
    // What was released meanwhile goes now, as on the program's return to its main loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return condition();
}

// The program started in this process over its history, its hot key pressed from outside and
// the first frame of each window it opens watched.
class StartedProgram
{
public:
    StartedProgram()
    {
        m_delegate.applicationDidFinishLaunching();
        qApp->installEventFilter(&m_watch);
        runUntil([] { return false; }, 300ms);
    }
    ~StartedProgram() { qApp->removeEventFilter(&m_watch); }

    AppDelegate &delegate() { return m_delegate; }

    // Presses the hot key: the milliseconds until the window's first frame, none when it has
    // not painted within timeout.
    std::optional<double> pressHotkeyUntilPainted(std::chrono::milliseconds timeout)
    {
        m_watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        m_keys.pressHotkey();
        if (!runUntil([&] { return m_watch.painted; }, timeout))
            return std::nullopt;
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Hides the window and waits until it is gone and what it held is let go.
    void hideWindow()
    {
        m_delegate.searchWindow()->hide();
        runUntil([&] { return m_delegate.searchWindow() == nullptr; }, 5s);
        runUntil([] { return false; }, 50ms);
    }

private:
    KeyPresser m_keys;
    const SilencedOutput m_silenced;
    AppDelegate m_delegate;
    FirstPaintWatch m_watch;
};

using Figures = std::map<std::string, double>;

// Runs measure in a new process with its own application and delegate over the database in
// dataFolder, and hands back the figures it gave.
Figures inNewProcess(const QString &dataFolder, const std::function<Figures()> &measure)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
        int argc = 1;
        char name[] = "HistoryWindowBenchmark";
        char *argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // The largest history a user can choose.
        UserDefaults::standard().setInteger(QStringLiteral("history.limit"),
                                            SampleHistory::kEntries);
        std::string written;
        for (const auto &[key, value] : measure())
            written += key + ' ' + std::to_string(value) + '\n';
        (void)!::write(pipeEnds[1], written.data(), written.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string read;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        read.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Figures figures;
    std::size_t at = 0;
    while (at < read.size()) {
        const std::size_t end = read.find('\n', at);
        const std::string line = read.substr(at, end - at);
        const std::size_t space = line.find(' ');
        figures[line.substr(0, space)] = std::stod(line.substr(space + 1));
        at = end + 1;
    }
    return figures;
}

// A data folder holding a sample database, for as long as the benchmark runs.
QString sampleDataFolder(const QString &name, SampleHistory::Kind kind,
                         const std::vector<qsizetype> &hugeTexts)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/larkspool-window-bench-XXXXXX"));
    const QString folder = root.filePath(name);
    const QString database = folder + QStringLiteral("/larkspool/clipboard_history.store");
    if (!QFile::exists(database)) {
        QDir().mkpath(folder + QStringLiteral("/larkspool"));
        if (!SampleHistory::writeDatabase(database, SampleHistory::kEntries, kind, hugeTexts))
            qFatal("Cannot write the sample history");
    }
    return folder;
}

void HotkeyToFirstFrame(benchmark::State &state)
{
    if (!KeyPresser().isReady()) {
        state.SkipWithError("no XTest on the display");
        return;
    }
    const QString data = sampleDataFolder(QStringLiteral("huge"), SampleHistory::Kind::shortTexts,
                                          {100 * 1024 * 1024, 10 * 1024 * 1024});
    Figures figures;
    for (auto _ : state) {
        figures = inNewProcess(data, [] {
            StartedProgram program;

            // The first window also loads what every later one shares (fonts, style, glyph
            // caches, the list's search forms): memory is measured around the first window and,
            // once all that is loaded, around the last.
            struct Memory
            {
                double closed = 0;
                double open = 0;
                double released = 0;
            };
            Memory first;
            Memory last;
            std::vector<double> latencies;
            std::vector<double> uiBusy;
            for (int i = 0; i < kPresses; ++i) {
                Memory *measured = i == 0 ? &first : i == kPresses - 1 ? &last : nullptr;
                if (measured)
                    measured->closed = double(residentKilobytes()) / 1024;
                const double cpuBefore = threadCpuMilliseconds();
                const std::optional<double> latency = program.pressHotkeyUntilPainted(5s);
                if (!latency)
                    return Figures {{"failed", 1}};
                latencies.push_back(*latency);
                uiBusy.push_back(threadCpuMilliseconds() - cpuBefore);
                runUntil([] { return false; }, 50ms);
                if (measured)
                    measured->open = double(residentKilobytes()) / 1024;
                program.hideWindow();
                if (measured)
                    measured->released = double(residentKilobytes()) / 1024;
            }
            return Figures {
                {"p50_ms", percentile(latencies, 0.5)},
                {"p95_ms", percentile(latencies, 0.95)},
                {"max_ms", *std::max_element(latencies.begin(), latencies.end())},
                {"ui_busy_p95_ms", percentile(uiBusy, 0.95)},
                {"closed_MiB", last.closed},
                {"open_above_closed_MiB", last.open - last.closed},
                {"released_above_closed_MiB", last.released - last.closed},
                {"first_open_above_closed_MiB", first.open - first.closed},
                {"first_released_above_closed_MiB", first.released - first.closed},
                {"entries", double(ClipboardItemManager::shared().items().size())},
            };
        });
    }
    if (figures.empty() || figures.count("failed")) {
        state.SkipWithError("the history window did not paint");
        return;
    }
    for (const auto &[key, value] : figures)
        state.counters[key] = value;
}
BENCHMARK(HotkeyToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond);

// A fresh start over the mixed history; the hot key at once, and the first key typed in the
// search field 100 ms after "Larkspool fully initialized", while the search forms may still be
// in preparation. Counted is the UI thread's work from that key until the list shows its
// result: in all, and its longest stretch without a pause.
void FirstKeystrokeAfterStart(benchmark::State &state)
{
    if (!KeyPresser().isReady()) {
        state.SkipWithError("no XTest on the display");
        return;
    }
    const QString data = sampleDataFolder(QStringLiteral("mixed"), SampleHistory::Kind::mixed, {});
    std::vector<double> busy;
    std::vector<double> longest;
    std::vector<double> shown;
    for (auto _ : state) {
        for (int start = 0; start < kStarts; ++start) {
            const Figures figures = inNewProcess(data, [] {
                KeyPresser keys;
                const SilencedOutput silenced;
                AppDelegate delegate;
                delegate.applicationDidFinishLaunching();
                QElapsedTimer sinceReady;
                sinceReady.start();
                keys.pressHotkey();
                const auto list = [&]() -> ClipboardTableViewController * {
                    auto *window
                        = dynamic_cast<ClipboardSearchWindowBase *>(delegate.searchWindow());
                    return window ? window->tableViewController() : nullptr;
                };
                if (!runUntil([&] { return list() != nullptr; }, 5s))
                    return Figures {{"failed", 1}};
                runUntil([&] { return sinceReady.elapsed() >= 100; }, 1s);
                BusyClock clock;
                QElapsedTimer typed;
                typed.start();
                keys.pressE();
                const bool done = runUntil(
                    [&] { return list()->searchText == u"e" && !list()->isFiltering(); }, 10s);
                const double shownAfter = double(typed.nsecsElapsed()) / 1e6;
                // The result's paint is part of the keystroke.
                runUntil([] { return false; }, 20ms);
                clock.note();
                if (!done)
                    return Figures {{"failed", 1}};
                return Figures {{"busy_ms", clock.busy},
                                {"longest_stretch_ms", clock.longest},
                                {"shown_ms", shownAfter}};
            });
            if (figures.empty() || figures.count("failed")) {
                state.SkipWithError("the first keystroke was not shown");
                return;
            }
            busy.push_back(figures.at("busy_ms"));
            longest.push_back(figures.at("longest_stretch_ms"));
            shown.push_back(figures.at("shown_ms"));
        }
    }
    state.counters["ui_busy_median_ms"] = percentile(busy, 0.5);
    state.counters["ui_busy_max_ms"] = *std::max_element(busy.begin(), busy.end());
    state.counters["longest_stretch_max_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["shown_median_ms"] = percentile(shown, 0.5);
}
BENCHMARK(FirstKeystrokeAfterStart)->Iterations(1)->Unit(benchmark::kSecond);

// A picture of the size, as a PNG file in a temporary folder kept for the run: a photo (smooth
// shading with a sensor's grain, which is kept as JPEG) or a screenshot (flat colours with lines
// of text-like strokes, kept as PNG).
QString largeImageFile(QSize size, bool photo)
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/larkspool-image-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("%1x%2-%3.png")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(photo ? u"photo" : u"screenshot"));
    if (QFile::exists(path))
        return path;
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution grain(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (photo) {
                const auto channel = [&](int base) { return qBound(0, base + grain(random), 255); };
                line[x] = qRgb(channel(40 + 160 * x / size.width()),
                               channel(90 + 100 * y / size.height()), channel(150));
            } else {
                const bool stroke = y % 14 > 4 && y % 14 < 11 && x % 600 > 12
                    && x % 600 < 20 + (y * 37) % 560 && (x + y) % 5 < 3;
                line[x] = y < 40 ? qRgb(0x35, 0x84, 0xe4)
                    : stroke     ? qRgb(0, 0, 0)
                                 : qRgb(255, 255, 255);
            }
        }
    }
    if (!image.save(path, "png"))
        qFatal("Cannot write the benchmark's image");
    return path;
}

// The hot key, pressed the moment a large image copied in another application has been handed
// to the history, while its files are being encoded and written: the time to the window's first
// frame, against the same window over the same history with nothing being written (the median
// of five presses before the copy). Also how long the image's files took. Each image in a
// process of its own over an empty history.
void HotkeyWhileALargeImageIsRecorded(benchmark::State &state)
{
    if (!KeyPresser().isReady()) {
        state.SkipWithError("no XTest on the display");
        return;
    }
    struct Image
    {
        const char *name;
        QSize size;
        bool photo;
    };
    const Image images[]
        = {{"photo_5000x6000", {5000, 6000}, true}, {"screenshot_7680x2160", {7680, 2160}, false}};
    static QTemporaryDir data(QDir::tempPath() + QStringLiteral("/larkspool-image-bench-XXXXXX"));
    for (auto _ : state) {
        for (const Image &image : images) {
            const QString file = largeImageFile(image.size, image.photo);
            const QString folder = data.filePath(QString::fromLatin1(image.name));
            const Figures figures = inNewProcess(folder, [&file] {
                StartedProgram program;
                std::vector<double> usual;
                for (int i = 0; i < 5; ++i) {
                    const std::optional<double> latency = program.pressHotkeyUntilPainted(30s);
                    if (!latency)
                        return Figures {{"failed", 1}};
                    usual.push_back(*latency);
                    program.hideWindow();
                }

                ClipboardMonitor &monitor = program.delegate().clipboardMonitor();
                bool handedOver = false;
                const auto report = monitor.onNewClipboardItem;
                monitor.onNewClipboardItem = [&](const ClipboardItem &item) {
                    handedOver = true;
                    report(item);
                };
                QProcess copy;
                copy.setStandardOutputFile(QProcess::nullDevice());
                copy.start(QStringLiteral("xclip"),
                           {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                            QStringLiteral("clipboard"), QStringLiteral("-t"),
                            QStringLiteral("image/png"), QStringLiteral("-i"), file});
                if (!runUntil([&] { return handedOver; }, 60s))
                    return Figures {{"failed", 1}};
                QElapsedTimer sinceHandedOver;
                sinceHandedOver.start();
                const std::optional<double> latency = program.pressHotkeyUntilPainted(30s);
                if (!latency)
                    return Figures {{"failed", 1}};
                ClipboardItemManager &history = ClipboardItemManager::shared();
                const auto written = [&history] {
                    const QList<ClipboardItem> items = history.items();
                    return !items.isEmpty() && items.constFirst().imageFileName.has_value();
                };
                if (!runUntil(written, 120s))
                    return Figures {{"failed", 1}};
                const double filesWritten = double(sinceHandedOver.nsecsElapsed()) / 1e6;
                copy.kill();
                copy.waitForFinished();
                return Figures {{"usual_ms", percentile(usual, 0.5)},
                                {"while_written_ms", *latency},
                                {"files_written_ms", filesWritten}};
            });
            if (figures.empty() || figures.count("failed")) {
                state.SkipWithError("the history window did not paint");
                return;
            }
            for (const auto &[key, value] : figures)
                state.counters[std::string(image.name) + '_' + key] = value;
        }
    }
}
BENCHMARK(HotkeyWhileALargeImageIsRecorded)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("HistoryWindowBenchmark"))
        return 1;
    // The heap as the program sets it up.
    MemoryPolicy::configureHeap();
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Each measurement runs in a process of its own, which makes its own application.
    return runBenchmarks(argc, argv);
}
