// The promises of the store interface, checked on both stores alike.

#include "model/StoreTestSupport.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/store/ClipboardHistoryTable.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "support/ManualScheduler.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Reads the JSON file directly, bypassing the store, so soft-deleted entries and tombstones are
// visible.
struct JsonStoreKind
{
    static constexpr const char *fileName = "clipboard_history.json";

    static std::unique_ptr<ClipboardHistoryStore> open(const QString &path, const Clock &clock)
    {
        return std::make_unique<JSONClipboardHistoryStore>(path, clock);
    }

    static std::vector<ClipboardItem> everythingStored(const QString &path)
    {
        std::vector<ClipboardItem> items;
        for (const QJsonValue value : QJsonDocument::fromJson(fileState(path)).array())
            items.push_back(ClipboardItem::fromStoredForm(value.toObject()).value());
        return items;
    }
};

struct DatabaseStoreKind
{
    static constexpr const char *fileName = "clipboard_history.store";

    // A failure to open is recorded and gives a null store.
    static std::unique_ptr<ClipboardHistoryStore> open(const QString &path, const Clock &clock)
    {
        auto store = SwiftDataClipboardHistoryStore::open(path, clock);
        if (!store)
            ADD_FAILURE() << store.error().description.toStdString();
        return store ? std::move(*store) : nullptr;
    }

    // Selects every id with raw SQL and then fetches each row through ClipboardHistoryTable, so
    // rows the store would skip when loading are included.
    static std::vector<ClipboardItem> everythingStored(const QString &path)
    {
        auto database = SqliteDatabase::open(path);
        auto ids = database->prepare(QStringLiteral("SELECT id FROM clipboard_history_record;"));
        std::vector<QUuid> found;
        // Each step yields a wrapped result whose value is true while another row is available.
        while (*ids->step())
            found.emplace_back(*ids->text(0));
        ClipboardHistoryTable table(*database);
        std::vector<ClipboardItem> items;
        for (const QUuid &id : found)
            items.push_back(table.fetch(id)->value().toClipboardItem().value());
        return items;
    }
};

// Members are set up in declaration order: the directory, the clock at at(100), the path inside
// the directory, then the store opened on that path and clock. They are destroyed in reverse, so
// the store goes before the clock and the directory.
template<typename Kind>
class HistoryStoreContract : public ::testing::Test
{
protected:
    // Every entry the store holds, soft-deleted ones and tombstones included, in no order.
    std::vector<ClipboardItem> everything() const { return Kind::everythingStored(path); }

    // Each call reads the whole file or database again.
    std::optional<ClipboardItem> stored(const QUuid &id) const
    {
        for (ClipboardItem &item : everything()) {
            if (item.id == id)
                return item;
        }
        return std::nullopt;
    }

    // Goes through the store's own load path. Entries become strings so that gtest prints readable
    // differences. An error is recorded and gives an empty list.
    std::vector<std::string> loaded()
    {
        const auto items = storetest::loadWhole(*store);
        EXPECT_TRUE(items.ok()) << items.error().description.toStdString();
        std::vector<std::string> described;
        for (const ClipboardItem &item : items ? *items : QList<ClipboardItem>())
            described.push_back(describe(item));
        return described;
    }

    // An ASSERT inside a void helper returns only from the helper, so the test itself goes on
    // after a failed write.
    void put(const ClipboardItem &item)
    {
        const auto done = store->upsert(item);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    }

    void markDeleted(const QList<QUuid> &ids)
    {
        const auto done = store->markDeleted(ids);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    }

    QTemporaryDir dir;
    // The stamps the store writes, deletedAt and updatedAt, come from this clock, so they equal
    // clock.now().
    ManualScheduler clock {at(100)};
    QString path = dir.filePath(QLatin1String(Kind::fileName));
    std::unique_ptr<ClipboardHistoryStore> store = Kind::open(path, clock);
};

using StoreKinds = ::testing::Types<JsonStoreKind, DatabaseStoreKind>;
TYPED_TEST_SUITE(HistoryStoreContract, StoreKinds);

} // namespace

// deleted already carries deletedAt when it is upserted, and markDeleted on an unknown id adds a
// tombstone. That gives three stored rows, of which only live loads.
TYPED_TEST(HistoryStoreContract, LoadsEveryLiveEntryAndNothingElse)
{
    ClipboardItem live = textEntry(QStringLiteral("live"), at(0));
    live.tags = QStringList {QStringLiteral("work")};
    live.isFavorite = true;
    ClipboardItem deleted = textEntry(QStringLiteral("deleted"), at(1));
    deleted.deletedAt = at(2);
    this->put(live);
    this->put(deleted);
    this->markDeleted({QUuid::createUuid()});

    EXPECT_EQ(this->loaded(), std::vector {describe(live)});
    EXPECT_EQ(this->everything().size(), 3u);
}

// A write older than what is stored is refused, not taken for done.
TYPED_TEST(HistoryStoreContract, RefusesAWriteOlderThanTheStoredEntry)
{
    // The stored entry has updatedAt at(10). Only a strictly older write is refused, so an equal
    // one is applied.
    const struct
    {
        const char *name;
        qint64 incomingUpdatedAt;
        bool applied;
    } cases[] = {{"older", 9, false}, {"equal", 10, true}, {"newer", 11, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardItem original = textEntry(QStringLiteral("original"), at(0), at(10));
        this->put(original);
        ClipboardItem incoming = original;
        incoming.stringValue = QStringLiteral("incoming");
        incoming.updatedAt = at(c.incomingUpdatedAt);
        ClipboardItem attributes = original;
        attributes.isFavorite = true;
        attributes.updatedAt = at(c.incomingUpdatedAt);
        // A braced list evaluates its elements left to right, so the upsert runs before
        // updateAttributes.
        for (const Expected<void> &written :
             {this->store->upsert(incoming), this->store->updateAttributes(attributes)}) {
            EXPECT_EQ(written.ok(), c.applied);
            if (!c.applied)
                EXPECT_TRUE(written.error().description.startsWith(u"a newer version of entry"))
                    << written.error().description.toStdString();
        }
        // Text comes from the upsert and the favourite from the attributes write. Because the
        // attributes entry still carries the original text, this also shows that updateAttributes
        // leaves the text alone.
        ClipboardItem both = incoming;
        both.isFavorite = true;
        EXPECT_EQ(describe(this->stored(original.id).value()),
                  describe(c.applied ? both : original));
    }
}

TYPED_TEST(HistoryStoreContract, SoftDeletionStampsTheTimeAndResetsSyncUnlessLocal)
{
    // Only a local entry with no cloud record stays local and keeps lastSyncTime. Every other case
    // becomes pending and loses lastSyncTime.
    const struct
    {
        const char *name;
        SyncStatus status;
        std::optional<QString> cloudRecordID;
        SyncStatus statusAfter;
        bool keepsLastSyncTime;
    } cases[] = {
        {"local", SyncStatus::local, std::nullopt, SyncStatus::local, true},
        {"local, known to the cloud", SyncStatus::local, QStringLiteral("rec"), SyncStatus::pending,
         false},
        {"synced", SyncStatus::synced, std::nullopt, SyncStatus::pending, false},
        {"failed", SyncStatus::failed, std::nullopt, SyncStatus::pending, false},
        {"pending", SyncStatus::pending, std::nullopt, SyncStatus::pending, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
        item.syncStatus = c.status;
        item.cloudRecordID = c.cloudRecordID;
        item.lastSyncTime = at(5);
        this->put(item);
        this->markDeleted({item.id});

        // A tombstone drops the text, takes the hash "tombstone:" plus the id without braces, and
        // stamps both deletedAt and updatedAt with the current clock time.
        ClipboardItem expected = item;
        expected.stringValue.reset();
        expected.contentHash
            = QStringLiteral("tombstone:") + item.id.toString(QUuid::WithoutBraces);
        expected.deletedAt = this->clock.now();
        expected.updatedAt = this->clock.now();
        expected.syncStatus = c.statusAfter;
        if (!c.keepsLastSyncTime)
            expected.lastSyncTime.reset();
        EXPECT_EQ(describe(this->stored(item.id).value()), describe(expected));
    }
    EXPECT_TRUE(this->loaded().empty());
}

TYPED_TEST(HistoryStoreContract, DeletedContentLeavesNoTraceInAnyFile)
{
    // The second text is long enough to need pages of its own in a database.
    const QString marked = QStringLiteral("marked-5f1c9e secret");
    const QString purged = QString(20000, u'p') + QStringLiteral("purged-8b2d47 secret");
    ClipboardItem deleted({.id = QUuid::createUuid(),
                           .timestamp = at(0),
                           .contentType = ClipboardContentType::mixed,
                           .stringValue = marked,
                           .imageFileName = QStringLiteral("image-5f1c9e.png"),
                           .filePath = QStringLiteral("/home/user/marked-5f1c9e.txt"),
                           .fileTypes = {QStringLiteral("txt")},
                           .tags = {QStringLiteral("kept tag")}});
    const ClipboardItem gone = textEntry(purged, at(1));
    const ClipboardItem kept = textEntry(QStringLiteral("kept"), at(2));
    for (const ClipboardItem &item : {deleted, gone, kept})
        this->put(item);
    this->markDeleted({deleted.id});
    ASSERT_TRUE(this->store->purge({gone.id}).ok());

    // Hidden files and subdirectories are searched too, so sidecar files are checked along with
    // the main one.
    QDirIterator files(this->dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = fileState(file);
        for (const char *trace : {"5f1c9e", "8b2d47"})
            EXPECT_FALSE(bytes.contains(trace)) << file.toStdString() << " holds " << trace;
    }
    // After soft deletion, only the id, timestamp, type, tags and the tombstone stamps remain. The
    // text, image name, path and file types are gone.
    ClipboardItem expected(
        {.id = deleted.id,
         .timestamp = deleted.timestamp,
         .contentType = ClipboardContentType::mixed,
         .updatedAt = this->clock.now(),
         .contentHash = QStringLiteral("tombstone:") + deleted.id.toString(QUuid::WithoutBraces),
         .deletedAt = this->clock.now(),
         .tags = deleted.tags});
    EXPECT_EQ(describe(this->stored(deleted.id).value()), describe(expected));
    EXPECT_EQ(this->loaded(), std::vector {describe(kept)});
}

TYPED_TEST(HistoryStoreContract, MarkingAgainMovesTheDeletionTime)
{
    const ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
    this->put(item);
    this->markDeleted({item.id});
    // The second deletion should move both stamps to the later time rather than keep the first
    // ones.
    this->clock.advance(std::chrono::seconds(30));
    this->markDeleted({item.id});

    const ClipboardItem stored = this->stored(item.id).value();
    EXPECT_EQ(stored.deletedAt, this->clock.now());
    EXPECT_EQ(stored.updatedAt, this->clock.now());
}

TYPED_TEST(HistoryStoreContract, UnknownIdsGetOneTombstoneEach)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    // first is listed twice but must yield only one tombstone. A tombstone's own timestamp is the
    // deletion time, and its status is pending.
    this->markDeleted({first, second, first});

    EXPECT_TRUE(this->loaded().empty());
    auto everything = this->everything();
    ASSERT_EQ(everything.size(), 2u);
    for (const QUuid &id : {first, second}) {
        const QDateTime now = this->clock.now();
        const ClipboardItem expected({
            .id = id,
            .timestamp = now,
            .syncStatus = SyncStatus::pending,
            .updatedAt = now,
            .contentHash = QStringLiteral("tombstone:") + id.toString(QUuid::WithoutBraces),
            .deletedAt = now,
        });
        EXPECT_EQ(describe(this->stored(id).value()), describe(expected));
    }

    // purgeDeletedItems removes tombstones as well as soft-deleted entries.
    ASSERT_TRUE(this->store->purgeDeletedItems().ok());
    EXPECT_TRUE(this->everything().empty());
}

TYPED_TEST(HistoryStoreContract, PurgeRemovesListedEntriesLiveOrDeleted)
{
    const ClipboardItem kept = textEntry(QStringLiteral("kept"), at(0));
    const ClipboardItem live = textEntry(QStringLiteral("live"), at(1));
    const ClipboardItem deleted = textEntry(QStringLiteral("deleted"), at(2));
    for (const ClipboardItem &item : {kept, live, deleted})
        this->put(item);
    this->markDeleted({deleted.id});

    // An unknown id in the list does not make the purge fail.
    ASSERT_TRUE(this->store->purge({live.id, deleted.id, QUuid::createUuid()}).ok());
    EXPECT_EQ(this->loaded(), std::vector {describe(kept)});
    EXPECT_EQ(this->everything().size(), 1u);
}

TYPED_TEST(HistoryStoreContract, PurgeDeletedItemsLeavesLiveEntries)
{
    const ClipboardItem live = textEntry(QStringLiteral("live"), at(0));
    const ClipboardItem deleted = textEntry(QStringLiteral("deleted"), at(1));
    this->put(live);
    this->put(deleted);
    this->markDeleted({deleted.id, QUuid::createUuid()});

    ASSERT_TRUE(this->store->purgeDeletedItems().ok());
    EXPECT_EQ(this->loaded(), std::vector {describe(live)});
    EXPECT_EQ(this->everything().size(), 1u);
}

TYPED_TEST(HistoryStoreContract, AnUpsertNotOlderThanTheDeletionRevivesTheEntry)
{
    const ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
    const QUuid unknown = QUuid::createUuid();
    this->put(item);
    this->markDeleted({item.id, unknown});
    const QDateTime deletedAt = this->clock.now();

    // One second before the deletion is refused, while the deletion time itself revives the entry.
    // The tombstone for the unknown id is revived by a newer write carrying new content.
    ClipboardItem older = item;
    older.updatedAt = deletedAt.addSecs(-1);
    EXPECT_FALSE(this->store->upsert(older).ok());
    EXPECT_TRUE(this->loaded().empty());

    ClipboardItem revived = item;
    revived.updatedAt = deletedAt;
    const ClipboardItem fromTombstone({.id = unknown,
                                       .timestamp = at(3),
                                       .stringValue = QStringLiteral("again"),
                                       .updatedAt = deletedAt.addSecs(1)});
    this->put(revived);
    this->put(fromTombstone);
    auto loaded = this->loaded();
    // Load order is not part of the contract, so both sides are sorted before comparing.
    std::sort(loaded.begin(), loaded.end());
    auto expected = std::vector {describe(revived), describe(fromTombstone)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);
}

TYPED_TEST(HistoryStoreContract, EmptyIdListsTouchNothing)
{
    // Compares the bytes of the main file and its "-wal" sidecar before and after, both on a new
    // store and on one holding an entry.
    const auto files = [this] {
        return std::pair(fileState(this->path), fileState(this->path + QStringLiteral("-wal")));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new store" : "store with an entry");
        const auto before = files();
        EXPECT_TRUE(this->store->markDeleted({}).ok());
        EXPECT_TRUE(this->store->purge({}).ok());
        EXPECT_EQ(files(), before);
        this->put(textEntry(QStringLiteral("text"), at(0)));
    }
}

TYPED_TEST(HistoryStoreContract, MaintenanceKeepsTheHistory)
{
    const ClipboardItem live = textEntry(QStringLiteral("live"), at(0));
    const ClipboardItem deleted = textEntry(QStringLiteral("deleted"), at(1));
    this->put(live);
    this->put(deleted);
    this->markDeleted({deleted.id});
    // Maintenance runs after a purge, so it works on a store that has had rows removed.
    ASSERT_TRUE(this->store->purgeDeletedItems().ok());

    const auto maintained = this->store->performMaintenance();
    EXPECT_TRUE(maintained.ok()) << maintained.error().description.toStdString();
    EXPECT_EQ(this->loaded(), std::vector {describe(live)});
}

TYPED_TEST(HistoryStoreContract, FilesTheStoreCreatesAreReadableByTheOwnerOnly)
{
    this->put(textEntry(QStringLiteral("a password, perhaps"), at(0)));

    const auto modes = fileModes(this->dir.path());
    ASSERT_FALSE(modes.empty());
    // Octal 0600 means read and write for the owner and nothing for anyone else.
    for (const auto &[name, mode] : modes)
        EXPECT_EQ(mode, 0600u) << name;
}
