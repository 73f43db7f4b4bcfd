// Text recognition with the Tesseract engine (in its helper program) on the screenshots
// of bench/data/ui-text: drawn settings pictures (English and Chinese at 11, 12 and 13 px, light
// and dark, two columns, 1920x1080, and 12 px on a 3840x2160 screen scaled twice) and real
// screenshots taken under Xvfb (scripts/capture-text-screenshots.sh: whole desktops, terminals,
// single windows, Larkspool's settings window):
// - Fixtures (also those of bench/data/ui-text-held-out, screenshots never tuned on, and the
//   screenshots of real Debian programs of bench/data/ui-text-real and -real-held-out, each set
//   scored apart; LARKSPOOL_BENCH_FIXTURES narrows them to the names a regular expression
//   matches, such as "^real/chooser-"): per screenshot, the lines read exactly per language (and
//   of those, the lines with their spaces right too), rows broken apart, output lines equal to a
//   truth line, lines merged across blocks, invented lines, lines out of their block's order
//   (between another block's lines) and rows out of order within their block, lines whose words are
//   out of order (RecognitionScore.h), and the time (also as the processor time of Larkspool and
//   the engine's helper, which a busy machine does not inflate); at the end, the same per class of
//   picture (the first word of the picture's name).
// - Cancel: the time from cancelling a recognition of a 7680x4320 screenshot to the recognizer
//   being free again, in each phase of the recognition.
// - LargePicture: the time to read a 16000x16000 tile of a 1080p desktop screenshot (made smaller
//   first; its page of lines is larger than the helper takes at once, and is sent in parts), with
//   the time its preparation takes alone, its page's size, parts and lines, the lines read and
//   whether it failed.
// - UserBehindPreAnalysis: how much longer a request of the user takes while a pre-analysis of
//   a 4K screenshot runs than on its own.
// - Memory: Larkspool's resident memory before the first recognition and after it (the engine
//   lives in the helper), and the helper's peak resident memory once it has read every fixture.
// Chinese lines are read by Tesseract and then by the line recognizer (the helper's
// engines/PaddleLineRecognizer.h) where it is installed; with LARKSPOOL_LINE_RECOGNIZER naming a
// folder without it (e.g. LARKSPOOL_LINE_RECOGNIZER=/nonexistent), by Tesseract alone: the same
// run with and without it scores each engine's Chinese.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "RecognitionScore.h"
#include "recognition/RecognitionImage.h"
#include "recognition/client/HelperTextRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <time.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Phase = HelperTextRecognizer::Phase;
using namespace RecognitionScore;

const QString fixtureFolder = QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text");
// The fixtures are named by their folder's prefix and their file's name: the drawn and real
// screenshots of bench/data/ui-text (no prefix), those never tuned on (held-out), screenshots of
// real Debian programs (real) and those of them never tuned on (real held-out), each set scored
// apart.
const QString heldOut = QStringLiteral("held-out/");
const QString real = QStringLiteral("real/");
const QString realHeldOut = QStringLiteral("real held-out/");
const std::pair<QString, QString> fixtureSets[] = {
    {QString(), QString()},
    {heldOut, QStringLiteral("-held-out")},
    {real, QStringLiteral("-real")},
    {realHeldOut, QStringLiteral("-real-held-out")},
};

std::optional<TextRecognizer::Result> recognizeNow(TextRecognizer &recognizer, const QImage &image,
                                                   const QString &key = {})
{
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize(key, image, TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

// The process ids of this process's running children (the engine's helper).
QList<QString> childProcesses()
{
    QList<QString> found;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            if (!child.isEmpty())
                found.append(QString::fromLatin1(child));
        }
    }
    return found;
}

// The processor time used so far by this process and its running children (the engine's
// helper), in seconds: what a recognition costs on one core, whatever else the machine runs.
double processorSeconds()
{
    timespec own {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    double seconds = double(own.tv_sec) + double(own.tv_nsec) / 1e9;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &child : childProcesses()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the command's closing parenthesis; utime and stime are the 12th and
        // 13th of them.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            seconds += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return seconds;
}

// The most resident memory any running child of this process (the engine's helper) has had, in
// kilobytes.
qint64 helperPeakKilobytes()
{
    qint64 peak = 0;
    for (const QString &child : childProcesses()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(child));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = std::max(peak, line.mid(6).simplified().split(' ').value(0).toLongLong());
        }
    }
    return peak;
}

// The recognizer with its engine started: it has read a few lines of text (an image without
// text never reaches the engine).
HelperTextRecognizer &warmRecognizer()
{
    static HelperTextRecognizer recognizer;
    recognizeNow(recognizer,
                 QImage(fixtureFolder + QStringLiteral("/light-12px.png")).copy(0, 0, 600, 120));
    return recognizer;
}

// The path of a fixture without its suffix: each set lies in a folder of its own beside the
// first.
QString fixturePath(const QString &name)
{
    for (const auto &[prefix, folder] : fixtureSets) {
        if (!prefix.isEmpty() && name.startsWith(prefix))
            return fixtureFolder + folder + QLatin1Char('/') + name.mid(prefix.size());
    }
    return fixtureFolder + QLatin1Char('/') + name;
}

QImage fixture(const QString &name)
{
    return QImage(fixturePath(name) + QStringLiteral(".png"));
}

// Every picture of the fixture folders that has its truth beside it.
// The fixtures read: every one, or those whose name matches the regular expression in
// LARKSPOOL_BENCH_FIXTURES (e.g. "^real/(chooser|qt)-").
const QStringList &fixtureNames()
{
    static const QStringList names = [] {
        const QRegularExpression wanted(qEnvironmentVariable("LARKSPOOL_BENCH_FIXTURES"));
        QStringList found;
        for (const auto &[prefix, suffix] : fixtureSets) {
            const QString folder = fixtureFolder + suffix;
            for (const QString &truth :
                 QDir(folder).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
                const QString name = prefix + truth.chopped(4);
                if (QFile::exists(fixturePath(name) + QStringLiteral(".png"))
                    && wanted.match(name).hasMatch())
                    found.append(name);
            }
        }
        return found;
    }();
    return names;
}

// The class of a picture: the first word of its name; the drawn settings pictures (light-*,
// dark-*) are "drawn"; the classes of the other sets are named with their set.
QString classOf(const QString &name)
{
    for (const auto &[prefix, folder] : fixtureSets) {
        if (!prefix.isEmpty() && name.startsWith(prefix))
            return prefix.chopped(1) + QLatin1Char(' ')
                + name.mid(prefix.size()).section(u'-', 0, 0);
    }
    const QString first = name.section(QLatin1Char('-'), 0, 0);
    return first == QLatin1String("light") || first == QLatin1String("dark")
        ? QStringLiteral("drawn")
        : first;
}

struct FixtureResult
{
    QString name;
    QSize size;
    double seconds = 0;
    double processorSeconds = 0;
    Score score;
};

QList<FixtureResult> &fixtureResults()
{
    static QList<FixtureResult> results;
    return results;
}

void Fixtures(benchmark::State &state)
{
    HelperTextRecognizer &recognizer = warmRecognizer();
    if (state.range(0) >= fixtureNames().size()) {
        state.SkipWithError("no such fixture");
        return;
    }
    const QString name = fixtureNames().at(state.range(0));
    const QImage image = fixture(name);
    const QList<TruthLine> truth = readTruth(fixturePath(name) + QStringLiteral(".tsv"));
    if (image.isNull() || truth.isEmpty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    state.SetLabel(name.toStdString());
    FixtureResult fixtureResult {name, image.size(), 0, 0, {}};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorSeconds();
        const auto result = recognizeNow(recognizer, image);
        fixtureResult.seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(fixtureResult.seconds);
        fixtureResult.processorSeconds = processorSeconds() - processorBefore;
        if (result->outcome != TextRecognizer::Outcome::Recognized) {
            state.SkipWithError(qPrintable(result->error));
            return;
        }
        fixtureResult.score = scoreOf(result->text, truth);
    }
    const Score &score = fixtureResult.score;
    state.counters["en_exact"] = score.englishExact;
    state.counters["en_lines"] = score.english;
    state.counters["zh_exact"] = score.chineseExact;
    state.counters["zh_lines"] = score.chinese;
    state.counters["en_spaced"] = score.englishSpaced;
    state.counters["zh_spaced"] = score.chineseSpaced;
    state.counters["broken"] = score.broken;
    state.counters["merged"] = score.merged;
    state.counters["invented"] = score.invented;
    state.counters["out_of_order"] = score.outOfOrder;
    state.counters["rows_out_of_order"] = score.rowsOutOfOrder;
    state.counters["words_out_of_order"] = score.wordsOutOfOrder;
    state.counters["output_lines"] = score.output;
    state.counters["equal_lines"] = score.equal;
    state.counters["processor_s"] = fixtureResult.processorSeconds;
    for (const QString &note : std::as_const(score.notes))
        std::fprintf(stderr, "  %s %s\n", qPrintable(name), qPrintable(note));
    fixtureResults().append(fixtureResult);
}
BENCHMARK(Fixtures)
    ->DenseRange(0, int(fixtureNames().size()) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

QString percent(int part, int whole)
{
    return whole == 0
        ? QStringLiteral("-")
        : QStringLiteral("%1/%2 %3%").arg(part).arg(whole).arg(100.0 * part / whole, 0, 'f', 1);
}

// The table of the fixtures read, per class of picture, and over each set of real programs'
// pictures.
void printClassTable()
{
    QMap<QString, Score> scores;
    QMap<QString, QStringList> times;
    for (const FixtureResult &result : std::as_const(fixtureResults())) {
        const QString pictureClass = classOf(result.name);
        scores[pictureClass] += result.score;
        for (const QString &set : {real, realHeldOut}) {
            if (result.name.startsWith(set))
                scores[set.chopped(1) + QStringLiteral(" (all)")] += result.score;
        }
        times[pictureClass].append(QStringLiteral("%1x%2 %3 s")
                                       .arg(result.size.width())
                                       .arg(result.size.height())
                                       .arg(result.seconds, 0, 'f', 2));
    }
    if (scores.isEmpty())
        return;
    std::printf("\n%-24s %-18s %-18s %-18s %-18s %-7s %-7s %-18s %-13s %-13s %-15s %s\n", "class",
                "English exact", "Chinese exact", "spaced (en, zh)", "equal/output", "broken",
                "merged", "invented/output", "out of order", "rows unordered", "words in order",
                "time per picture");
    for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        const Score &score = it.value();
        std::printf(
            "%-24s %-18s %-18s %-18s %-18s %-7d %-7d %-18s %-13s %-13s %-15s %s\n",
            qPrintable(it.key()), qPrintable(percent(score.englishExact, score.english)),
            qPrintable(percent(score.chineseExact, score.chinese)),
            qPrintable(QStringLiteral("%1, %2").arg(score.englishSpaced).arg(score.chineseSpaced)),
            qPrintable(percent(score.equal, score.output)), score.broken, score.merged,
            qPrintable(percent(score.invented, score.output)),
            qPrintable(percent(score.outOfOrder, score.output)),
            qPrintable(percent(score.rowsOutOfOrder, score.output)),
            qPrintable(percent(score.wordLines - score.wordsOutOfOrder, score.wordLines)),
            qPrintable(times.value(it.key()).join(QStringLiteral(", "))));
    }
}

// The 4K fixture four times over: an 8K screenshot.
QImage eightK()
{
    const QImage tile = fixture(QStringLiteral("light-12px-4k"));
    QImage image(tile.width() * 2, tile.height() * 2, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            painter.drawImage(x * tile.width(), y * tile.height(), tile);
    return image;
}

// Waits, without holding a core, until the recognizer reaches phase; false when it did not
// within the time.
bool waitForPhase(const HelperTextRecognizer &recognizer, Phase phase)
{
    QElapsedTimer timer;
    timer.start();
    while (recognizer.phase() != phase) {
        if (timer.elapsed() > 120'000)
            return false;
        QThread::usleep(200);
    }
    return true;
}

void Cancel(benchmark::State &state)
{
    const auto phase = Phase(state.range(0));
    const char *names[] = {"idle", "preparing", "starting", "sending", "layout", "recognition"};
    state.SetLabel(names[int(phase)]);
    const QImage image = eightK();
    for (auto _ : state) {
        // The engine starts anew for the starting phase, and is running already for the others.
        std::optional<HelperTextRecognizer> fresh;
        HelperTextRecognizer &recognizer
            = phase == Phase::starting ? fresh.emplace() : warmRecognizer();
        const auto id
            = recognizer.recognize(QStringLiteral("8k"), image, TextRecognizer::Priority::Utility,
                                   [](const TextRecognizer::Result &) {});
        if (!waitForPhase(recognizer, phase)) {
            state.SkipWithError("phase not reached");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        recognizer.cancel(id);
        recognizer.waitUntilIdle(60s);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["engine_kept"] = recognizer.isEngineLoaded() ? 1 : 0;
    }
}
BENCHMARK(Cancel)
    ->DenseRange(int(Phase::preparing), int(Phase::recognition))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void LargePicture(benchmark::State &state)
{
    const QImage tile = fixture(QStringLiteral("desktop-dark"));
    QImage image(16000, 16000, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        for (int y = 0; y < image.height(); y += tile.height())
            for (int x = 0; x < image.width(); x += tile.width())
                painter.drawImage(x, y, tile);
    }
    QElapsedTimer preparation;
    preparation.start();
    const RecognitionImage page
        = RecognitionImage::prepare(image, HelperTextRecognizer::Options().maxPixels);
    state.counters["preparation_s"] = double(preparation.nsecsElapsed()) / 1e9;
    state.counters["lines_sent"] = double(page.placements().size());
    state.counters["page_Mpixels"] = double(page.pixels().width()) * page.pixels().height() / 1e6;
    state.counters["parts"] = double(
        page.parts(RecognitionProtocol::maximumPixels, RecognitionProtocol::maximumLines).size());
    HelperTextRecognizer &recognizer = warmRecognizer();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<TextRecognizer::Result> result = recognizeNow(recognizer, image);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["lines"] = double(result->text.lines.size());
        state.counters["failed"] = result->outcome == TextRecognizer::Outcome::Recognized ? 0 : 1;
        if (!result->error.isEmpty())
            state.SetLabel(result->error.toStdString());
    }
}
BENCHMARK(LargePicture)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void UserBehindPreAnalysis(benchmark::State &state)
{
    const auto phase = Phase(state.range(0));
    state.SetLabel(phase == Phase::layout ? "layout" : "recognition");
    HelperTextRecognizer &recognizer = warmRecognizer();
    const QImage screenshot = fixture(QStringLiteral("light-12px-4k"));
    const QImage small = fixture(QStringLiteral("light-12px")).copy(0, 0, 600, 120);
    QElapsedTimer timer;
    timer.start();
    recognizeNow(recognizer, small);
    const double alone = double(timer.nsecsElapsed()) / 1e9;
    for (auto _ : state) {
        bool preAnalysed = false;
        recognizer.recognize(QStringLiteral("4k"), screenshot, TextRecognizer::Priority::Utility,
                             [&](const TextRecognizer::Result &) { preAnalysed = true; });
        if (!waitForPhase(recognizer, phase)) {
            state.SkipWithError("phase not reached");
            return;
        }
        timer.restart();
        recognizeNow(recognizer, small, QStringLiteral("small"));
        state.SetIterationTime(std::max(0.0, double(timer.nsecsElapsed()) / 1e9 - alone));
        while (!preAnalysed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["alone_s"] = alone;
}
BENCHMARK(UserBehindPreAnalysis)
    ->Arg(int(Phase::layout))
    ->Arg(int(Phase::recognition))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void Memory(benchmark::State &state)
{
    const QImage image = fixture(QStringLiteral("light-12px"));
    for (auto _ : state) {
        HelperTextRecognizer recognizer;
        const double before = double(residentKilobytes()) / 1024;
        QElapsedTimer timer;
        timer.start();
        recognizeNow(recognizer, image);
        state.counters["first_recognition_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["before_MiB"] = before;
        state.counters["after_recognition_MiB"] = double(residentKilobytes()) / 1024;
        // The helper's peak, once it has read every fixture (the largest screenshots among them).
        for (const QString &name : fixtureNames())
            recognizeNow(recognizer, fixture(name));
        state.counters["helper_peak_MiB"] = double(helperPeakKilobytes()) / 1024;
    }
}
BENCHMARK(Memory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int status = runBenchmarks(argc, argv);
    printClassTable();
    return status;
}
