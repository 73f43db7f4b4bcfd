// What the history stores cost at the size of a full history: loading 10,000 entries at start,
// and one capture reaching the database file.

#include "model/ClipboardHistoryTable.h"
#include "model/JSONClipboardHistoryStore.h"
#include "model/SwiftDataClipboardHistoryStore.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/sqlite/SqliteTransaction.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <random>
#include <stdexcept>

namespace {

constexpr int kEntries = 10'000;
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// A history as captures make it: texts of 50 to 200 bytes, one entry in ten with 5 KB of HTML.
std::vector<ClipboardItem> sampleHistory()
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(50, 200);
    std::uniform_int_distribution<int> letter(' ', '~');
    std::vector<ClipboardItem> items;
    items.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        QString text(length(random), QChar());
        for (QChar &c : text)
            c = QChar(letter(random));
        std::optional<QByteArray> html;
        if (i % 10 == 0)
            html = QByteArray(5 * 1024, 'h');
        items.emplace_back(ClipboardItem::Fields {
            .id = QUuid::createUuid(),
            .timestamp = kStart.addSecs(i),
            .stringValue = text,
            .htmlRepresentation = html,
            .sourceAppBundleID = QStringLiteral("org.example.Editor"),
        });
    }
    return items;
}

// A database file holding the sample history, written in one transaction.
class SampleDatabase
{
public:
    SampleDatabase()
    {
        if (!SwiftDataClipboardHistoryStore::open(path).ok())
            throw std::runtime_error("cannot create the database");
        auto database = SqliteDatabase::open(path);
        auto transaction = SqliteTransaction::begin(*database, SqliteTransaction::Mode::immediate);
        ClipboardHistoryTable table(*database);
        for (const ClipboardItem &item : sampleHistory()) {
            if (!table.write(ClipboardHistoryRecord(item, 0)).ok())
                throw std::runtime_error("cannot write the sample history");
        }
        if (!transaction->commit().ok())
            throw std::runtime_error("cannot commit the sample history");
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
        for (const ClipboardItem &item : sampleHistory())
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
