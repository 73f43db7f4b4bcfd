/*
 * Runs Tesseract recognition requests on one background thread and hands the results back on the
 * main queue. The public methods forward to a shared Worker, which keeps a queue of Jobs guarded
 * by one mutex. Requests with the same non-empty key attach to one Job; the thread takes the most
 * urgent, oldest job, recognizes it without holding the lock, then delivers the result to every
 * request still pending. The engine loads on the first job and is released after idleRelease
 * without work. Cancelling a job's last request marks it abandoned, which Tesseract's cancel
 * callback reads to stop early.
 */
#include "TesseractTextRecognizer.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <map>
#include <mutex>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>

namespace {

using tesseract::PageIteratorLevel;

// One recognition shared by every request made under its key. abandoned is atomic because the
// engine's cancel callback reads it while the lock is not held; running tells cancel to leave the
// job queued for run to remove.
struct Job
{
    QString key;
    QImage image;
    TextRecognizer::Priority priority;
    // The id of the request that created the job, so a lower value means an older job; it breaks
    // ties between equal priorities.
    quint64 sequence = 0;
    std::vector<TextRecognizer::RequestId> requests;
    std::atomic<bool> abandoned {false};
    bool running = false;
};

// GetUTF8Text returns a new[] array that the caller must free, which unique_ptr<char[]> does with
// delete[]; a null result gives an empty string.
QString utf8Text(const tesseract::ResultIterator &it, PageIteratorLevel level)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}

// Tesseract's right and bottom edges are exclusive, in prepared pixels. Dividing by scale maps
// them back to the original, and subtracting one makes QRect's inclusive corners: at scale 0.5,
// left 10 and right 30 become 20 to 59. A failed lookup gives a null rect.
QRect boundingBox(const tesseract::ResultIterator &it, PageIteratorLevel level, double scale)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom))
        return {};
    const auto unscale = [scale](int v) { return int(std::lround(v / scale)); };
    return QRect(QPoint(unscale(left), unscale(top)),
                 QPoint(unscale(right) - 1, unscale(bottom) - 1));
}

// line is reset in both branches, so a line whose words were all dropped leaves nothing behind for
// the next one.
void finishLine(RecognizedLine &line, RecognizedText &text)
{
    if (!line.words.isEmpty()) {
        line.text = joinRecognizedWords(line.words);
        for (const RecognizedWord &word : std::as_const(line.words))
            line.box = line.box.united(word.box);
        text.lines.append(std::move(line));
    }
    line = {};
}

// Walks the page symbol by symbol. A word's first symbol starts a new word with its text, box and
// confidence; its last symbol keeps the word only if it is confident enough and non-empty. A
// line's last symbol closes the line. The trailing finishLine does nothing when the loop has
// already closed the line.
RecognizedText readResults(tesseract::TessBaseAPI &engine, double scale, float minimumConfidence)
{
    RecognizedText text;
    const std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL))
        return text;
    RecognizedLine line;
    RecognizedWord word;
    float wordConfidence = 0;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            word = {};
            word.text = utf8Text(*it, tesseract::RIL_WORD);
            word.box = boundingBox(*it, tesseract::RIL_WORD, scale);
            wordConfidence = it->Confidence(tesseract::RIL_WORD);
        }
        RecognizedSymbol symbol {utf8Text(*it, tesseract::RIL_SYMBOL),
                                 boundingBox(*it, tesseract::RIL_SYMBOL, scale)};
        if (!symbol.text.isEmpty())
            word.symbols.append(std::move(symbol));
        // A dropped word takes its symbols with it; the next word's first symbol resets word.
        if (it->IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL)
            && wordConfidence >= minimumConfidence && !word.text.isEmpty())
            line.words.append(std::move(word));
        if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_SYMBOL))
            finishLine(line, text);
    } while (it->Next(tesseract::RIL_SYMBOL));
    finishLine(line, text);
    return text;
}

// Tesseract's cancel callback: cancel_this points at the running Job. The second argument is
// ignored.
bool isAbandoned(void *job, int)
{
    return static_cast<const Job *>(job)->abandoned.load();
}

} // namespace

class TesseractTextRecognizer::Worker : public std::enable_shared_from_this<Worker>
{
public:
    explicit Worker(Options options)
        : m_options(std::move(options))
    { }

    // The thread captures this, so stop must join it before the Worker is destroyed. The name
    // "text recognizer" fits the 16-byte limit on thread names.
    void start()
    {
        m_thread = std::thread([this] {
            // One core for the engine: its parallel sections run on this thread alone, so a
            // recognition never spreads over (and spins on) every core of a busy machine.
            omp_set_max_active_levels(0);
            run();
        });
        pthread_setname_np(m_thread.native_handle(), "text recognizer");
    }

    // Marking every job abandoned makes a running recognition stop at the engine's next cancel
    // check. run then leaves its loop, releases the engine and clears the queue; completions that
    // were never delivered do not run.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (const std::shared_ptr<Job> &job : m_jobs)
                job->abandoned = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    bool isSupported() const { return !m_unsupported; }
    bool isEngineLoaded() const { return m_engineLoaded; }

    // Each request gets a new id, and its completion waits in m_pending. A non-empty key joins a
    // queued or running job with the same key unless that job is abandoned, raising the job's
    // priority (UserInitiated orders above Utility); the joining request's image is then unused.
    // An empty key never shares a job.
    RequestId add(const QString &key, const QImage &image, Priority priority, Completion completion)
    {
        RequestId id = 0;
        {
            const std::lock_guard lock(m_mutex);
            id = ++m_lastRequest;
            m_pending.emplace(id, std::move(completion));
            auto shared = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto &job) {
                return !key.isEmpty() && job->key == key && !job->abandoned;
            });
            std::shared_ptr<Job> job;
            if (shared != m_jobs.end()) {
                job = *shared;
                job->priority = std::max(job->priority, priority);
            } else {
                job = std::make_shared<Job>();
                job->key = key;
                job->image = image;
                job->priority = priority;
                job->sequence = id;
                m_jobs.push_back(job);
            }
            job->requests.push_back(id);
            m_requestJobs.emplace(id, job);
        }
        m_wake.notify_all();
        return id;
    }

    // Erasing the request from m_pending alone stops its completion, even when the result is
    // already posted. While other requests share the job it goes on. After the last one leaves, a
    // queued job is dropped at once; a running one stays for run to erase once the engine stops.
    void cancel(RequestId id)
    {
        const std::lock_guard lock(m_mutex);
        m_pending.erase(id);
        const auto found = m_requestJobs.find(id);
        if (found == m_requestJobs.end())
            return;
        const std::shared_ptr<Job> job = found->second;
        m_requestJobs.erase(found);
        std::erase(job->requests, id);
        if (!job->requests.empty())
            return;
        job->abandoned = true;
        if (!job->running)
            std::erase(m_jobs, job);
    }

    // m_jobs keeps the running job until run erases it, so true means nothing is queued or
    // running. False means the timeout passed.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, timeout, [this] { return m_jobs.empty(); });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const auto ready = [this] { return m_stopping || !m_jobs.empty(); };
            if (m_engine) {
                // With an engine loaded, the wait lasts at most idleRelease. A timeout with no
                // work releases the engine outside the lock and loops back, this time to wait
                // without limit.
                if (!m_wake.wait_for(lock, m_options.idleRelease, ready)) {
                    lock.unlock();
                    releaseEngine();
                    lock.lock();
                    continue;
                }
            } else {
                m_wake.wait(lock, ready);
            }
            if (m_stopping)
                break;
            // min_element with this ordering picks the higher priority, then the lower sequence: a
            // UserInitiated job of sequence 5 runs before a Utility job of sequence 3.
            const auto next
                = std::min_element(m_jobs.begin(), m_jobs.end(), [](const auto &a, const auto &b) {
                      if (a->priority != b->priority)
                          return a->priority > b->priority;
                      return a->sequence < b->sequence;
                  });
            const std::shared_ptr<Job> job = *next;
            job->running = true;
            lock.unlock();
            // Without the lock held, add and cancel go on during recognition, and cancel may set
            // abandoned meanwhile.
            Result result = recognize(*job);
            lock.lock();
            std::erase(m_jobs, job);
            std::vector<RequestId> requests;
            // Requests cancelled during the run have already left job->requests, so only those
            // still waiting are delivered to.
            for (RequestId id : job->requests) {
                m_requestJobs.erase(id);
                requests.push_back(id);
            }
            if (!job->abandoned)
                deliver(std::move(requests), std::move(result));
            if (m_jobs.empty())
                m_idle.notify_all();
        }
        // The engine belongs to this thread, so it is released here before the thread ends.
        releaseEngine();
        m_jobs.clear();
        m_idle.notify_all();
    }

    // The weak pointer makes a callback that runs after the Worker is gone do nothing. Each
    // completion is taken out under the lock but called without it, so a completion may call
    // recognize or cancel. Ids cancelled in the meantime are skipped.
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

    bool loadEngine()
    {
        if (m_engine)
            return true;
        // Each language set is tried in order, and the first Init that returns 0 wins. If none
        // does, m_unsupported becomes true and isSupported answers false from then on.
        for (const QString &languages : std::as_const(m_options.languages)) {
            auto engine = std::make_unique<tesseract::TessBaseAPI>();
            // Sends the engine's debug messages to /dev/null.
            engine->SetVariable("debug_file", "/dev/null");
            if (engine->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY)
                == 0) {
                engine->SetPageSegMode(tesseract::PSM_AUTO);
                m_engine = std::move(engine);
                m_engineLoaded = true;
                if (languages != m_options.languages.constFirst())
                    logLine(QStringLiteral("Text recognition falls back to the languages %1")
                                .arg(languages));
                return true;
            }
        }
        m_unsupported = true;
        logLine(QStringLiteral("Text recognition is not available: no language data for %1")
                    .arg(m_options.languages.join(QStringLiteral(", "))));
        return false;
    }

    void releaseEngine()
    {
        if (!m_engine)
            return;
        m_engine->End();
        m_engine.reset();
        // The dictionaries stay in a cache shared by all engines unless it is cleared too.
        tesseract::TessBaseAPI::ClearPersistentCache();
        m_engineLoaded = false;
        // Hand the engine's freed heap back to the system instead of keeping it for later.
        malloc_trim(0);
    }

    Result recognize(Job &job)
    {
        if (!loadEngine())
            return {Outcome::Unsupported, {}, QStringLiteral("no language data")};
        double scale = 1;
        // Dropping the original after preparing it frees its memory while recognition runs.
        const QImage image = preparedImage(job.image, m_options.maxPixels, &scale);
        job.image = QImage();
        if (image.isNull())
            return {Outcome::Recognized, {}, {}};
        // Three bytes per pixel matches the RGB888 canvas from preparedImage.
        m_engine->SetImage(image.constBits(), image.width(), image.height(), 3,
                           int(image.bytesPerLine()));
        m_engine->SetSourceResolution(96);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = isAbandoned;
        monitor.cancel_this = &job;
        // With a 30000 ms deadline, the timeout message reads "took longer than 30 s".
        monitor.set_deadline_msecs(int(m_options.deadline.count()));
        Result result;
        if (m_engine->Recognize(&monitor) != 0) {
            result.outcome = Outcome::Failed;
            result.error = monitor.deadline_exceeded()
                ? QStringLiteral("took longer than %1 s").arg(m_options.deadline.count() / 1000.0)
                : QStringLiteral("the engine could not read the image");
        } else {
            result.outcome = Outcome::Recognized;
            result.text = readResults(*m_engine, scale, m_options.minimumWordConfidence);
        }
        // Clear drops this image and its results but keeps the loaded engine for the next job.
        m_engine->Clear();
        return result;
    }

    const Options m_options;
    // m_mutex guards the queue, m_pending, m_requestJobs, m_lastRequest and m_stopping; it and
    // m_idle are mutable so that the const waitUntilIdle can wait.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_idle;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::map<RequestId, Completion> m_pending;
    // Maps each queued or running request to its job, for cancel.
    std::map<RequestId, std::shared_ptr<Job>> m_requestJobs;
    RequestId m_lastRequest = 0;
    bool m_stopping = false;
    // Atomic because isSupported and isEngineLoaded read these from other threads without the
    // lock.
    std::atomic<bool> m_unsupported {false};
    std::atomic<bool> m_engineLoaded {false};
    std::unique_ptr<tesseract::TessBaseAPI> m_engine; // the worker thread's alone
    std::thread m_thread;
};

TesseractTextRecognizer::TesseractTextRecognizer()
    : TesseractTextRecognizer(Options {})
{ }

TesseractTextRecognizer::TesseractTextRecognizer(Options options)
    : m_worker(std::make_shared<Worker>(std::move(options)))
{
    m_worker->start();
}

// Joins the worker thread. Once m_worker is destroyed, callbacks still on the main queue find the
// weak pointer expired.
TesseractTextRecognizer::~TesseractTextRecognizer()
{
    m_worker->stop();
}

bool TesseractTextRecognizer::isSupported() const
{
    return m_worker->isSupported();
}

TextRecognizer::RequestId TesseractTextRecognizer::recognize(const QString &key,
                                                             const QImage &image, Priority priority,
                                                             Completion completion)
{
    return m_worker->add(key, image, priority, std::move(completion));
}

void TesseractTextRecognizer::cancel(RequestId id)
{
    m_worker->cancel(id);
}

bool TesseractTextRecognizer::isEngineLoaded() const
{
    return m_worker->isEngineLoaded();
}

bool TesseractTextRecognizer::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    return m_worker->waitUntilIdle(timeout);
}

QImage TesseractTextRecognizer::preparedImage(const QImage &image, qint64 maxPixels, double *scale)
{
    *scale = 1;
    if (image.isNull())
        return {};
    const qint64 pixels = qint64(image.width()) * image.height();
    // scale = sqrt(maxPixels / pixels) shrinks both sides evenly: 8192x8192 with the 4096*4096
    // limit gives 0.5, so 4096x4096.
    if (pixels > maxPixels)
        *scale = std::sqrt(double(maxPixels) / double(pixels));
    // Sizes are truncated and kept at least 1. The scale is then recomputed from the actual width,
    // so boxes map back by the exact ratio: width 1000 at 0.3333 becomes 333, and scale 0.333.
    const QSize size(std::max(1, int(image.width() * *scale)),
                     std::max(1, int(image.height() * *scale)));
    QImage canvas(size, QImage::Format_RGB888);
    // A null canvas means allocation failed.
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    painter.end();
    *scale = double(size.width()) / image.width();
    return canvas;
}

TextRecognizer &TextRecognizer::shared()
{
    // Built on the first call, which also starts its thread; it is destroyed at exit, which joins
    // that thread.
    static TesseractTextRecognizer recognizer;
    return recognizer;
}
