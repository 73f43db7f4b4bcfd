#include "ManagerTestSupport.h"
#include "model/UuidText.h"
#include "platform/core/NotificationCenter.h"
#include "support/HeldImageWriter.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

// What the store refuses is never shown as done: files stay while the store still names them,
// marks say what memory holds that the store does not, and content that does not read as it was
// saved is not served.

using namespace TestItems;
using Mark = ClipboardItem::StoreFailure;

namespace {

// The changes told as not saved, as "change id reason".
class NotSavedLog
{
public:
    NotSavedLog()
        : m_observer(ClipboardItemManager::changeNotSavedNotification,
                     [this](const Notification &told) {
                         m_told.append(QStringLiteral("%1 %2 %3")
                                           .arg(told.userInfo.value(u"change"_qs).toString(),
                                                uuidText(told.userInfo.value(u"id"_qs).toUuid()),
                                                told.userInfo.value(u"reason"_qs).toString()));
                     })
    { }
    const QStringList &told() const { return m_told; }

private:
    QStringList m_told;
    ScopedObserver m_observer;
};

} // namespace

// Files go only once the store has dropped the entries that name them: a deletion, a trim or a
// replacement the store refuses leaves them, with the entries in memory, and a deletion it
// refuses is not shown as done.
TEST_F(ManagerTest, FilesStayUntilTheStoreHasDroppedTheirEntries)
{
    const ClipboardItem deleted = imageFiles(u"deleted.png"_qs, u"deleted_thumb.jpg"_qs, 3);
    const ClipboardItem trimmed = imageFiles(u"trimmed.png"_qs, u"trimmed_thumb.jpg"_qs, 2000);
    std::vector<ClipboardItem> stored {deleted, trimmed};
    // A full history: one more entry trims the oldest, the image.
    for (int i = 0; i < 998; ++i)
        stored.push_back(text(QStringLiteral("entry %1").arg(i), 10 + i));
    start(stored, [](FakeHistoryStore &store) {
        store.failOperation(u"markDeleted"_qs, u"database or disk is full"_qs);
    });
    settle();
    const QStringList files {u"deleted.png"_qs, u"deleted_thumb.jpg"_qs, u"trimmed.png"_qs,
                             u"trimmed_thumb.jpg"_qs};
    for (const QString &name : files)
        seedImageFile(name);
    NotSavedLog notSaved;

    std::optional<Expected<void>> outcome;
    m_manager->deleteItem(deleted.id, [&](const Expected<void> &done) {
        // Back in the history by the time the caller hears of it.
        EXPECT_TRUE(ids().contains(deleted.id));
        outcome = done;
    });
    // With the deleted entry back, the history holds one entry too many: the limits trim the
    // oldest, the image, which the store keeps, so it stays in memory too.
    m_manager->addItem(text(u"one more"_qs));
    settle();
    m_manager->enforceCurrentLimits();
    settle();
    ASSERT_TRUE(outcome && !*outcome);
    EXPECT_EQ(outcome->error().description, u"database or disk is full"_qs);
    EXPECT_EQ(itemWithId(deleted.id).storeFailure,
              (Mark {Mark::Kind::notDeleted, u"database or disk is full"_qs}));
    EXPECT_TRUE(ids().contains(trimmed.id));
    EXPECT_FALSE(itemWithId(trimmed.id).storeFailure);
    EXPECT_EQ(notSaved.told(),
              QStringList {u"delete %1 database or disk is full"_qs.arg(uuidText(deleted.id))});
    // Neither the deletion nor the trim, nor the sweep after the limits, took a file.
    EXPECT_EQ(imageFileNames(), files);

    // Once the store takes them, the files go with the entries.
    m_store->succeedOperation(u"markDeleted"_qs);
    outcome.reset();
    m_manager->deleteItem(deleted.id, [&](const Expected<void> &done) { outcome = done; });
    m_manager->addItem(text(u"and another"_qs));
    settle();
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_FALSE(ids().contains(deleted.id));
    EXPECT_FALSE(ids().contains(trimmed.id));
    EXPECT_TRUE(imageFileNames().isEmpty());
}

// A write the store refuses, an attribute write included, marks the entry and is told; a later
// write of the whole entry takes the mark away.
TEST_F(ManagerTest, ARefusedWriteMarksTheEntryUntilAWholeWriteStoresIt)
{
    const ClipboardItem stored = text(u"stored"_qs, 10);
    start({stored});
    m_store->failOperation(u"updateAttributes"_qs, u"database or disk is full"_qs);
    m_store->failOperation(u"upsert"_qs, u"database or disk is full"_qs);
    NotSavedLog notSaved;
    const ClipboardItem copied = text(u"copied"_qs, 5);
    m_manager->addItem(copied);
    m_manager->toggleFavorite(stored.id);
    settle();
    const Mark refused {Mark::Kind::notSaved, u"database or disk is full"_qs};
    EXPECT_EQ(itemWithId(copied.id).storeFailure, refused);
    EXPECT_EQ(itemWithId(stored.id).storeFailure, refused);
    // A copy is marked, not told; the favourite the user set is told too.
    EXPECT_EQ(notSaved.told(),
              QStringList {u"favorite %1 database or disk is full"_qs.arg(uuidText(stored.id))});

    m_store->succeedOperation(u"upsert"_qs);
    for (const QUuid &id : {copied.id, stored.id})
        m_manager->updateTextContent(id, u"edited"_qs);
    settle();
    for (const QUuid &id : {copied.id, stored.id}) {
        EXPECT_EQ(itemWithId(id).stringValue, u"edited"_qs);
        EXPECT_FALSE(itemWithId(id).storeFailure);
    }
    EXPECT_TRUE(itemWithId(stored.id).isFavorite);
}

// A change is stamped newer than what is stored, also when the entry was last written while
// the clock was ahead: the stale-write guard of the store would otherwise refuse it.
TEST_F(ManagerTest, AChangeIsNewerThanTheStoredEntryAfterTheClockWasPutBack)
{
    ClipboardItem ahead = text(u"written while the clock was ahead"_qs, 0);
    ahead.updatedAt = kNow.addSecs(5 * 3600);
    start({ahead});
    m_manager->toggleFavorite(ahead.id);
    EXPECT_EQ(itemWithId(ahead.id).updatedAt, ahead.updatedAt.addMSecs(1));
    m_manager->updateTags(ahead.id, {u"Work"_qs});
    EXPECT_EQ(itemWithId(ahead.id).updatedAt, ahead.updatedAt.addMSecs(2));
    m_manager->updateTextContent(ahead.id, u"edited"_qs);
    settle();
    EXPECT_EQ(itemWithId(ahead.id).updatedAt, ahead.updatedAt.addMSecs(3));
    // With the clock right again, now is newer.
    m_clock.advance(std::chrono::hours(6));
    m_manager->toggleFavorite(ahead.id);
    EXPECT_EQ(itemWithId(ahead.id).updatedAt, m_clock.now());
}

// Content read whole from the store is checked against the entry's hash, once a run: what does
// not match is refused, said and marked, also when a search finds it; a stored hash that is not
// one the history makes marks its entry at once.
TEST_F(ManagerTest, DamagedContentIsRefusedAndItsEntryMarked)
{
    const QString head = u"needle "_qs;
    const ClipboardItem sound = text(head + QString(10'000, u's'), 3);
    ClipboardItem zeroed = text(head + QString(10'000, u'z'), 2);
    zeroed.stringValue = head + QString(5'000, u'z') + QString(5'000, QChar(0));
    ClipboardItem nulHash = text(head + QString(10'000, u'n'), 1);
    nulHash.contentHash = QString(64, QChar(0));
    StdoutCapture output;
    start({sound, zeroed, nulHash});
    EXPECT_EQ(itemWithId(nulHash.id).storeFailure,
              (Mark {Mark::Kind::damaged, u"its stored content hash is damaged"_qs}));
    EXPECT_FALSE(itemWithId(sound.id).storeFailure);
    // Counted from here on: what earlier work announced is delivered first.
    QCoreApplication::sendPostedEvents();
    int changes = 0;
    const ScopedObserver observer(ClipboardItemManager::historyChangedNotification,
                                  [&changes](const Notification &) { ++changes; });

    const Expected<QSet<QUuid>> found = m_manager->searchStoredTexts(
        u"needle"_qs, {sound.id, zeroed.id, nulHash.id}, [] { return false; });
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, QSet<QUuid> {sound.id});
    for (const QUuid &id : {zeroed.id, nulHash.id}) {
        const Expected<ClipboardItem> whole = m_manager->wholeItem(itemWithId(id));
        ASSERT_FALSE(whole);
        EXPECT_EQ(whole.error().description,
                  u"its stored content does not match its content hash"_qs);
    }
    settle();
    EXPECT_EQ(
        itemWithId(zeroed.id).storeFailure,
        (Mark {Mark::Kind::damaged, u"its stored content does not match its content hash"_qs}));
    EXPECT_EQ(changes, 1);
    const QStringList lines = output.lines();
    EXPECT_TRUE(lines.contains(
        u"Refused the damaged content of entry %1: its stored content does not match its content "
        "hash"_qs.arg(uuidText(zeroed.id))));
    EXPECT_TRUE(lines.contains(
        u"The stored content hash of entry %1 is damaged"_qs.arg(uuidText(nulHash.id))));

    // The sound text is served, and hashed once: another search reads only up to its match.
    ASSERT_TRUE(m_manager->wholeItem(itemWithId(sound.id)));
    const qsizetype reads = m_store->callLog().count(callText(u"content"_qs, {sound.id}));
    EXPECT_EQ(m_manager->searchStoredTexts(u"needle"_qs, {sound.id}, [] { return false; }).value(),
              QSet<QUuid> {sound.id});
    EXPECT_EQ(m_store->callLog().count(callText(u"content"_qs, {sound.id})), reads);
}

// An image whose file cannot be written stays in memory within a bound: beyond it the oldest
// such images leave the history, each with a line saying why.
TEST_F(ManagerTest, ImagesWithoutFilesKeepAtMostTheirShareOfMemory)
{
    const QByteArray first = encodedImage({40, 30}, Qt::red);
    const QByteArray second = encodedImage({40, 30}, Qt::green);
    const QByteArray third = encodedImage({40, 30}, Qt::blue);
    m_unsavedImageBytesLimit = second.size() + third.size();
    start();
    // The images folder is a plain file, so nothing can be written into it.
    ASSERT_TRUE(QDir(imagesFolder()).removeRecursively());
    QFile blocker(imagesFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StdoutCapture output;
    const ClipboardItem a = image(first, 3);
    const ClipboardItem b = image(second, 2);
    const ClipboardItem c = image(third, 1);
    for (const ClipboardItem &item : {a, b, c}) {
        m_manager->addItem(item);
        settle();
    }
    EXPECT_EQ(ids(), (QList<QUuid> {c.id, b.id}));
    EXPECT_EQ(output.lines().filter(u"Image removed from the history"_qs).size(), 1);
    EXPECT_TRUE(m_store->callLog().isEmpty());
}

// A copy the store refuses never takes the place of the entries it holds: the stored entry of
// the same content and those the copy trimmed come back, as they are stored, beside the refused
// copy. Deleting the copy then leaves the stored entry, and its files, which the copy shared; a
// clearing takes every stored entry.
TEST_F(ManagerTest, ARefusedCopyNeverTakesThePlaceOfAStoredEntry)
{
    const QByteArray pixels = encodedImage({32, 24}, Qt::red);
    ClipboardItem storedImage = imageFiles(u"shared.png"_qs, u"shared_thumb.jpg"_qs, 20);
    storedImage.imageDigest = sha256Hex(pixels);
    const ClipboardItem secret = text(u"a password"_qs, 30);
    std::vector<ClipboardItem> stored {secret, storedImage};
    // A full history: each copy trims the oldest entry.
    for (int i = 0; i < 998; ++i)
        stored.push_back(text(QStringLiteral("entry %1").arg(i), 100 + i));
    const ClipboardItem oldest = stored.back();
    start(stored, [](FakeHistoryStore &store) {
        store.failOperation(u"upsert"_qs, u"database or disk is full"_qs);
    });
    seedImageFile(u"shared.png"_qs);
    seedImageFile(u"shared_thumb.jpg"_qs);

    const ClipboardItem secretAgain = text(u"a password"_qs, 2);
    const ClipboardItem imageAgain = image(pixels, 1);
    m_manager->addItem(secretAgain);
    m_manager->addItem(imageAgain);
    settle();
    EXPECT_EQ(ids().mid(0, 4), (QList {imageAgain.id, secretAgain.id, storedImage.id, secret.id}));
    EXPECT_TRUE(ids().contains(oldest.id));
    EXPECT_EQ(ids().size(), 1002);
    for (const QUuid &id : {imageAgain.id, secretAgain.id})
        EXPECT_EQ(itemWithId(id).storeFailure,
                  (Mark {Mark::Kind::notSaved, u"database or disk is full"_qs}));
    for (const QUuid &id : {storedImage.id, secret.id, oldest.id})
        EXPECT_FALSE(itemWithId(id).storeFailure);
    EXPECT_EQ(itemWithId(imageAgain.id).imageFileName, storedImage.imageFileName);
    EXPECT_TRUE(m_store->callLog().filter(u"markDeleted"_qs).isEmpty());

    // The refused copies go; the stored entries, and the files one of them names, stay.
    m_manager->deleteItem(secretAgain.id);
    m_manager->deleteItem(imageAgain.id);
    settle();
    EXPECT_EQ(ids().mid(0, 2), (QList {storedImage.id, secret.id}));
    EXPECT_EQ(imageFileNames(), (QStringList {u"shared.png"_qs, u"shared_thumb.jpg"_qs}));

    // Another refused copy of the image, starred: its whole write stores a second entry that
    // names the same files. Deleting either leaves them to the other.
    const ClipboardItem starred = image(pixels);
    m_manager->addItem(starred);
    settle();
    m_manager->toggleFavorite(starred.id);
    settle();
    EXPECT_FALSE(itemWithId(starred.id).storeFailure);
    m_manager->deleteItem(storedImage.id);
    settle();
    EXPECT_EQ(imageFileNames(), (QStringList {u"shared.png"_qs, u"shared_thumb.jpg"_qs}));
    m_manager->deleteItem(starred.id);
    settle();
    EXPECT_TRUE(imageFileNames().isEmpty());

    // A clearing takes every entry the store holds.
    std::optional<Expected<void>> cleared;
    m_manager->clearHistory(false, [&cleared](const Expected<void> &done) { cleared = done; });
    settle();
    ASSERT_TRUE(cleared && *cleared);
    EXPECT_TRUE(ids().isEmpty());
    const std::vector<FakeHistoryStore::Call> calls = m_store->calls();
    const auto purge = std::find_if(calls.cbegin(), calls.cend(),
                                    [](const auto &call) { return call.operation == u"purge"_qs; });
    ASSERT_NE(purge, calls.cend());
    EXPECT_TRUE(purge->ids.contains(secret.id));
    EXPECT_TRUE(purge->ids.contains(oldest.id));
}

// A star or a tag on a new image whose files are still being written waits for them: the entry
// is then stored whole with it, and nothing is told. Only an image whose file could not be
// written refuses them, and says so.
TEST_F(ManagerTest, AChangeOfAnImageWhoseFilesAreBeingWrittenIsStoredWithIt)
{
    HeldImageWriter *writer = nullptr;
    m_makeImageWriter = HeldImageWriter::maker(writer);
    start();
    NotSavedLog notSaved;
    const ClipboardItem picture = image(encodedImage({64, 48}, Qt::red));
    m_manager->addItem(picture);
    ASSERT_TRUE(writer->waitUntilStarted(1));
    m_manager->toggleFavorite(picture.id);
    m_manager->updateTags(picture.id, {u"Work"_qs});
    EXPECT_FALSE(itemWithId(picture.id).storeFailure);
    writer->release();
    settle();
    EXPECT_TRUE(notSaved.told().isEmpty());
    EXPECT_FALSE(itemWithId(picture.id).storeFailure);
    EXPECT_EQ(m_store->callLog().filter(u"updateAttributes"_qs), QStringList());
    const std::vector<FakeHistoryStore::Call> calls = m_store->calls();
    const auto upsert = std::find_if(calls.cbegin(), calls.cend(), [](const auto &call) {
        return call.operation == u"upsert"_qs;
    });
    ASSERT_NE(upsert, calls.cend());
    EXPECT_TRUE(upsert->item->isFavorite);
    EXPECT_EQ(upsert->item->tags, QStringList {u"Work"_qs});
}
