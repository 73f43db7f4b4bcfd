/*
 * Implements a fake history store that records its calls. Every operation goes through record(),
 * which logs the call under the mutex, sleeps for any delay set for that operation name with the
 * lock released, and then fails if a failure is set for that name. Content is kept per id in
 * m_content, filled by the constructor and by each successful upsert. Readers from openReader
 * forward content and textsContaining to this same store, so reader lookups appear in calls() too.
 * loadAll serves only the constructor's entries, shortened, never later upserts.
 */
#include "FakeHistoryStore.h"

#include "model/SearchFormMatcher.h"

#include <thread>

namespace {
StoredContent contentOf(const ClipboardItem &item)
{
    // The id is not copied here because it serves as the key in m_content.
    return {item.stringValue, item.htmlRepresentation, item.rtfRepresentation, item.contentHash};
}

// Holds a reference to the store, so a reader must not outlive the store that opened it.
class FakeHistoryReader final : public ClipboardHistoryReader
{
public:
    explicit FakeHistoryReader(FakeHistoryStore &store)
        : m_store(store)
    { }

    Expected<StoredContent> content(const QUuid &id) override { return m_store.content(id); }
    // The cancellation callback is ignored, so a search always runs to the end.
    Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids,
                                          const std::function<bool()> &) override
    {
        return m_store.textsContaining(query, ids);
    }

private:
    FakeHistoryStore &m_store;
};
} // namespace

FakeHistoryStore::FakeHistoryStore(std::vector<ClipboardItem> stored)
    : m_stored(std::move(stored))
{
    // A duplicate id in the constructor's entries keeps the content of the later entry, because
    // QHash::insert replaces.
    for (const ClipboardItem &item : m_stored)
        m_content.insert(item.id, contentOf(item));
}

void FakeHistoryStore::failOperation(const QString &operation, const QString &description)
{
    const std::lock_guard lock(m_mutex);
    // Replaces any earlier description for the same name; names match Call::operation exactly.
    m_failures.insert(operation, description);
}

void FakeHistoryStore::succeedOperation(const QString &operation)
{
    const std::lock_guard lock(m_mutex);
    m_failures.remove(operation);
}

void FakeHistoryStore::delayOperation(const QString &operation, std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    // A delay of zero or less causes no sleep, because record only sleeps when count() > 0.
    m_delays.insert(operation, delay);
}

std::vector<FakeHistoryStore::Call> FakeHistoryStore::calls() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so callers can walk it while other threads keep recording.
    return m_calls;
}

QStringList FakeHistoryStore::callLog() const
{
    QStringList log;
    for (const Call &call : calls()) {
        // Reader lookups and loading are left out. An upsert or updateAttributes logs its item's
        // id, and other calls log their ids list, so upserting an item with id X gives "upsert X".
        if (call.operation != u"loadAll" && call.operation != u"content"
            && call.operation != u"textsContaining")
            log.append(callText(call.operation, call.item ? QList {call.item->id} : call.ids));
    }
    return log;
}

QString callText(const QString &operation, const QList<QUuid> &ids)
{
    QString text = operation;
    for (const QUuid &id : ids)
        text += u' ' + id.toString(QUuid::WithoutBraces);
    return text;
}

Expected<void> FakeHistoryStore::record(Call call)
{
    std::unique_lock lock(m_mutex);
    const QString operation = call.operation;
    // An operation with no delay gets a zero duration from value(). Unlocking while sleeping lets
    // other threads record meanwhile, so a delayed call can land in m_calls after a faster call
    // that started later.
    if (const auto delay = m_delays.value(operation); delay.count() > 0) {
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
    }
    // Failing calls are recorded as well, so tests can see attempts that failed.
    m_calls.push_back(std::move(call));
    if (m_failures.contains(operation))
        return Error {m_failures.value(operation)};
    return {};
}

Expected<QList<ClipboardItem>> FakeHistoryStore::loadAll()
{
    // A failing loadAll returns before any entries are read.
    if (const Expected<void> done = record({QStringLiteral("loadAll"), {}, {}}); !done)
        return done.error();
    const std::lock_guard lock(m_mutex);
    QList<ClipboardItem> items;
    for (const ClipboardItem &item : m_stored)
        items.append(item.shortened());
    return items;
}

Expected<void> FakeHistoryStore::upsert(const ClipboardItem &item)
{
    // Partial content is rejected before record. Such an upsert is absent from calls() and ignores
    // any failures or delays that were set.
    if (!item.holdsWholeContent())
        return HistoryStoreRules::partialContentError(item.id);
    Expected<void> done = record({QStringLiteral("upsert"), {}, item});
    if (done) {
        const std::lock_guard lock(m_mutex);
        // Content is only stored after record succeeds, so a set failure leaves what readers see
        // unchanged.
        m_content.insert(item.id, contentOf(item));
    }
    return done;
}

Expected<void> FakeHistoryStore::updateAttributes(const ClipboardItem &item)
{
    // Only records the call; m_content keeps the earlier content.
    return record({QStringLiteral("updateAttributes"), {}, item});
}

Expected<std::unique_ptr<ClipboardHistoryReader>> FakeHistoryStore::openReader() const
{
    // openReader is const, but the reader calls the non-const content and textsContaining, which
    // record.
    return std::unique_ptr<ClipboardHistoryReader>(
        std::make_unique<FakeHistoryReader>(const_cast<FakeHistoryStore &>(*this)));
}

Expected<StoredContent> FakeHistoryStore::content(const QUuid &id)
{
    if (const Expected<void> done = record({QStringLiteral("content"), {id}, {}}); !done)
        return done.error();
    const std::lock_guard lock(m_mutex);
    const auto found = m_content.constFind(id);
    if (found == m_content.constEnd())
        return Error {QStringLiteral("no such entry")};
    return *found;
}

Expected<QSet<QUuid>> FakeHistoryStore::textsContaining(const QString &query,
                                                        const QList<QUuid> &ids)
{
    if (const Expected<void> done = record({QStringLiteral("textsContaining"), ids, {}}); !done)
        return done.error();
    const std::lock_guard lock(m_mutex);
    QSet<QUuid> found;
    for (const QUuid &id : ids) {
        const auto content = m_content.constFind(id);
        // Unknown ids and entries without a stringValue are skipped rather than reported as
        // errors. The match runs on the text's UTF-8 bytes.
        if (content != m_content.constEnd() && content->stringValue
            && SearchFormMatcher::contains(query, content->stringValue.utf8()))
            found.insert(id);
    }
    return found;
}

Expected<void> FakeHistoryStore::markDeleted(const QList<QUuid> &ids)
{
    // Only records the call; the content stays in m_content, so readers still find marked or
    // purged entries.
    return record({QStringLiteral("markDeleted"), ids, {}});
}

Expected<void> FakeHistoryStore::purge(const QList<QUuid> &ids)
{
    return record({QStringLiteral("purge"), ids, {}});
}

Expected<void> FakeHistoryStore::purgeDeletedItems()
{
    return record({QStringLiteral("purgeDeletedItems"), {}, {}});
}

Expected<void> FakeHistoryStore::performMaintenance()
{
    return record({QStringLiteral("performMaintenance"), {}, {}});
}

// The result is discarded, so a failure set for close only shows in calls().
void FakeHistoryStore::close()
{
    (void)record({QStringLiteral("close"), {}, {}});
}
