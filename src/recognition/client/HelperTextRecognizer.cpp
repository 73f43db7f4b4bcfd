/*
 * Runs text recognition on one background thread that hands each image to a helper process and
 * reads its answers. Worker::add merges requests with the same non-empty key into one Job; run
 * takes the most urgent, oldest job, prepares its image, starts the helper when needed, sends the
 * page in parts and posts the result to the main queue for each request still pending. One mutex
 * guards the job list, the pending completions and the request map, and an eventfd together with a
 * condition variable wakes the thread whether it sleeps on the lock or is blocked reading the
 * helper. HelperTextRecognizer forwards each call to its shared Worker.
 */
#include "HelperTextRecognizer.h"

#include "ReplyReader.h"
#include "TextRecognitionProcess.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "recognition/RecognitionImage.h"
#include "recognition/RecognitionProtocol.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

namespace protocol = RecognitionProtocol;
using Clock = std::chrono::steady_clock;

// One recognition of one image, shared by every request that gave the same non-empty key; it stays
// in m_jobs until run finishes it or cancel drops it while it is not running.
struct Job
{
    QString key;
    QImage image;
    TextRecognizer::Priority priority;
    // The id of the request that created the job; among jobs of equal priority the smallest, the
    // oldest, runs first.
    quint64 sequence = 0;
    // The requests waiting for this job; once cancel empties it, the job is abandoned.
    std::vector<TextRecognizer::RequestId> requests;
    // Once set, the job is never shared with a new request, the running recognition stops through
    // shouldStop, and its result is not delivered.
    std::atomic<bool> abandoned {false};
    // True while the worker thread recognises the job; cancel leaves a running job in m_jobs for
    // run to remove.
    bool running = false;
};

// Whether the line's answer is word, possibly followed by more.
bool startsWith(std::string_view line, const char *word)
{
    // For "ready eng" the first word is "ready"; a line without a space is taken whole, since find
    // gives npos.
    const std::string_view first = line.substr(0, line.find(' '));
    return first == word;
}

} // namespace

// Owned through a shared_ptr so that the tasks deliver queues hold only a weak reference and do
// nothing once the recognizer is gone.
class HelperTextRecognizer::Worker : public std::enable_shared_from_this<Worker>
{
public:
    explicit Worker(Options options)
        : m_options(std::move(options))
        , m_process(m_options.program.isEmpty() ? TextRecognitionProcess::defaultProgram()
                                                : m_options.program,
                    m_options.languages)
        , m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    { }

    // The descriptor is closed only here; the thread that reads it has been joined by stop, which
    // the recognizer's destructor calls.
    ~Worker() { ::close(m_wakeDescriptor); }

    void start()
    {
        // The thread captures a raw this, which is why stop joins it before the Worker can be
        // destroyed.
        m_thread = std::thread([this] { run(); });
        // On Linux a thread name holds at most 15 characters, which this one fills.
        pthread_setname_np(m_thread.native_handle(), "text recognizer");
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            // Pending completions are cleared so none is called after stop, and every job is
            // marked abandoned so the running one stops at its next check.
            m_stopping = true;
            for (const std::shared_ptr<Job> &job : m_jobs)
                job->abandoned = true;
            m_pending.clear();
        }
        // Woken after the lock is released, so that a thread blocked on the helper sees
        // m_stopping.
        wake();
        // A thread already joined is not joinable, so a second stop (on quit, then on destruction)
        // only sets flags again.
        if (m_thread.joinable())
            m_thread.join();
    }

    bool isSupported() const { return !m_unsupported; }
    bool isEngineLoaded() const { return m_engineLoaded; }
    Phase phase() const { return m_phase; }

    RequestId add(const QString &key, const QImage &image, Priority priority, Completion completion)
    {
        RequestId id = 0;
        {
            const std::lock_guard lock(m_mutex);
            // An id is handed out even while stopping, but its completion is dropped and never
            // called.
            id = ++m_lastRequest;
            if (m_stopping)
                return id;
            m_pending.emplace(id, std::move(completion));
            auto shared = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &job) {
                // An abandoned job with the same key may still be running, so a new request starts
                // a new job instead of joining it.
                return !key.isEmpty() && job->key == key && !job->abandoned;
            });
            std::shared_ptr<Job> job;
            if (shared != m_jobs.end()) {
                job = *shared;
                // A shared job's priority is raised to its most urgent request's, never lowered.
                job->priority = std::max(job->priority, priority);
            } else {
                job = std::make_shared<Job>();
                job->key = key;
                job->image = image;
                job->priority = priority;
                // The job takes its first request's id, so jobs of equal priority run in the order
                // they came.
                job->sequence = id;
                m_jobs.push_back(job);
            }
            job->requests.push_back(id);
            m_requestJobs.emplace(id, job);
        }
        wake();
        return id;
    }

    void cancel(RequestId id)
    {
        {
            const std::lock_guard lock(m_mutex);
            // The completion goes first, so a result deliver has already queued finds no entry for
            // this id and skips it.
            m_pending.erase(id);
            const auto found = m_requestJobs.find(id);
            if (found == m_requestJobs.end())
                return;
            const std::shared_ptr<Job> job = found->second;
            m_requestJobs.erase(found);
            std::erase(job->requests, id);
            // Other requests still wait for this job, so it goes on.
            if (!job->requests.empty())
                return;
            job->abandoned = true;
            // A job that is not running is removed at once; a running one is left for run, which
            // the wake below lets stop early.
            if (!job->running) {
                std::erase(m_jobs, job);
                if (m_jobs.empty())
                    m_idle.notify_all();
                return;
            }
        }
        wake();
    }

    bool waitUntilIdle(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        // Returns whether m_jobs emptied within the timeout; run and cancel notify m_idle when
        // they empty it.
        return m_idle.wait_for(lock, timeout, [this] { return m_jobs.empty(); });
    }

private:
    // Tells the worker that its jobs changed, also while it waits for the helper.
    void wake()
    {
        // Both signals are needed: the eventfd ends a wait on the helper's output, the condition
        // variable a wait on the lock.
        const eventfd_t one = 1;
        ::eventfd_write(m_wakeDescriptor, one);
        m_wakeCondition.notify_all();
    }

    void clearWake()
    {
        // The descriptor is non-blocking, so this resets the counter and returns at once even when
        // nothing was written.
        eventfd_t count = 0;
        ::eventfd_read(m_wakeDescriptor, &count);
    }

    // Whether the running job is to stop before its end: nobody waits for it, the recognizer
    // stops, or it is a pre-analysis and a request of the user waits.
    bool shouldStop(const Job &job) const
    {
        const std::lock_guard lock(m_mutex);
        if (job.abandoned || m_stopping)
            return true;
        // Only a Utility job yields, and only to a UserInitiated job that is waiting, not running.
        return job.priority == Priority::Utility
            && std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto &other) {
                   return !other->running && other->priority == Priority::UserInitiated;
               });
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        // Start of the helper's idle time, reset after each finished job.
        Clock::time_point idleSince = Clock::now();
        for (;;) {
            const auto ready = [this] { return m_stopping || !m_jobs.empty(); };
            // With no job but a running helper, the thread waits on the helper outside the lock; a
            // wake means new work or stop, and anything else means the idle time ran out or the
            // helper ended, so it is released. With idleRelease at 60 s, a helper whose last job
            // ended at t is killed at t + 60 s unless a request comes.
            if (!ready() && m_process.isRunning()) {
                // The idle helper is watched: it is ended after its idle time, and one that
                // ends by itself meanwhile is reaped at once.
                lock.unlock();
                const auto waited
                    = m_process.waitWhileIdle(m_wakeDescriptor, idleSince + m_options.idleRelease);
                if (waited == TextRecognitionProcess::Read::woken)
                    clearWake();
                else
                    releaseEngine();
                lock.lock();
                continue;
            }
            // Without a helper to watch, the thread sleeps on the condition until there is work or
            // a stop.
            m_wakeCondition.wait(lock, ready);
            if (m_stopping)
                break;
            // The comparator puts higher priority first and, among equals, the smaller sequence.
            const auto next
                = std::min_element(m_jobs.begin(), m_jobs.end(), [](const auto &a, const auto &b) {
                      if (a->priority != b->priority)
                          return a->priority > b->priority;
                      return a->sequence < b->sequence;
                  });
            const std::shared_ptr<Job> job = *next;
            job->running = true;
            lock.unlock();
            // Wakes from before this point, such as the add of this very job, are consumed so they
            // do not stop its reads at once.
            clearWake();
            std::optional<Result> result = recognize(*job);
            // m_phase is atomic and is written without the lock.
            m_phase = Phase::idle;
            lock.lock();
            job->running = false;
            if (!result && !job->abandoned && !m_stopping)
                continue; // put aside for a request of the user; runs again later
            std::erase(m_jobs, job);
            std::vector<RequestId> requests;
            // The request map forgets the job's ids; their completions stay in m_pending until
            // deliver takes them.
            for (RequestId id : job->requests) {
                m_requestJobs.erase(id);
                requests.push_back(id);
            }
            // Failures are delivered like results; an abandoned job's answer is dropped.
            if (result && !job->abandoned)
                deliver(std::move(requests), std::move(*result));
            if (m_jobs.empty())
                m_idle.notify_all();
            idleSince = Clock::now();
        }
        // Jobs left at stop are dropped unanswered, the helper is killed, and waiters on m_idle
        // are released since m_jobs is now empty.
        m_jobs.clear();
        m_requestJobs.clear();
        lock.unlock();
        releaseEngine();
        m_idle.notify_all();
    }

    // Each completion is taken out under the lock and called outside it, so it may call add or
    // cancel; ids cancelled in the meantime are skipped.
    void deliver(std::vector<RequestId> requests, Result result)
    {
        MainQueue::async(
            [weak = weak_from_this(), requests = std::move(requests), result = std::move(result)] {
                const std::shared_ptr<Worker> self = weak.lock();
                if (!self)
                    return;
                for (RequestId id : requests) {
                    Completion completion;
                    {
                        const std::lock_guard lock(self->m_mutex);
                        const auto found = self->m_pending.find(id);
                        if (found == self->m_pending.end())
                            continue;
                        completion = std::move(found->second);
                        self->m_pending.erase(found);
                    }
                    completion(result);
                }
            });
    }

    // The next job starts a new helper and waits for its ready line again.
    void releaseEngine()
    {
        m_process.kill();
        m_engineReady = false;
        m_engineLoaded = false;
    }

    Result failure(const QString &error)
    {
        // A failure leaves a helper that still runs loaded; only one that has ended is released.
        if (!m_process.isRunning())
            releaseEngine();
        return {Outcome::Failed, {}, error};
    }

    // The result of the job, or none when it stopped before its end.
    std::optional<Result> recognize(Job &job)
    {
        // Once the language data is known to be missing, every later job answers Unsupported
        // without starting the helper.
        if (m_unsupported)
            return Result {Outcome::Unsupported, {}, QStringLiteral("no language data")};
        // The deadline covers preparation, the helper's start and the reading of its answer.
        const Clock::time_point deadline = Clock::now() + m_options.deadline;
        m_phase = Phase::preparing;
        const RecognitionImage image
            = RecognitionImage::prepare(job.image, m_options.maxPixels, [this, &job, deadline] {
                  return shouldStop(job) || Clock::now() >= deadline;
              });
        // Stopping is checked before the deadline, so a job both abandoned and late counts as
        // stopped.
        if (shouldStop(job))
            return std::nullopt;
        if (Clock::now() >= deadline)
            return failure(tookTooLong());
        // A null prepared image is answered as recognised with no text.
        if (image.isNull())
            return Result {Outcome::Recognized, {}, {}};
        const QList<RecognitionImage::Part> parts
            = image.parts(m_options.maxPagePixels, m_options.maxPageLines);
        // No parts means a single line exceeds maxPagePixels; the job fails before the helper
        // starts.
        if (parts.isEmpty()) {
            const QString tooLarge = QStringLiteral("a line of text is larger than the text "
                                                    "recognizer takes (%1 pixels)")
                                         .arg(m_options.maxPagePixels);
            logLine(QStringLiteral("Text recognition failed: %1").arg(tooLarge));
            return Result {Outcome::Failed, {}, tooLarge};
        }
        // An answer means the job cannot go on; none with the engine still not ready means the job
        // was stopped while the helper loaded.
        if (std::optional<Result> unready = startEngine(job, deadline))
            return unready;
        if (!m_engineReady)
            return std::nullopt;
        return awaitText(job, image, parts, deadline);
    }

    // Sends a part of the image's page to the helper to read, and tells reader where it lies.
    bool send(const RecognitionImage &image, const RecognitionImage::Part &part,
              ReplyReader &reader)
    {
        m_phase = Phase::sending;
        const QRect &rect = part.rect;
        protocol::ImageHeader header;
        header.width = std::uint32_t(rect.width());
        header.height = std::uint32_t(rect.height());
        header.lineCount = std::uint32_t(part.count);
        std::vector<protocol::LineRequest> lines;
        for (qsizetype i = part.first; i < part.first + part.count; ++i) {
            const RecognitionImage::Placement &placement = image.placements().at(i);
            // Line rectangles are sent relative to the part's top-left corner.
            const QRect line = placement.page.translated(-rect.topLeft());
            // The scale goes as thousandths, rounded (1.5 gives 1500); the terminal flag as 1 or
            // 0; a negative text height as 0.
            lines.push_back(
                {std::uint32_t(line.left()), std::uint32_t(line.top()), std::uint32_t(line.width()),
                 std::uint32_t(line.height()), std::uint32_t(std::lround(placement.scale * 1000)),
                 placement.terminal ? 1U : 0U, std::uint32_t(std::max(0, placement.textHeight))});
        }
        const QImage &pixels = image.pixels();
        // Written in order: the request byte, the header, each row of the part as one byte per
        // pixel, then the line records; the first failed write skips the rest.
        bool sent = m_process.write(&protocol::imageRequest, 1)
            && m_process.write(&header, sizeof header);
        for (int y = rect.top(); sent && y <= rect.bottom(); ++y)
            sent
                = m_process.write(pixels.constScanLine(y) + rect.left(), std::size_t(rect.width()));
        sent = sent && m_process.write(lines.data(), lines.size() * sizeof(protocol::LineRequest));
        reader.startPart(rect.topLeft());
        // The phase stays layout until the helper reports its recognition phase.
        m_phase = Phase::layout;
        return sent;
    }

    // Starts the helper unless it runs; an answer when the job cannot go on.
    std::optional<Result> startEngine(const Job &job, Clock::time_point deadline)
    {
        if (!m_engineReady)
            m_phase = Phase::starting;
        // A helper that has ended, or never ran, is started; a start that fails is logged and
        // fails the job.
        if (!m_process.isRunning()) {
            m_engineReady = false;
            if (!m_process.start()) {
                logLine(QStringLiteral("Text recognition is not available: %1")
                            .arg(m_process.errorString()));
                return failure(m_process.errorString());
            }
            // The engine counts as loaded as soon as the process runs, before its ready line.
            m_engineLoaded = true;
        }
        // The language data loads meanwhile; a job that stops leaves it loading for the next.
        std::string reply;
        while (!m_engineReady) {
            switch (m_process.readLine(&reply, m_wakeDescriptor, deadline)) {
            case TextRecognitionProcess::Read::woken:
                clearWake();
                if (shouldStop(job))
                    return std::nullopt;
                break;
            case TextRecognitionProcess::Read::timedOut:
                return failure(tookTooLong());
            case TextRecognitionProcess::Read::ended:
                return failure(m_process.errorString());
            case TextRecognitionProcess::Read::line:
                // Notices are logged and the wait goes on.
                if (logNotice(reply))
                    break;
                if (startsWith(reply, protocol::unsupported)) {
                    m_unsupported = true;
                    releaseEngine();
                    logLine(QStringLiteral("Text recognition is not available: no language data "
                                           "for %1")
                                .arg(m_options.languages.join(QStringLiteral(", "))));
                    return Result {Outcome::Unsupported, {}, QStringLiteral("no language data")};
                }
                if (startsWith(reply, protocol::ready)) {
                    m_engineReady = true;
                    // The rest of the ready line names the languages loaded; for "ready eng"
                    // against a first option of "Latin+chi_sim", a fallback is logged.
                    const QString languages = QString::fromUtf8(reply).section(u' ', 1);
                    if (languages != m_options.languages.constFirst())
                        logLine(QStringLiteral("Text recognition falls back to the languages %1")
                                    .arg(languages));
                }
                break;
            }
        }
        return std::nullopt;
    }

    // Logs a notice of the helper about a part of its engines that cannot be used, once for the
    // recognizer's life (a helper started again says it again); whether line is one.
    bool logNotice(std::string_view line)
    {
        // The text follows the word and one space; a bare notice gives empty text, since min keeps
        // the offset within the line.
        if (!startsWith(line, protocol::notice))
            return false;
        const std::string text(
            line.substr(std::min(line.size(), std::strlen(protocol::notice) + 1)));
        if (m_notices.insert(text).second)
            logLine(QStringLiteral("Text recognition: %1").arg(QString::fromStdString(text)));
        return true;
    }

    QString tookTooLong() const
    {
        // A deadline of 30000 ms reads "took longer than 30 s".
        return QStringLiteral("took longer than %1 s")
            .arg(double(m_options.deadline.count()) / 1000);
    }

    // Sends the parts of the image's page one after the other and reads the helper's answers.
    // A job that is to stop asks the helper to stop, and kills it when it does not within the
    // grace time; so does one past its deadline, which fails.
    std::optional<Result> awaitText(const Job &job, const RecognitionImage &image,
                                    const QList<RecognitionImage::Part> &parts,
                                    Clock::time_point deadline)
    {
        // One reader gathers the text of all parts, each placed by the offset send gives it.
        ReplyReader reader(image);
        qsizetype part = 0;
        if (!send(image, parts.at(part), reader))
            return failure(m_process.errorString());
        bool stopAsked = false;
        bool late = false;
        // The wait ends at the deadline until a stop is asked, then at the end of the grace time.
        Clock::time_point waitUntil = deadline;
        const auto askToStop = [&] {
            stopAsked = true;
            waitUntil = Clock::now() + m_options.stopGrace;
            return m_process.write(&protocol::cancelRequest, 1);
        };
        std::string reply;
        for (;;) {
            switch (m_process.readLine(&reply, m_wakeDescriptor, waitUntil)) {
            case TextRecognitionProcess::Read::woken:
                clearWake();
                // A stop is asked at most once; if the request cannot be written the job returns
                // as stopped.
                if (!stopAsked && shouldStop(job) && !askToStop())
                    return std::nullopt;
                break;
            case TextRecognitionProcess::Read::timedOut:
                // A second timeout means the helper ignored the stop for the grace time, so it is
                // killed; the job fails if the deadline caused the stop.
                if (stopAsked) {
                    releaseEngine();
                    return late ? std::optional(failure(tookTooLong())) : std::nullopt;
                }
                // The first timeout is the deadline: the helper is asked to stop and the job will
                // fail.
                late = true;
                if (!askToStop())
                    return failure(tookTooLong());
                break;
            case TextRecognitionProcess::Read::ended:
                // A helper that ends after a stop asked for cancellation counts as stopped,
                // otherwise as a failure.
                if (stopAsked && !late)
                    return std::nullopt;
                return failure(late ? tookTooLong() : m_process.errorString());
            case TextRecognitionProcess::Read::line: {
                const std::string_view line = reply;
                // Each done line ends one part; with three parts, the third done gives the result.
                if (line == protocol::done && ++part == parts.size())
                    return Result {Outcome::Recognized, reader.take(), {}};
                if (line == protocol::done) {
                    // Once a stop is asked, no further part is sent.
                    if (stopAsked)
                        return late ? std::optional(failure(tookTooLong())) : std::nullopt;
                    if (!send(image, parts.at(part), reader))
                        return failure(m_process.errorString());
                    break;
                }
                if (line == protocol::cancelled)
                    return late ? std::optional(failure(tookTooLong())) : std::nullopt;
                if (startsWith(line, protocol::failed))
                    return failure(QString::fromUtf8(reply).section(u' ', 1));
                if (logNotice(line))
                    break;
                // Phase lines update m_phase; every other line is reply text for the reader.
                if (startsWith(line, protocol::phase))
                    m_phase = line.ends_with(protocol::recognitionPhase) ? Phase::recognition
                                                                         : Phase::layout;
                else
                    reader.read(line);
                break;
            }
            }
        }
    }

    const Options m_options;
    // Guards m_jobs, m_pending, m_requestJobs, m_lastRequest and m_stopping.
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeCondition;
    mutable std::condition_variable m_idle;
    std::deque<std::shared_ptr<Job>> m_jobs;
    // Completions by request id; an entry leaves when cancelled, delivered or dropped by stop.
    std::map<RequestId, Completion> m_pending;
    // The job of each request that has not ended, for cancel.
    std::map<RequestId, std::shared_ptr<Job>> m_requestJobs;
    RequestId m_lastRequest = 0;
    bool m_stopping = false;
    // Atomics, read by other threads without the lock.
    std::atomic<bool> m_unsupported {false};
    std::atomic<bool> m_engineLoaded {false};
    std::atomic<Phase> m_phase {Phase::idle};
    // The worker thread's alone:
    TextRecognitionProcess m_process;
    // Whether the running helper has said it is ready; cleared whenever it is killed.
    bool m_engineReady = false;
    // Notices already logged, kept across restarts of the helper.
    std::set<std::string> m_notices;
    const int m_wakeDescriptor;
    std::thread m_thread;
};

HelperTextRecognizer::HelperTextRecognizer()
    : HelperTextRecognizer(Options {})
{ }

HelperTextRecognizer::HelperTextRecognizer(Options options)
    : m_worker(std::make_shared<Worker>(std::move(options)))
{
    // The thread starts only once the Worker is owned by a shared_ptr, which weak_from_this in
    // deliver needs.
    m_worker->start();
}

HelperTextRecognizer::~HelperTextRecognizer()
{
    m_worker->stop();
}

bool HelperTextRecognizer::isSupported() const
{
    return m_worker->isSupported();
}

TextRecognizer::RequestId HelperTextRecognizer::recognize(const QString &key, const QImage &image,
                                                          Priority priority, Completion completion)
{
    return m_worker->add(key, image, priority, std::move(completion));
}

void HelperTextRecognizer::cancel(RequestId id)
{
    m_worker->cancel(id);
}

bool HelperTextRecognizer::isEngineLoaded() const
{
    return m_worker->isEngineLoaded();
}

HelperTextRecognizer::Phase HelperTextRecognizer::phase() const
{
    return m_worker->phase();
}

bool HelperTextRecognizer::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    return m_worker->waitUntilIdle(timeout);
}

void HelperTextRecognizer::stop()
{
    m_worker->stop();
}

TextRecognizer &TextRecognizer::shared()
{
    // Built on the first call, which starts the worker thread.
    static HelperTextRecognizer recognizer;
    // The worker draws a terminal's characters with Qt's fonts, which keep their caches per
    // thread in objects that the process's exit destroys before this one: the worker ends when
    // the application quits, before any of them goes.
    static const bool stopsOnQuit = [] {
        QCoreApplication *application = QCoreApplication::instance();
        if (application)
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { recognizer.stop(); });
        // Without an application at the first call, no quit hook is ever installed, since this
        // initialiser runs only once.
        return application != nullptr;
    }();
    Q_UNUSED(stopsOnQuit);
    return recognizer;
}
