/*
 * Serves a damaged history from memory. The constructor keeps each record that is not deleted and
 * turns into an item, and orders them newest first. Records that fail to turn into an item are
 * added to the unreadable count given to it. loadAll reports that count and returns the list.
 * openReader builds a reader that indexes the same items by id. Every write and maintenance call
 * returns one error naming the file, and readOnly always reports the file as damaged.
 */
#include "SalvagedClipboardHistoryStore.h"

#include "ClipboardHistoryRecord.h"
#include "model/SearchFormMatcher.h"

#include <QHash>

#include <algorithm>

namespace {
// Reads the content the salvaged records hold.
class SalvagedHistoryReader final : public ClipboardHistoryReader
{
public:
    // Items sharing an id keep the last one listed, as QHash::insert replaces an existing key.
    explicit SalvagedHistoryReader(const QList<ClipboardItem> &items)
    {
        for (const ClipboardItem &item : items)
            m_items.insert(item.id, item);
    }

    Expected<StoredContent> content(const QUuid &id) override
    {
        const auto found = m_items.constFind(id);
        // An id missing from the salvaged items is an error, not empty content.
        if (found == m_items.cend())
            return Error {QStringLiteral("entry %1 is not among what still reads of the history")
                              .arg(id.toString(QUuid::WithoutBraces))};
        return StoredContent {found->stringValue, found->htmlRepresentation,
                              found->rtfRepresentation, found->contentHash};
    }

    Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids,
                                          const std::function<bool()> &isCancelled) override
    {
        QSet<QUuid> found;
        for (const QUuid &id : ids) {
            // Checked before each id, so a cancelled search stops before its next item is
            // searched.
            if (isCancelled())
                return Error {QStringLiteral("the search was cancelled")};
            const auto item = m_items.constFind(id);
            // Items whose text tests false are skipped. Any other text is searched whole, as
            // UTF-8, in one call.
            if (item != m_items.cend() && item->stringValue
                && SearchFormMatcher::contains(query, item->stringValue.utf8()))
                found.insert(id);
        }
        return found;
    }

private:
    QHash<QUuid, ClipboardItem> m_items;
};
} // namespace

SalvagedClipboardHistoryStore::SalvagedClipboardHistoryStore(
    QString filePath, const std::vector<ClipboardHistoryRecord> &records, qsizetype unreadable)
    : m_filePath(std::move(filePath))
    , m_entriesLeftOut(unreadable)
{
    for (const ClipboardHistoryRecord &record : records) {
        // Deleted records are dropped without counting as left out; only records that fail to
        // convert add to the count.
        if (record.deletedAt)
            continue;
        if (std::optional<ClipboardItem> item = record.toClipboardItem())
            m_items.append(std::move(*item));
        else
            ++m_entriesLeftOut;
    }
    // The stable sort keeps records with equal timestamps in the order they were read, and ">"
    // puts the newest first.
    std::stable_sort(
        m_items.begin(), m_items.end(),
        [](const ClipboardItem &a, const ClipboardItem &b) { return a.timestamp > b.timestamp; });
}

Expected<QList<ClipboardItem>> SalvagedClipboardHistoryStore::loadAll()
{
    // Reported again on every call, not just the first.
    HistoryStoreRules::reportLeftOut(m_entriesLeftOut);
    return m_items;
}

std::optional<StoreReadOnly> SalvagedClipboardHistoryStore::readOnly() const
{
    // Always damaged, naming the file, whatever the write calls below were asked.
    return StoreReadOnly {StoreReadOnly::Cause::damaged, m_filePath};
}

Error SalvagedClipboardHistoryStore::refused() const
{
    return Error {QStringLiteral("the history database %1 is damaged, and it cannot be repaired "
                                 "where it lies")
                      .arg(m_filePath)};
}

Expected<void> SalvagedClipboardHistoryStore::upsert(const ClipboardItem &)
{
    return refused();
}

Expected<void> SalvagedClipboardHistoryStore::updateAttributes(const ClipboardItem &)
{
    return refused();
}

Expected<void> SalvagedClipboardHistoryStore::markDeleted(const QList<QUuid> &)
{
    return refused();
}

Expected<void> SalvagedClipboardHistoryStore::purge(const QList<QUuid> &)
{
    return refused();
}

Expected<void> SalvagedClipboardHistoryStore::purgeDeletedItems()
{
    return refused();
}

Expected<void> SalvagedClipboardHistoryStore::performMaintenance()
{
    return refused();
}

Expected<std::unique_ptr<ClipboardHistoryReader>> SalvagedClipboardHistoryStore::openReader() const
{
    return std::unique_ptr<ClipboardHistoryReader>(
        std::make_unique<SalvagedHistoryReader>(m_items));
}
