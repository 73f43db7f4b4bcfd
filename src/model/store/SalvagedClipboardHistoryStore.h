#pragma once

#include "ClipboardHistoryStore.h"

#include <QString>

#include <vector>

struct ClipboardHistoryRecord;

// What still reads of a damaged history database that cannot be repaired where it lies (its
// folder cannot be written): the records, held in memory and shown as they read. Every write
// fails; nothing is ever written.
class SalvagedClipboardHistoryStore final : public ClipboardHistoryStore
{
public:
    // unreadable: the records found that could not be read.
    SalvagedClipboardHistoryStore(QString filePath,
                                  const std::vector<ClipboardHistoryRecord> &records,
                                  qsizetype unreadable);

    // Every live entry with all of its content, newest timestamp first.
    Expected<QList<ClipboardItem>> loadAll() override;
    qsizetype entriesLeftOut() const override { return m_entriesLeftOut; }
    std::optional<StoreReadOnly> readOnly() const override;
    Expected<void> upsert(const ClipboardItem &item) override;
    Expected<void> updateAttributes(const ClipboardItem &item) override;
    Expected<void> markDeleted(const QList<QUuid> &ids) override;
    Expected<void> purge(const QList<QUuid> &ids) override;
    Expected<void> purgeDeletedItems() override;
    Expected<void> performMaintenance() override;
    void close() override { }
    Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const override;

private:
    Error refused() const;

    const QString m_filePath;
    // Live entries, newest first; shared with the readers, never changed.
    QList<ClipboardItem> m_items;
    qsizetype m_entriesLeftOut = 0;
};
