#include "TesseractTextRecognizer.h"

#include "TextRecognitionProcess.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "recognition/RecognitionImage.h"
#include "recognition/RecognitionProtocol.h"
#include "recognition/checks/SymbolShapeCheck.h"
#include "recognition/checks/TerminalGlyphCheck.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

namespace protocol = RecognitionProtocol;
using Clock = std::chrono::steady_clock;
constexpr uchar faintInk = RecognitionImage::faintInk;
constexpr uchar strokeInk = RecognitionImage::strokeInk;

struct Job
{
    QString key;
    QImage image;
    TextRecognizer::Priority priority;
    quint64 sequence = 0;
    std::vector<TextRecognizer::RequestId> requests;
    std::atomic<bool> abandoned {false};
    bool running = false;
};

// The first word of text, taken off it.
std::string_view takeWord(std::string_view *text)
{
    const std::size_t space = text->find(' ');
    const std::string_view word = text->substr(0, space);
    text->remove_prefix(space == std::string_view::npos ? text->size() : space + 1);
    return word;
}

bool takeNumber(std::string_view *text, int *number)
{
    const std::string_view word = takeWord(text);
    return std::from_chars(word.data(), word.data() + word.size(), *number).ec == std::errc();
}

// Whether the line's answer is word, possibly followed by more.
bool startsWith(std::string_view line, const char *word)
{
    const std::string_view first = line.substr(0, line.find(' '));
    return first == word;
}

// The lines in reading order: block by block (TextLayout), and within a block row by row top to
// bottom, lines beside each other (sharing most of their height) left to right.
void sortInReadingOrder(QList<RecognizedLine> &lines, std::vector<int> &blocks)
{
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return std::pair(blocks[size_t(a)], lines.at(a).box.center().y())
            < std::pair(blocks[size_t(b)], lines.at(b).box.center().y());
    });
    for (size_t rowStart = 0; rowStart < order.size();) {
        size_t rowEnd = rowStart + 1;
        const QRect first = lines.at(order[rowStart]).box;
        while (rowEnd < order.size()
               && blocks[size_t(order[rowEnd])] == blocks[size_t(order[rowStart])]) {
            const QRect next = lines.at(order[rowEnd]).box;
            const int shared
                = std::min(first.bottom(), next.bottom()) - std::max(first.top(), next.top()) + 1;
            if (shared * 2 < std::min(first.height(), next.height()))
                break;
            ++rowEnd;
        }
        std::stable_sort(order.begin() + std::ptrdiff_t(rowStart),
                         order.begin() + std::ptrdiff_t(rowEnd), [&](qsizetype a, qsizetype b) {
                             return lines.at(a).box.left() < lines.at(b).box.left();
                         });
        rowStart = rowEnd;
    }
    QList<RecognizedLine> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype index : order)
        sorted.append(std::move(lines[index]));
    lines = std::move(sorted);
}

// Puts together the text of one image from the helper's answer, in the original image's pixels.
class ReplyReader
{
public:
    explicit ReplyReader(const RecognitionImage &image)
        : m_image(image)
    { }

    void read(std::string_view reply)
    {
        const std::string_view kind = takeWord(&reply);
        if (kind == protocol::line) {
            finishLine();
            // The lines come in the order of the page's.
            ++m_lineIndex;
            m_line = RecognizedLine {};
            m_placement = m_lineIndex < m_image.placements().size()
                ? &m_image.placements().at(m_lineIndex)
                : nullptr;
            return;
        }
        QRect box;
        QRect pageBox;
        if (!m_line || !takeBox(&reply, &box, &pageBox))
            return;
        if (kind == protocol::word) {
            int confidence = 0;
            if (!takeNumber(&reply, &confidence))
                return;
            m_wordKept = !reply.empty();
            if (m_wordKept) {
                m_line->words.append(RecognizedWord {text(reply), box, {}});
                m_confidences.push_back(confidence);
            }
        } else if (kind == protocol::symbol && m_wordKept && !reply.empty()) {
            m_line->words.last().symbols.append(RecognizedSymbol {text(reply), box});
            m_symbolBoxes.append(pageBox);
        }
    }

    RecognizedText take()
    {
        finishLine();
        checkTerminalGlyphs();
        sortInReadingOrder(m_text.lines, m_blocks);
        return std::move(m_text);
    }

private:
    static QString text(std::string_view utf8)
    {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
    }

    // The box read, in the original image and on the page.
    bool takeBox(std::string_view *reply, QRect *box, QRect *pageBox)
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!takeNumber(reply, &left) || !takeNumber(reply, &top) || !takeNumber(reply, &right)
            || !takeNumber(reply, &bottom) || right <= left || bottom <= top)
            return false;
        const QRect onPage(QPoint(left, top), QPoint(right - 1, bottom - 1));
        *box = m_image.toOriginal(onPage);
        *pageBox = onPage;
        return true;
    }

    // The words of the line read left to right, by their boxes: the engine may give the words
    // of one line in another order (the parts of a line it takes for two lines, right first).
    void orderWords()
    {
        QList<RecognizedWord> &words = m_line->words;
        std::vector<qsizetype> order(size_t(words.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&words](qsizetype a, qsizetype b) {
            return words.at(a).box.left() < words.at(b).box.left();
        });
        if (std::is_sorted(order.begin(), order.end()))
            return;
        // Each word's symbol boxes go with it.
        std::vector<qsizetype> firstSymbol(size_t(words.size()) + 1, 0);
        for (qsizetype i = 0; i < words.size(); ++i)
            firstSymbol[size_t(i) + 1] = firstSymbol[size_t(i)] + words.at(i).symbols.size();
        QList<RecognizedWord> sorted;
        QList<QRect> boxes;
        for (const qsizetype index : order) {
            sorted.append(std::move(words[index]));
            for (qsizetype s = firstSymbol[size_t(index)]; s < firstSymbol[size_t(index) + 1]; ++s)
                boxes.append(m_symbolBoxes.value(s));
        }
        words = std::move(sorted);
        m_symbolBoxes = std::move(boxes);
    }

    // Whether a box of the page holds no ink: none of its pixels is darker than a letter's
    // faintest edge.
    bool blank(const QRect &pageBox) const
    {
        const QImage &page = m_image.pixels();
        const QRect box = pageBox & page.rect();
        if (box.isEmpty())
            return false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const uchar *row = page.constScanLine(y);
            if (std::any_of(row + box.left(), row + box.right() + 1,
                            [](uchar grey) { return grey < faintInk; }))
                return false;
        }
        return true;
    }

    // Whether symbol, a comma or a full stop ending a word, is read again as the full-width one
    // that begins the next word: the Chinese comma after a Latin word (2.1 MB，), read both as
    // the Latin word's comma and as a Chinese character.
    static bool readBesideItsFullWidthForm(const RecognizedSymbol &symbol,
                                           const RecognizedWord &next)
    {
        static const QMap<QString, QString> fullWidth {
            {QStringLiteral(","), QStringLiteral("\uFF0C")},
            {QStringLiteral("."), QStringLiteral("\u3002")}};
        return !next.symbols.isEmpty() && fullWidth.contains(symbol.text)
            && next.symbols.first().text == fullWidth.value(symbol.text);
    }

    // A quote, a bracket, a bar or a capital I read within the box of a symbol beside it in its
    // word and at most half as wide (a quote read on the edge of a 1, a bracket between the slash
    // and t of /tmp, bold and touching in a small title, an I after the l of Ctrl) is that
    // symbol's ink read twice, and one read where the page holds no ink (in the wide gap before a
    // list's cell) is read from nothing: it is dropped. So is a comma or a full stop read beside
    // its own full-width form.
    void dropStrayMarks()
    {
        static const QString marks = QStringLiteral("\"'\u2018\u2019\u201C\u201D[]|I");
        qsizetype first = 0;
        for (qsizetype w = 0; w < m_line->words.size(); ++w) {
            RecognizedWord &word = m_line->words[w];
            bool dropped = false;
            for (qsizetype i = word.symbols.size() - 1; i >= 0 && word.symbols.size() >= 2; --i) {
                const RecognizedSymbol &symbol = word.symbols.at(i);
                if (i + 1 == word.symbols.size() && w + 1 < m_line->words.size()
                    && readBesideItsFullWidthForm(symbol, m_line->words.at(w + 1))) {
                    word.symbols.removeAt(i);
                    m_symbolBoxes.removeAt(first + i);
                    dropped = true;
                    continue;
                }
                if (symbol.text.size() != 1 || !marks.contains(symbol.text))
                    continue;
                const auto within = [&](qsizetype other) {
                    if (other < 0 || other >= word.symbols.size())
                        return false;
                    const QRect &beside = word.symbols.at(other).box;
                    return symbol.box.left() >= beside.left() - 1
                        && symbol.box.right() <= beside.right() + 1
                        && 2 * symbol.box.width() <= beside.width();
                };
                if (!within(i - 1) && !within(i + 1) && !blank(m_symbolBoxes.value(first + i)))
                    continue;
                word.symbols.removeAt(i);
                if (first + i < m_symbolBoxes.size())
                    m_symbolBoxes.removeAt(first + i);
                dropped = true;
            }
            if (dropped) {
                word.text.clear();
                for (const RecognizedSymbol &symbol : std::as_const(word.symbols))
                    word.text += symbol.text;
            }
            first += word.symbols.size();
        }
    }

    // Two words of a line of proportional text read apart where an underscore joins them (the
    // engine reads a thin underscore as a space: mei_tanaka as mei tanaka) are one word with the
    // underscore: right of the first word's last letter, two pixels' gap at most from it, runs a
    // stroke a pixel or two high below the line's baseline (where most of its letters end) and a
    // third of its letters' height long at least, up to two pixels' gap from the second word's
    // first letter, and not on under the first word's last letter (an underline).
    void joinWordsOverUnderscores()
    {
        QList<RecognizedWord> &words = m_line->words;
        if (!m_placement || m_placement->terminal || words.size() < 2 || m_symbolBoxes.size() < 2)
            return;
        const QImage &page = m_image.pixels();
        const QRect line = m_placement->page & page.rect();
        const int baseline = baselineOf(m_symbolBoxes);
        // What a column of the line holds: nothing, a thin stroke below the baseline, or more.
        enum class Column
        {
            blank,
            underscore,
            letter
        };
        const auto inkBelowBaseline = [&](int x) {
            for (int y = baseline + 1; y <= line.bottom(); ++y) {
                if (page.constScanLine(y)[x] < strokeInk)
                    return true;
            }
            return false;
        };
        const auto columnAt = [&](int x) {
            int top = line.bottom() + 1, bottom = line.top() - 1;
            for (int y = line.top(); y <= line.bottom(); ++y) {
                if (page.constScanLine(y)[x] < strokeInk) {
                    top = std::min(top, y);
                    bottom = y;
                }
            }
            if (bottom < top)
                return Column::blank;
            return top > baseline && bottom - top < 2 ? Column::underscore : Column::letter;
        };
        const int longest = std::max(3, m_placement->textHeight / 3);
        qsizetype firstSymbol = 0;
        for (qsizetype w = 0; w + 1 < words.size(); ++w) {
            RecognizedWord &word = words[w];
            const qsizetype next = firstSymbol + word.symbols.size();
            if (word.symbols.isEmpty() || words.at(w + 1).symbols.isEmpty()
                || next >= m_symbolBoxes.size()) {
                firstSymbol = next;
                continue;
            }
            const QRect last = m_symbolBoxes.at(next - 1) & line;
            const QRect following = m_symbolBoxes.at(next) & line;
            if (last.isEmpty() || following.isEmpty()) {
                firstSymbol = next;
                continue;
            }
            int x = last.left();
            const auto skip = [&](Column kind, int most) {
                const int from = x;
                while (x <= following.right() && x - from < most && columnAt(x) == kind)
                    ++x;
                return x - from;
            };
            skip(Column::blank, last.width());
            skip(Column::letter, line.width());
            skip(Column::blank, 2);
            const int start = x;
            const int run = skip(Column::underscore, line.width());
            skip(Column::blank, 2);
            // An underline runs on under the letters, which an underscore leaves free.
            int under = 0;
            for (int column = last.left(); column < start; ++column)
                under += inkBelowBaseline(column) ? 1 : 0;
            if (run < longest || x > following.right() || columnAt(x) != Column::letter
                || 2 * under > start - last.left()) {
                firstSymbol = next;
                continue;
            }
            const QRect underscore(start, baseline + 1, run, line.bottom() - baseline);
            RecognizedWord joined = words.takeAt(w + 1);
            word.text += QLatin1Char('_') + joined.text;
            word.symbols.append({QStringLiteral("_"), m_image.toOriginal(underscore)});
            word.symbols.append(joined.symbols);
            word.box |= joined.box;
            m_symbolBoxes.insert(next, underscore);
            m_confidences.pop_back();
            --w; // the joined word may join the next one too
        }
    }

    void finishLine()
    {
        if (m_line && !m_line->words.isEmpty()
            && std::accumulate(m_confidences.begin(), m_confidences.end(), 0)
                >= requiredConfidence() * int(m_confidences.size())) {
            orderWords();
            dropStrayMarks();
            joinWordsOverUnderscores();
            if (m_placement && !m_placement->terminal)
                SymbolShapeCheck(m_image.pixels(), m_placement->page, m_placement->textHeight)
                    .correct(m_line->words, m_symbolBoxes, m_confidences);
            m_line->text = joinRecognizedWords(m_line->words);
            for (const RecognizedWord &word : std::as_const(m_line->words))
                m_line->box = m_line->box.united(word.box);
            m_text.lines.append(std::move(*m_line));
            m_blocks.push_back(m_placement ? m_placement->block : 0);
            if (m_placement && m_placement->terminal)
                m_terminalRows.push_back(
                    {m_text.lines.size() - 1, m_placement->block, std::move(m_symbolBoxes),
                     m_placement->page,
                     *std::min_element(m_confidences.begin(), m_confidences.end())
                         < protocol::unsureWordConfidence});
        } else if (m_line && m_placement && m_placement->terminal) {
            m_unreadTerminalRows[m_placement->block].append(m_placement->page);
        }
        m_line.reset();
        m_symbolBoxes.clear();
        m_wordKept = false;
        m_confidences.clear();
    }

    // The mean confidence the line being read needs to be kept. A line the engine is unsure of
    // as a whole is no text: a box, an icon or a texture. A line of a character or two needs
    // more (a clock's hands, a window's icon), but on a terminal, where a brace or a bar is a
    // line of its own; a long line of many letters needs less (a shell's prompt).
    int requiredConfidence() const
    {
        qsizetype letters = 0;
        qsizetype characters = 0;
        for (const RecognizedWord &word : std::as_const(m_line->words)) {
            letters += std::count_if(word.text.cbegin(), word.text.cend(),
                                     [](QChar c) { return c.isLetter(); });
            characters += word.text.size();
        }
        if (letters >= protocol::longLine)
            return protocol::minimumLongLineConfidence;
        if (characters <= protocol::shortLine && !(m_placement && m_placement->terminal))
            return protocol::minimumShortLineConfidence;
        return protocol::minimumLineConfidence;
    }

    // Corrects the characters of the terminals' rows, terminal by terminal, and reads those of
    // their rows that the engine could not.
    void checkTerminalGlyphs()
    {
        std::map<int, QList<TerminalGlyphCheck::Row>> terminals;
        for (TerminalRow &row : m_terminalRows)
            terminals[row.block].append(
                {&m_text.lines[row.line], std::move(row.symbolBoxes), row.page, row.unsure});
        TerminalGlyphCheck check(m_image.pixels(),
                                 [this](const QRect &box) { return m_image.toOriginal(box); });
        QList<RecognizedLine> read;
        std::vector<int> readBlocks;
        for (const auto &[block, rows] : terminals) {
            for (RecognizedLine &line : check.correct(rows, m_unreadTerminalRows.value(block))) {
                read.append(std::move(line));
                readBlocks.push_back(block);
            }
        }
        m_text.lines.append(std::move(read));
        m_blocks.insert(m_blocks.end(), readBlocks.begin(), readBlocks.end());
    }

    // A line read from a terminal's row: its place in m_text.lines, its block, the box on the
    // page of each of its symbols, the row's rectangle on the page and whether a word of it was
    // read unsurely.
    struct TerminalRow
    {
        qsizetype line = 0;
        int block = 0;
        QList<QRect> symbolBoxes;
        QRect page;
        bool unsure = false;
    };

    const RecognitionImage &m_image;
    RecognizedText m_text;
    QList<QRect> m_symbolBoxes;
    std::vector<TerminalRow> m_terminalRows;
    std::optional<RecognizedLine> m_line;
    std::vector<int> m_confidences;
    bool m_wordKept = false;
    // The line of the page being read, and its place on the page; the block of each line read.
    qsizetype m_lineIndex = -1;
    const RecognitionImage::Placement *m_placement = nullptr;
    std::vector<int> m_blocks;
    // The rows of each terminal (by its block) that the engine could not read, on the page.
    QMap<int, QList<QRect>> m_unreadTerminalRows;
};

} // namespace

class TesseractTextRecognizer::Worker : public std::enable_shared_from_this<Worker>
{
public:
    explicit Worker(Options options)
        : m_options(std::move(options))
        , m_process(m_options.program.isEmpty() ? TextRecognitionProcess::defaultProgram()
                                                : m_options.program,
                    m_options.languages)
        , m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    { }

    ~Worker() { ::close(m_wakeDescriptor); }

    void start()
    {
        m_thread = std::thread([this] { run(); });
        pthread_setname_np(m_thread.native_handle(), "text recognizer");
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (const std::shared_ptr<Job> &job : m_jobs)
                job->abandoned = true;
            m_pending.clear();
        }
        wake();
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
            id = ++m_lastRequest;
            if (m_stopping)
                return id;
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
        wake();
        return id;
    }

    void cancel(RequestId id)
    {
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
        return m_idle.wait_for(lock, timeout, [this] { return m_jobs.empty(); });
    }

private:
    // Tells the worker that its jobs changed, also while it waits for the helper.
    void wake()
    {
        const eventfd_t one = 1;
        ::eventfd_write(m_wakeDescriptor, one);
        m_wakeCondition.notify_all();
    }

    void clearWake()
    {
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
        return job.priority == Priority::Utility
            && std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto &other) {
                   return !other->running && other->priority == Priority::UserInitiated;
               });
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        Clock::time_point idleSince = Clock::now();
        for (;;) {
            const auto ready = [this] { return m_stopping || !m_jobs.empty(); };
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
            m_wakeCondition.wait(lock, ready);
            if (m_stopping)
                break;
            const auto next
                = std::min_element(m_jobs.begin(), m_jobs.end(), [](const auto &a, const auto &b) {
                      if (a->priority != b->priority)
                          return a->priority > b->priority;
                      return a->sequence < b->sequence;
                  });
            const std::shared_ptr<Job> job = *next;
            job->running = true;
            lock.unlock();
            clearWake();
            std::optional<Result> result = recognize(*job);
            m_phase = Phase::idle;
            lock.lock();
            job->running = false;
            if (!result && !job->abandoned && !m_stopping)
                continue; // put aside for a request of the user; runs again later
            std::erase(m_jobs, job);
            std::vector<RequestId> requests;
            for (RequestId id : job->requests) {
                m_requestJobs.erase(id);
                requests.push_back(id);
            }
            if (result && !job->abandoned)
                deliver(std::move(requests), std::move(*result));
            if (m_jobs.empty())
                m_idle.notify_all();
            idleSince = Clock::now();
        }
        m_jobs.clear();
        m_requestJobs.clear();
        lock.unlock();
        releaseEngine();
        m_idle.notify_all();
    }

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

    void releaseEngine()
    {
        m_process.kill();
        m_engineReady = false;
        m_engineLoaded = false;
    }

    Result failure(const QString &error)
    {
        if (!m_process.isRunning())
            releaseEngine();
        return {Outcome::Failed, {}, error};
    }

    // The result of the job, or none when it stopped before its end.
    std::optional<Result> recognize(Job &job)
    {
        if (m_unsupported)
            return Result {Outcome::Unsupported, {}, QStringLiteral("no language data")};
        const Clock::time_point deadline = Clock::now() + m_options.deadline;
        m_phase = Phase::preparing;
        const RecognitionImage image = RecognitionImage::prepare(
            job.image, m_options.maxPixels, [this, &job] { return shouldStop(job); });
        if (shouldStop(job))
            return std::nullopt;
        if (image.isNull())
            return Result {Outcome::Recognized, {}, {}};
        if (std::optional<Result> unready = startEngine(job, deadline))
            return unready;
        if (!m_engineReady)
            return std::nullopt;

        m_phase = Phase::sending;
        const QImage &pixels = image.pixels();
        protocol::ImageHeader header;
        header.width = std::uint32_t(pixels.width());
        header.height = std::uint32_t(pixels.height());
        header.lineCount = std::uint32_t(image.placements().size());
        std::vector<protocol::LineRequest> lines;
        for (const RecognitionImage::Placement &placement : image.placements()) {
            const QRect &rect = placement.page;
            lines.push_back(
                {std::uint32_t(rect.left()), std::uint32_t(rect.top()), std::uint32_t(rect.width()),
                 std::uint32_t(rect.height()), std::uint32_t(std::lround(placement.scale * 1000)),
                 placement.terminal ? 1U : 0U, std::uint32_t(std::max(0, placement.textHeight))});
        }
        bool sent = m_process.write(&protocol::imageRequest, 1)
            && m_process.write(&header, sizeof header);
        for (int y = 0; sent && y < pixels.height(); ++y)
            sent = m_process.write(pixels.constScanLine(y), std::size_t(pixels.width()));
        sent = sent && m_process.write(lines.data(), lines.size() * sizeof(protocol::LineRequest));
        if (!sent)
            return failure(m_process.errorString());
        m_phase = Phase::layout;
        return awaitText(job, image, deadline);
    }

    // Starts the helper unless it runs; an answer when the job cannot go on.
    std::optional<Result> startEngine(const Job &job, Clock::time_point deadline)
    {
        if (!m_engineReady)
            m_phase = Phase::starting;
        if (!m_process.isRunning()) {
            m_engineReady = false;
            if (!m_process.start()) {
                logLine(QStringLiteral("Text recognition is not available: %1")
                            .arg(m_process.errorString()));
                return failure(m_process.errorString());
            }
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

    QString tookTooLong() const
    {
        return QStringLiteral("took longer than %1 s")
            .arg(double(m_options.deadline.count()) / 1000);
    }

    // Reads the helper's answer for the image sent. A job that is to stop asks the helper to
    // stop, and kills it when it does not within the grace time; so does one past its deadline,
    // which fails.
    std::optional<Result> awaitText(const Job &job, const RecognitionImage &image,
                                    Clock::time_point deadline)
    {
        ReplyReader reader(image);
        bool stopAsked = false;
        bool late = false;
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
                if (!stopAsked && shouldStop(job) && !askToStop())
                    return std::nullopt;
                break;
            case TextRecognitionProcess::Read::timedOut:
                if (stopAsked) {
                    releaseEngine();
                    return late ? std::optional(failure(tookTooLong())) : std::nullopt;
                }
                late = true;
                if (!askToStop())
                    return failure(tookTooLong());
                break;
            case TextRecognitionProcess::Read::ended:
                if (stopAsked && !late)
                    return std::nullopt;
                return failure(late ? tookTooLong() : m_process.errorString());
            case TextRecognitionProcess::Read::line: {
                const std::string_view line = reply;
                if (line == protocol::done)
                    return Result {Outcome::Recognized, reader.take(), {}};
                if (line == protocol::cancelled)
                    return late ? std::optional(failure(tookTooLong())) : std::nullopt;
                if (startsWith(line, protocol::failed))
                    return failure(QString::fromUtf8(reply).section(u' ', 1));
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
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeCondition;
    mutable std::condition_variable m_idle;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::map<RequestId, Completion> m_pending;
    std::map<RequestId, std::shared_ptr<Job>> m_requestJobs;
    RequestId m_lastRequest = 0;
    bool m_stopping = false;
    std::atomic<bool> m_unsupported {false};
    std::atomic<bool> m_engineLoaded {false};
    std::atomic<Phase> m_phase {Phase::idle};
    // The worker thread's alone:
    TextRecognitionProcess m_process;
    bool m_engineReady = false;
    const int m_wakeDescriptor;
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

TesseractTextRecognizer::Phase TesseractTextRecognizer::phase() const
{
    return m_worker->phase();
}

bool TesseractTextRecognizer::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    return m_worker->waitUntilIdle(timeout);
}

void TesseractTextRecognizer::stop()
{
    m_worker->stop();
}

TextRecognizer &TextRecognizer::shared()
{
    static TesseractTextRecognizer recognizer;
    // The worker draws a terminal's characters with Qt's fonts, which keep their caches per
    // thread in objects that the process's exit destroys before this one: the worker ends when
    // the application quits, before any of them goes.
    static const bool stopsOnQuit = [] {
        QCoreApplication *application = QCoreApplication::instance();
        if (application)
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [] { recognizer.stop(); });
        return application != nullptr;
    }();
    Q_UNUSED(stopsOnQuit);
    return recognizer;
}
