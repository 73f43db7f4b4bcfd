#include "FakeHistoryStore.h"

#include <thread>

FakeHistoryStore::FakeHistoryStore(std::vector<ClipboardItem> stored)
    : m_stored(std::move(stored))
{ }

void FakeHistoryStore::failOperation(const QString &operation, const QString &description)
{
    const std::lock_guard lock(m_mutex);
    m_failures.insert(operation, description);
}

void FakeHistoryStore::delayOperation(const QString &operation, std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    m_delays.insert(operation, delay);
}

std::vector<FakeHistoryStore::Call> FakeHistoryStore::calls() const
{
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList FakeHistoryStore::callLog() const
{
    QStringList log;
    for (const Call &call : calls()) {
        if (call.operation != u"loadAll")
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
    if (const auto delay = m_delays.value(operation); delay.count() > 0) {
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
    }
    m_calls.push_back(std::move(call));
    if (m_failures.contains(operation))
        return Error {m_failures.value(operation)};
    return {};
}

Expected<std::vector<ClipboardItem>> FakeHistoryStore::loadAll()
{
    if (const Expected<void> done = record({QStringLiteral("loadAll"), {}, {}}); !done)
        return done.error();
    const std::lock_guard lock(m_mutex);
    return m_stored;
}

Expected<void> FakeHistoryStore::upsert(const ClipboardItem &item)
{
    return record({QStringLiteral("upsert"), {}, item});
}

Expected<void> FakeHistoryStore::markDeleted(const QList<QUuid> &ids)
{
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

void FakeHistoryStore::close()
{
    (void)record({QStringLiteral("close"), {}, {}});
}
