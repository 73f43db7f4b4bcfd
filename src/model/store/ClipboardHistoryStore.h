#pragma once

#include "model/ClipboardItem.h"
#include "platform/core/Expected.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// All of one entry's content as the store holds it.
struct StoredContent
{
    EntryText stringValue;
    EntryData htmlRepresentation;
    EntryData rtfRepresentation;
    // The content hash stored with it.
    QString contentHash;
};

// Why a store can only be read.
struct StoreReadOnly
{
    enum class Cause
    {
        // A file or folder of the history cannot be written.
        unwritable,
        // The history is damaged where it cannot be repaired: what still reads is held in
        // memory.
        damaged,
    };
    Cause cause = Cause::unwritable;
    // The file or folder that cannot be written.
    QString path;
};

// Reads the content a store holds, on a thread of its own beside the store's own calls (it sees
// every write the store has finished): what the history keeps in memory only in part. One
// reader serves one thread at a time.
class ClipboardHistoryReader
{
public:
    virtual ~ClipboardHistoryReader() = default;

    // The whole content of the live entry with the id.
    virtual Expected<StoredContent> content(const QUuid &id) = 0;
    // The ids, among the given ones, of the live entries whose whole text contains the query
    // (in search form: composed and lower-cased, not empty). Each text is read a piece at a
    // time, and only up to its first match. Gives up, failing, once isCancelled answers true.
    virtual Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids,
                                                  const std::function<bool()> &isCancelled)
        = 0;
};

// Keeps the history on disk. A store holds at most one entry per id, live or soft-deleted; it
// interprets no content. Calls never overlap: the history owner makes them one at a time.
class ClipboardHistoryStore
{
public:
    virtual ~ClipboardHistoryStore() = default;

    // Every live entry (soft-deleted entries and tombstones are never returned), as the history
    // keeps it in memory (ClipboardItem::shortened): a long text as its prefix, the rich forms
    // as their sizes.
    virtual Expected<QList<ClipboardItem>> loadAll() = 0;
    // How many stored entries the last loadAll() left out: unreadable, of an unknown kind or
    // repeating an id. Whatever files they name belong to no entry in memory.
    virtual qsizetype entriesLeftOut() const = 0;
    // Why the store was opened for reading only (its file or folder is read-only, or it is
    // damaged where it cannot be repaired); none when it writes. A read-only store shows the
    // history it holds, and every write fails.
    virtual std::optional<StoreReadOnly> readOnly() const = 0;
    bool isReadOnly() const { return readOnly().has_value(); }
    // Why the store could not be written when it was opened, though it exists and reads (its
    // disk was full, another program held its lock): it shows what it holds, and each write
    // tries again. None when it could be written, or cannot be at all (readOnly()).
    virtual std::optional<QString> unwritableAtOpen() const { return std::nullopt; }
    // Inserts or replaces by id, content included. A write older than the stored entry's
    // effective update time fails, writing nothing (HistoryStoreRules::staleWriteError). Fails,
    // writing nothing, when the entry's content is not all in memory: a prefix never takes the
    // place of a stored text.
    virtual Expected<void> upsert(const ClipboardItem &item) = 0;
    // Replaces every field of the stored entry but its content (text and rich forms), under the
    // same rule for older writes. The content hash goes with what it is made of: a text's stays
    // with the stored text, a file's or an image's is written with the fields here. An entry the
    // store does not hold is inserted when its content is all in memory; otherwise the call
    // fails.
    virtual Expected<void> updateAttributes(const ClipboardItem &item) = 0;
    // Soft-deletes the listed entries; ids the store does not hold get a tombstone.
    virtual Expected<void> markDeleted(const QList<QUuid> &ids) = 0;
    // Deletes the listed entries for good, live or not.
    virtual Expected<void> purge(const QList<QUuid> &ids) = 0;
    // Deletes every soft-deleted entry and tombstone for good.
    virtual Expected<void> purgeDeletedItems() = 0;
    // Compacts the storage after deletions.
    virtual Expected<void> performMaintenance() = 0;
    // Leaves the storage whole and closed at exit; no call may follow.
    virtual void close() = 0;

    // A reader of this store's content for another thread; may be called from any thread.
    virtual Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const = 0;
};

// The rules every store applies the same way.
namespace HistoryStoreRules {
// Whether a write stamped incomingUpdatedAt is older than the stored entry's effective update
// time (its updatedAt, or its timestamp when it has none) and must be refused.
bool isStale(const QDateTime &incomingUpdatedAt, const QDateTime &storedEffectiveUpdatedAt);
// The same test between entries (an entry read from storage has its updatedAt defaulted).
bool isStale(const ClipboardItem &incoming, const ClipboardItem &stored);
// The failure of a write refused as stale.
Error staleWriteError(const QUuid &id, const QDateTime &incomingUpdatedAt,
                      const QDateTime &storedEffectiveUpdatedAt);
// Whether an attribute write keeps the stored content hash: it does for an entry whose hash is
// made of its text, which only a write of the text may change. An attribute write made while
// an edit of the text was being written carries the hash of the text before it.
bool keepsStoredContentHash(const ClipboardItem &item);
// Whether a soft deletion sends an entry back to pending and clears its last sync time: always,
// unless no cloud record knows the entry and its stored status name is exactly "local".
bool softDeletionResetsSync(const std::optional<QString> &cloudRecordID,
                            const QString &syncStatusName);
// Marks a stored entry deleted at now and drops its content (texts, rich forms, file path and
// bookmark, image names, digest and content hash): what the user deleted does not stay on disk.
// Id, kind, dates and sync state stay for the deletion rules; a synchronised or cloud-known
// entry goes back to pending.
void applySoftDeletion(ClipboardItem &stored, const QDateTime &now);
// The deleted record kept for an id the store does not hold.
ClipboardItem tombstone(const QUuid &id, const QDateTime &now);
// The content hash of a deleted record: "tombstone:" and the id in lower case.
QString tombstoneHash(const QUuid &id);
// The failure of a write that was handed only a part of an entry's content.
Error partialContentError(const QUuid &id);
// Prints how many stored entries a load left out (unreadable, of an unknown kind or repeating
// an id); nothing when it left out none.
void reportLeftOut(qsizetype count);
} // namespace HistoryStoreRules
