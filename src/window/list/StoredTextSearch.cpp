#include "StoredTextSearch.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

StoredTextSearch::StoredTextSearch(Search search)
    : m_search(std::move(search))
{ }

StoredTextSearch::~StoredTextSearch()
{
    cancel();
}

void StoredTextSearch::cancel()
{
    ++m_shared->generation;
}

void StoredTextSearch::search(const QString &query, const QList<QUuid> &ids,
                              std::function<void(QSet<QUuid>)> done)
{
    const quint64 generation = ++m_shared->generation;
    m_worker.async(
        [search = m_search, shared = m_shared, generation, query, ids, done = std::move(done)] {
            const auto isCancelled
                = [&shared, generation] { return shared->generation.load() != generation; };
            if (isCancelled())
                return;
            Expected<QSet<QUuid>> found = search(query, ids, isCancelled);
            if (isCancelled())
                return;
            if (!found)
                logLine(QStringLiteral("Failed to search the stored texts: ")
                        + found.error().description);
            MainQueue::async(
                [shared, generation, done, found = found ? std::move(*found) : QSet<QUuid>()] {
                    if (shared->generation.load() == generation)
                        done(found);
                });
        });
}
