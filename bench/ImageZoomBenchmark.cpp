// The main thread's cost of one wheel-zoom step and of one pan step on a 4000x3000 image, each
// up to the repainted frame; and zooming a 4K and an 8K screenshot copied as PNG from fit to
// 100 %, on a 1920x1080 screen: the main thread's time per step, the time until the
// screenshot's own pixels show, and the memory held at fit and at 100 % and at the peak. On
// Qt's offscreen platform; recognition stays out of it.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "model/ClipboardItem.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Beeper.h"
#include "platform/text/TextRecognizer.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewContentView.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QWheelEvent>

#include <benchmark/benchmark.h>
#include <vector>

namespace {

class SilentBeeper final : public Beeper
{
public:
    void beep() override { }
};

class NoRecognizer final : public TextRecognizer
{
public:
    bool isSupported() const override { return false; }
    RequestId recognize(const QString &, const QImage &, Priority, Completion) override
    {
        return 0;
    }
    void cancel(RequestId) override { }
};

QImage photo()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < 4000; x += 37)
        painter.drawLine(x, 0, 4000 - x, 3000);
    return image;
}

class ImageBench
{
public:
    ImageBench()
        : m_content(Scheduler::main(), m_beeper, m_recognizer, Pasteboard::general(),
                    [](const ClipboardItem &item) { return Expected<ClipboardItem>(item); })
    {
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        fields.contentType = ClipboardContentType::image;
        m_content.resize(680, 600);
        m_content.show();
        QCoreApplication::processEvents();
        m_content.showImage(ClipboardItem(std::move(fields)), photo());
        m_content.refitImageToViewport(true);
        QCoreApplication::processEvents();
    }

    ClipboardTextPreviewContentView &content() { return m_content; }
    ClipboardPreviewImageView &imageView() { return *m_content.imageView(); }
    QWidget *viewport() { return imageView().viewport(); }

private:
    SilentBeeper m_beeper;
    NoRecognizer m_recognizer;
    ClipboardTextPreviewContentView m_content;
};

void WheelZoomStep(benchmark::State &state)
{
    ImageBench bench;
    QWidget *viewport = bench.viewport();
    const QPointF pointer(viewport->width() * 0.3, viewport->height() * 0.6);
    int step = 0;
    for (auto _ : state) {
        // Twelve notches in, twelve out: from fit to about four times it and back.
        const int notch = (step++ / 12) % 2 == 0 ? 120 : -120;
        QWheelEvent event(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, notch),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(viewport, &event);
        viewport->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["magnification"] = bench.imageView().magnification();
}
BENCHMARK(WheelZoomStep)->UseManualTime()->Iterations(240)->Unit(benchmark::kMillisecond);

void PanStep(benchmark::State &state)
{
    ImageBench bench;
    bench.content().toggleImageInteractionMode();
    for (int step = 0; step < 3; ++step)
        bench.content().zoomInImage();
    QWidget *viewport = bench.viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 200 pixels, 4 pixels an event.
        const int phase = step++ % 100;
        const qreal offset = phase < 50 ? phase * 4 : (100 - phase) * 4;
        QElapsedTimer timer;
        timer.start();
        send(QEvent::MouseMove, middle + QPointF(-offset, -offset / 2), Qt::LeftButton);
        viewport->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    send(QEvent::MouseButtonRelease, middle, Qt::NoButton);
    state.counters["magnification"] = bench.imageView().magnification();
}
BENCHMARK(PanStep)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// From fit to 100 % with the zoom-in button (a step of 1.2), about the middle of the image. One
// zoom per process, so that the memory it takes is not memory an earlier run let go: the
// pixels the view holds at fit and at 100 %, the resident memory the preview added at fit, and
// the highest resident memory during the zoom over that at fit.
void ZoomScreenshotToFullSize(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QByteArray png = encodedImage(textScreenshot(size));
    SilentBeeper beeper;
    NoRecognizer recognizer;
    std::vector<double> steps;
    for (auto _ : state) {
        MemoryPolicy::returnFreeMemory();
        const long before = residentKilobytes();
        ClipboardTextPreviewContentView content(
            Scheduler::main(), beeper, recognizer, Pasteboard::general(),
            [](const ClipboardItem &item) { return Expected<ClipboardItem>(item); });
        content.resize(680, 600);
        content.show();
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        fields.contentType = ClipboardContentType::image;
        content.showImage(ClipboardItem(std::move(fields)), {png, {}}, size);
        while (content.isLoadingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        content.refitImageToViewport(true);
        ClipboardPreviewImageView &view = *content.imageView();
        view.viewport()->repaint();
        MemoryPolicy::returnFreeMemory();
        const long atFit = residentKilobytes();
        state.counters["fit_resident_MB"] = megabytes(atFit - before);
        state.counters["fit_pixels_MB"] = double(view.image().sizeInBytes()) / (1 << 20);

        resetPeakResident();
        QElapsedTimer zoom;
        zoom.start();
        while (view.magnification() < 1) {
            QElapsedTimer step;
            step.start();
            content.zoomInImage();
            view.viewport()->repaint();
            steps.push_back(double(step.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        // Until the screenshot's own pixels are painted.
        QElapsedTimer sharp;
        sharp.start();
        while (!content.imageDetailLoader().detail())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view.viewport()->repaint();
        state.SetIterationTime(double(zoom.nsecsElapsed()) / 1e9);
        state.counters["sharp_after_ms"] = double(sharp.nsecsElapsed()) / 1e6;
        state.counters["full_size_pixels_MB"]
            = double(view.image().sizeInBytes() + view.detail().sizeInBytes()) / (1 << 20);
        state.counters["zoom_peak_over_fit_MB"] = megabytes(peakResidentSinceReset() - atFit);
    }
    state.counters["step_median_ms"] = percentile(steps, 0.5);
    state.counters["step_p95_ms"] = percentile(steps, 0.95);
}
BENCHMARK(ZoomScreenshotToFullSize)
    ->Args({3840, 2160})
    ->Args({7680, 4320})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PrivateHome home;
    MemoryPolicy::configureHeap();
    // A 1920x1080 screen, for which a larger image is decoded at that size first.
    const QString screens = home.filePath(QStringLiteral("screens.json"));
    QFile config(screens);
    config.open(QIODevice::WriteOnly);
    config.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920,
                     "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
