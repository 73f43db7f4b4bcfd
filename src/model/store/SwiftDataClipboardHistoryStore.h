#pragma once

#include "ClipboardHistoryStore.h"
#include "model/sqlite/SqliteDatabase.h"
#include "platform/core/Clock.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class ClipboardHistoryTable;
struct ClipboardHistoryRecord;

// Keeps the history in an SQLite database file, one row per entry, live, soft-deleted or
// tombstone. Every operation is one transaction; the database runs in write-ahead-log mode with
// full synchronisation, so a committed write survives a power cut. Files the store creates are
// readable by their owner only. A soft-deleted row keeps no content, and neither the database
// file nor its log keeps a copy of content once it was deleted.
//
// The connection is opened on one thread and may be used later from another, one call at a time.
class SwiftDataClipboardHistoryStore final : public ClipboardHistoryStore
{
    struct OpenKey
    {
        explicit OpenKey() = default;
    };

public:
    // Opens the database file, creating it when missing. A file that is not a database, or that
    // holds a newer schema, fails with a readable error and is left as it was; a file the store
    // created for a failed open is removed. A database with damaged pages, or cut short so that
    // its schema no longer reads, is set aside under the name of the file followed by
    // ".damaged-" and the time, and a new one holding every record that still reads takes its
    // place, with one line saying so; where its folder cannot be written, what still reads is
    // held in memory instead (SalvagedClipboardHistoryStore). A history whose file or folder
    // cannot be written is opened for reading only, leaving no file behind: every write then
    // fails. Files SQLite keeps beside the database that an earlier start left read-only are
    // made writable again when the database is.
    static Expected<std::unique_ptr<ClipboardHistoryStore>>
    open(const QString &filePath, const Clock &clock = Clock::system());

    // How a connection that can only read took the file, and why it can only read.
    struct ReadingOnly
    {
        SqliteDatabase::Reading reading;
        StoreReadOnly why;
    };

    // How a connection took a file that could not be written for now, and why not.
    struct HeldUp
    {
        SqliteDatabase::Reading reading;
        QString reason;
    };

    // readOnly: none for a connection that writes. heldUp: a connection that reads until the
    // file can be written; every write first tries to open it for writing.
    SwiftDataClipboardHistoryStore(OpenKey, SqliteDatabase container, QString storeURL,
                                   const Clock &clock,
                                   std::optional<ReadingOnly> readOnly = std::nullopt,
                                   std::optional<HeldUp> heldUp = std::nullopt);

    const QString &storeURL() const { return m_storeURL; }

    // Newest timestamp first; records of an unknown content type or whose id does not read are
    // left out and kept. Reads an index of what memory keeps, not the rows' content.
    Expected<QList<ClipboardItem>> loadAll() override;
    qsizetype entriesLeftOut() const override { return m_entriesLeftOut; }
    std::optional<StoreReadOnly> readOnly() const override;
    std::optional<QString> unwritableAtOpen() const override { return m_unwritableAtOpen; }
    Expected<void> upsert(const ClipboardItem &item) override;
    Expected<void> updateAttributes(const ClipboardItem &item) override;
    Expected<void> markDeleted(const QList<QUuid> &ids) override;
    Expected<void> purge(const QList<QUuid> &ids) override;
    Expected<void> purgeDeletedItems() override;
    // Checkpoints the write-ahead log and rebuilds the file through a second connection; fails
    // with an SQLiteMaintenanceError description, and never creates a missing file.
    Expected<void> performMaintenance() override;
    // Closes the connection, which folds the write-ahead log into the database file and removes
    // the log.
    void close() override;
    // A read-only connection of its own to the same file.
    Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const override;

private:
    // The entry a summary row gives, as memory keeps it; none for a row left out.
    static Expected<std::optional<ClipboardItem>> loadedEntry(ClipboardHistoryTable &table,
                                                              ClipboardHistoryRecord &&record);
    // After a committed deletion, makes sure the content it removed is in no file any more.
    Expected<void> removingContent(Expected<void> committed);
    // Opens a file that could not be written for now for writing, when it can be; why not.
    Expected<void> writable();

    SqliteDatabase m_container;
    QString m_storeURL;
    const Clock &m_clock;
    const std::optional<ReadingOnly> m_readOnly;
    std::optional<HeldUp> m_heldUp;
    const std::optional<QString> m_unwritableAtOpen;
    // How readers take the file: as the store's own connection does.
    std::atomic<SqliteDatabase::Reading> m_reading;
    qsizetype m_entriesLeftOut = 0;
};
