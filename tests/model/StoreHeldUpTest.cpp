#include "ManagerTestSupport.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFile>

// A history database that exists but cannot be written for a while (its disk is full, another
// program holds its write lock) is shown at start, and written again once it can be; what a run
// had to keep in the JSON file instead is read back by the next start that opens the database.

using namespace TestItems;
using Mark = ClipboardItem::StoreFailure;

namespace {

const QString kDatabaseName = u"/clipboard_history.store"_qs;
const QString kJsonName = u"/clipboard_history.json"_qs;

// Starts, stores the entries and quits cleanly, so that nothing is left beside the database.
void storeAndQuit(const QString &folder, UserDefaults &defaults,
                  const QList<ClipboardItem> &entries)
{
    auto owner = openOwner(folder, defaults);
    for (const ClipboardItem &entry : entries)
        owner->addItem(entry);
    ASSERT_TRUE(owner->waitForPendingWork());
    ASSERT_TRUE(owner->closeStore());
}

QStringList texts(const QList<ClipboardItem> &items)
{
    QStringList found;
    for (const ClipboardItem &item : items)
        found.append(item.stringValue ? item.stringValue.prefix() : u"(image)"_qs);
    return found;
}

} // namespace

// After a clean quit the database stands alone in its folder; on a full disk SQLite cannot make
// the file it shares with readers. The history is still shown; a copy made meanwhile is marked
// and kept in memory, and once there is room again copies are stored in the database.
TEST_F(ManagerTest, AStartOnAFullDiskShowsTheHistoryAndStoresAgainOnceThereIsRoom)
{
    QDir().mkpath(dataFolder());
    const ScopedSmallFileSystem small(dataFolder(), "4m");
    if (!small.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
    storeAndQuit(dataFolder(), m_defaults, {text(u"first"_qs, 20), text(u"second"_qs, 10)});
    ASSERT_FALSE(QFile::exists(dataFolder() + kDatabaseName + u"-shm"_qs));
    const QString filler = dataFolder() + u"/filler"_qs;
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));

    StdoutCapture output;
    auto owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(texts(owner->items()), (QStringList {u"second"_qs, u"first"_qs}));
    EXPECT_FALSE(owner->isReadOnly());
    EXPECT_TRUE(owner->unwritableAtOpen());
    const ClipboardItem whileFull = text(u"copied while the disk is full"_qs, 5);
    owner->addItem(whileFull);
    ASSERT_TRUE(owner->waitForPendingWork());
    ASSERT_TRUE(owner->items().constFirst().storeFailure);
    EXPECT_EQ(owner->items().constFirst().storeFailure->kind, Mark::Kind::notSaved);

    ASSERT_TRUE(QFile::remove(filler));
    const ClipboardItem withRoom = text(u"copied once there is room"_qs, 1);
    owner->addItem(withRoom);
    ASSERT_TRUE(owner->waitForPendingWork());
    EXPECT_FALSE(owner->items().constFirst().storeFailure);
    ASSERT_TRUE(owner->closeStore());
    owner.reset();
    const QStringList lines = output.lines();
    EXPECT_TRUE(lines.filter(u"fallback to JSON"_qs).isEmpty()) << lines.join(u'\n').toStdString();

    owner = openOwner(dataFolder(), m_defaults);
    EXPECT_FALSE(owner->unwritableAtOpen());
    EXPECT_EQ(texts(owner->items()),
              (QStringList {u"copied once there is room"_qs, u"second"_qs, u"first"_qs}));
    EXPECT_FALSE(QFile::exists(dataFolder() + kJsonName));
}

// Another program holds the database's write lock: the start waits a while for it, then shows
// the history; copies wait for the lock too, and are stored once it is let go.
TEST_F(ManagerTest, AStartWhileAnotherProgramHoldsTheWriteLockShowsTheHistoryAndStoresLater)
{
    storeAndQuit(dataFolder(), m_defaults, {text(u"stored before"_qs, 20)});
    Expected<SqliteDatabase> other = SqliteDatabase::open(dataFolder() + kDatabaseName);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute(u"BEGIN IMMEDIATE;"_qs));

    StdoutCapture output;
    auto owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(texts(owner->items()), QStringList {u"stored before"_qs});
    EXPECT_FALSE(owner->isReadOnly());
    ASSERT_TRUE(owner->unwritableAtOpen());
    EXPECT_EQ(*owner->unwritableAtOpen(), u"database is locked"_qs);
    owner->addItem(text(u"copied while it is locked"_qs, 5));
    ASSERT_TRUE(owner->waitForPendingWork(std::chrono::seconds(30)));
    ASSERT_TRUE(owner->items().constFirst().storeFailure);
    EXPECT_EQ(owner->items().constFirst().storeFailure->reason, u"database is locked"_qs);

    ASSERT_TRUE(other->execute(u"COMMIT;"_qs));
    other->close();
    owner->addItem(text(u"copied once it is let go"_qs, 1));
    ASSERT_TRUE(owner->waitForPendingWork(std::chrono::seconds(30)));
    EXPECT_FALSE(owner->items().constFirst().storeFailure);
    ASSERT_TRUE(owner->closeStore());
    owner.reset();
    EXPECT_TRUE(output.lines().filter(u"fallback to JSON"_qs).isEmpty());

    owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(texts(owner->items()),
              (QStringList {u"copied once it is let go"_qs, u"stored before"_qs}));
}

// The entries a run kept in the JSON file, when the database could not be used at all, join
// the database at the next start that opens it, with their images; the JSON file then goes.
TEST_F(ManagerTest, WhatARunKeptInTheJSONFileIsReadBackIntoTheDatabase)
{
    storeAndQuit(dataFolder(), m_defaults, {text(u"in the database"_qs, 30)});
    seedImageFile(u"kept-aside.png"_qs);
    {
        JSONClipboardHistoryStore json(dataFolder() + kJsonName);
        ClipboardItem picture = imageFiles(u"kept-aside.png"_qs, std::nullopt, 10);
        picture.contentHash = picture.computedContentHash();
        ClipboardItem note = text(u"kept in JSON"_qs, 20);
        note.contentHash = note.computedContentHash();
        ASSERT_TRUE(json.upsert(note));
        ASSERT_TRUE(json.upsert(picture));
        ClipboardItem deleted = text(u"deleted while kept in JSON"_qs, 5);
        ASSERT_TRUE(json.upsert(deleted));
        ASSERT_TRUE(json.markDeleted({deleted.id}));
    }

    StdoutCapture output;
    auto owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(texts(owner->items()),
              (QStringList {u"(image)"_qs, u"kept in JSON"_qs, u"in the database"_qs}));
    ASSERT_TRUE(owner->waitForPendingWork());
    EXPECT_FALSE(QFile::exists(dataFolder() + kJsonName));
    EXPECT_EQ(imageFileNames(), QStringList {u"kept-aside.png"_qs});
    EXPECT_FALSE(output.lines().filter(u"Read back 2 entries"_qs).isEmpty())
        << output.lines().join(u'\n').toStdString();
    ASSERT_TRUE(owner->closeStore());
    owner.reset();

    owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(texts(owner->items()),
              (QStringList {u"(image)"_qs, u"kept in JSON"_qs, u"in the database"_qs}));
    ASSERT_TRUE(owner->waitForPendingWork());
    EXPECT_EQ(imageFileNames(), QStringList {u"kept-aside.png"_qs});
}
