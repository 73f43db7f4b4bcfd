// larkspool-text-recognizer: reads the text of the images Larkspool sends it with Tesseract, so
// that the engine, its language data and the libraries it pulls in load only when an image is
// recognised, stay out of Larkspool's own process, and can be stopped at any moment.
//
// Usage: larkspool-text-recognizer LANGUAGES... (Tesseract language sets, tried in order), with
// the socket to Larkspool as file descriptor 3. RecognitionProtocol.h tells the conversation.
//
// Each line of an image is read on its own, enlarged as asked, by one of a few readers running
// side by side (one per thread, as many as half the processors, at most four), each with an
// engine of its own for the first language of the set and sharing fewer engines of the others.
// A cancel request is answered within the line each reader reads, which its engine stops in the
// middle of.
#include "recognition/RecognitionProtocol.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <leptonica/allheaders.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;

constexpr int channel = protocol::socketDescriptor;

// The most readers, each on a thread of its own with an engine of the first language of the set
// (about 15 MB of Latin letters' data), and the most sets of engines of the other languages they
// share (about 45 MB of Chinese data in each): together they keep the helper within 300 MB while
// a 4K screenshot is still read within 8 s.
constexpr unsigned maximumReaders = 4;
constexpr unsigned maximumSharedSets = 3;
// The white around each line as the engine reads it, in its pixels: the engine finds a line's
// letters best with some room around them.
constexpr int border = 16;
// A line read with at least this mean confidence (0 to 100) is not read in other languages; a
// terminal's row, its letters clear on their grid, with a little less (its listings, paths and
// numbers are read no better in Chinese).
constexpr double sureConfidence = 90;
constexpr double sureTerminalConfidence = 75;
// A reading with Chinese characters is taken over one without when its confidence is at most this
// much lower.
constexpr double ideographMargin = 10;
// A reading in Latin letters in the first language of a set is taken over one in another
// language when its confidence is at most this much lower.
constexpr double latinMargin = 15;
// A line of UI text read as Chinese, but not surely, is read again at these scales, and the most
// confident reading is kept: the strokes of Chinese characters at the size of UI text are finer
// than the engine reads surely at the size that suits Latin letters, and the size it reads a
// character right at differs from character to character (text large enough to be read at its
// own size is not read again).
constexpr double ideographScales[] = {1.5, 4};
// The least mean height of the ideographs of a reading in Chinese characters, as a share of the
// height of its line's letters.
constexpr double minimumIdeographHeight = 0.5;
// ... when its confidence reaches Larkspool's minimum, or when it holds at least this many words
// (a label whose fine strokes the engine misses at its size; a picture comes out as a word or two).
constexpr std::size_t unsureIdeographWords = 3;
// A word the Latin model reads with less confidence than this may be Chinese characters (which it
// reads as a few capitals) or hold a stray mark; a reading of it on its own in Chinese characters
// at least this sure takes its place.
constexpr double doubtfulWord = 70;
constexpr double sureIdeographWord = 80;
// A line at most this many times as wide as it is high holds a few characters at most: a word
// alone, which the engine may find no line in.
constexpr std::uint32_t shortWordWidth = 4;
// The room around a word read again on its own, in the image's pixels.
constexpr long wordRoom = 2;
// Blocks at least this large are mapped on their own and given back once freed: the readers'
// threads each keep a heap of their own, and the large buffers of a long line read at a large
// scale would otherwise stay in each of them (several megabytes on a 4K screenshot).
constexpr int ownMappingSize = 1 << 20;
// A pixel of a line darker than this is ink (the letters come dark on white).
constexpr unsigned char inkLevel = 192;

bool readExactly(void *data, std::size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(channel, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

void writeAll(const std::string &text)
{
    const char *data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t sent = ::send(channel, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            std::_Exit(0); // Larkspool is gone
        data += sent;
        size -= std::size_t(sent);
    }
}

// A Tesseract text, on one line of the protocol.
std::string oneLine(const char *text)
{
    std::string line = text ? text : "";
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.substr(0, protocol::maximumLineLength / 2);
}

using EnginePointer = std::unique_ptr<tesseract::TessBaseAPI>;

// The languages of a set ("chi_sim+eng"), in its order.
std::vector<std::string> languagesOf(const std::string &set)
{
    std::vector<std::string> languages;
    for (std::size_t from = 0; from <= set.size();) {
        const std::size_t plus = std::min(set.find('+', from), set.size());
        languages.push_back(set.substr(from, plus - from));
        from = plus + 1;
    }
    return languages;
}

struct PixDeleter
{
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

// What the engines of one image share: the lines to read, the next one no engine has taken,
// their answers, and whether to stop.
struct Work
{
    const std::vector<unsigned char> *image = nullptr;
    int width = 0;
    std::vector<protocol::LineRequest> lines;
    std::atomic<std::size_t> next {0};
    std::vector<std::string> answers;
    std::atomic<bool> cancelled {false};
    std::atomic<bool> reading {false};
    std::atomic<bool> failed {false};
};

// The folder of Larkspool's own data for a language, beside the helper or installed with it;
// empty when it has none (the engine's own is read).
std::string ownLanguageFolder(const std::string &language)
{
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string folder(path, std::size_t(length));
    folder.erase(folder.rfind('/') + 1);
    for (const char *below : {"tessdata/", "../share/larkspool/tessdata/"}) {
        const std::string candidate = folder + below;
        if (::access((candidate + language + ".traineddata").c_str(), R_OK) == 0)
            return candidate;
    }
    return {};
}

// An engine for each of languages, in their order; none when one of them cannot start.
std::vector<EnginePointer> startEngines(const std::vector<std::string> &languages)
{
    std::vector<EnginePointer> engines;
    for (const std::string &language : languages) {
        const std::string folder = ownLanguageFolder(language);
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        api->SetVariable("debug_file", "/dev/null");
        if (api->Init(folder.empty() ? nullptr : folder.c_str(), language.c_str(),
                      tesseract::OEM_LSTM_ONLY)
            != 0)
            return {};
        // Each line comes on its own: the block holds that one line, however wide the gaps
        // between its words.
        api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        engines.push_back(std::move(api));
    }
    return engines;
}

// The engines of the languages after a set's first, in sets the readers share: a reader takes a
// set for a line it reads in those languages and gives it back once the line is read. They hold
// far more data than the first language's (Chinese characters against Latin letters), so fewer
// sets are loaded than there are readers.
class SharedEngines
{
public:
    // Takes a set back from the reader done with it.
    void give(std::vector<EnginePointer> engines)
    {
        for (const EnginePointer &engine : engines)
            engine->Clear();
        {
            const std::lock_guard lock(m_mutex);
            m_sets.push_back(std::move(engines));
        }
        m_given.notify_one();
    }

    // A set, once a reader has given one back when none is free.
    std::vector<EnginePointer> take()
    {
        std::unique_lock lock(m_mutex);
        m_given.wait(lock, [this] { return !m_sets.empty(); });
        std::vector<EnginePointer> engines = std::move(m_sets.back());
        m_sets.pop_back();
        return engines;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_given;
    std::vector<std::vector<EnginePointer>> m_sets;
};

// One reader of lines: an engine of the first language of its set of its own, and a set of
// engines of the others taken from those the readers share while it needs them. Each line is
// read in the first language; a line it is unsure of (a line of another script comes out as
// junk of low confidence) is read in the others too, and the most confident reading is kept; one
// kept in Chinese characters but unsure is read again at other scales.
class Reader
{
public:
    Reader(EnginePointer first, std::size_t languageCount, SharedEngines &others)
        : m_first(std::move(first))
        , m_languageCount(languageCount)
        , m_shared(&others)
    { }

    // Reads the lines of work no other reader has taken, one at a time (lines differ much in
    // how long they take), until none is left or the work is cancelled.
    void read(Work &work)
    {
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void *shared, int) {
            auto *work = static_cast<Work *>(shared);
            work->reading = true;
            return work->cancelled.load();
        };
        monitor.cancel_this = &work;
        m_lastLanguage = 0;
        for (std::size_t index = work.next++; index < work.lines.size() && !work.cancelled;
             index = work.next++) {
            const bool read = readAnswer(work, index, monitor);
            if (!m_others.empty())
                m_shared->give(std::move(m_others));
            m_others.clear();
            if (!read)
                break;
        }
        m_first->Clear();
    }

private:
    // Reads the line of work at index into its answer; false when the work was cancelled or
    // failed.
    bool readAnswer(Work &work, std::size_t index, tesseract::ETEXT_DESC &monitor)
    {
        const protocol::LineRequest &line = work.lines[index];
        const double scale = double(line.scalePermille) / 1000;
        Reading best;
        std::size_t bestLanguage = 0;
        for (std::size_t n = 0; n < m_languageCount; ++n) {
            // The language the reader's last line was kept in first: the lines of a
            // screenshot are mostly of one script.
            const std::size_t language
                = n == 0 ? m_lastLanguage : n - 1 + (n - 1 >= m_lastLanguage ? 1 : 0);
            std::optional<Reading> reading = readLine(engine(language), work, line, scale, monitor);
            if (!reading)
                return false;
            // A sure reading is kept and not read in other languages; one of Latin letters
            // only when read in the first language of the set (the others join Latin words
            // together and take an l for an L), whatever the order they were read in. Latin
            // letters read in another language are taken over the first language's reading
            // only when clearly surer.
            const bool latinOnly = !reading->ideographic && language != 0;
            const bool sure
                = weight(*reading) >= (line.terminal ? sureTerminalConfidence : sureConfidence)
                && !latinOnly;
            if (sure || best.text.empty() || surer(*reading, language, best, bestLanguage)) {
                best = std::move(*reading);
                bestLanguage = language;
            }
            if (sure)
                break;
        }
        if (!line.terminal && line.width <= shortWordWidth * line.height
            && best.confidence < protocol::minimumLineConfidence
            && !readAsOneLine(work, line, scale, monitor, &best, &bestLanguage))
            return false;
        m_lastLanguage = bestLanguage;
        tesseract::TessBaseAPI &bestEngine = engine(bestLanguage);
        if (best.ideographic && best.confidence < sureConfidence && scale > 1
            && (best.confidence >= protocol::minimumLineConfidence
                || best.words >= unsureIdeographWords)) {
            for (const double other : ideographScales) {
                if (std::abs(other - scale) < 0.25)
                    continue; // the scale it was read at
                std::optional<Reading> reading = readLine(bestEngine, work, line, other, monitor);
                if (!reading)
                    return false;
                if (reading->confidence > best.confidence)
                    best = std::move(*reading);
            }
        } else if (!best.ideographic && best.lowest < protocol::unsureWordConfidence
                   && (best.words > 1 ? best.confidence >= protocol::minimumLineConfidence
                                      : isLongWord(best))) {
            // A line of Latin letters read unsurely in a word: the engine may part a line's
            // words wrongly at one scale and not at the next. A line of one long word (an
            // address, a path) is read as unsurely as its least sure character: one stray mark
            // (probe/ as probej/) drops it, where it reads right at the next scale.
            if (!readLatinAgainNearby(bestEngine, work, line, scale, monitor, &best))
                return false;
        } else if (!best.ideographic && bestLanguage != 0 && !holdsWordsOfBoth(best)) {
            // A line of Latin letters that another language's model read clearly surer than
            // the first's (which was unsure of it at this size) is read again in the first:
            // the other model reads a path's slashes as letters (file:/// as file:W).
            if (!readLatinAgainNearby(*m_first, work, line, scale, monitor, &best))
                return false;
        }
        if (best.ideographic && !line.terminal
            && !readUnreadEndAgain(bestEngine, work, line, scale, monitor, &best))
            return false;
        if (bestLanguage != 0 && !readLatinWordsAlone(work, line, scale, monitor, &best))
            return false;
        if (bestLanguage == 0 && !line.terminal
            && !readDoubtfulWordsAlone(work, line, scale, monitor, &best))
            return false;
        work.answers[index] = std::string(protocol::line) + '\n' + best.text;
        return true;
    }

    struct Reading
    {
        std::string text;
        // The mean confidence of its words, how many there are, and the least confidence of
        // one.
        double confidence = -1;
        std::size_t words = 0;
        double lowest = 100;
        // Whether it is read as Chinese or Japanese: it holds characters of theirs, and they
        // take at least as much of it as Latin letters do (an ideograph is as wide as two). A
        // line of Latin letters read with a few ideographs among them is not.
        bool ideographic = false;
        // Where its words lie across the line (in the image's pixels), how sure of each the
        // engine is and whether it holds ideographs.
        struct Word
        {
            long left = 0;
            long right = 0;
            double confidence = 0;
            bool ideographs = false;
            // Whether it is of Latin letters (two at least, and no ideograph), what it reads, and
            // where its words and symbols begin and end in text.
            bool latin = false;
            std::string text;
            std::size_t begin = 0;
            std::size_t end = 0;
        };
        std::vector<Word> spans;
    };

    // Whether a reading is one word of Latin letters, a long line's worth of them.
    static bool isLongWord(const Reading &reading)
    {
        return reading.spans.size() == 1 && reading.spans.front().latin
            && ideographsAndLetters(reading.spans.front().text).second
            >= std::size_t(protocol::longLine);
    }

    // Whether a reading holds words of Latin letters and words of ideographs, each read surely.
    static bool holdsWordsOfBoth(const Reading &reading)
    {
        const auto any = [&reading](bool ideographs) {
            return std::any_of(reading.spans.begin(), reading.spans.end(),
                               [&](const auto &word) { return word.ideographs == ideographs; });
        };
        return !reading.ideographic && any(true) && any(false)
            && reading.lowest >= protocol::unsureWordConfidence;
    }

    // Whether mixed, a reading of a line of Latin words and Chinese ones (a table's row, a
    // product's name in a sentence), is to be kept over latin, the Latin model's reading of it,
    // which is unsure of every word where mixed reads ideographs (it reads them as a few
    // capitals); the Latin model's reading keeps a Latin line that the other model reads with a
    // stray ideograph or two.
    static bool mixedOver(const Reading &mixed, const Reading &latin)
    {
        if (!holdsWordsOfBoth(mixed) || mixed.confidence <= latin.confidence)
            return false;
        return std::all_of(mixed.spans.begin(), mixed.spans.end(), [&latin](const auto &word) {
            if (!word.ideographs)
                return true;
            bool under = false;
            for (const auto &other : latin.spans) {
                if (other.left > word.right || other.right < word.left)
                    continue;
                if (other.confidence >= protocol::unsureWordConfidence)
                    return false;
                under = true;
            }
            return under;
        });
    }

    // The confidence a reading is weighed by against the others: Chinese read as Latin comes out
    // as a few capitals of fair confidence, so the reading in Chinese characters is given the
    // benefit of the doubt.
    static double weight(const Reading &reading)
    {
        return reading.confidence + (reading.ideographic ? ideographMargin : 0);
    }

    // Whether reading, in the language of the set at index language, weighs more than other, in
    // otherLanguage; of two readings in Latin letters, the one in the first language of the set is
    // given the benefit of the doubt, but for one of Latin and Chinese words it is unsure of.
    static bool surer(const Reading &reading, std::size_t language, const Reading &other,
                      std::size_t otherLanguage)
    {
        if (otherLanguage == 0 && language != 0 && mixedOver(reading, other))
            return true;
        if (language == 0 && otherLanguage != 0 && mixedOver(other, reading))
            return false;
        const bool bothLatin = !reading.ideographic && !other.ideographic;
        const auto benefit
            = [bothLatin](std::size_t of) { return bothLatin && of == 0 ? latinMargin : 0.0; };
        return weight(reading) + benefit(language) > weight(other) + benefit(otherLanguage);
    }

    // The character of three bytes UTF-8 text holds at i (the Basic Multilingual Plane from
    // U+0800: ideographs, full-width forms), or 0 when none begins there.
    static unsigned threeByteCharacterAt(const std::string &text, std::size_t i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xF0) != 0xE0 || i + 2 >= text.size())
            return 0;
        return (byte & 0x0FU) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3FU) << 6
            | (static_cast<unsigned char>(text[i + 2]) & 0x3FU);
    }

    // How many characters of the CJK blocks (from U+2E80 up to the private use area) and how
    // many Latin letters UTF-8 text holds.
    static std::pair<std::size_t, std::size_t> ideographsAndLetters(const std::string &text)
    {
        std::size_t ideographs = 0;
        std::size_t letters = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (std::isalpha(byte) != 0)
                ++letters;
            const unsigned code = threeByteCharacterAt(text, i);
            if (code >= 0x2E80 && code < 0xE000)
                ++ideographs;
        }
        return {ideographs, letters};
    }

    // The text of a reading's words, one after the other.
    static std::string wordsOf(const Reading &reading)
    {
        std::string text;
        for (const Reading::Word &word : reading.spans)
            text += word.text;
        return text;
    }

    // Whether reading, of a doubtful word read on its own, is a sure reading of the word's
    // characters but for some it was read with too (a stray full stop after a number, a quote
    // in the wide gap before a cell).
    static bool withoutStrayMarks(const Reading::Word &word, const Reading &reading)
    {
        const std::string read = wordsOf(reading);
        return word.confidence < doubtfulWord && reading.confidence >= sureConfidence
            && read.size() < word.text.size() && withinOrder(read, word.text);
    }

    // Whether every character of part is in text, in the same order.
    static bool withinOrder(const std::string &part, const std::string &text)
    {
        std::size_t at = 0;
        for (const char c : part) {
            at = text.find(c, at);
            if (at == std::string::npos)
                return false;
            ++at;
        }
        return true;
    }

    // text with the full-width forms of ASCII's characters (a Chinese comma) as ASCII's, and no
    // spaces.
    static std::string halfWidth(const std::string &text)
    {
        std::string result;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned code = threeByteCharacterAt(text, i);
            if (code >= 0xFF01 && code <= 0xFF5E) {
                result += char(code - 0xFEE0);
                i += 2;
                continue;
            }
            if (text[i] != ' ')
                result += text[i];
        }
        return result;
    }

    // Reads each word of Latin letters that best, read in another language than the first and
    // holding Chinese characters, is unsure of again on its own in the first language, and takes
    // that reading in its place when it reads otherwise and is not clearly less sure: the Chinese
    // model reads an address's slashes in a sentence as a letter (https:// as https:W), which the
    // Latin model reads right on its own. Each word it is doubtful of, but on a terminal's row, is
    // read alone in the first language and then in the other, and a sure reading of its
    // characters but for some it had read too takes its place (a stray digit, (989%)). False
    // when the work was cancelled.
    bool readLatinWordsAlone(Work &work, const protocol::LineRequest &line, double scale,
                             tesseract::ETEXT_DESC &monitor, Reading *best)
    {
        if (std::none_of(best->spans.begin(), best->spans.end(),
                         [](const Reading::Word &word) { return word.ideographs; }))
            return true;
        const bool terminal = line.terminal;
        return readWordsAlone(
            {0, m_languageCount - 1}, work, line, scale, monitor, best,
            [terminal](const Reading::Word &word, std::size_t n) {
                return (n == 0 && word.latin && word.confidence < sureConfidence)
                    || (!terminal && word.confidence < doubtfulWord);
            },
            [terminal](const Reading::Word &word, const Reading &reading, std::size_t n) {
                const bool latin = n == 0 && word.latin && !reading.ideographic
                    && reading.confidence + latinMargin > word.confidence
                    && halfWidth(wordsOf(reading)) != halfWidth(word.text);
                return latin || (!terminal && withoutStrayMarks(word, reading));
            });
    }

    // Reads each word that best, read in the first language, is doubtful of again on its own,
    // and takes in its place a sure reading of Chinese characters in the second language: in a
    // table's row of Latin words and Chinese ones, the Chinese model, reading the whole row, puts
    // a quote in the wide gap before a cell and is unsure of it, while the Latin model reads the
    // Chinese cell as a few capitals. Or, else, a sure reading in the first language of the same
    // characters but for some it had read too (a stray full stop after a number, 3.1. MB). False
    // when the work was cancelled.
    bool readDoubtfulWordsAlone(Work &work, const protocol::LineRequest &line, double scale,
                                tesseract::ETEXT_DESC &monitor, Reading *best)
    {
        if (m_languageCount < 2)
            return true;
        return readWordsAlone(
            {1, 0}, work, line, scale, monitor, best,
            [](const Reading::Word &word, std::size_t) {
                return !word.ideographs && word.confidence < doubtfulWord;
            },
            [](const Reading::Word &word, const Reading &reading, std::size_t n) {
                if (n == 0)
                    return reading.ideographic && reading.confidence >= sureIdeographWord;
                return !reading.ideographic && withoutStrayMarks(word, reading);
            });
    }

    // Reads each word of best that wanted picks again on its own in each of languages in turn
    // while wanted says so (given the language's place in languages), and puts the first reading
    // better says so of in its place. False when the work was cancelled.
    template<typename Wanted, typename Better>
    bool readWordsAlone(const std::vector<std::size_t> &languages, Work &work,
                        const protocol::LineRequest &line, double scale,
                        tesseract::ETEXT_DESC &monitor, Reading *best, Wanted wanted, Better better)
    {
        // best's text up to the end of the last word replaced, with the readings in their place.
        std::string text;
        std::size_t kept = 0;
        for (const Reading::Word &word : best->spans) {
            if (!wanted(word, 0))
                continue;
            protocol::LineRequest alone = line;
            const long left = std::max(long(line.left), word.left - wordRoom);
            const long right = std::min(long(line.left + line.width) - 1, word.right + wordRoom);
            if (right <= left)
                continue;
            alone.left = std::uint32_t(left);
            alone.width = std::uint32_t(right - left + 1);
            for (std::size_t n = 0; n < languages.size() && wanted(word, n); ++n) {
                std::optional<Reading> reading
                    = readLine(engine(languages[n]), work, alone, scale, monitor);
                if (!reading)
                    return false;
                if (reading->words == 0 || !better(word, *reading, n))
                    continue;
                text += best->text.substr(kept, word.begin - kept) + reading->text;
                kept = word.end;
                break;
            }
        }
        if (kept > 0)
            best->text = text + best->text.substr(kept);
        return true;
    }

    // Reads a line that no language's reading could keep again in each language as one line of
    // text as it stands, without the engine's own search for lines in it: that search finds none
    // in a word of two large bold Chinese characters alone (目录, 步骤), or only a character of
    // it. A reading of two Chinese characters or more and no Latin letter is kept when surer
    // (read so, an icon or a picture comes out as a character or as Latin letters). False when
    // the work was cancelled or failed.
    bool readAsOneLine(Work &work, const protocol::LineRequest &line, double scale,
                       tesseract::ETEXT_DESC &monitor, Reading *best, std::size_t *bestLanguage)
    {
        for (std::size_t language = 0; language < m_languageCount; ++language) {
            tesseract::TessBaseAPI &api = engine(language);
            api.SetPageSegMode(tesseract::PSM_RAW_LINE);
            std::optional<Reading> reading = readLine(api, work, line, scale, monitor);
            api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
            if (!reading)
                return false;
            const auto [ideographs, letters] = ideographsAndLetters(wordsOf(*reading));
            if (ideographs >= 2 && letters == 0 && reading->confidence > best->confidence) {
                *best = std::move(*reading);
                *bestLanguage = language;
            }
        }
        return true;
    }

    // The right of the last column of the line that holds ink (a pixel darker than a letter's
    // faint edge), in the image's pixels; the line's left when none does.
    static long inkRightOf(const Work &work, const protocol::LineRequest &line)
    {
        for (std::uint32_t x = line.width; x-- > 0;) {
            for (std::uint32_t y = 0; y < line.height; ++y) {
                if ((*work.image)[std::size_t(line.top + y) * std::size_t(work.width) + line.left
                                  + x]
                    < inkLevel)
                    return long(line.left + x);
            }
        }
        return long(line.left);
    }

    // A line of Chinese characters whose reading ends a character's width short of its ink (the
    // engine leaves out a full-width question mark after the last character at one scale and
    // not at another) is read again at the other scales; a reading of the same words and more
    // after them, reaching further, sure enough to be kept, takes its place. False when the
    // work was cancelled.
    static bool readUnreadEndAgain(tesseract::TessBaseAPI &api, Work &work,
                                   const protocol::LineRequest &line, double scale,
                                   tesseract::ETEXT_DESC &monitor, Reading *best)
    {
        const long unread = long(line.textHeight) / 2;
        if (best->spans.empty() || inkRightOf(work, line) - best->spans.back().right < unread)
            return true;
        const std::string words = wordsOf(*best);
        for (const double other : ideographScales) {
            if (std::abs(other - scale) < 0.25)
                continue;
            std::optional<Reading> reading = readLine(api, work, line, other, monitor);
            if (!reading)
                return false;
            if (!reading->spans.empty()
                && reading->spans.back().right - best->spans.back().right >= unread
                && reading->confidence >= protocol::minimumLineConfidence
                && wordsOf(*reading).starts_with(words)) {
                *best = std::move(*reading);
                return true;
            }
        }
        return true;
    }

    // Reads a line of Latin letters again half a step smaller and larger than scale, and keeps
    // in best a reading in Latin letters surer than it; false when the work was cancelled.
    static bool readLatinAgainNearby(tesseract::TessBaseAPI &api, Work &work,
                                     const protocol::LineRequest &line, double scale,
                                     tesseract::ETEXT_DESC &monitor, Reading *best)
    {
        for (const double other : {scale - 0.5, scale + 0.5}) {
            if (other < 1 || other > protocol::maximumScalePermille / 1000.0)
                continue;
            std::optional<Reading> reading = readLine(api, work, line, other, monitor);
            if (!reading)
                return false;
            if (!reading->ideographic && reading->confidence > best->confidence)
                *best = std::move(*reading);
        }
        return true;
    }

    // The line read by api at scale; none when the work is cancelled or fails.
    static std::optional<Reading> readLine(tesseract::TessBaseAPI &api, Work &work,
                                           const protocol::LineRequest &line, double scale,
                                           tesseract::ETEXT_DESC &monitor)
    {
        const PixPointer pix = linePix(work, line, scale);
        if (!pix) {
            work.failed = true;
            return std::nullopt;
        }
        api.SetImage(pix.get());
        api.SetSourceResolution(int(std::lround(96 * scale)));
        if (api.Recognize(&monitor) != 0 || work.cancelled) {
            if (!work.cancelled)
                work.failed = true;
            return std::nullopt;
        }
        return readingOf(api, line, scale);
    }

    // The line's pixels, enlarged by scale.
    static PixPointer linePix(const Work &work, const protocol::LineRequest &line, double scale)
    {
        PixPointer pix(pixCreate(int(line.width), int(line.height), 8));
        if (!pix)
            return {};
        l_uint32 *data = pixGetData(pix.get());
        const int wordsPerLine = pixGetWpl(pix.get());
        for (std::uint32_t y = 0; y < line.height; ++y) {
            const unsigned char *row = work.image->data()
                + std::size_t(line.top + y) * std::size_t(work.width) + line.left;
            l_uint32 *out = data + std::size_t(y) * std::size_t(wordsPerLine);
            for (std::uint32_t x = 0; x < line.width; ++x)
                SET_DATA_BYTE(out, x, row[x]);
        }
        const PixPointer scaled(scale == 1.0
                                    ? pixClone(pix.get())
                                    : pixScaleGrayLI(pix.get(), float(scale), float(scale)));
        return PixPointer(scaled ? pixAddBorder(scaled.get(), border, 255) : nullptr);
    }

    // What the engine read on the line, in the protocol's words and in the image's pixels.
    static Reading readingOf(tesseract::TessBaseAPI &api, const protocol::LineRequest &line,
                             double scale)
    {
        const auto boxAt = [&](const tesseract::ResultIterator &it,
                               tesseract::PageIteratorLevel level) {
            int left = 0, top = 0, right = 0, bottom = 0;
            it.BoundingBox(level, &left, &top, &right, &bottom);
            const auto at = [&](int page, std::uint32_t origin, std::uint32_t size,
                                double (*round)(double)) {
                return std::to_string(
                    origin + std::clamp(long(round((page - border) / scale)), 0L, long(size)));
            };
            return at(left, line.left, line.width, std::floor) + ' '
                + at(top, line.top, line.height, std::floor) + ' '
                + at(right, line.left, line.width, std::ceil) + ' '
                + at(bottom, line.top, line.height, std::ceil);
        };
        Reading reading;
        const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (!it || it->Empty(tesseract::RIL_SYMBOL))
            return reading;
        double confidence = 0;
        std::size_t ideographs = 0;
        std::size_t letters = 0;
        // The heights of the symbols read as ideographs, and of the line's letters (at least its
        // tallest symbol).
        double ideographHeights = 0;
        int tallest = int(std::lround(line.textHeight * scale));
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                const std::size_t begin = reading.text.size();
                const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
                const float wordConfidence = it->Confidence(tesseract::RIL_WORD);
                reading.text += std::string(protocol::word) + ' ' + boxAt(*it, tesseract::RIL_WORD)
                    + ' ' + std::to_string(int(wordConfidence)) + ' ' + oneLine(word.get()) + '\n';
                confidence += double(wordConfidence);
                reading.lowest = std::min(reading.lowest, double(wordConfidence));
                int left = 0, top = 0, right = 0, bottom = 0;
                it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
                reading.spans.push_back(
                    {.left = long(line.left) + std::lround((left - border) / scale),
                     .right = long(line.left) + std::lround((right - border) / scale),
                     .confidence = double(wordConfidence),
                     .begin = begin,
                     .end = begin});
                if (word) {
                    const auto [wordIdeographs, wordLetters] = ideographsAndLetters(word.get());
                    ideographs += wordIdeographs;
                    letters += wordLetters;
                    reading.spans.back().ideographs = wordIdeographs > 0;
                    reading.spans.back().latin = wordIdeographs == 0 && wordLetters >= 2;
                    reading.spans.back().text = word.get();
                }
                ++reading.words;
            }
            const std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            reading.text += std::string(protocol::symbol) + ' ' + boxAt(*it, tesseract::RIL_SYMBOL)
                + ' ' + oneLine(symbol.get()) + '\n';
            if (!reading.spans.empty())
                reading.spans.back().end = reading.text.size();
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom);
            tallest = std::max(tallest, bottom - top);
            if (symbol && ideographsAndLetters(symbol.get()).first > 0)
                ideographHeights += bottom - top;
        } while (it->Next(tesseract::RIL_SYMBOL));
        reading.confidence = reading.words > 0 ? confidence / double(reading.words) : -1;
        // Ideographs are as tall as the letters of their line: marks far lower (a caret and
        // tildes, a row of dots) read as ideographs are no Chinese, and no sure reading.
        reading.ideographic = ideographs > 0 && 2 * ideographs >= letters;
        if (reading.ideographic
            && ideographHeights < minimumIdeographHeight * tallest * double(ideographs)) {
            reading.ideographic = false;
            reading.confidence = 0;
        }
        return reading;
    }

    // The engine of the language of the set at index language, taking a set of the others from
    // those shared when it holds none.
    tesseract::TessBaseAPI &engine(std::size_t language)
    {
        if (language == 0)
            return *m_first;
        if (m_others.empty())
            m_others = m_shared->take();
        return *m_others[language - 1];
    }

    EnginePointer m_first;
    std::size_t m_languageCount = 1;
    SharedEngines *m_shared = nullptr;
    // The set of engines of the other languages taken for the line being read; none when it
    // needed none.
    std::vector<EnginePointer> m_others;
    // The language of the set the last line read was kept in.
    std::size_t m_lastLanguage = 0;
};

class Recognizer
{
public:
    // Starts the readers with the first language set they all can read.
    bool start(const std::vector<std::string> &languageSets)
    {
        const unsigned readers
            = std::clamp(std::thread::hardware_concurrency() / 2, 1U, maximumReaders);
        for (const std::string &set : languageSets) {
            const std::vector<std::string> languages = languagesOf(set);
            const std::vector<std::string> first(languages.begin(), languages.begin() + 1);
            const std::vector<std::string> others(languages.begin() + 1, languages.end());
            // The engines of each reader's first language, then the sets of the others'.
            std::vector<std::vector<EnginePointer>> started(
                readers + (others.empty() ? 0 : std::min(readers, maximumSharedSets)));
            {
                std::vector<std::thread> threads;
                for (std::size_t i = 0; i < started.size(); ++i)
                    threads.emplace_back(
                        [&, i] { started[i] = startEngines(i < readers ? first : others); });
                for (std::thread &thread : threads)
                    thread.join();
            }
            if (std::any_of(started.begin(), started.end(),
                            [](const auto &engines) { return engines.empty(); }))
                continue;
            for (std::size_t i = readers; i < started.size(); ++i)
                m_shared.give(std::move(started[i]));
            for (std::size_t i = 0; i < readers; ++i)
                m_readers.emplace_back(std::move(started[i].front()), languages.size(), m_shared);
            writeAll(std::string(protocol::ready) + ' ' + set + '\n');
            return true;
        }
        writeAll(std::string(protocol::unsupported) + '\n');
        return false;
    }

    // Serves image requests until Larkspool closes the socket.
    void serve()
    {
        for (;;) {
            char request = 0;
            if (!readExactly(&request, 1))
                return;
            if (request == protocol::cancelRequest)
                continue; // came after the image it was meant for had ended
            protocol::ImageHeader header;
            if (request != protocol::imageRequest || !readExactly(&header, sizeof header))
                return;
            const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
            if (pixels == 0 || pixels > protocol::maximumPixels
                || header.lineCount > protocol::maximumLines)
                return;
            std::vector<unsigned char> image(pixels);
            std::vector<protocol::LineRequest> lines(header.lineCount);
            if (!readExactly(image.data(), image.size())
                || !readExactly(lines.data(), lines.size() * sizeof(protocol::LineRequest)))
                return;
            const bool valid = std::all_of(lines.begin(), lines.end(), [&](const auto &line) {
                return line.width > 0 && line.height > 0 && line.left < header.width
                    && line.top < header.height && line.width <= header.width - line.left
                    && line.height <= header.height - line.top && line.scalePermille >= 100
                    && line.scalePermille <= protocol::maximumScalePermille;
            });
            if (!valid)
                return;
            recognize(int(header.width), image, std::move(lines));
        }
    }

private:
    // Reads the lines on the engines side by side while it watches for a cancel request.
    void recognize(int width, const std::vector<unsigned char> &image,
                   std::vector<protocol::LineRequest> lines)
    {
        Work work;
        work.image = &image;
        work.width = width;
        work.lines = std::move(lines);
        work.answers.resize(work.lines.size());
        writeAll(std::string(protocol::phase) + ' ' + protocol::layoutPhase + '\n');
        std::atomic<std::size_t> running {m_readers.size()};
        std::vector<std::thread> threads;
        for (std::size_t index = 0; index < m_readers.size(); ++index) {
            threads.emplace_back([this, &work, &running, index] {
                m_readers[index].read(work);
                --running;
            });
        }
        bool reportedReading = false;
        while (running > 0) {
            pollfd pending {channel, POLLIN, 0};
            if (::poll(&pending, 1, 20) > 0) {
                char request = 0;
                if (::recv(channel, &request, 1, MSG_DONTWAIT) == 0)
                    std::_Exit(0); // Larkspool is gone
                if (request == protocol::cancelRequest)
                    work.cancelled = true;
            }
            if (!reportedReading && work.reading) {
                reportedReading = true;
                writeAll(std::string(protocol::phase) + ' ' + protocol::recognitionPhase + '\n');
            }
        }
        for (std::thread &thread : threads)
            thread.join();
        if (work.cancelled) {
            writeAll(std::string(protocol::cancelled) + '\n');
            return;
        }
        if (work.failed) {
            writeAll(std::string(protocol::failed) + " the engine could not read the image\n");
            return;
        }
        std::string answers;
        for (const std::string &answer : work.answers)
            answers += answer;
        writeAll(answers + protocol::done + '\n');
    }

    SharedEngines m_shared;
    std::vector<Reader> m_readers;
};

} // namespace

int main(int argc, char **argv)
{
    // Ends with Larkspool, even when Larkspool ends abruptly.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::mallopt(M_MMAP_THRESHOLD, ownMappingSize);
    std::vector<std::string> languages(argv + 1, argv + argc);
    if (languages.empty())
        languages.emplace_back("eng");
    Recognizer recognizer;
    if (!recognizer.start(languages))
        return 1;
    recognizer.serve();
    return 0;
}
