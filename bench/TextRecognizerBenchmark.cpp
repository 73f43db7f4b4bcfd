// Text recognition with the Tesseract engine (one core, in its helper program) on screenshots of
// a settings window (bench/data/ui-text: English and Chinese at 11, 12 and 13 px, light and
// dark, two columns, 1920x1080, and 12 px on a 3840x2160 screen scaled twice):
// - Fixtures: per screenshot and per language, the lines read exactly (after NFKC, whitespace
//   ignored), the lines read across both columns, and the time per screenshot (also as the
//   processor time of Larkspool and the engine's helper, which a busy machine does not inflate).
// - Cancel: the time from cancelling a recognition of a 7680x4320 screenshot to the recognizer
//   being free again, in each phase of the recognition.
// - UserBehindPreAnalysis: how much longer a request of the user takes while a pre-analysis of
//   a 4K screenshot runs than on its own.
// - Memory: Larkspool's resident memory before the first recognition and after it (the engine
//   lives in the helper).

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "platform/text/TesseractTextRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
using Phase = TesseractTextRecognizer::Phase;

const QString fixtureFolder = QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text");

struct TruthLine
{
    int column = 0;
    QString language;
    QRect box;
    QString text;
};

QList<TruthLine> truthOf(const QString &name)
{
    QFile file(fixtureFolder + QLatin1Char('/') + name + QStringLiteral(".tsv"));
    QList<TruthLine> lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 7)
            continue;
        lines.append({fields[0].toInt(), fields[1],
                      QRect(QPoint(fields[2].toInt(), fields[3].toInt()),
                            QPoint(fields[4].toInt() - 1, fields[5].toInt() - 1)),
                      fields[6]});
    }
    return lines;
}

// Compared after NFKC, so that full- and half-width punctuation count alike, without whitespace.
QString comparable(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.normalized(QString::NormalizationForm_KC).remove(whitespace);
}

struct Score
{
    int english = 0;
    int englishRight = 0;
    int chinese = 0;
    int chineseRight = 0;
    int acrossColumns = 0;
    QStringList misread;
};

Score scoreOf(const RecognizedText &text, const QList<TruthLine> &truth)
{
    Score score;
    QSet<QString> read;
    for (const RecognizedLine &line : text.lines)
        read.insert(comparable(line.text));
    for (const TruthLine &line : truth) {
        const bool right = read.contains(comparable(line.text));
        (line.language == QLatin1String("en") ? score.english : score.chinese) += 1;
        (line.language == QLatin1String("en") ? score.englishRight : score.chineseRight)
            += right ? 1 : 0;
        if (right)
            continue;
        QStringList readThere;
        for (const RecognizedLine &readLine : text.lines) {
            if (readLine.box.intersects(line.box))
                readThere.append(readLine.text);
        }
        score.misread.append(line.text + QStringLiteral(" (read: ")
                             + readThere.join(QStringLiteral(" | ")) + QLatin1Char(')'));
    }
    // A line read across both columns overlaps a line of each.
    for (const RecognizedLine &line : text.lines) {
        bool columns[2] = {false, false};
        for (const TruthLine &truthLine : truth)
            columns[truthLine.column] |= line.box.intersects(truthLine.box);
        if (columns[0] && columns[1]) {
            ++score.acrossColumns;
            score.misread.append(QStringLiteral("across columns: ") + line.text);
        }
    }
    return score;
}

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

// The processor time used so far by this process and its running children (the engine's
// helper), in seconds: what a recognition costs on one core, whatever else the machine runs.
double processorSeconds()
{
    timespec own {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    double seconds = double(own.tv_sec) + double(own.tv_nsec) / 1e9;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
            if (child.isEmpty() || !stat.open(QIODevice::ReadOnly))
                continue;
            // The fields after the command's closing parenthesis; utime and stime are the
            // 12th and 13th of them.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                seconds += (fields[11].toDouble() + fields[12].toDouble()) / tick;
        }
    }
    return seconds;
}

TesseractTextRecognizer &warmRecognizer()
{
    static TesseractTextRecognizer recognizer;
    QImage tiny(32, 32, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    recognizeNow(recognizer, tiny);
    return recognizer;
}

QImage fixture(const QString &name)
{
    return QImage(fixtureFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

const QStringList fixtureNames {
    QStringLiteral("light-11px"),    QStringLiteral("light-12px"), QStringLiteral("light-13px"),
    QStringLiteral("dark-11px"),     QStringLiteral("dark-12px"),  QStringLiteral("dark-13px"),
    QStringLiteral("light-12px-4k"),
};

void Fixtures(benchmark::State &state)
{
    TesseractTextRecognizer &recognizer = warmRecognizer();
    const QString name = fixtureNames.at(state.range(0));
    const QImage image = fixture(name);
    const QList<TruthLine> truth = truthOf(name);
    if (image.isNull() || truth.isEmpty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    state.SetLabel(name.toStdString());
    Score score;
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorSeconds();
        const auto result = recognizeNow(recognizer, image);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        processor = processorSeconds() - processorBefore;
        if (result->outcome != TextRecognizer::Outcome::Recognized) {
            state.SkipWithError(qPrintable(result->error));
            return;
        }
        score = scoreOf(result->text, truth);
    }
    state.counters["en_right"] = score.englishRight;
    state.counters["en_lines"] = score.english;
    state.counters["zh_right"] = score.chineseRight;
    state.counters["zh_lines"] = score.chinese;
    state.counters["across_columns"] = score.acrossColumns;
    state.counters["processor_s"] = processor;
    for (const QString &line : std::as_const(score.misread))
        std::fprintf(stderr, "  %s missed: %s\n", qPrintable(name), qPrintable(line));
}
BENCHMARK(Fixtures)->DenseRange(0, 6)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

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
bool waitForPhase(const TesseractTextRecognizer &recognizer, Phase phase)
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
        std::optional<TesseractTextRecognizer> fresh;
        TesseractTextRecognizer &recognizer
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

void UserBehindPreAnalysis(benchmark::State &state)
{
    const auto phase = Phase(state.range(0));
    state.SetLabel(phase == Phase::layout ? "layout" : "recognition");
    TesseractTextRecognizer &recognizer = warmRecognizer();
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
        TesseractTextRecognizer recognizer;
        const double before = double(residentKilobytes()) / 1024;
        QElapsedTimer timer;
        timer.start();
        recognizeNow(recognizer, image);
        state.counters["first_recognition_s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["before_MiB"] = before;
        state.counters["after_recognition_MiB"] = double(residentKilobytes()) / 1024;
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
