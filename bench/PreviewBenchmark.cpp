// What the preview costs on long texts (10 MB and 100 MB, ordinary lines and one minified line)
// and large images: showing a text until it is painted, with the longest stall of the main
// thread on the way and its busy time; closing it; the memory it holds while shown and the
// growth at the peak of a save; searching 10 MB to the painted highlights (a word, one letter)
// and a keystroke while editing 10 MB; opening an 8K PNG and a 48-megapixel JPEG until the
// image is painted. Memory is resident memory, as the system counts it, once the allocator has
// given back what it does not hold. Runs on Qt's offscreen platform: the widgets lay out and
// paint as on a display, without one.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "model/ClipboardItem.h"
#include "model/images/ImagesFolder.h"
#include "platform/core/MainQueue.h"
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
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {
constexpr qsizetype textLength = 10'000'000;
constexpr qsizetype hugeTextLength = 100'000'000;

QString ordinaryLines(qsizetype textLength = textLength)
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

QString minifiedJson(qsizetype textLength = textLength)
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

// The resident memory once the allocator has given back the free memory it kept, in bytes.
qint64 residentBytes()
{
    ::malloc_trim(0);
    return qint64(residentKilobytes()) * 1024;
}

// The highest resident memory since the last reset, in bytes.
qint64 peakResidentBytes()
{
    return qint64(peakResidentSinceReset()) * 1024;
}

// The main thread's longest stall and its busy time while it runs: a timer due every
// millisecond measures how late each of its turns comes.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.nsecsElapsed() - m_last;
            m_last += gap;
            m_longest = std::max(m_longest, gap);
            m_busy += std::max<qint64>(0, gap - 1'000'000);
            ++m_turns;
        });
        m_clock.start();
        m_timer.start();
    }
    // Lets the timer take one more turn, so that a stall that has just ended counts.
    void finish()
    {
        const int turns = m_turns;
        while (m_turns == turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        m_timer.stop();
    }
    // The longest time without a turn of the event loop, in milliseconds.
    double longestStallMs() const { return double(m_longest) / 1e6; }
    double busyMs() const { return double(m_busy) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_busy = 0;
    int m_turns = 0;
};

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
    const ImagesFolder &folder() const { return m_folder; }
    ClipboardTextPreviewContentView &content() { return *m_controller.contentView(); }
    QWidget *viewport() { return content().textView()->viewport(); }
    void show(const ClipboardItem &item) { m_controller.show(item, &m_window, nullptr); }
    QWidget *window() { return &m_window; }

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
    // Shows the entry and processes events until its text is in the text view and painted.
    void showAndWait(const ClipboardItem &item)
    {
        show(item);
        waitForThenPaint([this] { return !content().isLoadingText() && !content().isSaving(); });
    }
    // Closes the preview and processes events until it has faded out and emptied.
    void hideAndWait()
    {
        bool hidden = false;
        m_controller.onVisibilityChanged = [&hidden](bool visible) { hidden = !visible; };
        m_controller.hide(false);
        while (!hidden)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_controller.onVisibilityChanged = nullptr;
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
    double longestStall = 0;
    double busy = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        StallMeter meter;
        bench.showAndWait(items[next++ % 2]);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        meter.finish();
        longestStall = std::max(longestStall, meter.longestStallMs());
        busy = std::max(busy, meter.busyMs());
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["main_thread_busy_ms"] = busy;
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

void ShowHundredMegabytesOfLines(benchmark::State &state)
{
    showText(state, ordinaryLines(hugeTextLength));
}
BENCHMARK(ShowHundredMegabytesOfLines)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void ShowHundredMegabytesOnOneLine(benchmark::State &state)
{
    showText(state, minifiedJson(hugeTextLength));
}
BENCHMARK(ShowHundredMegabytesOnOneLine)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// From the close to the emptied preview, after the fade-out.
void closeText(benchmark::State &state, const QString &text)
{
    PreviewBench bench;
    const ClipboardItem item = textItem(text);
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.showAndWait(item);
        state.ResumeTiming();
        StallMeter meter;
        bench.hideAndWait();
        meter.finish();
        longestStall = std::max(longestStall, meter.longestStallMs());
    }
    state.counters["longest_stall_ms"] = longestStall;
}

void CloseHundredMegabytesOfLines(benchmark::State &state)
{
    closeText(state, ordinaryLines(hugeTextLength));
}
BENCHMARK(CloseHundredMegabytesOfLines)->Iterations(3)->Unit(benchmark::kMillisecond);

void CloseHundredMegabytesOnOneLine(benchmark::State &state)
{
    closeText(state, minifiedJson(hugeTextLength));
}
BENCHMARK(CloseHundredMegabytesOnOneLine)->Iterations(3)->Unit(benchmark::kMillisecond);

void searchText(benchmark::State &state, const QString &query)
{
    PreviewBench bench;
    bench.showAndWait(textItem(ordinaryLines()));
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
    bench.showAndWait(textItem(text));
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

// An image file of the size in the format, as the history stores one: a gradient with lines.
ClipboardItem imageFileItem(PreviewBench &bench, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < size.width(); x += 37)
        painter.drawLine(x, 0, size.width() - x, size.height());
    painter.end();
    const QString name = QStringLiteral("image.%1").arg(QLatin1String(format));
    image.save(bench.folder().path() + u'/' + name);
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.contentType = ClipboardContentType::image;
    fields.imageFileName = name;
    return ClipboardItem(std::move(fields));
}

// From the show to the painted image, with the longest stall of the main thread on the way.
void showImage(benchmark::State &state, QSize size, const char *format)
{
    PreviewBench bench;
    const ClipboardItem item = imageFileItem(bench, size, format);
    double longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        StallMeter meter;
        bench.controller().show(item, bench.window(), nullptr);
        ClipboardTextPreviewContentView &content = bench.content();
        while (content.isLoadingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        content.imageView()->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        meter.finish();
        longestStall = std::max(longestStall, meter.longestStallMs());
        state.PauseTiming();
        bench.hideAndWait();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
}

void ShowEightKPng(benchmark::State &state)
{
    showImage(state, {7680, 4320}, "png");
}
BENCHMARK(ShowEightKPng)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void ShowFortyEightMegapixelJpeg(benchmark::State &state)
{
    showImage(state, {8000, 6000}, "jpg");
}
BENCHMARK(ShowFortyEightMegapixelJpeg)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The entry's text is in memory before, as the history holds it: what is measured is what the
// preview holds on top of it, against the text's size in UTF-8.
void memoryShown(benchmark::State &state, const QString &text)
{
    const double utf8 = double(text.toUtf8().size());
    for (auto _ : state) {
        PreviewBench bench;
        const ClipboardItem item = textItem(text);
        QCoreApplication::processEvents();
        const qint64 before = residentBytes();
        bench.showAndWait(item);
        // Once the character count is in: the memory held while the text is shown.
        QLabel *count = bench.content().textCountLabel();
        while (count->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 after = residentBytes();
        state.counters["shown_MB"] = double(after - before) / 1e6;
        state.counters["times_utf8"] = double(after - before) / utf8;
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

void MemoryWhileShowingHundredMegabytesOfLines(benchmark::State &state)
{
    memoryShown(state, ordinaryLines(hugeTextLength));
}
BENCHMARK(MemoryWhileShowingHundredMegabytesOfLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void MemoryWhileShowingHundredMegabytesOnOneLine(benchmark::State &state)
{
    memoryShown(state, minifiedJson(hugeTextLength));
}
BENCHMARK(MemoryWhileShowingHundredMegabytesOnOneLine)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One character typed in the middle and Ctrl+S, saved through a stand-in for the history that
// keeps the new text as the history would and answers with the entry. The growth at the save's
// peak is measured over the memory while shown, against the text's size in UTF-8.
void saveText(benchmark::State &state, const QString &text)
{
    const double utf8 = double(text.toUtf8().size());
    for (auto _ : state) {
        PreviewBench bench;
        std::optional<ClipboardItem> stored = textItem(text);
        bench.controller().onTextSaveRequested
            = [&stored](const QUuid &, QFuture<QString> edited,
                        ClipboardTextPreviewContentView::SaveCompletion completion) {
                  // The history makes the UTF-8 it keeps on a thread of its own once the text is
                  // there, and once stored keeps only the start of a long text in memory.
                  edited.then(QtFuture::Launch::Sync, [&stored, completion](const QString &text) {
                      ClipboardItem saved = *stored;
                      saved.stringValue = text;
                      MainQueue::async([&stored, saved, completion] {
                          stored = saved;
                          completion(saved.shortened());
                      });
                  });
              };
        bench.showAndWait(*stored);
        ClipboardTextPreviewContentView &content = bench.content();
        content.beginTextEditing();
        ClipboardTextPreviewTextView *view = content.textView();
        QTextCursor middle(view->document());
        middle.setPosition(view->document()->characterCount() / 2);
        view->setTextCursor(middle);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(view, &press);
        bench.waitForPaint();
        const qint64 shown = residentBytes();
        resetPeakResident();
        StallMeter meter;
        content.saveTextEditing();
        bench.waitForThenPaint([&content] {
            return !content.isSaving() && !content.isTextEditing() && !content.isLoadingText();
        });
        meter.finish();
        state.counters["save_peak_growth_MB"] = double(peakResidentBytes() - shown) / 1e6;
        state.counters["times_utf8"] = double(peakResidentBytes() - shown) / utf8;
        state.counters["longest_stall_ms"] = meter.longestStallMs();
    }
}

void SaveHundredMegabytesOfLines(benchmark::State &state)
{
    saveText(state, ordinaryLines(hugeTextLength));
}
BENCHMARK(SaveHundredMegabytesOfLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void SaveHundredMegabytesOnOneLine(benchmark::State &state)
{
    saveText(state, minifiedJson(hugeTextLength));
}
BENCHMARK(SaveHundredMegabytesOnOneLine)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
