#include "ManagerTestSupport.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "platform/core/NotificationCenter.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFile>

// The history owner over the real stores on real file systems at their edges: a full disk, a
// clock put back, pages of the database damaged on disk.

using namespace TestItems;
using Mark = ClipboardItem::StoreFailure;

namespace {

struct StoreKind
{
    const char *name;
    ClipboardItemManager::StoreOpener open;
};
const StoreKind kStoreKinds[]
    = {{"database", &ClipboardItemManager::openStandardStore}, {"JSON", &openJsonStore}};

// The answer a change's completion got, once it has.
template<typename T>
struct Answer
{
    std::optional<T> value;
    auto callback()
    {
        return [this](T answer) { value = std::move(answer); };
    }
};

} // namespace

// On a full disk, a deletion or a clearing the store refuses is not shown as done: the entries
// stay, marked, with their files, and they are all there after a restart on the full disk.
TEST_F(ManagerTest, OnAFullDiskARefusedDeletionKeepsTheEntryAndItsFiles)
{
    for (const StoreKind &kind : kStoreKinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = m_dir.filePath(QString::fromLatin1(kind.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The data folder is a small file system of its own. Mounting needs root.
        const ScopedSmallFileSystem small(folder, "4m");
        if (!small.isMounted())
            GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
        auto owner = openOwner(folder, m_defaults, kind.open);
        const ClipboardItem note = text(u"a note"_qs, 2);
        owner->addItem(note);
        owner->addItem(image(encodedImage({64, 48}, Qt::red), 1));
        ASSERT_TRUE(owner->waitForPendingWork());
        const ClipboardItem picture = owner->items().constFirst();
        ASSERT_TRUE(picture.imageFileName);
        const QString imageFile = folder + u"/images/"_qs + *picture.imageFileName;
        ASSERT_TRUE(QFile::exists(imageFile));
        const QString filler = folder + u"/filler"_qs;
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));

        Answer<Expected<void>> deleted;
        owner->deleteItem(picture.id, deleted.callback());
        Answer<Expected<void>> cleared;
        owner->clearHistory(false, cleared.callback());
        ASSERT_TRUE(owner->waitForPendingWork());
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(deleted.value && cleared.value);
        EXPECT_FALSE(*deleted.value);
        EXPECT_FALSE(*cleared.value);
        EXPECT_EQ(idsOf(owner->items()), (QList {picture.id, note.id}));
        for (const ClipboardItem &item : owner->items()) {
            ASSERT_TRUE(item.storeFailure);
            EXPECT_EQ(item.storeFailure->kind, Mark::Kind::notDeleted);
        }
        EXPECT_TRUE(QFile::exists(imageFile));

        // A restart on the full disk shows the history as it is stored.
        owner.reset();
        owner = openOwner(folder, m_defaults, kind.open);
        EXPECT_FALSE(owner->isReadOnly());
        EXPECT_EQ(idsOf(owner->items()), (QList {picture.id, note.id}));
        EXPECT_TRUE(QFile::exists(imageFile));
        owner.reset();
    }
}

// Entries last written while the clock was hours ahead (a clock in local time, a resumed
// machine) take later changes once it is right again: edits, favourites and tags are stored.
TEST_F(ManagerTest, ChangesAreStoredAfterTheClockWasPutBack)
{
    for (const StoreKind &kind : kStoreKinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = m_dir.filePath(QString::fromLatin1(kind.name));
        ManualScheduler ahead(kNow.addSecs(5 * 3600));
        auto owner = openOwner(folder, m_defaults, kind.open, ahead);
        const ClipboardItem copied = text(u"copied while the clock was ahead"_qs);
        owner->addItem(copied);
        ASSERT_TRUE(owner->waitForPendingWork());
        owner.reset();

        owner = openOwner(folder, m_defaults, kind.open, m_clock);
        Answer<Expected<ClipboardItem>> edit;
        owner->updateTextContent(copied.id, u"edited"_qs, edit.callback());
        owner->toggleFavorite(copied.id);
        owner->updateTags(copied.id, {u"Work"_qs});
        ASSERT_TRUE(owner->waitForPendingWork());
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(edit.value);
        EXPECT_TRUE(*edit.value);
        EXPECT_FALSE(owner->items().constFirst().storeFailure);
        owner.reset();

        owner = openOwner(folder, m_defaults, kind.open, m_clock);
        ASSERT_EQ(owner->items().size(), 1);
        const ClipboardItem stored = owner->items().constFirst();
        EXPECT_EQ(stored.stringValue, u"edited"_qs);
        EXPECT_TRUE(stored.isFavorite);
        EXPECT_EQ(stored.tags, QStringList {u"Work"_qs});
        owner.reset();
    }
}

// A page of the database that was cut off or overwritten with zeros after it was written, where
// the file's structure still checks out: the newest long text's last page. Its text is not
// served, whole or to a search, and its entry is marked; the other texts read as ever.
TEST_F(ManagerTest, ATextWhosePagesWereDamagedOnDiskIsRefused)
{
    const qint64 pageSize = 65536;
    const QByteArray tail = "the tail of the newest text";
    const struct
    {
        const char *name;
        bool cutShort;
    } damages[] = {{"page zeroed", false}, {"file cut inside its last page", true}};
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        const QString folder = m_dir.filePath(QString::fromLatin1(damage.name));
        const QString older = u"needle "_qs + QString(150'000, u'o');
        const QString newest = u"needle "_qs + QString(150'000, u'n') + QString::fromLatin1(tail);
        auto owner = openOwner(folder, m_defaults);
        owner->addItem(text(older, 2));
        owner->addItem(text(newest, 1));
        ASSERT_TRUE(owner->waitForPendingWork());
        owner.reset();

        // The page that holds the end of the newest text is the file's last one.
        const QString database = folder + u"/clipboard_history.store"_qs;
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        const qint64 at = bytes.lastIndexOf(tail);
        ASSERT_GE(at, 0);
        const qint64 page = at / pageSize * pageSize;
        ASSERT_EQ(page + pageSize, bytes.size());
        if (damage.cutShort) {
            ASSERT_TRUE(file.resize(page + pageSize / 2));
        } else {
            ASSERT_TRUE(file.seek(page));
            file.write(QByteArray(pageSize, '\0'));
        }
        file.close();

        StdoutCapture output;
        owner = openOwner(folder, m_defaults);
        const QList<ClipboardItem> items = owner->items();
        ASSERT_EQ(items.size(), 2);
        const ClipboardItem damaged = items.constFirst();
        const Expected<QSet<QUuid>> found
            = owner->searchStoredTexts(u"needle"_qs, idsOf(items), [] { return false; });
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, QSet<QUuid> {items.constLast().id});
        EXPECT_FALSE(owner->wholeItem(damaged));
        EXPECT_TRUE(owner->wholeItem(items.constLast())->stringValue == older);
        ASSERT_TRUE(owner->waitForPendingWork());
        ASSERT_TRUE(owner->items().constFirst().storeFailure);
        EXPECT_EQ(owner->items().constFirst().storeFailure->kind, Mark::Kind::damaged);
        EXPECT_FALSE(output.lines().filter(u"Refused the damaged content of entry"_qs).isEmpty());
        owner.reset();
    }
}

// On a full disk, a copy of a stored text or image is refused: the stored entry stays listed
// beside the copy marked not saved. Deleting the copy once there is room leaves the stored entry,
// with the files the two share; deleting that too is kept across a restart.
TEST_F(ManagerTest, OnAFullDiskARefusedCopyLeavesTheStoredEntryListed)
{
    for (const StoreKind &kind : kStoreKinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = m_dir.filePath(QString::fromLatin1(kind.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const ScopedSmallFileSystem small(folder, "4m");
        if (!small.isMounted())
            GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
        auto owner = openOwner(folder, m_defaults, kind.open);
        const QByteArray pixels = encodedImage({64, 48}, Qt::red);
        owner->addItem(text(u"a password"_qs, 20));
        owner->addItem(image(pixels, 10));
        ASSERT_TRUE(owner->waitForPendingWork());
        const QList<ClipboardItem> stored = owner->items();
        ASSERT_TRUE(stored.constFirst().imageFileName);
        const QString imageFile = folder + u"/images/"_qs + *stored.constFirst().imageFileName;
        const QString filler = folder + u"/filler"_qs;
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));

        const ClipboardItem secretAgain = text(u"a password"_qs, 2);
        const ClipboardItem imageAgain = image(pixels, 1);
        owner->addItem(secretAgain);
        owner->addItem(imageAgain);
        ASSERT_TRUE(owner->waitForPendingWork());
        EXPECT_EQ(idsOf(owner->items()), (QList {imageAgain.id, secretAgain.id}) + idsOf(stored));
        EXPECT_TRUE(owner->items().at(0).storeFailure);
        EXPECT_TRUE(owner->items().at(1).storeFailure);

        ASSERT_TRUE(QFile::remove(filler));
        for (const QUuid &id : {secretAgain.id, imageAgain.id}) {
            Answer<Expected<void>> deleted;
            owner->deleteItem(id, deleted.callback());
            ASSERT_TRUE(owner->waitForPendingWork());
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(deleted.value && *deleted.value);
        }
        EXPECT_EQ(idsOf(owner->items()), idsOf(stored));
        EXPECT_TRUE(QFile::exists(imageFile));
        owner.reset();

        owner = openOwner(folder, m_defaults, kind.open);
        EXPECT_EQ(idsOf(owner->items()), idsOf(stored));
        for (const ClipboardItem &entry : stored)
            owner->deleteItem(entry.id);
        ASSERT_TRUE(owner->waitForPendingWork());
        EXPECT_FALSE(QFile::exists(imageFile));
        owner.reset();
        owner = openOwner(folder, m_defaults, kind.open);
        EXPECT_TRUE(owner->items().isEmpty());
        owner.reset();
    }
}

// On a full or nearly full disk, what the JSON history could not store is told with the disk's
// own reason: a copy and an image copy by their marks, an edit to its editor, which shows the
// reason the owner announces.
TEST_F(ManagerTest, WhatTheJSONHistoryRefusesOnAFullDiskSaysTheDisksReason)
{
    for (const qint64 roomLeft : {0, 8192}) {
        SCOPED_TRACE("room left " + std::to_string(roomLeft));
        const QString folder = m_dir.filePath(u"room %1"_qs.arg(roomLeft));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The data folder is a small file system of its own. Mounting needs root.
        const ScopedSmallFileSystem small(folder, "4m");
        if (!small.isMounted())
            GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
        auto owner = openOwner(folder, m_defaults, &openJsonStore);
        // A history file larger than the room left, and it stays so.
        const ClipboardItem stored = text(QString(20'000, u's'), 3);
        owner->addItem(stored);
        ASSERT_TRUE(owner->waitForPendingWork());
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(folder + u"/filler"_qs, roomLeft));
        QStringList announced;
        const ScopedObserver notSaved(ClipboardItemManager::changeNotSavedNotification,
                                      [&announced](const Notification &notification) {
                                          const QVariantMap &info = notification.userInfo;
                                          announced.append(info.value(u"change"_qs).toString()
                                                           + u": "_qs
                                                           + info.value(u"reason"_qs).toString());
                                      });

        const ClipboardItem copy = text(u"copied on a full disk"_qs, 2);
        owner->addItem(copy);
        Answer<Expected<ClipboardItem>> edit;
        owner->updateTextContent(stored.id, QString(20'000, u'e'), edit.callback());
        owner->addItem(image(encodedImage(photoLikeImage({300, 200})), 1));
        ASSERT_TRUE(owner->waitForPendingWork());
        QCoreApplication::sendPostedEvents();

        const QString historyFile = u"Cannot write the history file %1/clipboard_history.json: "
                                    "No space left on device"_qs.arg(folder);
        ASSERT_TRUE(edit.value);
        ASSERT_FALSE(*edit.value);
        EXPECT_EQ(edit.value->error().description, historyFile);
        EXPECT_EQ(announced,
                  QStringList {ClipboardItemManager::changeEdit + u": "_qs + historyFile});
        const QList<ClipboardItem> items = owner->items();
        ASSERT_EQ(idsOf(items).mid(1), (QList {copy.id, stored.id}));
        EXPECT_EQ(items.at(0).contentType, ClipboardContentType::image);
        const struct
        {
            const char *name;
            ClipboardItem item;
            QString reason;
        } refused[] = {
            {"image", items.at(0),
             u"its image file could not be written: No space left on device"_qs},
            {"copy", items.at(1), historyFile},
        };
        for (const auto &entry : refused) {
            SCOPED_TRACE(entry.name);
            ASSERT_TRUE(entry.item.storeFailure);
            EXPECT_EQ(entry.item.storeFailure->kind, Mark::Kind::notSaved);
            EXPECT_EQ(entry.item.storeFailure->reason, entry.reason);
        }
        owner.reset();
    }
}
