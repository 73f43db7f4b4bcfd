#pragma once

#include "model/ClipboardItemManager.h"
#include "model/store/ClipboardHistoryStore.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

// A history store that records every call and can be told to fail. It keeps the entries given
// to it for loading, and the content of every entry it stores, for its readers; loadAll() gives
// what memory keeps of them (long texts as their prefix).
class FakeHistoryStore final : public ClipboardHistoryStore
{
public:
    struct Call
    {
        // "loadAll", "upsert", "updateAttributes", "markDeleted", "purge", "purgeDeletedItems",
        // "performMaintenance", "close"; a reader's "content" and "textsContaining"
        QString operation;
        QList<QUuid> ids;
        std::optional<ClipboardItem> item;
    };

    explicit FakeHistoryStore(std::vector<ClipboardItem> stored = {});

    // Opens a fake store that loads stored as the whole history.
    static ClipboardItemManager::StoreOpener opener(std::vector<ClipboardItem> stored = {})
    {
        return [stored = std::move(stored)](const QString &) {
            return ClipboardItemManager::OpenedStore {std::make_unique<FakeHistoryStore>(stored),
                                                      true};
        };
    }

    // Every later call of the operation fails with the description.
    void failOperation(const QString &operation,
                       const QString &description = QStringLiteral("fake failure"));
    // Later calls of the operation succeed again.
    void succeedOperation(const QString &operation);
    // Every later call of the operation takes this long, like a store on a stalled disk.
    void delayOperation(const QString &operation, std::chrono::milliseconds delay);

    // loadAll() reports that many stored entries left out.
    void leaveOut(qsizetype count) { m_entriesLeftOut = count; }
    // The store says it was opened for reading only.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    std::vector<Call> calls() const;
    // The calls after loading, each as the operation followed by the ids (an upsert: its entry's
    // id), e.g. "markDeleted <id> <id>".
    QStringList callLog() const;

    Expected<QList<ClipboardItem>> loadAll() override;
    qsizetype entriesLeftOut() const override { return m_entriesLeftOut; }
    std::optional<StoreReadOnly> readOnly() const override
    {
        return m_readOnly ? std::optional(StoreReadOnly {StoreReadOnly::Cause::unwritable,
                                                         QStringLiteral("/fake/history")})
                          : std::nullopt;
    }
    Expected<void> upsert(const ClipboardItem &item) override;
    Expected<void> updateAttributes(const ClipboardItem &item) override;
    Expected<void> markDeleted(const QList<QUuid> &ids) override;
    Expected<void> purge(const QList<QUuid> &ids) override;
    Expected<void> purgeDeletedItems() override;
    Expected<void> performMaintenance() override;
    void close() override;
    Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const override;

    // The content stored for the id, as a reader gets it.
    Expected<StoredContent> content(const QUuid &id);
    Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids);

private:
    Expected<void> record(Call call);

    mutable std::mutex m_mutex;
    std::vector<ClipboardItem> m_stored;
    QHash<QUuid, StoredContent> m_content;
    QHash<QString, QString> m_failures;
    QHash<QString, std::chrono::milliseconds> m_delays;
    std::vector<Call> m_calls;
    qsizetype m_entriesLeftOut = 0;
    bool m_readOnly = false;
};

// The text of a call in callLog().
QString callText(const QString &operation, const QList<QUuid> &ids = {});
