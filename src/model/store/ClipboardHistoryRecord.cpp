/*
 * Converts between a ClipboardItem and its stored row form. A record is built or refreshed from an
 * item with update, turned back into an item with toClipboardItem, and emptied into a tombstone
 * with markDeleted. String lists travel as compact JSON arrays through encodeStringArray and
 * decodeStringArray.
 */
#include "ClipboardHistoryRecord.h"

#include "ClipboardHistoryStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray encodeStringArray(const QStringList &list)
{
    // Compact form: a list of "a" and "b" is stored as ["a","b"], and an empty list as "[]", which
    // decoding then skips without parsing.
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

} // namespace

ClipboardHistoryRecord::ClipboardHistoryRecord(const ClipboardItem &item, qint64 position)
    : id(item.id)
{
    update(item, position);
}

void ClipboardHistoryRecord::update(const ClipboardItem &item, qint64 newPosition)
{
    position = newPosition;
    timestamp = item.timestamp;
    contentTypeRaw = toStoredString(item.contentType);
    stringValue = item.stringValue;
    htmlRepresentation = item.htmlRepresentation;
    rtfRepresentation = item.rtfRepresentation;
    imageFileName = item.imageFileName;
    imageThumbnailFileName = item.imageThumbnailFileName;
    imageDigest = item.imageDigest;
    filePath = item.filePath;
    fileBookmarkData = item.fileBookmarkData;
    fileTypesJSON = encodeStringArray(item.fileTypes);
    tagsJSON = encodeStringArray(item.tags);
    isFavorite = item.isFavorite;
    cloudRecordID = item.cloudRecordID;
    syncStatusRaw = toStoredString(item.syncStatus);
    lastSyncTime = item.lastSyncTime;
    sourceAppBundleID = item.sourceAppBundleID;
    isRemoteClipboard = item.isRemoteClipboard;
    updatedAt = item.updatedAt;
    contentHash = item.contentHash;
    deletedAt = item.deletedAt;
}

std::optional<ClipboardItem> ClipboardHistoryRecord::toClipboardItem() const &
{
    // Copies the record so the rvalue overload can move fields out of the copy without touching
    // this record.
    return ClipboardHistoryRecord(*this).toClipboardItem();
}

std::optional<ClipboardItem> ClipboardHistoryRecord::toClipboardItem() &&
{
    const auto type = contentTypeFromStoredString(contentTypeRaw);
    // A content type this code does not know turns the whole row into none.
    if (!type)
        return std::nullopt;
    // Taken before any field is moved; a record without updatedAt uses its timestamp.
    const QDateTime updated = effectiveUpdatedAt();
    // An unknown sync status falls back to local, a missing remote flag to false, and an empty
    // content hash to none.
    return ClipboardItem({
        .id = id,
        .timestamp = timestamp,
        .contentType = *type,
        .stringValue = std::move(stringValue),
        .htmlRepresentation = std::move(htmlRepresentation),
        .rtfRepresentation = std::move(rtfRepresentation),
        .imageFileName = std::move(imageFileName),
        .imageThumbnailFileName = std::move(imageThumbnailFileName),
        .imageDigest = std::move(imageDigest),
        .filePath = std::move(filePath),
        .fileBookmarkData = std::move(fileBookmarkData),
        .fileTypes = decodeStringArray(fileTypesJSON),
        .isFavorite = isFavorite,
        .cloudRecordID = std::move(cloudRecordID),
        .syncStatus = syncStatusFromStoredString(syncStatusRaw).value_or(SyncStatus::local),
        .lastSyncTime = lastSyncTime,
        .sourceAppBundleID = std::move(sourceAppBundleID),
        .isRemoteClipboard = isRemoteClipboard.value_or(false),
        .updatedAt = updated,
        .contentHash
        = contentHash && !contentHash->isEmpty() ? std::move(contentHash) : std::nullopt,
        .deletedAt = deletedAt,
        .tags = decodeStringArray(tagsJSON),
    });
}

QDateTime ClipboardHistoryRecord::effectiveUpdatedAt() const
{
    return updatedAt.value_or(timestamp);
}

void ClipboardHistoryRecord::markDeleted(const QDateTime &date)
{
    // Content fields are cleared, but tags, the favorite flag and the cloud ID are kept; the hash
    // becomes the tombstone hash of the id.
    stringValue.reset();
    htmlRepresentation.reset();
    rtfRepresentation.reset();
    imageFileName.reset();
    imageThumbnailFileName.reset();
    imageDigest.reset();
    filePath.reset();
    fileBookmarkData.reset();
    fileTypesJSON = encodeStringArray({});
    contentHash = HistoryStoreRules::tombstoneHash(id);
    deletedAt = date;
    // updatedAt moves to the deletion date too, so effectiveUpdatedAt reports the deletion.
    updatedAt = date;
    // The record is marked pending again, with its last sync time cleared, only when the rule says
    // so.
    if (HistoryStoreRules::softDeletionResetsSync(cloudRecordID, syncStatusRaw)) {
        syncStatusRaw = toStoredString(SyncStatus::pending);
        lastSyncTime.reset();
    }
}

QStringList ClipboardHistoryRecord::decodeStringArray(const QByteArray &json)
{
    // Most entries have no tags and no file types: no need to parse those.
    if (json.isEmpty() || json == "[]")
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that is not a JSON array, malformed JSON included, gives an empty list.
    if (!document.isArray())
        return {};
    QStringList list;
    for (const QJsonValue value : document.array()) {
        // One element that is not a string empties the whole list: ["a",1] gives no values at all.
        if (!value.isString())
            return {};
        list.append(value.toString());
    }
    return list;
}
