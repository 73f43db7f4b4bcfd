// What the history stores cost at the size of a full history: loading 10,000 entries at start,
// and one capture reaching the database file.

#include "SampleHistory.h"
#include "model/store/JSONClipboardHistoryStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using SampleHistory::kEntries;
using SampleHistory::kStart;

// A database file holding the sample history.
class SampleDatabase
{
public:
    SampleDatabase()
    {
        if (!SampleHistory::writeDatabase(path))
            throw std::runtime_error("cannot write the sample history");
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clipboard_history.store"));
};

// A JSON store file holding the sample history.
class SampleJsonFile
{
public:
    SampleJsonFile()
    {
        QJsonArray array;
        for (const ClipboardItem &item : SampleHistory::items())
            array.append(item.toStoredForm());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) < 0)
            throw std::runtime_error("cannot write the sample history");
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clipboard_history.json"));
};

void loadAll(benchmark::State &state, ClipboardHistoryStore &store)
{
    for (auto _ : state) {
        auto items = store.loadAll();
        if (!items || items->size() != kEntries) {
            state.SkipWithError("the history did not load whole");
            return;
        }
        benchmark::DoNotOptimize(items->data());
    }
}

void BM_DatabaseLoadAll(benchmark::State &state)
{
    const SampleDatabase sample;
    auto store = SwiftDataClipboardHistoryStore::open(sample.path);
    loadAll(state, **store);
}

void BM_JsonLoadAll(benchmark::State &state)
{
    const SampleJsonFile sample;
    JSONClipboardHistoryStore store(sample.path);
    loadAll(state, store);
}

// One new capture written into a full database, its fsync included.
void BM_DatabaseUpsertOne(benchmark::State &state)
{
    const SampleDatabase sample;
    auto store = SwiftDataClipboardHistoryStore::open(sample.path);
    int captured = 0;
    for (auto _ : state) {
        const ClipboardItem item({
            .id = QUuid::createUuid(),
            .timestamp = kStart.addSecs(kEntries + captured++),
            .stringValue = QStringLiteral("a new capture of a typical length, about sixty bytes"),
        });
        if (!(*store)->upsert(item).ok()) {
            state.SkipWithError("the upsert failed");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_DatabaseLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseUpsertOne)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
