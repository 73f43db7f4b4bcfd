#pragma once

#include "platform/core/Expected.h"
#include "platform/core/SerialQueue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

// Looks through the texts the history store holds beyond what memory keeps, on a thread of its
// own, so that a keystroke never waits for it. One search at a time: a new one, or cancel(),
// stops the one before at its next piece of text, and only the latest search answers.
class StoredTextSearch
{
public:
    // Searches on the calling thread (the worker): the ids among ids whose text holds the query,
    // giving up once isCancelled answers true.
    using Search = std::function<Expected<QSet<QUuid>>(
        const QString &query, const QList<QUuid> &ids, const std::function<bool()> &isCancelled)>;

    explicit StoredTextSearch(Search search);
    // Stops a search under way and waits for the worker.
    ~StoredTextSearch();
    StoredTextSearch(const StoredTextSearch &) = delete;
    StoredTextSearch &operator=(const StoredTextSearch &) = delete;

    // Searches the texts of ids for query (in search form); done gets the ids found, on the main
    // thread, unless a later search or cancel() came first. A search that fails finds nothing
    // and leaves a line in the log.
    void search(const QString &query, const QList<QUuid> &ids,
                std::function<void(QSet<QUuid>)> done);
    void cancel();

private:
    struct Shared
    {
        std::atomic<quint64> generation {0};
    };

    Search m_search;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    SerialQueue m_worker {QStringLiteral("larkspool.storedTextSearch")};
};
