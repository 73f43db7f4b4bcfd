// What the history list costs with a full history of 10,000 entries, one in ten a text of
// 10 to 100 KB, as loaded from its database: a search keystroke (filter, search, change script
// and model update, without painting; long texts searched in the store on the worker), a switch
// of the filter from All to Image and back, painting a full viewport of rows, and the memory the
// list and its caches add. Times are of the UI thread until the list shows the result. Runs
// offscreen.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "SampleHistory.h"
#include "model/ClipboardItemManager.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "window/list/ClipboardTableView.h"
#include "window/list/ClipboardTableViewController.h"
#include "window/list/SourceApplications.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <limits>
#include <malloc.h>
#include <random>
#include <thread>

namespace {
const QStringList kWords {
    QStringLiteral("lorem"),    QStringLiteral("ipsum"),   QStringLiteral("dolor"),
    QStringLiteral("sit"),      QStringLiteral("amet"),    QStringLiteral("report"),
    QStringLiteral("invoice"),  QStringLiteral("meeting"), QStringLiteral("project"),
    QStringLiteral("budget"),   QStringLiteral("draft"),   QStringLiteral("review"),
    QStringLiteral("schedule"), QStringLiteral("client"),  QStringLiteral("server"),
    QStringLiteral("deploy"),   QStringLiteral("release"), QStringLiteral("notes"),
    QStringLiteral("function"), QStringLiteral("return"),  QStringLiteral("value"),
    QStringLiteral("2023"),     QStringLiteral("2024"),    QStringLiteral("Zürich"),
    QStringLiteral("café"),     QStringLiteral("数据"),    QStringLiteral("报告"),
};

QString words(std::mt19937 &random, int length)
{
    std::uniform_int_distribution<int> pick(0, int(kWords.size()) - 1);
    QString text;
    text.reserve(length + 16);
    while (text.size() < length)
        text += kWords.at(pick(random)) + QLatin1Char(' ');
    return text;
}

// The history in its database as captures leave it, loaded by its owner: what the list holds
// is what memory keeps (long texts as their prefix).
class Sample
{
public:
    Sample()
        : m_defaults(m_dir.filePath(QStringLiteral("settings.conf")))
    {
        m_defaults.setInteger(QStringLiteral("history.limit"), 10000);
        const QString dataFolder = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(dataFolder + QStringLiteral("/images"));
        QImage thumbnail(160, 120, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkCyan);
        QImageWriter(dataFolder + QStringLiteral("/images/thumb.jpg"), "jpeg").write(thumbnail);
        if (!writeDatabase(dataFolder + QStringLiteral("/clipboard_history.store")))
            qFatal("Cannot write the sample history");
        m_history = std::make_unique<ClipboardItemManager>(ClipboardItemManager::Config {
            .dataFolder = dataFolder,
            .openStore = &ClipboardItemManager::openStandardStore,
            .defaults = m_defaults,
            .clock = Clock::system(),
        });
        items = m_history->items();
    }

    ClipboardTableViewController::Services services(SearchForms &forms)
    {
        return {
            .history = *m_history,
            .defaults = m_defaults,
            .scheduler = Scheduler::main(),
            .clock = Clock::system(),
            .applications = SourceApplications::shared(),
            .searchForms = forms,
            .languageCode = [] { return QStringLiteral("en"); },
            .beep = [] {},
        };
    }

    QList<ClipboardItem> items;
    qint64 longTextBytes = 0;

private:
    bool writeDatabase(const QString &path)
    {
        return SampleHistory::writeTable(path, [this](ClipboardHistoryTable &table) {
            return SampleHistory::writeAll(table, generated());
        });
    }

    std::vector<ClipboardItem> generated()
    {
        std::vector<ClipboardItem> items;

        std::mt19937 random(7);
        std::uniform_int_distribution<int> shortLength(20, 300);
        std::uniform_int_distribution<int> longLength(10'000, 100'000);
        std::uniform_int_distribution<int> app(0, 19);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < 10'000; ++i) {
            ClipboardItem::Fields fields;
            fields.id = QUuid::createUuid();
            fields.timestamp = start.addSecs(10'000 - i);
            fields.sourceAppBundleID = QStringLiteral("org.example.app-%1").arg(app(random));
            if (i % 10 == 3) {
                fields.stringValue = words(random, longLength(random));
                longTextBytes += fields.stringValue.wholeSize();
            } else if (i % 20 == 5) {
                fields.contentType = ClipboardContentType::image;
                fields.imageFileName = QStringLiteral("image-%1.png").arg(i);
                fields.imageThumbnailFileName = QStringLiteral("thumb.jpg");
            } else if (i % 20 == 7) {
                fields.contentType = ClipboardContentType::file;
                fields.filePath = QStringLiteral("/home/user/Documents/%1.pdf").arg(i);
                fields.stringValue = QStringLiteral("%1.pdf").arg(i);
            } else {
                fields.stringValue = words(random, shortLength(random));
            }
            fields.isRemoteClipboard = i % 97 == 0;
            items.push_back(ClipboardItem(std::move(fields)));
        }
        return items;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    std::unique_ptr<ClipboardItemManager> m_history;
};

Sample &sample()
{
    static Sample instance;
    return instance;
}

void reportTimes(benchmark::State &state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double share) {
        return milliseconds.at(
            std::min(milliseconds.size() - 1, std::size_t(share * double(milliseconds.size()))));
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = milliseconds.back();
    state.counters["samples"] = double(milliseconds.size());
}

template<typename Step>
double timed(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The CPU time step takes on the calling thread, in milliseconds.
template<typename Step>
double cpuTimed(Step step)
{
    const double start = threadCpuMilliseconds();
    step();
    return threadCpuMilliseconds() - start;
}

// What a filter costs the UI thread until the list shows its result, in CPU time (so that
// other processes on the machine's cores do not count): the call itself, then each turn of the
// event loop while texts in the store were searched on the worker. The longest turn is what
// the UI thread spent without a break; the time until shown is wall-clock time.
struct FilterTime
{
    double uiThread = 0;
    double longestStretch = 0;
    double untilShown = 0;
};

template<typename Step>
FilterTime filtered(ClipboardTableViewController &list, Step step)
{
    QElapsedTimer wall;
    wall.start();
    FilterTime time;
    time.uiThread = time.longestStretch = cpuTimed(step);
    while (list.isFiltering()) {
        const double turn
            = cpuTimed([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        time.uiThread += turn;
        time.longestStretch = std::max(time.longestStretch, turn);
        if (list.isFiltering())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    time.untilShown = double(wall.nsecsElapsed()) / 1e6;
    return time;
}

void reportFilterTimes(benchmark::State &state, const std::vector<FilterTime> &times)
{
    std::vector<double> ui;
    std::vector<double> stretch;
    std::vector<double> shown;
    for (const FilterTime &time : times) {
        ui.push_back(time.uiThread);
        stretch.push_back(time.longestStretch);
        shown.push_back(time.untilShown);
    }
    reportTimes(state, ui);
    state.counters["longest_stretch_p95_ms"] = percentile(stretch, 0.95);
    state.counters["shown_p50_ms"] = percentile(shown, 0.5);
    state.counters["shown_p95_ms"] = percentile(shown, 0.95);
}

// Types queries letter by letter and deletes them again, as a user searching would, each key
// shown before the next. The search forms are worked out while the window waits for the first
// key; the time that takes in all is reported, and the first key typed before it is done.
void SearchKeystroke(benchmark::State &state)
{
    SearchForms cold(SourceApplications::shared());
    ClipboardTableViewController coldList(sample().items, {}, {}, {}, sample().services(cold));
    coldList.applyFilter(true);
    coldList.searchText = QStringLiteral("q");
    const FilterTime unprepared = filtered(coldList, [&] { coldList.applyFilter(true); });
    state.counters["unprepared_first_key_ms"] = unprepared.uiThread;
    state.counters["unprepared_first_key_stretch_ms"] = unprepared.longestStretch;

    SearchForms forms(SourceApplications::shared());
    state.counters["preparing_ms"]
        = timed([&] { forms.prepare(sample().items, 0, std::numeric_limits<qint64>::max()); });
    ClipboardTableViewController list(sample().items, {}, {}, {}, sample().services(forms));
    list.applyFilter(true);
    const QStringList queries {QStringLiteral("quarterly budget 2024"),
                               QStringLiteral("invoice client"),
                               QStringLiteral("zürich café"),
                               QStringLiteral("remote"),
                               QStringLiteral("报告"),
                               QStringLiteral("xyzzy")};
    std::vector<FilterTime> times;
    for (auto _ : state) {
        for (const QString &query : queries) {
            for (int length = 1; length <= query.size(); ++length) {
                list.searchText = query.left(length);
                times.push_back(filtered(list, [&] { list.applyFilter(true); }));
            }
            for (int length = int(query.size()) - 1; length >= 0; --length) {
                list.searchText = query.left(length);
                times.push_back(filtered(list, [&] { list.applyFilter(true); }));
            }
        }
    }
    reportFilterTimes(state, times);
}
BENCHMARK(SearchKeystroke)->Iterations(3)->Unit(benchmark::kMillisecond);

void FilterSwitch(benchmark::State &state)
{
    SearchForms forms(SourceApplications::shared());
    ClipboardTableViewController list(sample().items, {}, {}, {}, sample().services(forms));
    list.applyFilter(true);
    std::vector<FilterTime> times;
    for (auto _ : state) {
        for (const FilterCategory &category :
             {FilterCategory::content(ClipboardContentType::image), FilterCategory::all()}) {
            list.activeFilter = category;
            times.push_back(filtered(list, [&] { list.applyFilter(true); }));
        }
    }
    reportFilterTimes(state, times);
}
BENCHMARK(FilterSwitch)->Iterations(50)->Unit(benchmark::kMillisecond);

// Paints every visible row of a 680 x 500 list (text, image thumbnails, files) into an image.
void PaintViewport(benchmark::State &state)
{
    QList<ClipboardItem> mixed;
    for (const ClipboardItem &item : sample().items) {
        if (mixed.size() < 3 || item.contentType != ClipboardContentType::text)
            mixed.append(item);
    }
    SearchForms forms(SourceApplications::shared());
    ClipboardTableViewController list(mixed, {}, {}, {}, sample().services(forms));
    list.applyFilter(true);
    ClipboardTableView *view = list.tableView();
    view->resize(680, 500);
    view->show();
    QApplication::processEvents();
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    const double cold = timed([&] { view->viewport()->render(&image); });
    for (auto _ : state)
        times.push_back(timed([&] { view->viewport()->render(&image); }));
    reportTimes(state, times);
    state.counters["first_paint_ms"] = cold;
    state.counters["rows"] = double(view->viewport()->height()) / ClipboardTableView::rowHeight;
}
BENCHMARK(PaintViewport)->Iterations(100)->Unit(benchmark::kMillisecond);

// What the list adds to a process holding the history: the view, the model's copy of the row
// list, the search forms after a search over everything, and a painted viewport.
void ListMemory(benchmark::State &state)
{
    sample();
    for (auto _ : state) {
        // Freed heap is handed back first, so only what is kept counts.
        malloc_trim(0);
        const qint64 before = qint64(residentKilobytes()) * 1024;
        SearchForms forms(SourceApplications::shared());
        ClipboardTableViewController list(sample().items, {}, {}, {}, sample().services(forms));
        for (const QString &query : {QStringLiteral("a"), QStringLiteral("xyzzy"), QString()}) {
            list.searchText = query;
            filtered(list, [&] { list.applyFilter(true); });
        }
        list.tableView()->resize(680, 500);
        list.tableView()->show();
        QApplication::processEvents();
        malloc_trim(0);
        state.counters["added_MB"]
            = double(qint64(residentKilobytes()) * 1024 - before) / (1024 * 1024);
    }
    state.counters["long_texts_MB"] = double(sample().longTextBytes) / (1024 * 1024);
}
BENCHMARK(ListMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The heap as the program sets it up.
    MemoryPolicy::configureHeap();
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
