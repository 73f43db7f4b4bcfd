#pragma once

#include "platform/core/Expected.h"
#include "platform/core/SerialQueue.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

// Looks through the long texts that the list does not hold whole, on a thread of its own, so
// that a keystroke never waits for it: those the history store holds, and those memory still
// holds whole because the store may not have them yet (a copy just made). One search at a time:
// a new one, or cancel(), stops the one before at its next piece of text, and only the latest
// search answers.
class StoredTextSearch
{
public:
    // Searches on the calling thread (the worker): the ids among ids whose text holds the query,
    // giving up once isCancelled answers true.
    using Search = std::function<Expected<QSet<QUuid>>(
        const QString &query, const QList<QUuid> &ids, const std::function<bool()> &isCancelled)>;

    // A text memory holds whole, as UTF-8.
    struct HeldText
    {
        QUuid id;
        QByteArray utf8;
    };

    explicit StoredTextSearch(Search search);
    // Stops a search under way and waits for the worker.
    ~StoredTextSearch();
    StoredTextSearch(const StoredTextSearch &) = delete;
    StoredTextSearch &operator=(const StoredTextSearch &) = delete;

    // Searches the stored texts of ids and the held texts for query (in search form); done gets
    // the ids found, on the main thread, unless a later search or cancel() came first. A store
    // search that fails finds nothing in the store and leaves a line in the log.
    void search(const QString &query, const QList<QUuid> &ids, QList<HeldText> held,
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
