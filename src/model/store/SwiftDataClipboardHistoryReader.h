#pragma once

#include "ClipboardHistoryStore.h"
#include "model/sqlite/SqliteDatabase.h"

#include <QString>

#include <memory>

// Reads the content of the history database through a read-only connection of its own, beside
// the store's connection: a long text whole when it is pasted or previewed, or a piece at a
// time when the search looks through it. Each call reads one snapshot of the file.
class SwiftDataClipboardHistoryReader final : public ClipboardHistoryReader
{
public:
    // How long a read waits for a lock the store holds for a moment (a checkpoint).
    static constexpr std::chrono::milliseconds busyTimeout {2000};
    // The piece of a text read at a time by the search.
    static constexpr qint64 searchPieceBytes = 64 * 1024;

    static Expected<std::unique_ptr<ClipboardHistoryReader>>
    open(const QString &filePath,
         SqliteDatabase::Reading reading = SqliteDatabase::Reading::besideWriters);

    explicit SwiftDataClipboardHistoryReader(SqliteDatabase database);

    Expected<StoredContent> content(const QUuid &id) override;
    Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids,
                                          const std::function<bool()> &isCancelled) override;

private:
    SqliteDatabase m_database;
};
