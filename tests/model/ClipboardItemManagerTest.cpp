/*
 * Tests ClipboardItemManager against a test history store through the ManagerTest fixture, which
 * provides start, settle, ids, itemWithId, a controllable clock, image file seeding and the
 * store's call log. Each call changes the in-memory history at once, so items() shows it
 * immediately. Store writes, image file writes and file deletions run later, in call order; settle
 * waits for them, and the call log records what reached the store. Completions run on the main
 * thread and already see their change. The tests cover snapshots, merging duplicates, limits and
 * favourites, clearing, tags, edited text, and stores that fail or can only be read.
 */
#include "ManagerTestSupport.h"
#include "model/UuidText.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "support/HeldImageWriter.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPromise>

#include <map>
#include <thread>

using namespace TestItems;
using Completion = ClipboardItemManager::Completion;

namespace {

// Entry i is firstSecondsAgo + i seconds old, so "entry 0" is the newest.
std::vector<ClipboardItem> texts(int count, int firstSecondsAgo = 0)
{
    std::vector<ClipboardItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        items.push_back(text(QStringLiteral("entry %1").arg(i), firstSecondsAgo + i));
    return items;
}

} // namespace

// ---- Snapshots, order and completions ----

TEST_F(ManagerTest, ANewImageIsListedAtOnceAndStoredOnceItsFilesAreWritten)
{
    // Filled in by the maker when the manager creates its image writer, so it is only usable after
    // start().
    HeldImageWriter *writer = nullptr;
    m_makeImageWriter = HeldImageWriter::maker(writer);
    start();
    int changes = 0;
    const ScopedObserver observer(ClipboardItemManager::historyChangedNotification,
                                  [&changes](const Notification &) { ++changes; });
    const ClipboardItem before = text(u"before"_qs, 30);
    const QByteArray bytes = encodedImage({64, 48}, Qt::red);
    const ClipboardItem picture = image(bytes, 20);
    const ClipboardItem gone = image(encodedImage({64, 48}, Qt::blue), 15);
    const ClipboardItem after = text(u"after"_qs, 10);
    m_manager->addItem(before);
    m_manager->addItem(picture);
    // Waits until the held writer has begun on picture; only after that does the state below
    // describe an image whose files are still being written.
    ASSERT_TRUE(writer->waitUntilStarted(1));

    // While its files are written, the image is listed with its bytes, and the history is read
    // and changed as ever.
    EXPECT_EQ(ids(), (QList<QUuid> {picture.id, before.id}));
    EXPECT_EQ(itemWithId(picture.id).imageRepresentation, bytes);
    EXPECT_FALSE(itemWithId(picture.id).imageFileName);
    // A second image is added and deleted while the first write is held; it must leave no file
    // behind and never be stored.
    m_manager->addItem(gone);
    m_manager->addItem(after);
    EXPECT_EQ(ids(), (QList<QUuid> {after.id, gone.id, picture.id, before.id}));
    m_manager->deleteItem(gone.id);
    EXPECT_EQ(ids(), (QList<QUuid> {after.id, picture.id, before.id}));
    // The held write has not timed out, so everything checked so far happened while it was still
    // in progress.
    EXPECT_FALSE(writer->deadlinePassed());
    EXPECT_EQ(m_store->callLog().count(callText(u"upsert"_qs, {picture.id})), 0);
    // Runs queued main-thread work, which shows that no history notification was posted while the
    // write was held.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);

    // Once written, the image names its files, is stored, and those who show the history are
    // told; an image that left the history meanwhile leaves no file and is not stored.
    writer->release();
    settle();
    EXPECT_EQ(ids(), (QList<QUuid> {after.id, picture.id, before.id}));
    const ClipboardItem written = itemWithId(picture.id);
    ASSERT_TRUE(written.imageFileName);
    ASSERT_TRUE(written.imageThumbnailFileName);
    EXPECT_FALSE(written.imageRepresentation);
    EXPECT_EQ(written.imageDigest, sha256Hex(bytes));
    // Only picture's image and thumbnail exist on disk; the deleted image wrote nothing.
    EXPECT_EQ(imageFileNames(),
              (QStringList {*written.imageFileName, *written.imageThumbnailFileName}));
    EXPECT_EQ(m_store->callLog().count(callText(u"upsert"_qs, {picture.id})), 1);
    EXPECT_EQ(m_store->callLog().count(callText(u"upsert"_qs, {gone.id})), 0);
    // Exactly one notification is posted, for the finished image; the adds and the delete before
    // it posted none.
    EXPECT_EQ(changes, 1);
}

// Fifty rounds in which each add, tag update and delete shows in the very next items() call,
// without settling. Negative ages place every new copy in the future, so it is always first.
TEST_F(ManagerTest, ASnapshotTakenRightAfterAChangeContainsIt)
{
    start();
    for (int i = 0; i < 50; ++i) {
        const ClipboardItem item = text(QStringLiteral("copy %1").arg(i), -i);
        m_manager->addItem(item);
        const QList<ClipboardItem> snapshot = m_manager->items();
        ASSERT_FALSE(snapshot.isEmpty());
        EXPECT_EQ(snapshot.first().id, item.id);
        m_manager->updateTags(item.id, {QStringLiteral("t")});
        EXPECT_EQ(m_manager->items().first().tags, QStringList {QStringLiteral("t")});
        m_manager->deleteItem(item.id);
        EXPECT_FALSE(ids().contains(item.id));
    }
}

// The store sees calls in the order they were made. aAgain repeats a, so aAgain is upserted before
// a is marked deleted. Editing b's text is an upsert, not an attribute update. Deleting an unknown
// id makes no call. Clearing while keeping favourites purges aAgain but keeps b, which is a
// favourite, and then purges deleted items and compacts.
TEST_F(ManagerTest, StoreCallsFollowTheOrderOfTheCalls)
{
    const ClipboardItem stored = text(QStringLiteral("stored"), 100);
    start({stored});
    const ClipboardItem a = text(QStringLiteral("a"), 2);
    const ClipboardItem b = text(QStringLiteral("b"), 1);
    const ClipboardItem aAgain = text(QStringLiteral("a"), 0);

    m_manager->addItem(a);
    m_manager->addItem(b);
    m_manager->toggleFavorite(b.id);
    m_manager->updateTags(a.id, {QStringLiteral("Work")});
    m_manager->addItem(aAgain); // replaces a
    m_manager->deleteItem(stored.id);
    m_manager->updateTextContent(b.id, QStringLiteral("b edited"));
    m_manager->renameTagInItems(QStringLiteral("Work"), QStringLiteral("Home"));
    m_manager->deleteItem(QUuid::createUuid()); // no such entry: no store call
    m_manager->clearHistory(true);
    settle();

    EXPECT_EQ(
        m_store->callLog(),
        (QStringList {callText(u"upsert"_qs, {a.id}), callText(u"upsert"_qs, {b.id}),
                      callText(u"updateAttributes"_qs, {b.id}),
                      callText(u"updateAttributes"_qs, {a.id}), callText(u"upsert"_qs, {aAgain.id}),
                      callText(u"markDeleted"_qs, {a.id}), callText(u"markDeleted"_qs, {stored.id}),
                      callText(u"upsert"_qs, {b.id}), callText(u"purge"_qs, {aAgain.id}),
                      callText(u"purgeDeletedItems"_qs), callText(u"performMaintenance"_qs)}));
    // a's tags did not pass to the entry that replaced it, so nothing was renamed.
    EXPECT_EQ(ids(), QList {b.id});
}

// For each operation, the completion must run on the main thread and its own snapshot must already
// show the change.
TEST_F(ManagerTest, CompletionsRunOnTheMainThreadAndSeeTheChange)
{
    const ClipboardItem one = text(u"one"_qs, 2);
    const ClipboardItem two = favorite(u"two"_qs, 1);
    start({one, two});
    // Each completion checks the thread and a snapshot it takes itself.
    const auto run = [&](const char *name, const std::function<void(Completion)> &operation,
                         const std::function<bool()> &seen) {
        SCOPED_TRACE(name);
        bool done = false;
        operation([&] {
            EXPECT_TRUE(MainQueue::isMainThread());
            EXPECT_TRUE(seen());
            done = true;
        });
        // waitUntil returns false if done never becomes true, which fails the case instead of
        // letting it pass unchecked.
        EXPECT_TRUE(waitUntil([&] { return done; }));
    };

    std::optional<ClipboardItem> edited;
    run(
        "text",
        [&](Completion done) {
            // The CRLF pair is stored as a single LF.
            m_manager->updateTextContent(one.id, u"one\r\nline"_qs,
                                         [&, done](Expected<ClipboardItem> item) {
                                             if (item)
                                                 edited = *item;
                                             done();
                                         });
        },
        [&] { return itemWithId(one.id).stringValue == u"one\nline"_qs; });
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->stringValue, u"one\nline"_qs);
    run(
        "delete",
        [&](Completion done) {
            m_manager->deleteItem(one.id, [done](const Expected<void> &deleted) {
                EXPECT_TRUE(deleted.ok());
                done();
            });
        },
        [&] { return !ids().contains(one.id); });
    run(
        "limits", [&](Completion done) { m_manager->enforceCurrentLimits(done); },
        [&] { return ids() == QList {two.id}; });
    run(
        "clear",
        [&](Completion done) {
            // two is a favourite, so a clear that keeps favourites leaves it in place.
            m_manager->clearHistory(true, [done](const Expected<void> &) { done(); });
        },
        [&] { return ids() == QList {two.id}; });
    run(
        "clear all",
        [&](Completion done) {
            m_manager->clearHistory(false, [done](const Expected<void> &) { done(); });
        },
        [&] { return ids().isEmpty(); });
}

// Favourites do not count toward the limit of 1000, so 1000 non-favourites plus 20 favourites are
// kept, 1020 in all.
TEST_F(ManagerTest, StartUpLoadsSortsAndTrimsTheStoredHistory)
{
    // 1500 non-favourites and 20 favourites with the default limit of 1000.
    std::vector<ClipboardItem> stored = texts(1500);
    for (int i = 0; i < 20; ++i)
        stored.push_back(favorite(QStringLiteral("fav %1").arg(i), 5000 + i));
    // stored[100] is entry 1419, which is past the limit; its image and its derived thumbnail are
    // removed with it.
    std::reverse(stored.begin(), stored.end());
    // stored: favourites 19..0, then entries 1499..0; entries from 1000 on are dropped.
    stored[100].imageFileName = u"old.png"_qs;
    seedImageFile(u"old.png"_qs);
    seedImageFile(u"old_thumb.jpg"_qs);

    StdoutCapture output;
    start(stored);
    settle();
    EXPECT_TRUE(output.lines().contains(u"Loaded 1020 items from disk"_qs));

    const QList<ClipboardItem> items = m_manager->items();
    ASSERT_EQ(items.size(), 1020);
    EXPECT_TRUE(std::is_sorted(
        items.cbegin(), items.cend(),
        [](const ClipboardItem &a, const ClipboardItem &b) { return a.timestamp > b.timestamp; }));
    EXPECT_EQ(items.first().stringValue, u"entry 0"_qs);
    EXPECT_EQ(items.last().stringValue, u"fav 19"_qs);
    EXPECT_TRUE(imageFileNames().isEmpty());

    const auto calls = m_store->calls();
    // The second recorded call marks all 500 dropped entries deleted in one write.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].operation, u"markDeleted"_qs);
    ASSERT_EQ(calls[1].ids.size(), 500);
    // stored[20] is entry 1499, and the index falls as entries get older, so index 20 + 1499 -
    // 1000 = 519 holds entry 1000. The ids therefore run from newest dropped to oldest.
    EXPECT_EQ(calls[1].ids.first(), stored[20 + 1499 - 1000].id); // entry 1000
    EXPECT_EQ(calls[1].ids.last(), stored[20].id); // entry 1499
}

TEST_F(ManagerTest, AHistoryWithinTheLimitLoadsWithoutAnyStoreWrite)
{
    start(texts(10));
    settle();
    // Nothing is over the limit, so loading makes no store call.
    EXPECT_TRUE(m_store->callLog().isEmpty());
    EXPECT_EQ(m_manager->items().size(), 10);
}

// The load fails, so the three stored entries never appear and no "Loaded" line is printed; a new
// copy is still upserted.
TEST_F(ManagerTest, AFailedLoadStartsEmptyAndStillStoresNewEntries)
{
    StdoutCapture output;
    start(texts(3),
          [](FakeHistoryStore &store) { store.failOperation(u"loadAll"_qs, u"disk on fire"_qs); });
    const ClipboardItem item = text(u"new"_qs);
    m_manager->addItem(item);
    settle();
    const QStringList lines = output.lines();
    EXPECT_TRUE(lines.contains(u"Failed to load clipboard history: disk on fire"_qs));
    EXPECT_FALSE(lines.filter(u"Loaded "_qs).size());
    EXPECT_EQ(ids(), QList {item.id});
    EXPECT_EQ(m_store->callLog(), QStringList {callText(u"upsert"_qs, {item.id})});
}

TEST_F(ManagerTest, StoreFailuresArePrintedAndEndTheirSequence)
{
    const ClipboardItem old = text(u"same"_qs, 10);
    start({old}, [](FakeHistoryStore &store) {
        store.failOperation(u"upsert"_qs, u"read-only"_qs);
        store.failOperation(u"updateAttributes"_qs, u"read-only"_qs);
        store.failOperation(u"performMaintenance"_qs, u"busy"_qs);
    });
    const ClipboardItem again = text(u"same"_qs);
    const ClipboardItem tagged = text(u"tagged"_qs, 5);
    StdoutCapture output;
    m_manager->addItem(again);
    settle();
    // The failing upsert keeps the replaced entry from being marked deleted in the store, and
    // it is back in memory beside the refused copy.
    EXPECT_EQ(m_store->callLog(), QStringList {callText(u"upsert"_qs, {again.id})});
    EXPECT_EQ(ids(), (QList {again.id, old.id}));

    // Failures of the per-entry tag writes are printed too, and the other entries are written.
    m_manager->addItem(tagged);
    m_manager->updateTags(again.id, {u"X"_qs});
    m_manager->updateTags(tagged.id, {u"X"_qs});
    m_manager->removeTagFromItems(u"X"_qs);
    m_manager->clearHistory(false);
    settle();
    const QStringList lines = output.lines();
    EXPECT_EQ(lines.count(u"Failed to persist clipboard item: read-only"_qs), 2);
    EXPECT_EQ(lines.count(u"Failed to update tags: read-only"_qs), 2);
    EXPECT_EQ(lines.count(u"Failed to remove tag: read-only"_qs), 2);
    EXPECT_TRUE(lines.contains(u"Storage compaction skipped: busy"_qs));
    EXPECT_EQ(m_store->callLog().count(callText(u"upsert"_qs, {tagged.id})), 1);
    // tagged receives two attribute writes, one for adding the tag and one for removing it. The
    // purge still succeeds and empties the history.
    EXPECT_EQ(m_store->callLog().count(callText(u"updateAttributes"_qs, {tagged.id})), 2);
    EXPECT_TRUE(ids().isEmpty());
}

TEST_F(ManagerTest, ACopyTheStoreRefusesStaysMarkedWithWhyAndIsAnnounced)
{
    start({}, [](FakeHistoryStore &store) {
        store.failOperation(u"upsert"_qs, u"database or disk is full"_qs);
    });
    int changes = 0;
    const ScopedObserver observer(ClipboardItemManager::historyChangedNotification,
                                  [&changes](const Notification &) { ++changes; });
    const ClipboardItem refused = text(u"refused"_qs, 10);
    const ClipboardItem picture = image(encodedImage({30, 20}, Qt::red), 5);
    StdoutCapture output;
    // The store refuses both writes. The entries stay whole and carry the reason, and each is
    // announced once when marked.
    m_manager->addItem(refused);
    m_manager->addItem(picture);
    settle();
    // Both stay in the history, whole, each marked with why the store refused it.
    for (const QUuid &id : {refused.id, picture.id}) {
        const ClipboardItem kept = itemWithId(id);
        EXPECT_EQ(kept.storeFailure,
                  (ClipboardItem::StoreFailure {ClipboardItem::StoreFailure::Kind::notSaved,
                                                u"database or disk is full"_qs}));
        EXPECT_TRUE(kept.holdsWholeContent());
    }
    EXPECT_EQ(
        output.lines().count(u"Failed to persist clipboard item: database or disk is full"_qs), 2);
    // The image was announced when its files were written, and each entry once marked.
    EXPECT_EQ(changes, 3);

    // A later write that stores the entry after all (a favourite's, once there is room again)
    // takes the mark away, and memory keeps only what it keeps of a stored entry.
    m_manager->toggleFavorite(refused.id);
    settle();
    EXPECT_FALSE(itemWithId(refused.id).storeFailure);
    EXPECT_TRUE(itemWithId(refused.id).isFavorite);
    EXPECT_EQ(changes, 4);

    // A copy the store takes carries no mark.
    m_manager.reset();
    start();
    const ClipboardItem kept = text(u"kept"_qs);
    m_manager->addItem(kept);
    settle();
    EXPECT_FALSE(itemWithId(kept.id).storeFailure);
}

// ---- Duplicates ----

TEST_F(ManagerTest, DuplicatesAreMergedIntoTheNewEntry)
{
    // Images of the same size that differ only in colour have different bytes.
    const QByteArray red = encodedImage({40, 30}, Qt::red);
    const QByteArray blue = encodedImage({40, 30}, Qt::blue);

    struct Case
    {
        const char *name;
        std::vector<ClipboardItem> first;
        ClipboardItem added;
        int expectedCount;
        bool favorite;
    };
    ClipboardItem taggedFavorite = favorite(u"note"_qs, 10);
    taggedFavorite.tags = {u"Work"_qs};
    // Surrounding white space and CRLF endings do not stop "  hello\r\n" from matching "hello". A
    // text and a link with the same characters are kept apart. A re-copied favourite stays a
    // favourite but loses its tags. Images match only when their bytes are equal.
    const Case cases[] = {
        {"same text twice", {text(u"hello"_qs, 10)}, text(u"hello"_qs), 1, false},
        {"same text with other line ends",
         {text(u"  hello\r\n"_qs, 10)},
         text(u"hello"_qs),
         1,
         false},
        {"a text and a link",
         {text(u"x.org"_qs, 10)},
         [] {
             ClipboardItem link = text(u"x.org"_qs);
             link.contentType = ClipboardContentType::url;
             // The hash is recomputed after the type is changed, so the link's hash matches its
             // own content.
             link.contentHash = link.computedContentHash();
             return link;
         }(),
         2,
         false},
        {"re-copied favourite", {taggedFavorite}, text(u"note"_qs), 1, true},
        {"different images", {image(red, 10)}, image(blue), 2, false},
        {"same image", {image(red, 10)}, image(red), 1, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        start();
        for (const ClipboardItem &item : testCase.first)
            m_manager->addItem(item);
        // Stored, and an image written, before the copy that repeats it.
        settle();
        m_manager->addItem(testCase.added);
        settle();
        const QList<ClipboardItem> items = m_manager->items();
        ASSERT_EQ(items.size(), testCase.expectedCount);
        EXPECT_EQ(items.first().id, testCase.added.id);
        EXPECT_EQ(items.first().timestamp, testCase.added.timestamp);
        EXPECT_EQ(items.first().isFavorite, testCase.favorite);
        EXPECT_TRUE(items.first().tags.isEmpty());
        // mid(1) skips the first entry's upsert. A merge writes the new entry first and only then
        // marks the old one deleted.
        if (testCase.expectedCount == 1) {
            EXPECT_EQ(m_store->callLog().mid(1),
                      (QStringList {callText(u"upsert"_qs, {testCase.added.id}),
                                    callText(u"markDeleted"_qs, {testCase.first.front().id})}));
        }
        // The manager is dropped and the data folder removed, so the next case starts from an
        // empty history and a new store.
        m_manager.reset();
        QDir(dataFolder()).removeRecursively();
    }
}

TEST_F(ManagerTest, ARecopiedImageReusesItsFiles)
{
    // Images are matched by the digest of their bytes. The re-copy takes over the stored file
    // names even though the configured storage format has changed, and writes nothing new.
    m_defaults.setString(u"image.storage.format"_qs, u"png"_qs);
    start();
    const QByteArray bytes = encodedImage({64, 48}, Qt::green);
    m_manager->addItem(image(bytes, 10));
    settle();
    const ClipboardItem first = m_manager->items().first();
    ASSERT_TRUE(first.imageFileName);
    EXPECT_FALSE(first.imageRepresentation);
    EXPECT_EQ(first.imageDigest, sha256Hex(bytes));

    // Even after the format changed, the old file is taken over and nothing new is written.
    m_defaults.setString(u"image.storage.format"_qs, u"tiff"_qs);
    const ClipboardItem again = image(bytes);
    m_manager->addItem(again);
    settle();
    const QList<ClipboardItem> items = m_manager->items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().id, again.id);
    EXPECT_EQ(items.first().imageFileName, first.imageFileName);
    EXPECT_EQ(items.first().imageThumbnailFileName, first.imageThumbnailFileName);
    EXPECT_FALSE(items.first().imageRepresentation);
    EXPECT_EQ(imageFileNames(),
              (QStringList {*first.imageFileName, *first.imageThumbnailFileName}));

    // A copy that comes with an empty digest gets its digest computed and is merged as well.
    ClipboardItem emptyDigest = image(bytes, -1);
    emptyDigest.imageDigest = QString();
    m_manager->addItem(emptyDigest);
    settle();
    ASSERT_EQ(m_manager->items().size(), 1);
    EXPECT_EQ(m_manager->items().first().id, emptyDigest.id);
    EXPECT_EQ(m_manager->items().first().imageDigest, sha256Hex(bytes));
    EXPECT_EQ(m_manager->items().first().imageFileName, first.imageFileName);
    EXPECT_EQ(imageFileNames(),
              (QStringList {*first.imageFileName, *first.imageThumbnailFileName}));
}

TEST_F(ManagerTest, AReplacedEntrysFilesGoUnlessTheNewEntryUsesThem)
{
    // A text entry replacing an older one that names image files deletes them at once.
    ClipboardItem withFiles = text(u"shared text"_qs, 10);
    withFiles.imageFileName = u"a.png"_qs;
    seedImageFile(u"a.png"_qs);
    seedImageFile(u"a_thumb.jpg"_qs);
    // An image entry without bytes that names the same file as the one it replaces keeps it.
    const ClipboardItem stored = imageFiles(u"b.png"_qs, u"b_thumb.jpg"_qs, 20);
    seedImageFile(u"b.png"_qs);
    seedImageFile(u"b_thumb.jpg"_qs);
    start({withFiles, stored});

    m_manager->addItem(text(u"shared text"_qs));
    settle();
    EXPECT_EQ(imageFileNames(), (QStringList {u"b.png"_qs, u"b_thumb.jpg"_qs}));
    // Names the same b.png as stored and carries no bytes, so it merges with stored and the files
    // stay.
    ClipboardItem same = imageFiles(u"b.png"_qs, std::nullopt);
    m_manager->addItem(same);
    // After the merge the history holds the new text entry and the merged image.
    EXPECT_EQ(m_manager->items().size(), 2);
    settle();
    EXPECT_EQ(imageFileNames(), (QStringList {u"b.png"_qs, u"b_thumb.jpg"_qs}));
}

TEST_F(ManagerTest, TwoEqualEntriesAreMergedOneAtATime)
{
    // Editing the older "y" to "x" leaves two equal entries. Each later add of "x" replaces only
    // one of them, never older, so the count stays at 2.
    start({text(u"x"_qs, 10), text(u"y"_qs, 20)});
    const QUuid older = m_manager->items().last().id;
    m_manager->updateTextContent(older, u"x"_qs);
    ASSERT_EQ(m_manager->items().size(), 2);
    for (int i = 0; i < 2; ++i) {
        m_manager->addItem(text(u"x"_qs, -i));
        EXPECT_EQ(m_manager->items().size(), 2);
        EXPECT_TRUE(ids().contains(older));
    }
}

// ---- Changes on their way ----

// A copy being built (its hand-over runs on the main thread) and an edit still being read back
// (its text comes from another thread) hold up the wait for pending work until they have
// reached the history, which keeps them; one that never comes is named, and the wait gives up
// at its deadline.
TEST_F(ManagerTest, TheWaitForPendingWorkCoversChangesOnTheirWay)
{
    start({text(u"before"_qs, 10)});
    const QUuid edited = m_manager->items().constFirst().id;

    // Held in a shared_ptr so the copyable task can keep the ticket and then release it by
    // assigning an empty Ticket.
    auto copy = std::make_shared<PendingChanges::Ticket>(
        m_manager->announceChange(QStringLiteral("a copy in progress")));
    // After 50 ms the copy is added and only then is the ticket released, so the wait cannot end
    // before the copy is in the history.
    MainQueue::after(std::chrono::milliseconds(50), [this, copy] {
        m_manager->addItem(text(u"the copy"_qs));
        *copy = PendingChanges::Ticket();
    });
    // The promise is started but not finished, so the edit's text is not yet available and the
    // edit stays announced.
    QPromise<QString> reading;
    reading.start();
    std::optional<Expected<ClipboardItem>> saved;
    m_manager->updateTextContent(edited, reading.future(),
                                 [&saved](Expected<ClipboardItem> item) { saved = item; });
    // The announced changes are listed in order: the test's own, then the one the manager names
    // for the pending edit.
    EXPECT_EQ(m_manager->changesOnTheirWay(),
              (QStringList {QStringLiteral("a copy in progress"),
                            QStringLiteral("an edit being saved")}));
    // Supplies the edit's text from another thread after 100 ms.
    std::thread reader([&reading] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reading.addResult(u"after"_qs);
        reading.finish();
    });
    // Returns true only after both the copy and the edit have arrived, so the main-queue task has
    // to run while the wait is in progress.
    EXPECT_TRUE(m_manager->waitForPendingWork(std::chrono::seconds(30)));
    reader.join();
    EXPECT_TRUE(m_manager->changesOnTheirWay().isEmpty());
    EXPECT_EQ(itemWithId(edited).stringValue, u"after"_qs);
    EXPECT_EQ(m_manager->items().constFirst().stringValue, u"the copy"_qs);
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->ok());

    // Neither a change that never comes nor an edit whose text is given up is kept waited for.
    const PendingChanges::Ticket stuck = m_manager->announceChange(QStringLiteral("stuck"));
    EXPECT_FALSE(m_manager->waitForPendingWork(std::chrono::milliseconds(100)));
    EXPECT_EQ(m_manager->changesOnTheirWay(), QStringList {QStringLiteral("stuck")});
    saved.reset();
    {
        QPromise<QString> abandoned;
        abandoned.start();
        m_manager->updateTextContent(edited, abandoned.future(),
                                     [&saved](Expected<ClipboardItem> item) { saved = item; });
    }
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(saved->ok());
    EXPECT_EQ(m_manager->changesOnTheirWay(), QStringList {QStringLiteral("stuck")});
}

// ---- Limits and favourites ----

TEST_F(ManagerTest, TheHistoryLimitIs1000Or10000)
{
    // Only a stored 10000 gives 10000. Absent, 0, 500, 5000, -1 and 1000 all give 1000.
    for (const auto &[stored, limit] :
         std::vector<std::pair<std::optional<qint64>, int>> {{std::nullopt, 1000},
                                                             {0, 1000},
                                                             {500, 1000},
                                                             {5000, 1000},
                                                             {-1, 1000},
                                                             {1000, 1000},
                                                             {10000, 10000}}) {
        if (stored)
            m_defaults.setInteger(u"history.limit"_qs, *stored);
        else
            m_defaults.remove(u"history.limit"_qs);
        EXPECT_EQ(ClipboardItemManager::effectiveFavoriteLimit(m_defaults), limit);
    }
}

// The old favourite is older than all 1000 non-favourites yet survives, because only
// non-favourites are trimmed.
TEST_F(ManagerTest, TrimmingKeepsFavouritesAndTheNewestNonFavourites)
{
    // Favourites older than every non-favourite survive any number of new entries.
    std::vector<ClipboardItem> stored = texts(1000, 10);
    stored.push_back(favorite(u"old favourite"_qs, 100000));
    start(stored);
    // The favourite comes last, so index 999 is the oldest non-favourite, the first to be pushed
    // out.
    const ClipboardItem oldest = m_manager->items().at(999);
    for (int i = 0; i < 5; ++i)
        m_manager->addItem(text(QStringLiteral("new %1").arg(i), -i));
    const QList<ClipboardItem> items = m_manager->items();
    EXPECT_EQ(items.size(), 1001);
    EXPECT_EQ(items.last().stringValue, u"old favourite"_qs);
    EXPECT_FALSE(ids().contains(oldest.id));
    settle();
    // Each add marks the one entry it pushed out deleted in the same write.
    const QStringList log = m_store->callLog();
    // Five adds, each writing an upsert and then a markDeleted, give 10 calls.
    ASSERT_EQ(log.size(), 10);
    EXPECT_EQ(log.at(1), callText(u"markDeleted"_qs, {oldest.id}));
}

TEST_F(ManagerTest, EqualTimestampsKeepTheirOrderWithFavouritesFirst)
{
    // All four entries share one timestamp; the favourite comes first and the others keep their
    // given order.
    const ClipboardItem a = text(u"a"_qs, 5);
    const ClipboardItem b = text(u"b"_qs, 5);
    const ClipboardItem c = favorite(u"c"_qs, 5);
    const ClipboardItem d = text(u"d"_qs, 5);
    start({a, b, c, d});
    EXPECT_EQ(ids(), (QList {c.id, a.id, b.id, d.id}));
}

// With a limit of 10000, 10000 of the 12000 entries are kept. Entry 9500 survives the start but
// not the later limit of 1000, while entry 500 survives both. "stray.png" is named by no entry and
// is swept away.
TEST_F(ManagerTest, LoweringTheLimitTrimsAtOnceAndSweeps)
{
    m_defaults.setInteger(u"history.limit"_qs, 10000);
    std::vector<ClipboardItem> stored = texts(12000);
    stored[9500].imageFileName = u"dropped.png"_qs;
    stored[500].imageFileName = u"kept.png"_qs;
    for (const char *name :
         {"dropped.png", "dropped_thumb.jpg", "kept.png", "kept_thumb.jpg", "stray.png"})
        seedImageFile(QString::fromLatin1(name));
    start(stored);
    settle();
    EXPECT_EQ(m_manager->items().size(), 10000);
    const std::size_t callsAtStart = m_store->calls().size();

    m_defaults.setInteger(u"history.limit"_qs, 1000);
    bool completed = false;
    // Items drop to 1000 at once. The store gets one markDeleted for 9000 ids, starting at entry
    // 1000, the newest dropped. The completion runs on the main thread.
    m_manager->enforceCurrentLimits([&] { completed = MainQueue::isMainThread(); });
    EXPECT_EQ(m_manager->items().size(), 1000);
    settle();
    EXPECT_TRUE(completed);
    const auto calls = m_store->calls();
    ASSERT_EQ(calls.size(), callsAtStart + 1);
    EXPECT_EQ(calls.back().operation, u"markDeleted"_qs);
    EXPECT_EQ(calls.back().ids.size(), 9000);
    EXPECT_EQ(calls.back().ids.first(), stored[1000].id);
    EXPECT_EQ(imageFileNames(), (QStringList {u"kept.png"_qs, u"kept_thumb.jpg"_qs}));
}

// The favourites already number 1000, so flagging one more is refused: a notification reports the
// limit of 1000 and nothing is written. Removing a flag is always allowed and frees room for one
// more.
TEST_F(ManagerTest, TheFavouriteLimitRefusesOneMore)
{
    std::vector<ClipboardItem> stored;
    for (int i = 0; i < 1000; ++i)
        stored.push_back(favorite(QStringLiteral("fav %1").arg(i), i + 10));
    const ClipboardItem plain = text(u"plain"_qs);
    stored.push_back(plain);
    start(stored);
    settle();

    QVariantMap reported;
    ScopedObserver observer(u"favoriteLimitReached"_qs,
                            [&](const Notification &note) { reported = note.userInfo; });
    m_manager->toggleFavorite(plain.id);
    settle();
    EXPECT_EQ(reported.value(u"limit"_qs).toInt(), 1000);
    EXPECT_FALSE(itemWithId(plain.id).isFavorite);
    EXPECT_TRUE(m_store->callLog().isEmpty());

    // Taking the flag off is never refused; then one more may become a favourite.
    const QUuid someFavorite = m_manager->items().last().id;
    m_manager->toggleFavorite(someFavorite);
    m_manager->toggleFavorite(plain.id);
    EXPECT_TRUE(itemWithId(plain.id).isFavorite);
    EXPECT_FALSE(itemWithId(someFavorite).isFavorite);
    settle();
    EXPECT_EQ(m_store->callLog(),
              (QStringList {callText(u"updateAttributes"_qs, {someFavorite}),
                            callText(u"updateAttributes"_qs, {plain.id})}));
}

TEST_F(ManagerTest, AnOldFavouriteLosingItsFlagInAFullHistoryIsTrimmedAtOnce)
{
    // The 1000 non-favourites already fill the limit. Once unflagged, the old entry is the oldest
    // non-favourite, so it is trimmed at once with a single markDeleted and no attribute write,
    // and its file is removed.
    std::vector<ClipboardItem> stored = texts(1000);
    ClipboardItem old = favorite(u"old"_qs, 100000);
    old.imageFileName = u"old.png"_qs;
    stored.push_back(old);
    seedImageFile(u"old.png"_qs);
    start(stored);
    m_manager->toggleFavorite(old.id);
    EXPECT_FALSE(ids().contains(old.id));
    settle();
    EXPECT_EQ(m_store->callLog(), QStringList {callText(u"markDeleted"_qs, {old.id})});
    EXPECT_TRUE(imageFileNames().isEmpty());
}

TEST_F(ManagerTest, ChangesMarkEntriesUpdated)
{
    ClipboardItem synced = text(u"synced"_qs, 10);
    synced.syncStatus = SyncStatus::synced;
    synced.lastSyncTime = kNow.addSecs(-5);
    synced.updatedAt = kNow.addSecs(-10);
    ClipboardItem local = text(u"local"_qs, 20);
    local.updatedAt = kNow.addSecs(-20);
    start({synced, local});
    // 30 seconds later, each change sets updatedAt to now. The synced entry turns pending and
    // loses its last sync time; the local entry stays local.
    m_clock.advance(std::chrono::seconds(30));

    m_manager->toggleFavorite(synced.id);
    m_manager->updateTags(local.id, {u"t"_qs});
    const ClipboardItem s = itemWithId(synced.id);
    EXPECT_EQ(s.updatedAt, m_clock.now());
    EXPECT_EQ(s.syncStatus, SyncStatus::pending);
    EXPECT_FALSE(s.lastSyncTime);
    const ClipboardItem l = itemWithId(local.id);
    EXPECT_EQ(l.updatedAt, m_clock.now());
    EXPECT_EQ(l.syncStatus, SyncStatus::local);
}

// ---- Deleting and clearing ----

TEST_F(ManagerTest, DeletingRemovesTheEntryAndItsFiles)
{
    // A named thumbnail (a-small.jpg) is removed in place of the derived a_thumb.jpg. Without a
    // thumbnail name, the derived b_thumb.jpg is removed. An entry with only a thumbnail name
    // keeps c.png on disk.
    const ClipboardItem withThumb = imageFiles(u"a.png"_qs, u"a-small.jpg"_qs, 1);
    const ClipboardItem withoutThumb = imageFiles(u"b.tiff"_qs, std::nullopt, 2);
    const ClipboardItem thumbOnly = [] {
        ClipboardItem item = imageFiles(u"c.png"_qs, u"c_thumb.jpg"_qs, 3);
        item.imageFileName.reset();
        return item;
    }();
    start({withThumb, withoutThumb, thumbOnly});
    // Seeded after the start-up sweep, which would remove the files no entry names.
    settle();
    for (const char *name :
         {"a.png", "a-small.jpg", "a_thumb.jpg", "b.tiff", "b_thumb.jpg", "c.png", "c_thumb.jpg"})
        seedImageFile(QString::fromLatin1(name));

    int completions = 0;
    // thumbOnly is deleted twice. The second delete finds no entry, still completes without error,
    // and makes no store call, so there are four completions and three markDeleted calls.
    for (const QUuid &id : {withThumb.id, withoutThumb.id, thumbOnly.id, thumbOnly.id})
        m_manager->deleteItem(id, [&](const Expected<void> &deleted) {
            EXPECT_TRUE(deleted.ok());
            ++completions;
        });
    EXPECT_TRUE(m_manager->items().isEmpty());
    settle();
    EXPECT_EQ(completions, 4);
    // A named thumbnail is removed instead of the derived name; no name, the derived one.
    EXPECT_EQ(imageFileNames(), (QStringList {u"a_thumb.jpg"_qs, u"c.png"_qs}));
    EXPECT_EQ(m_store->callLog(),
              (QStringList {callText(u"markDeleted"_qs, {withThumb.id}),
                            callText(u"markDeleted"_qs, {withoutThumb.id}),
                            callText(u"markDeleted"_qs, {thumbOnly.id})}));
}

TEST_F(ManagerTest, ClearingKeepsFavouritesWithTheirFilesOrRemovesEverything)
{
    // Kept favourites keep their tags and files. Everything else is removed in one purge, followed
    // by purgeDeletedItems and compaction; stray files go, while a file whose name starts with a
    // dot stays.
    for (const bool keepFavorites : {true, false}) {
        SCOPED_TRACE(keepFavorites);
        ClipboardItem fav = imageFiles(u"fav.png"_qs, u"fav_thumb.jpg"_qs, 1);
        fav.isFavorite = true;
        fav.tags = {u"Work"_qs};
        const ClipboardItem plain = imageFiles(u"plain.png"_qs, u"plain_thumb.jpg"_qs, 2);
        const ClipboardItem note = text(u"note"_qs, 3);
        for (const char *name :
             {"fav.png", "fav_thumb.jpg", "plain.png", "plain_thumb.jpg", "stray.jpg", ".hidden"})
            seedImageFile(QString::fromLatin1(name));
        start({fav, plain, note});

        m_manager->clearHistory(keepFavorites);
        settle();
        if (keepFavorites) {
            EXPECT_EQ(ids(), QList {fav.id});
            EXPECT_EQ(m_manager->items().first().tags, fav.tags);
            EXPECT_EQ(imageFileNames(),
                      (QStringList {u".hidden"_qs, u"fav.png"_qs, u"fav_thumb.jpg"_qs}));
        } else {
            EXPECT_TRUE(ids().isEmpty());
            EXPECT_EQ(imageFileNames(), QStringList {u".hidden"_qs});
        }
        const QList<QUuid> removed
            = keepFavorites ? QList {plain.id, note.id} : QList {fav.id, plain.id, note.id};
        EXPECT_EQ(m_store->callLog(),
                  (QStringList {callText(u"purge"_qs, removed), callText(u"purgeDeletedItems"_qs),
                                callText(u"performMaintenance"_qs)}));
        m_manager.reset();
        QDir(dataFolder()).removeRecursively();
    }
}

// A history that can only be read refuses every change the user asks for, saying so, and keeps
// every image file.
TEST_F(ManagerTest, AStoreThatCannotBeWrittenRefusesChangesAndKeepsEveryImageFile)
{
    const ClipboardItem picture = imageFiles(u"a.png"_qs, u"a_thumb.jpg"_qs, 1);
    const ClipboardItem note = text(u"note"_qs, 2);
    for (const char *name : {"a.png", "a_thumb.jpg", "stray.png"})
        seedImageFile(QString::fromLatin1(name));
    // A read-only store refuses every change.
    start({picture, note}, [](FakeHistoryStore &store) { store.setReadOnly(true); });
    QStringList refused;
    const ScopedObserver observer(ClipboardItemManager::changeNotSavedNotification,
                                  [&refused](const Notification &told) {
                                      refused.append(told.userInfo.value(u"change"_qs).toString());
                                  });
    std::vector<Expected<void>> outcomes;
    const auto outcome = [&outcomes](const Expected<void> &done) { outcomes.push_back(done); };
    // Deleting and clearing report the refusal through their completions. Favourite, tag and edit
    // changes post changeNotSavedNotification, and the edit's own completion also fails. Enforcing
    // limits reports nothing. No entry changes, no store call is made, and no file is removed.
    m_manager->deleteItem(picture.id, outcome);
    m_manager->clearHistory(false, outcome);
    m_manager->toggleFavorite(note.id);
    m_manager->updateTags(note.id, {u"Work"_qs});
    std::optional<Expected<ClipboardItem>> edit;
    m_manager->updateTextContent(note.id, u"edited"_qs,
                                 [&edit](Expected<ClipboardItem> saved) { edit = saved; });
    m_manager->enforceCurrentLimits();
    settle();
    EXPECT_EQ(ids(), (QList<QUuid> {picture.id, note.id}));
    const ClipboardItem kept = itemWithId(note.id);
    EXPECT_FALSE(kept.isFavorite);
    EXPECT_TRUE(kept.tags.isEmpty());
    EXPECT_EQ(kept.stringValue, u"note"_qs);
    ASSERT_EQ(outcomes.size(), 2u);
    for (const Expected<void> &done : outcomes)
        EXPECT_EQ(done.error().description, u"the history can only be read"_qs);
    ASSERT_TRUE(edit && !*edit);
    EXPECT_EQ(refused, (QStringList {u"favorite"_qs, u"tags"_qs, u"edit"_qs}));
    EXPECT_EQ(m_store->callLog(), QStringList());
    EXPECT_EQ(imageFileNames(), (QStringList {u"a.png"_qs, u"a_thumb.jpg"_qs, u"stray.png"_qs}));
}

// A clearing the store refuses is not shown as done: the entries come back, marked with why,
// with their files, and nothing else runs.
TEST_F(ManagerTest, AFailedPurgeBringsTheEntriesBackAndSkipsTheSweepAndTheCompaction)
{
    const ClipboardItem note = text(u"a"_qs, 2);
    const ClipboardItem picture = imageFiles(u"a.png"_qs, u"a_thumb.jpg"_qs, 1);
    start({note, picture}, [](FakeHistoryStore &store) {
        store.failOperation(u"purge"_qs, u"database or disk is full"_qs);
    });
    // Settled before seeding, so the start-up sweep cannot remove the seeded files.
    settle();
    for (const char *name : {"a.png", "a_thumb.jpg", "stray.png"})
        seedImageFile(QString::fromLatin1(name));
    StdoutCapture output;
    std::optional<Expected<void>> cleared;
    m_manager->clearHistory(false, [&](const Expected<void> &done) {
        // The entries are back by the time the caller hears of it.
        EXPECT_EQ(ids(), (QList<QUuid> {picture.id, note.id}));
        cleared = done;
    });
    settle();
    // The purge fails, so the entries are back and marked notDeleted. Neither purgeDeletedItems
    // nor compaction runs, and no sweep does either, so stray.png remains.
    ASSERT_TRUE(cleared && !*cleared);
    EXPECT_TRUE(
        output.lines().contains(u"Failed to delete clipboard items: database or disk is full"_qs));
    EXPECT_EQ(m_store->callLog().size(), 1);
    for (const QUuid &id : {note.id, picture.id})
        EXPECT_EQ(itemWithId(id).storeFailure,
                  (ClipboardItem::StoreFailure {ClipboardItem::StoreFailure::Kind::notDeleted,
                                                u"database or disk is full"_qs}));
    EXPECT_EQ(imageFileNames(), (QStringList {u"a.png"_qs, u"a_thumb.jpg"_qs, u"stray.png"_qs}));
}

// ---- Tags and edited text ----

TEST_F(ManagerTest, TagsOnEntries)
{
    // Removing a tag is case-sensitive and removes every copy: twice keeps only Home, and lower
    // keeps "work". Renaming A to B keeps the duplicate B. Only entries that actually change are
    // written; tagging an unknown id writes nothing.
    ClipboardItem twice = text(u"twice"_qs, 1);
    twice.tags = {u"Work"_qs, u"Home"_qs, u"Work"_qs};
    ClipboardItem lower = text(u"lower"_qs, 2);
    lower.tags = {u"work"_qs};
    ClipboardItem ab = text(u"ab"_qs, 3);
    ab.tags = {u"A"_qs, u"B"_qs};
    start({twice, lower, ab});

    m_manager->removeTagFromItems(u"Work"_qs);
    EXPECT_EQ(itemWithId(twice.id).tags, QStringList {u"Home"_qs});
    EXPECT_EQ(itemWithId(lower.id).tags, QStringList {u"work"_qs});
    m_manager->renameTagInItems(u"A"_qs, u"B"_qs);
    EXPECT_EQ(itemWithId(ab.id).tags, (QStringList {u"B"_qs, u"B"_qs}));
    m_manager->updateTags(ab.id, {});
    EXPECT_TRUE(itemWithId(ab.id).tags.isEmpty());
    m_manager->updateTags(QUuid::createUuid(), {u"x"_qs});
    settle();
    EXPECT_EQ(m_store->callLog(),
              (QStringList {callText(u"updateAttributes"_qs, {twice.id}),
                            callText(u"updateAttributes"_qs, {ab.id}),
                            callText(u"updateAttributes"_qs, {ab.id})}));
    // The order of entries never changes.
    EXPECT_EQ(ids(), (QList {twice.id, lower.id, ab.id}));
}

TEST_F(ManagerTest, EditedText)
{
    // rich carries HTML and RTF forms, and file is a file entry, which cannot be edited.
    ClipboardItem rich = text(u"rich"_qs, 1);
    rich.htmlRepresentation = QByteArray("<b>rich</b>");
    rich.rtfRepresentation = QByteArray("{\\rtf1 rich}");
    rich.contentHash = rich.computedContentHash();
    ClipboardItem file = text(u"/tmp/f"_qs, 2);
    file.contentType = ClipboardContentType::file;
    const ClipboardItem plain = text(u"plain"_qs, 3);
    start({rich, file, plain});
    m_clock.advance(std::chrono::seconds(1));

    // Each save is answered once stored, as the preview waits for it.
    std::map<QString, std::vector<Expected<ClipboardItem>>> answers;
    const auto collect = [&](const QString &call) {
        return [&answers, call](Expected<ClipboardItem> item) { answers[call].push_back(item); };
    };
    // CR and CRLF become LF. The hash is recomputed, and updatedAt becomes the advanced clock
    // time.
    m_manager->updateTextContent(plain.id, u"a\r\nb\rc"_qs, collect(u"plain"_qs));
    settle();
    // The same text after normalisation is answered successfully but keeps the earlier updatedAt
    // and writes nothing.
    m_manager->updateTextContent(plain.id, u"a\nb\nc"_qs, collect(u"unchanged"_qs));
    // Saving identical text on a rich entry still upserts, because it drops the HTML and RTF
    // forms.
    m_manager->updateTextContent(rich.id, u"rich"_qs, collect(u"rich"_qs));
    m_manager->updateTextContent(file.id, u"x"_qs, collect(u"file"_qs));
    m_manager->updateTextContent(QUuid::createUuid(), u"x"_qs, collect(u"missing"_qs));
    settle();

    for (const QString &call :
         {u"plain"_qs, u"unchanged"_qs, u"rich"_qs, u"file"_qs, u"missing"_qs})
        ASSERT_EQ(answers[call].size(), 1u) << call.toStdString();
    const Expected<ClipboardItem> &saved = answers[u"plain"_qs].front();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stringValue, u"a\nb\nc"_qs);
    EXPECT_EQ(saved->contentHash, saved->computedContentHash());
    EXPECT_NE(saved->contentHash, plain.contentHash);
    EXPECT_EQ(saved->updatedAt, m_clock.now());
    const Expected<ClipboardItem> &unchanged = answers[u"unchanged"_qs].front();
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->updatedAt, saved->updatedAt);
    const Expected<ClipboardItem> &madePlain = answers[u"rich"_qs].front();
    ASSERT_TRUE(madePlain);
    EXPECT_FALSE(madePlain->htmlRepresentation);
    EXPECT_FALSE(madePlain->rtfRepresentation);
    EXPECT_FALSE(answers[u"file"_qs].front());
    EXPECT_FALSE(answers[u"missing"_qs].front());
    // Only two writes happen, and editing never changes the order of entries.
    EXPECT_EQ(
        m_store->callLog(),
        (QStringList {callText(u"upsert"_qs, {plain.id}), callText(u"upsert"_qs, {rich.id})}));
    EXPECT_EQ(ids(), (QList {rich.id, file.id, plain.id}));
}

// Memory holds a long text as its prefix; saving it is compared with the whole stored text.
TEST_F(ManagerTest, SavingALongTextUnchangedWritesNothing)
{
    // The stored text is 2001 characters, so memory keeps only its prefix.
    const QString body = QString(2000, u'x');
    const struct
    {
        const char *name;
        QString saved;
        bool written;
    } cases[] = {
        {"unchanged", body + u'\n', false},
        {"changed past the prefix", QString(1999, u'x') + u"y\n"_qs, true},
        // The content hash leaves white space at the ends out: equal hashes are not enough.
        {"other white space at the end", body + u' ', true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardItem stored = text(body + u'\n', 10);
        start({stored});
        ASSERT_FALSE(m_manager->items().constFirst().holdsWholeContent());
        m_clock.advance(std::chrono::seconds(5));
        std::optional<Expected<ClipboardItem>> answer;
        m_manager->updateTextContent(stored.id, c.saved,
                                     [&answer](Expected<ClipboardItem> item) { answer = item; });
        settle();

        ASSERT_TRUE(answer && *answer);
        // An unchanged save keeps the stored updatedAt and writes nothing. A change past the
        // prefix, or different white space at the end, is written at the advanced time. In every
        // case the store ends up holding the saved text.
        EXPECT_EQ((*answer)->updatedAt, c.written ? m_clock.now() : stored.updatedAt);
        EXPECT_EQ(itemWithId(stored.id).updatedAt, (*answer)->updatedAt);
        EXPECT_EQ(m_store->callLog(),
                  c.written ? QStringList {callText(u"upsert"_qs, {stored.id})} : QStringList());
        EXPECT_EQ(m_store->content(stored.id)->stringValue, c.saved);
        m_manager.reset();
        QDir(dataFolder()).removeRecursively();
    }
}

TEST_F(ManagerTest, WaitingForPendingWorkRunsEveryQueuedWrite)
{
    start();
    for (int i = 0; i < 200; ++i)
        m_manager->addItem(text(QStringLiteral("burst %1").arg(i), -i));
    // Returns only after all 200 adds have reached the store.
    EXPECT_TRUE(m_manager->waitForPendingWork(std::chrono::seconds(10)));
    EXPECT_EQ(m_store->calls().size(), 201u);
}

TEST_F(ManagerTest, OnceStoredALongTextIsKeptAsItsPrefixAndReadWholeWhenNeeded)
{
    start();
    // 6 + 100000 + 1 = 100007 characters. Memory keeps EntryText::prefixBytes UTF-8 bytes of this,
    // while wholeSize still reports 100007.
    const QString longText = QStringLiteral("start ") + QString(100'000, u'x') + u'!';
    ClipboardItem copied = text(longText);
    copied.htmlRepresentation = QByteArray("<p>rich</p>");
    m_manager->addItem(copied);
    settle();

    const ClipboardItem kept = itemWithId(copied.id);
    EXPECT_FALSE(kept.holdsWholeContent());
    EXPECT_EQ(kept.stringValue.wholeSize(), longText.size());
    EXPECT_EQ(kept.stringValue.utf8().size(), EntryText::prefixBytes);
    EXPECT_EQ(kept.htmlRepresentation.size(), 11);
    // Usage counts whole sizes, not kept prefixes: 100007 characters of text plus the 11 bytes of
    // HTML.
    EXPECT_EQ(m_manager->storageUsageBytes(), longText.size() + 11);

    const Expected<ClipboardItem> whole = m_manager->wholeItem(kept);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->stringValue, longText);
    EXPECT_EQ(whole->htmlRepresentation.whole(), QByteArray("<p>rich</p>"));
    // A short entry needs no read.
    const ClipboardItem shortEntry = text(QStringLiteral("short"));
    // An entry that was never stored already holds its whole content, so it needs no read.
    EXPECT_EQ(m_manager->wholeItem(shortEntry)->stringValue, QStringLiteral("short"));

    // What the store cannot give is said so, never given in part.
    m_store->failOperation(u"content"_qs, u"disk I/O error"_qs);
    StdoutCapture output;
    // When the store fails, the result is an error with one printed line, never a partial item.
    const Expected<ClipboardItem> failed = m_manager->wholeItem(kept);
    EXPECT_FALSE(failed);
    EXPECT_EQ(output.lines(),
              QStringList {u"Failed to read the whole content of entry %1: disk I/O error"_qs.arg(
                  uuidText(kept.id))});

    // Changes that are not of the content leave the stored content alone.
    m_manager->toggleFavorite(kept.id);
    m_manager->updateTags(kept.id, {u"Work"_qs});
    settle();
    // Favourite and tag changes are attribute writes; only the first add upserted the content.
    EXPECT_EQ(m_store->callLog(),
              (QStringList {callText(u"upsert"_qs, {kept.id}),
                            callText(u"updateAttributes"_qs, {kept.id}),
                            callText(u"updateAttributes"_qs, {kept.id})}));
}

TEST_F(ManagerTest, ASaveTheStoreRefusesChangesNothingAndSaysWhy)
{
    const ClipboardItem before = text(QStringLiteral("before"));
    start({before});
    // The upsert fails, so the completion carries the store's reason and a line is printed. Memory
    // and the store both keep "before" and its original hash.
    m_store->failOperation(u"upsert"_qs, u"database or disk is full"_qs);
    std::optional<Expected<ClipboardItem>> answer;
    StdoutCapture output;
    m_manager->updateTextContent(before.id, QStringLiteral("after"),
                                 [&answer](Expected<ClipboardItem> item) { answer = item; });
    settle();

    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().description, QStringLiteral("database or disk is full"));
    EXPECT_TRUE(
        output.lines().contains(u"Failed to update text content: database or disk is full"_qs));
    EXPECT_EQ(itemWithId(before.id).stringValue, QStringLiteral("before"));
    EXPECT_EQ(itemWithId(before.id).contentHash, before.contentHash);
    EXPECT_EQ(m_store->content(before.id)->stringValue, QStringLiteral("before"));
}
