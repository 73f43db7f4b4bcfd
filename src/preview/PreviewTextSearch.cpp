/*
 * Runs the preview's text searches off the main thread, delaying typed queries through the
 * scheduler and stamping each request with a generation. invalidate raises m_generation and
 * publishes it in m_latest, which a queued job reads before working. deliver compares m_generation
 * again on the main thread, so only the latest request's result reaches onResult.
 */
#include "PreviewTextSearch.h"

#include "platform/core/Scheduler.h"

#include <QPointer>

PreviewTextSearch::PreviewTextSearch(Scheduler &scheduler, Executor executor, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_executor(std::move(executor))
{
    // With a single thread, jobs on the default executor run one at a time, in request order.
    m_pool.setMaxThreadCount(1);
    if (!m_executor)
        m_executor = [this](std::function<void()> job) { m_pool.start(std::move(job)); };
}

PreviewTextSearch::~PreviewTextSearch()
{
    cancelPending();
    // No generation is negative, so every job still queued skips itself before waitForDone
    // returns.
    m_latest->store(-1);
    m_pool.waitForDone();
}

void PreviewTextSearch::invalidate()
{
    cancelPending();
    m_latest->store(++m_generation);
}

void PreviewTextSearch::search(const Text &text, const QString &query, const Previous &previous,
                               bool immediate)
{
    invalidate();
    const qint64 generation = m_generation;
    if (immediate) {
        start(text, query, previous, generation);
        return;
    }
    m_pendingTask
        = m_scheduler.schedule(searchDebounceInterval, [this, text, query, previous, generation] {
              m_pendingTask.reset();
              start(text, query, previous, generation);
          });
}

void PreviewTextSearch::cancelPending()
{
    if (m_pendingTask)
        m_scheduler.cancel(*m_pendingTask);
    m_pendingTask.reset();
}

void PreviewTextSearch::start(const Text &source, const QString &query, const Previous &previous,
                              qint64 generation)
{
    // For example, after an uncapped search for "ab", typing "abc" re-checks only the earlier
    // ranges.
    const bool refining = !previous.capped && TextMatchFinder::canRefine(previous.query, query);
    QPointer<PreviewTextSearch> self(this);
    m_executor([self, latest = m_latest, source, query, ranges = previous.ranges, refining,
                generation] {
        // The stale check comes first, so a superseded job never decodes or scans the text.
        if (latest->load() != generation || !self)
            return;
        const QString text = source.resolved();
        Result result {refining
                           ? TextMatchFinder::refine(text, ranges, query)
                           : TextMatchFinder::findCappedMatches(text, query, maxHighlightedMatches),
                       query, generation};
        QMetaObject::invokeMethod(
            self.data(), [self, result = std::move(result)] { self->deliver(result); },
            Qt::QueuedConnection);
    });
}

void PreviewTextSearch::deliver(const Result &result)
{
    // A job that started before a newer request passes its own check, so its late result is
    // dropped here instead.
    if (result.generation != m_generation || !onResult)
        return;
    onResult(result);
}
