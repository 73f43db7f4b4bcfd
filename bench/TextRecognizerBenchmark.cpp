// Text recognition with the Tesseract engine on one core: a 1920x1080 screenshot holding about
// 30 lines of English and Chinese, from the request to the text (the first request includes the
// engine's start, reported apart), and the memory given back once the engine has been idle.
//
// Run the memory benchmark alone for a clean figure (it waits out the 60 s idle time):
//   TextRecognizerBenchmark --benchmark_filter=Memory

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "platform/text/TesseractTextRecognizer.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QImage screenshot()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 30; ++line) {
        const QString text = line % 2 == 0
            ? QStringLiteral("Line %1: the quick brown fox copies text into the clipboard history")
                  .arg(line)
            : QStringLiteral("第%1行：剪贴板历史记录保存每一次复制的内容").arg(line);
        painter.drawText(60 + (line % 3) * 40, 40 + line * 34, text);
    }
    return image;
}

double secondsToRecognize(TextRecognizer &recognizer, const QImage &image, int *lines)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, image, TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    *lines = int(result->text.lines.size());
    return timer.nsecsElapsed() / 1e9;
}

double heapMiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void Screenshot(benchmark::State &state)
{
    const QImage image = screenshot();
    TesseractTextRecognizer recognizer;
    int lines = 0;
    QImage tiny(32, 32, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    const double start = secondsToRecognize(recognizer, tiny, &lines);
    double total = 0;
    for (auto _ : state) {
        const double seconds = secondsToRecognize(recognizer, image, &lines);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["engine_start_s"] = start;
    state.counters["lines"] = lines;
    state.counters["mean_s"] = total / double(state.iterations());
}
BENCHMARK(Screenshot)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void Memory(benchmark::State &state)
{
    const QImage image = screenshot();
    for (auto _ : state) {
        TesseractTextRecognizer recognizer;
        const double before = double(residentKilobytes()) / 1024;
        const double heapBefore = heapMiB();
        int lines = 0;
        secondsToRecognize(recognizer, image, &lines);
        const double during = double(residentKilobytes()) / 1024;
        QElapsedTimer idle;
        idle.start();
        // Waits without spinning: the machine is shared.
        while (recognizer.isEngineLoaded()) {
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
        state.counters["before_MiB"] = before;
        state.counters["after_recognition_MiB"] = during;
        state.counters["released_after_s"] = idle.elapsed() / 1000.0;
        state.counters["after_release_MiB"] = double(residentKilobytes()) / 1024;
        state.counters["heap_before_MiB"] = heapBefore;
        state.counters["heap_after_release_MiB"] = heapMiB();
    }
}
BENCHMARK(Memory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
