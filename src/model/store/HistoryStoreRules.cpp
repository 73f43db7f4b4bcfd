/*
 * Holds the rules that history stores share: when a write is stale, how a soft deletion empties an
 * entry and resets its sync state, what a tombstone for an id never held looks like, and the
 * wording of the errors and the log line these cases produce.
 */
#include "ClipboardHistoryStore.h"
#include "platform/core/Log.h"

namespace HistoryStoreRules {

bool isStale(const QDateTime &incomingUpdatedAt, const QDateTime &storedEffectiveUpdatedAt)
{
    // Only a strictly older change is stale, so a change carrying the same time as the stored one
    // goes through.
    return incomingUpdatedAt < storedEffectiveUpdatedAt;
}

bool isStale(const ClipboardItem &incoming, const ClipboardItem &stored)
{
    return isStale(incoming.updatedAt, stored.updatedAt);
}

Error staleWriteError(const QUuid &id, const QDateTime &incomingUpdatedAt,
                      const QDateTime &storedEffectiveUpdatedAt)
{
    return Error {QStringLiteral("a newer version of entry %1 is stored (changed %2, this change "
                                 "%3)")
                      .arg(id.toString(QUuid::WithoutBraces),
                           storedEffectiveUpdatedAt.toString(Qt::ISODateWithMs),
                           incomingUpdatedAt.toString(Qt::ISODateWithMs))};
}

bool keepsStoredContentHash(const ClipboardItem &item)
{
    // The stored hash is kept only for content types where ClipboardItem::hashCoversText holds;
    // other types take the incoming record's hash.
    return ClipboardItem::hashCoversText(item.contentType);
}

bool softDeletionResetsSync(const std::optional<QString> &cloudRecordID,
                            const QString &syncStatusName)
{
    // Sync state is reset unless the entry was never uploaded, that is, it has no cloud record id
    // and its status is still stored as local.
    return cloudRecordID || syncStatusName != toStoredString(SyncStatus::local);
}

void applySoftDeletion(ClipboardItem &stored, const QDateTime &now)
{
    // Every piece of copied content and every file reference is dropped, so a soft-deleted entry
    // keeps none of what was copied.
    stored.stringValue.reset();
    stored.htmlRepresentation.reset();
    stored.rtfRepresentation.reset();
    stored.imageRepresentation.reset();
    stored.imageFileName.reset();
    stored.imageThumbnailFileName.reset();
    stored.imageDigest.reset();
    stored.filePath.reset();
    stored.fileBookmarkData.reset();
    stored.fileTypes.clear();
    // The hash becomes the id's tombstone hash, so deleted entries with different ids get
    // different hashes, and the hash reflects no content.
    stored.contentHash = tombstoneHash(stored.id);
    stored.deletedAt = now;
    stored.updatedAt = now;
    if (softDeletionResetsSync(stored.cloudRecordID, toStoredString(stored.syncStatus))) {
        stored.syncStatus = SyncStatus::pending;
        stored.lastSyncTime.reset();
    }
}

ClipboardItem tombstone(const QUuid &id, const QDateTime &now)
{
    // Stands for an id the store never held: an empty text entry, already deleted and pending
    // sync, with each of its times set to now.
    return ClipboardItem({
        .id = id,
        .timestamp = now,
        .contentType = ClipboardContentType::text,
        .syncStatus = SyncStatus::pending,
        .updatedAt = now,
        .contentHash = tombstoneHash(id),
        .deletedAt = now,
    });
}

QString tombstoneHash(const QUuid &id)
{
    return QStringLiteral("tombstone:") + id.toString(QUuid::WithoutBraces).toLower();
}

Error partialContentError(const QUuid &id)
{
    return Error {QStringLiteral("only a part of the content of entry %1 was at hand, and a part "
                                 "never replaces a stored text")
                      .arg(id.toString(QUuid::WithoutBraces))};
}

void reportLeftOut(qsizetype count)
{
    // A zero count logs nothing, so a load that left nothing out writes no line.
    if (count > 0)
        logLine(QStringLiteral("Stored history entries left out: %1 (unreadable, of an unknown "
                               "kind or repeating an id)")
                    .arg(count));
}

} // namespace HistoryStoreRules
