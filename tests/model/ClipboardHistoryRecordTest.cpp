/*
 * Tests the conversion between a ClipboardItem and its stored record: unreadable or missing
 * attributes decode to defaults, tag lists are written as compact JSON arrays, and soft deletion
 * resets sync state.
 */
#include "model/store/ClipboardHistoryRecord.h"

#include "model/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

TEST(ClipboardHistoryRecord, ReadsDefaultsForMissingOrUnreadableAttributes)
{
    // An unknown sync status becomes local. A tag array holding a non-string gives no tags at all,
    // not a partial list. A missing update time takes the timestamp, and an empty hash is
    // recomputed. Only an unknown content type makes the conversion fail.
    ClipboardHistoryRecord record(textEntry(QStringLiteral("text"), at(0)), 0);
    record.syncStatusRaw = QStringLiteral("archived");
    record.tagsJSON = QByteArrayLiteral(R"(["a", 1])");
    record.fileTypesJSON = QByteArray();
    record.updatedAt.reset();
    record.isRemoteClipboard.reset();
    record.contentHash = QString();

    const ClipboardItem item = record.toClipboardItem().value();
    EXPECT_EQ(item.syncStatus, SyncStatus::local);
    EXPECT_TRUE(item.tags.isEmpty());
    EXPECT_TRUE(item.fileTypes.isEmpty());
    EXPECT_EQ(item.updatedAt, at(0));
    EXPECT_FALSE(item.isRemoteClipboard);
    EXPECT_EQ(item.contentHash, item.computedContentHash());

    record.contentTypeRaw = QStringLiteral("clipping");
    EXPECT_FALSE(record.toClipboardItem().has_value());
}

TEST(ClipboardHistoryRecord, EncodesListsAsJSONArrays)
{
    ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
    EXPECT_EQ(ClipboardHistoryRecord(item, 0).tagsJSON, QByteArrayLiteral("[]"));
    item.tags = QStringList {QStringLiteral("wörk"), QStringLiteral("home")};
    const ClipboardHistoryRecord record(item, 0);
    EXPECT_EQ(record.tagsJSON, QStringLiteral(R"(["wörk","home"])").toUtf8());
    EXPECT_EQ(record.toClipboardItem()->tags, item.tags);
}

TEST(ClipboardHistoryRecord, SoftDeletionCountsAnUnknownStatusAsNotLocal)
{
    // An unrecognised status is handled like a synced one: marking the record deleted sets it
    // pending, clears its last sync time, and makes the deletion time its effective update time.
    ClipboardHistoryRecord record(textEntry(QStringLiteral("text"), at(0)), 0);
    record.syncStatusRaw = QStringLiteral("archived");
    record.lastSyncTime = at(1);
    record.markDeleted(at(2));

    EXPECT_EQ(record.syncStatusRaw, QStringLiteral("pending"));
    EXPECT_FALSE(record.lastSyncTime.has_value());
    EXPECT_EQ(record.deletedAt, at(2));
    EXPECT_EQ(record.effectiveUpdatedAt(), at(2));
}
