#pragma once

#include "ClipboardHistoryStore.h"
#include "platform/Clock.h"

#include <QString>

// Keeps the whole history, soft-deleted entries and tombstones included, as one compact JSON
// array in one file, in the order ids first arrived. Every operation reads the whole file and,
// when it changes anything, replaces it atomically. A file that cannot be read or decoded fails
// every operation and is never overwritten. A file the store creates is readable by its owner
// only.
class JSONClipboardHistoryStore final : public ClipboardHistoryStore
{
public:
    // Touches nothing on disk; the first writing operation creates the file.
    explicit JSONClipboardHistoryStore(QString filePath, const Clock &clock = Clock::system());

    const QString &filePath() const { return m_filePath; }

    Expected<std::vector<ClipboardItem>> loadAll() override;
    Expected<void> upsert(const ClipboardItem &item) override;
    Expected<void> markDeleted(const QList<QUuid> &ids) override;
    Expected<void> purge(const QList<QUuid> &ids) override;
    Expected<void> purgeDeletedItems() override;
    Expected<void> performMaintenance() override;

private:
    // Every stored entry; no file is an empty history.
    Expected<std::vector<ClipboardItem>> readAllItems() const;
    // Replaces the file with the whole list: the old or the new array, never a part.
    Expected<void> writeAllItems(const std::vector<ClipboardItem> &items) const;

    QString m_filePath;
    const Clock &m_clock;
};
