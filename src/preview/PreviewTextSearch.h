#pragma once

#include "preview/TextMatchFinder.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The text search of the preview, off the main thread. Every request gets a generation number;
// a result reaches onResult on the main thread only while its generation is still the latest,
// so a slow earlier search never overwrites a later one. Typed queries wait for a short pause
// before they run, and a query that only grew narrows the previous matches when that is exact.
class PreviewTextSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxHighlightedMatches = 500;
    static constexpr std::chrono::milliseconds searchDebounceInterval {100};

    struct Result
    {
        TextMatchFinder::Matches matches;
        QString query;
        qint64 generation = 0;
    };
    // The previous result a new query may narrow, when it still describes the text.
    struct Previous
    {
        QString query;
        QList<TextRange> ranges;
        bool capped = false;
    };
    // The text searched: as it is, or in UTF-8, decoded by the search off the main thread.
    struct Text
    {
        Text(const QString &text)
            : string(text)
        { }
        static Text fromUtf8(const QByteArray &utf8)
        {
            Text text {QString()};
            text.utf8 = utf8;
            return text;
        }
        QString resolved() const { return utf8.isNull() ? string : QString::fromUtf8(utf8); }

        QString string;
        QByteArray utf8;
    };
    // Runs a search job somewhere off the main thread.
    using Executor = std::function<void(std::function<void()>)>;

    // Without an executor, searches run on a thread of this object's own.
    explicit PreviewTextSearch(Scheduler &scheduler, Executor executor = {},
                               QObject *parent = nullptr);
    ~PreviewTextSearch() override;

    // Makes every search requested so far stale and drops a waiting one.
    void invalidate();
    // Searches text for a non-empty query, now or after the debounce interval; invalidates
    // earlier requests first.
    void search(const Text &text, const QString &query, const Previous &previous, bool immediate);

    qint64 generation() const { return m_generation; }

    std::function<void(const Result &)> onResult;

private:
    void cancelPending();
    void start(const Text &text, const QString &query, const Previous &previous, qint64 generation);
    void deliver(const Result &result);

    Scheduler &m_scheduler;
    Executor m_executor;
    QThreadPool m_pool;
    qint64 m_generation = 0;
    // The latest generation, for a queued job to skip itself once stale.
    std::shared_ptr<std::atomic<qint64>> m_latest = std::make_shared<std::atomic<qint64>>(0);
    std::optional<quint64> m_pendingTask;
};
