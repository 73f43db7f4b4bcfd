/*
 * Runs each search as a job on a serial worker, tagged with a generation number from a counter
 * that the object and its jobs share through a shared pointer. A new search or cancel raises the
 * counter. The job compares it between pieces of held text and around the store search, and stops
 * without an answer once it differs. Results are posted to the main queue and handed to done only
 * if their generation is still the latest there.
 */
#include "StoredTextSearch.h"

#include "model/SearchFormMatcher.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <optional>

namespace {
// How much of a held text is searched between two looks at whether the search was cancelled.
constexpr qsizetype heldPieceBytes = 64 * 1024;

// Whether the held text contains query, or none once the search was cancelled.
std::optional<bool> heldTextContains(const QByteArray &utf8, const QString &query,
                                     const std::function<bool()> &isCancelled)
{
    SearchFormMatcher matcher(query);
    // Stops as soon as the matcher has found the query. A 200 KiB text is fed as pieces of 64, 64,
    // 64 and 8 KiB.
    for (qsizetype offset = 0; offset < utf8.size() && !matcher.found(); offset += heldPieceBytes) {
        if (isCancelled())
            return std::nullopt;
        matcher.feed(
            QByteArrayView(utf8).sliced(offset, std::min(heldPieceBytes, utf8.size() - offset)));
    }
    return matcher.finish();
}
} // namespace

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

void StoredTextSearch::search(const QString &query, const QList<QUuid> &ids, QList<HeldText> held,
                              std::function<void(QSet<QUuid>)> done)
{
    const quint64 generation = ++m_shared->generation;
    // The job captures copies of what it needs and the shared counter, so it never reaches back
    // into this object.
    m_worker.async([search = m_search, shared = m_shared, generation, query, ids,
                    held = std::move(held), done = std::move(done)] {
        const auto isCancelled
            = [&shared, generation] { return shared->generation.load() != generation; };
        QSet<QUuid> found;
        for (const HeldText &text : held) {
            const std::optional<bool> contains = heldTextContains(text.utf8, query, isCancelled);
            // Cancelled inside a held text: the whole search ends with no answer at all.
            if (!contains)
                return;
            if (*contains)
                found.insert(text.id);
        }
        if (!ids.isEmpty()) {
            // Checked again around the store search, so its result is thrown away if a newer
            // search began while it ran.
            if (isCancelled())
                return;
            Expected<QSet<QUuid>> stored = search(query, ids, isCancelled);
            if (isCancelled())
                return;
            if (stored)
                found.unite(*stored);
            else
                logLine(QStringLiteral("Failed to search the stored texts: ")
                        + stored.error().description);
        }
        MainQueue::async([shared, generation, done, found = std::move(found)] {
            // Checked again on the main thread, because a newer search may begin between the post
            // and its delivery.
            if (shared->generation.load() == generation)
                done(found);
        });
    });
}
