// What the history owner costs over a full history of 10,000 entries in the database store:
// starting up (and the memory the loaded history takes), a new copy becoming visible to a
// snapshot and reaching the database, and a new screen-sized image being written; and the disk
// that 120 screenshots of real interface text take under the default image preference.
//
// And the memory that trimming long entries out of the history takes.
//
// Run the start-up benchmark alone for a clean peak-memory figure:
//   ItemManagerBenchmark --benchmark_filter=StartUp

#include "Measurements.h"
#include "SampleHistory.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/UserDefaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The sample database, written once by a child process so the writing leaves no trace in this
// process's memory figures.
class SampleDataFolder
{
public:
    static const SampleDataFolder &instance(SampleHistory::Kind kind
                                            = SampleHistory::Kind::shortTexts)
    {
        static const SampleDataFolder shortTexts(SampleHistory::Kind::shortTexts);
        if (kind == SampleHistory::Kind::shortTexts)
            return shortTexts;
        static const SampleDataFolder mixed(SampleHistory::Kind::mixed);
        return mixed;
    }

    QString databasePath() const
    {
        return m_dir.filePath(QStringLiteral("clipboard_history.store"));
    }

    // A new data folder holding a copy of the sample database.
    std::unique_ptr<QTemporaryDir> copy() const
    {
        auto dir = std::make_unique<QTemporaryDir>();
        QFile::copy(databasePath(), dir->filePath(QStringLiteral("clipboard_history.store")));
        return dir;
    }

private:
    explicit SampleDataFolder(SampleHistory::Kind kind)
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(SampleHistory::writeDatabase(databasePath(), SampleHistory::kEntries, kind) ? 0
                                                                                              : 1);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("Cannot write the sample history");
    }

    QTemporaryDir m_dir;
};

// Settings with the large history limit, so the 10,000 entries all stay.
class BenchDefaults
{
public:
    BenchDefaults() { defaults.setInteger(QStringLiteral("history.limit"), 10000); }

    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("larkspool.conf"))};
};

std::unique_ptr<ClipboardItemManager> openOwner(const QString &dataFolder, UserDefaults &defaults)
{
    return std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
        dataFolder, &ClipboardItemManager::openStandardStore, defaults, Clock::system()});
}

long peakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ClipboardItem newText(int index)
{
    return ClipboardItem(ClipboardItem::Fields {
        .id = QUuid::createUuid(),
        .timestamp = QDateTime::currentDateTimeUtc(),
        .stringValue = QStringLiteral("a new capture of a typical length, number %1").arg(index),
        .sourceAppBundleID = QStringLiteral("org.example.Editor"),
    });
}

// Constructing the owner over the database until the history is in memory: 10,000 short
// texts (argument 0), or the mixed history with 56 MB of long texts (argument 1).
void BM_StartUp(benchmark::State &state)
{
    const SampleDataFolder &sample = SampleDataFolder::instance(
        state.range(0) == 0 ? SampleHistory::Kind::shortTexts : SampleHistory::Kind::mixed);
    auto dir = sample.copy();
    BenchDefaults settings;
    const long residentBefore = residentKilobytes();
    long residentLoaded = 0;
    for (auto _ : state) {
        auto owner = openOwner(dir->path(), settings.defaults);
        state.PauseTiming();
        if (owner->items().size() != SampleHistory::kEntries)
            state.SkipWithError("the history did not load whole");
        residentLoaded = std::max(residentLoaded, residentKilobytes());
        owner.reset();
        state.ResumeTiming();
    }
    state.counters["history_MB"] = megabytes(residentLoaded - residentBefore);
    state.counters["peak_process_MB"] = megabytes(peakResidentKilobytes());
}

// The history limit lowered from 10,000 to 1000 over 1000 short texts and 60 older texts of 2 MB
// each: the process's memory before, at its peak while the trim is written to the database and
// resident after it.
void BM_TrimLongEntries(benchmark::State &state)
{
    constexpr int kLong = 60;
    constexpr qsizetype kLongBytes = 2 * 1024 * 1024;
    static const QTemporaryDir sample;
    static const bool written = [] {
        // Written by a child process, so the writing leaves no trace in this one's memory.
        const pid_t child = fork();
        if (child == 0) {
            std::vector<ClipboardItem> entries = SampleHistory::items(1000);
            for (int i = 0; i < kLong; ++i) {
                QByteArray text(kLongBytes, char('a' + i % 26));
                for (qsizetype at = 80; at < text.size(); at += 81)
                    text[at] = '\n';
                entries.emplace_back(ClipboardItem::Fields {
                    .id = QUuid::createUuid(),
                    .timestamp = SampleHistory::kStart.addSecs(-1000 + i),
                    .stringValue = EntryText::fromUtf8(std::move(text)),
                });
            }
            _exit(SampleHistory::writeTable(
                      sample.filePath(QStringLiteral("clipboard_history.store")),
                      [&](ClipboardHistoryTable &table) {
                          return SampleHistory::writeAll(table, entries);
                      })
                      ? 0
                      : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    if (!written) {
        state.SkipWithError("cannot write the sample history");
        return;
    }
    long before = 0;
    long peak = 0;
    long after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile::copy(sample.filePath(QStringLiteral("clipboard_history.store")),
                    dir.filePath(QStringLiteral("clipboard_history.store")));
        BenchDefaults settings;
        auto owner = openOwner(dir.path(), settings.defaults);
        owner->waitForPendingWork(std::chrono::seconds(30));
        if (owner->items().size() != 1000 + kLong)
            state.SkipWithError("the history did not load whole");
        settings.defaults.setInteger(QStringLiteral("history.limit"), 1000);
        before = residentKilobytes();
        resetPeakResident();
        state.ResumeTiming();

        owner->enforceCurrentLimits();
        owner->waitForPendingWork(std::chrono::seconds(60));

        state.PauseTiming();
        peak = peakResidentSinceReset();
        after = residentKilobytes();
        if (owner->items().size() != 1000)
            state.SkipWithError("the history was not trimmed");
        owner.reset();
        state.ResumeTiming();
    }
    state.counters["before_MB"] = megabytes(before);
    state.counters["peak_MB"] = megabytes(peak);
    state.counters["resident_after_MB"] = megabytes(after);
}

// A new text entry: from the call until a snapshot holds it. With a held snapshot the caller
// keeps the previous snapshot, as the history window does, so the change must copy the list.
void BM_AddTextUntilVisible(benchmark::State &state)
{
    const bool holdSnapshot = state.range(0) != 0;
    auto dir = SampleDataFolder::instance().copy();
    BenchDefaults settings;
    auto owner = openOwner(dir->path(), settings.defaults);
    // The first new entry after loading makes room at the top of the list once; the figure is
    // for the adds after it.
    owner->addItem(newText(-1));
    owner->waitForPendingWork(std::chrono::seconds(10));
    QList<ClipboardItem> held = owner->items();
    int index = 0;
    for (auto _ : state) {
        const ClipboardItem item = newText(index++);
        if (!holdSnapshot)
            held = {};
        const auto start = SteadyClock::now();
        owner->addItem(item);
        QList<ClipboardItem> snapshot = owner->items();
        const auto end = SteadyClock::now();
        if (snapshot.constFirst().id != item.id)
            state.SkipWithError("the snapshot does not hold the new entry");
        held = std::move(snapshot);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The store work stays out of the figure.
        owner->waitForPendingWork(std::chrono::seconds(10));
    }
}

// A new text entry: from the call until its upsert has committed to the database file.
void BM_AddTextUntilCommitted(benchmark::State &state)
{
    auto dir = SampleDataFolder::instance().copy();
    BenchDefaults settings;
    auto owner = openOwner(dir->path(), settings.defaults);
    int index = 0;
    for (auto _ : state) {
        const ClipboardItem item = newText(index++);
        const auto start = SteadyClock::now();
        owner->addItem(item);
        owner->waitForPendingWork(std::chrono::seconds(10));
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}

// A 1920x1080 screenshot-like image copied as PNG: from the call until its image file, its
// thumbnail and its upsert are all written. The argument picks the storage format.
void BM_AddScreenImage(benchmark::State &state)
{
    static const char *const formats[] = {"jpeg", "png", "tiff"};
    auto dir = SampleDataFolder::instance().copy();
    BenchDefaults settings;
    settings.defaults.setString(QStringLiteral("image.storage.format"),
                                QString::fromLatin1(formats[state.range(0)]));
    state.SetLabel(formats[state.range(0)]);
    auto owner = openOwner(dir->path(), settings.defaults);

    QImage screen(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(screen.scanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x * y) % 251);
    }
    int index = 0;
    for (auto _ : state) {
        // Each copy is a different image, so none is merged with an earlier one.
        screen.setPixel(index % 1920, 0, qRgb(index % 256, 7, 9));
        ++index;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(screen);
        ClipboardItem item(ClipboardItem::Fields {
            .id = QUuid::createUuid(),
            .timestamp = QDateTime::currentDateTimeUtc(),
            .contentType = ClipboardContentType::image,
            .imageRepresentation = png,
        });

        const auto start = SteadyClock::now();
        owner->addItem(std::move(item));
        owner->waitForPendingWork(std::chrono::seconds(30));
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}

// 120 screenshots of windows full of interface text (the 1920x1080 fixtures of bench/data,
// each copy marked in a corner, as successive screenshots differ by their clock), copied as
// PNG into an empty history under the default image preference: the bytes on disk of their
// image files and thumbnails, beside the PNGs copied and what JPEG at quality 90 would take.
void BM_ScreenshotsOnDisk(benchmark::State &state)
{
    const QString fixtures = QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text");
    QList<QImage> screens;
    for (const QString &name :
         QDir(fixtures).entryList({QStringLiteral("*px.png")}, QDir::Files, QDir::Name))
        screens.append(
            QImage(fixtures + QLatin1Char(u'/') + name).convertToFormat(QImage::Format_RGB32));
    if (screens.isEmpty() || screens.constFirst().isNull()) {
        state.SkipWithError("no fixture screenshots");
        return;
    }
    const auto encoded = [](const QImage &image, const char *format, int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        writer.write(image);
        return bytes;
    };
    for (auto _ : state) {
        QTemporaryDir dir;
        BenchDefaults settings;
        auto owner = openOwner(dir.path(), settings.defaults);
        qint64 copiedBytes = 0;
        qint64 jpegBytes = 0;
        for (int index = 0; index < 120; ++index) {
            QImage screen = screens.at(index % screens.size());
            // The copy's number in dark 3x6 strokes, a bit each, as a clock's digits differ.
            for (int bit = 0; bit < 7; ++bit) {
                for (int y = 1060; y < 1066 && (index >> bit) % 2; ++y) {
                    for (int x = 1880 + 5 * bit; x < 1883 + 5 * bit; ++x)
                        screen.setPixel(x, y, qRgb(40, 40, 40));
                }
            }
            const QByteArray png = encoded(screen, "png", -1);
            copiedBytes += png.size();
            jpegBytes += encoded(screen, "jpeg", 90).size();
            owner->addItem(ClipboardItem(ClipboardItem::Fields {
                .id = QUuid::createUuid(),
                .timestamp = QDateTime::currentDateTimeUtc(),
                .contentType = ClipboardContentType::image,
                .imageRepresentation = png,
            }));
            owner->waitForPendingWork(std::chrono::seconds(30));
        }
        qint64 storedBytes = 0;
        qint64 thumbnailBytes = 0;
        for (const QFileInfo &file :
             QDir(dir.filePath(QStringLiteral("images"))).entryInfoList(QDir::Files)) {
            storedBytes += file.size();
            if (file.completeBaseName().endsWith(QStringLiteral("_thumb")))
                thumbnailBytes += file.size();
        }
        state.counters["copied_PNG_MB"] = double(copiedBytes) / 1e6;
        state.counters["stored_MB"] = double(storedBytes) / 1e6;
        state.counters["of_which_thumbnails_MB"] = double(thumbnailBytes) / 1e6;
        state.counters["as_JPEG_q90_MB"] = double(jpegBytes) / 1e6;
    }
}

} // namespace

BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(1);
BENCHMARK(BM_TrimLongEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddTextUntilVisible)
    ->ArgName("heldSnapshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(300);
BENCHMARK(BM_AddTextUntilCommitted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);
BENCHMARK(BM_AddScreenImage)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_ScreenshotsOnDisk)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SampleDataFolder::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
