// What the preview costs on a 10 MB text: showing it to the first painted frame (ordinary
// lines, and one minified line), searching it to the painted highlights (a word, one letter),
// a keystroke while editing it, and the heap memory it holds while shown. Runs on Qt's offscreen
// platform: the widgets lay out and paint as on a display, without one.

#include "BenchmarkMain.h"
#include "model/ClipboardItem.h"
#include "model/images/ImagesFolder.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Beeper.h"
#include "preview/ClipboardTextPreviewContentView.h"
#include "preview/ClipboardTextPreviewController.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/TextMatchFinder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {
constexpr qsizetype textLength = 10'000'000;

QString ordinaryLines()
{
    static const QStringList words {
        QStringLiteral("clipboard"), QStringLiteral("history"), QStringLiteral("preview"),
        QStringLiteral("of"),        QStringLiteral("the"),     QStringLiteral("window"),
        QStringLiteral("search"),    QStringLiteral("text"),    QStringLiteral("larkspool"),
        QStringLiteral("entry"),     QStringLiteral("lines"),   QStringLiteral("quick")};
    QRandomGenerator random(7);
    QString text;
    text.reserve(textLength);
    qsizetype lineStart = 0;
    while (text.size() < textLength) {
        text += words.at(random.bounded(int(words.size())));
        if (text.size() - lineStart > random.bounded(40, 120)) {
            text += u'\n';
            lineStart = text.size();
        } else {
            text += u' ';
        }
    }
    return text.left(textLength);
}

QString minifiedJson()
{
    QString text;
    text.reserve(textLength);
    for (int i = 0; text.size() < textLength; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"entry %1\",\"tags\":[\"a\",\"b\"]},").arg(i);
    return text.left(textLength);
}

ClipboardItem textItem(const QString &text)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.stringValue = text;
    return ClipboardItem(std::move(fields));
}

class SilentBeeper final : public Beeper
{
public:
    void beep() override { }
};

// The bytes the process holds on its heap, whether or not the allocator keeps freed memory for
// later: what earlier benchmarks freed does not hide what the preview holds.
qint64 heapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A window standing for the history window with the real preview controller over it, and a
// count of the frames the text view has painted.
class PreviewBench : public QObject
{
public:
    PreviewBench()
        : m_folder(m_dir.path())
        , m_controller(ClipboardTextPreviewController::Services {
              Scheduler::main(), m_beeper, [this]() -> const ImagesFolder & { return m_folder; }})
    {
        m_window.resize(680, 700);
        m_window.show();
        viewport()->installEventFilter(this);
        QCoreApplication::processEvents();
    }

    ClipboardTextPreviewController &controller() { return m_controller; }
    ClipboardTextPreviewContentView &content() { return *m_controller.contentView(); }
    QWidget *viewport() { return content().textView()->viewport(); }
    void show(const ClipboardItem &item) { m_controller.show(item, &m_window, nullptr); }

    // Processes events until the text view has painted a frame after now.
    void waitForPaint()
    {
        const int before = m_paints;
        while (m_paints == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Processes events until condition holds, then paints the text view's frame at once.
    void waitForThenPaint(const std::function<bool()> &condition)
    {
        while (!condition())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        viewport()->repaint();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == viewport())
            ++m_paints;
        return false;
    }

private:
    QTemporaryDir m_dir;
    ImagesFolder m_folder;
    SilentBeeper m_beeper;
    QWidget m_window;
    ClipboardTextPreviewController m_controller;
    int m_paints = 0;
};

void showText(benchmark::State &state, const QString &text)
{
    PreviewBench bench;
    const ClipboardItem items[] {textItem(text), textItem(text)};
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bench.show(items[next++ % 2]);
        bench.waitForPaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void ShowTenMegabytesOfLines(benchmark::State &state)
{
    showText(state, ordinaryLines());
}
BENCHMARK(ShowTenMegabytesOfLines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void ShowTenMegabytesOnOneLine(benchmark::State &state)
{
    showText(state, minifiedJson());
}
BENCHMARK(ShowTenMegabytesOnOneLine)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void searchText(benchmark::State &state, const QString &query)
{
    PreviewBench bench;
    bench.show(textItem(ordinaryLines()));
    bench.waitForPaint();
    QLabel *label = bench.content().matchCountLabel();
    for (auto _ : state) {
        bench.content().updateSearch(QString(), true);
        QElapsedTimer timer;
        timer.start();
        // The debounce has passed: the search starts now.
        bench.content().updateSearch(query, true);
        bench.waitForThenPaint([label] { return !label->text().isEmpty(); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["matches"] = double(bench.content().totalMatchCount());
    state.counters["highlighted"] = double(bench.content().highlightedRanges().size());
}

void SearchTenMegabytesForAWord(benchmark::State &state)
{
    searchText(state, QStringLiteral("Larkspool"));
}
BENCHMARK(SearchTenMegabytesForAWord)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void SearchTenMegabytesForOneLetter(benchmark::State &state)
{
    searchText(state, QStringLiteral("e"));
}
BENCHMARK(SearchTenMegabytesForOneLetter)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The search itself, on the worker thread: every match counted, 500 kept.
void FindOneLetterInTenMegabytes(benchmark::State &state)
{
    const QString text = ordinaryLines();
    for (auto _ : state) {
        const TextMatchFinder::Matches matches = TextMatchFinder::findCappedMatches(
            text, QStringLiteral("e"), PreviewTextSearch::maxHighlightedMatches);
        benchmark::DoNotOptimize(matches.total);
    }
}
BENCHMARK(FindOneLetterInTenMegabytes)->Iterations(10)->Unit(benchmark::kMillisecond);

void keystrokes(benchmark::State &state, const QString &text)
{
    PreviewBench bench;
    bench.show(textItem(text));
    bench.waitForPaint();
    bench.content().beginTextEditing();
    ClipboardTextPreviewTextView *view = bench.content().textView();
    QTextCursor middle(view->document());
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    bench.waitForPaint();
    int next = 0;
    for (auto _ : state) {
        const bool type = next++ % 2 == 0;
        const int key = type ? Qt::Key_X : Qt::Key_Backspace;
        const QString characters = type ? QStringLiteral("x") : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, characters);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, characters);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        bench.waitForPaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void KeystrokeInTenMegabytesOfLines(benchmark::State &state)
{
    keystrokes(state, ordinaryLines());
}
BENCHMARK(KeystrokeInTenMegabytesOfLines)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void KeystrokeInTenMegabytesOnOneLine(benchmark::State &state)
{
    keystrokes(state, minifiedJson());
}
BENCHMARK(KeystrokeInTenMegabytesOnOneLine)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void memoryShown(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        PreviewBench bench;
        const ClipboardItem item = textItem(text);
        QCoreApplication::processEvents();
        const qint64 before = heapBytesInUse();
        bench.show(item);
        bench.waitForPaint();
        // Once the character count is in: the memory held while the text is shown.
        QLabel *count = bench.content().textCountLabel();
        while (count->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 after = heapBytesInUse();
        const double utf16 = double(text.size()) * 2;
        state.counters["above_before_MB"] = double(after - before) / 1e6;
        state.counters["times_utf16"] = double(after - before) / utf16;
    }
}

void MemoryWhileShowingTenMegabytesOfLines(benchmark::State &state)
{
    memoryShown(state, ordinaryLines());
}
BENCHMARK(MemoryWhileShowingTenMegabytesOfLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void MemoryWhileShowingTenMegabytesOnOneLine(benchmark::State &state)
{
    memoryShown(state, minifiedJson());
}
BENCHMARK(MemoryWhileShowingTenMegabytesOnOneLine)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
