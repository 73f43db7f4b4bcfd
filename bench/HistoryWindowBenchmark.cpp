// larkspool-bench: display
// How fast the hot key brings the history window up over a full history, and what the window
// costs in memory. The program's own delegate runs with 10,000 entries in its database; the hot
// key is pressed through XTest as a keyboard would, and the time runs until the new window's
// first paint. Needs an X display with a window manager: scripts/bench.sh runs it under
// scripts/with-xvfb.sh.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "SampleHistory.h"
#include "SilencedOutput.h"
#include "app/AppDelegate.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"
#include "window/ClipboardSearchWindowBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {
constexpr int kPresses = 40;

bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Presses the default hot key, Super+Shift+V, through XTest on a connection of its own.
class HotkeyPresser
{
public:
    HotkeyPresser()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display) {
            m_keys = {XKeysymToKeycode(m_display, XK_Super_L),
                      XKeysymToKeycode(m_display, XK_Shift_L), XKeysymToKeycode(m_display, XK_v)};
        }
    }
    ~HotkeyPresser()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    HotkeyPresser(const HotkeyPresser &) = delete;
    HotkeyPresser &operator=(const HotkeyPresser &) = delete;

    bool isReady() const
    {
        return m_display && std::all_of(m_keys.begin(), m_keys.end(), [](KeyCode k) { return k; });
    }
    void press()
    {
        for (KeyCode key : m_keys)
            XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key)
            XTestFakeKeyEvent(m_display, *key, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display *m_display;
    std::array<KeyCode, 3> m_keys {};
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

void HotkeyToFirstFrame(benchmark::State &state)
{
    HotkeyPresser hotkey;
    if (!hotkey.isReady()) {
        state.SkipWithError("no XTest on the display");
        return;
    }
    const SilencedOutput silenced;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    FirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    processEventsUntil([] { return false; }, 300ms);

    // The first window also loads what every later one shares (fonts, style, glyph caches, the
    // list's search forms of the whole history): memory is measured around the first window
    // and, once all that is loaded, around the last.
    struct Memory
    {
        double closed = 0;
        double open = 0;
        double released = 0;
    };
    Memory first;
    Memory last;
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int i = 0; i < kPresses; ++i) {
            Memory *measured = i == 0 ? &first : i == kPresses - 1 ? &last : nullptr;
            if (measured)
                measured->closed = double(residentKilobytes()) * 1024 / 1e6;
            watch.painted = false;
            QElapsedTimer timer;
            timer.start();
            hotkey.press();
            if (!processEventsUntil([&] { return watch.painted; }, 5s)) {
                state.SkipWithError("the history window did not paint");
                return;
            }
            latencies.push_back(double(timer.nsecsElapsed()) / 1e6);
            processEventsUntil([] { return false; }, 50ms);
            if (measured)
                measured->open = double(residentKilobytes()) * 1024 / 1e6;
            delegate.searchWindow()->hide();
            processEventsUntil([&] { return delegate.searchWindow() == nullptr; }, 5s);
            processEventsUntil([] { return false; }, 50ms);
            if (measured)
                measured->released = double(residentKilobytes()) * 1024 / 1e6;
        }
    }
    qApp->removeEventFilter(&watch);
    state.counters["p50_ms"] = percentile(latencies, 0.5);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["closed_MB"] = last.closed;
    state.counters["open_above_closed_MB"] = last.open - last.closed;
    state.counters["released_above_closed_MB"] = last.released - last.closed;
    state.counters["first_open_above_closed_MB"] = first.open - first.closed;
    state.counters["first_released_above_closed_MB"] = first.released - first.closed;
    state.counters["entries"] = double(ClipboardItemManager::shared().items().size());
}
BENCHMARK(HotkeyToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("HistoryWindowBenchmark"))
        return 1;
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QString folder = home.filePath(QStringLiteral("data/larkspool"));
    QDir().mkpath(folder);
    if (!SampleHistory::writeDatabase(folder + QStringLiteral("/clipboard_history.store"))) {
        std::fprintf(stderr, "Cannot write the sample history\n");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The largest history a user can choose.
    UserDefaults::standard().setInteger(QStringLiteral("history.limit"), SampleHistory::kEntries);
    return runBenchmarks(argc, argv);
}
