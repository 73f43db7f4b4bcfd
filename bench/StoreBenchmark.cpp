// What the history stores cost at the size of a full history: loading 10,000 entries at start,
// one capture reaching the database file, and a 100 MB text written as a new entry and as an
// edit of a stored one (the writes a quit waits for).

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

// A text of 100 MB in lines of ordinary words.
QString hundredMegabyteText()
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and "
                                        "again, in a log that never seems to end. ");
    QString text;
    text.reserve(100 * 1024 * 1024);
    while (text.size() + line.size() <= 100 * 1024 * 1024)
        text += line;
    return text;
}

// A 100 MB text written into a full database, as a new entry or as an edit of the stored one
// (which replaces, and overwrites, 100 MB), its fsync included. The entries are made before
// the timing starts: only the store's work is measured.
void BM_DatabaseUpsertLongText(benchmark::State &state)
{
    const bool edit = state.range(0) != 0;
    const SampleDatabase sample;
    auto store = SwiftDataClipboardHistoryStore::open(sample.path);
    const QString text = hundredMegabyteText();
    const ClipboardItem versions[] = {
        ClipboardItem({.timestamp = kStart.addSecs(kEntries), .stringValue = text}),
        ClipboardItem({.timestamp = kStart.addSecs(kEntries),
                       .stringValue = QStringLiteral("Edited. ") + text.left(text.size() - 8)}),
    };
    const QUuid stored = QUuid::createUuid();
    int written = 0;
    const auto write = [&] {
        ClipboardItem item = versions[written % 2];
        item.id = edit ? stored : QUuid::createUuid();
        item.updatedAt = kStart.addSecs(kEntries + written++);
        return (*store)->upsert(item).ok();
    };
    if (edit && !write()) {
        state.SkipWithError("the first write failed");
        return;
    }
    for (auto _ : state) {
        if (!write()) {
            state.SkipWithError("the upsert failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_DatabaseLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseUpsertOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseUpsertLongText)
    ->ArgName("edit")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
