#include "TesseractLineReader.h"

#include "LatinLookAlikes.h"
#include "LineSpaces.h"
#include "PaddleEngine.h"
#include "PaddleLineReading.h"
#include "ProtocolWords.h"
#include "StrokeDensity.h"
#include "TesseractReading.h"
#include "recognition/helper/LineWork.h"
#include "recognition/helper/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace {

namespace protocol = RecognitionProtocol;
using Reading = TesseractReading;
using Utf8Text::halfWidth;
using Utf8Text::ideographsAndLetters;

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
// ... when its confidence reaches Larkspool's minimum, or when it holds at least this many words
// (a label whose fine strokes the engine misses at its size; a picture comes out as a word or two).
constexpr std::size_t unsureIdeographWords = 3;
// A word the Latin model reads with less confidence than this may be Chinese characters (which it
// reads as a few capitals) or hold a stray mark; a reading of it on its own in Chinese characters
// at least this sure takes its place.
constexpr double doubtfulWord = 70;
constexpr double sureIdeographWord = 80;
// On a terminal's grid a Chinese character takes two cells, which the Latin model reads as a
// letter or two, often with fair confidence (总计 as it, 成绩单 as #4), or not at all: a row with a
// word it is less sure of than doubtfulWord whose characters take at least this many cells each,
// or with ink as wide as this many cells under no word, is read as Chinese.
constexpr double doubleWidthCells = 1.4;
// A word the Latin model is less sure of than doubtfulWord whose glyphs cross at least this many
// strokes down a column, on the mean across a character's width somewhere in it, may be Chinese
// characters it misread as letters and marks (names in ls's colours as ¥%£&¥, a faint prompt's
// folder as #HRAER): its line is read by the line recogniser, whose reading is taken only where
// it is surely Chinese there.
constexpr double chineseStrokes = 2.9;
// ... and at least this many times as wide as the line's letters are high: two Chinese
// characters, which the line recogniser's reading is to hold, where an icon read as a word (a tool
// bar's, as dense in strokes) is about one.
constexpr double twoCharactersWide = 1.8;
// A line at most this many times as wide as it is high holds a few characters at most: a word
// alone, which the engine may find no line in.
constexpr std::uint32_t shortWordWidth = 4;
// A line the engine found no word in, read as one line, is kept with at least this many Latin
// letters (an icon comes out as one or two).
constexpr std::size_t leastLettersOfALine = 3;
// A word of Latin letters or digits the Latin model reads on a line of Chinese with at least this
// confidence stands in the place of the other language's words of such characters over it where
// the two differ in look-alikes alone (the Chinese model and the line recogniser read the ls of a
// shell's prompt as 1s, .xlsx as .xLsx).
constexpr double latinWordOfChineseLine = 60;
// The room around a word read again on its own, in the image's pixels.
constexpr long wordRoom = 2;
// A pixel of a line darker than this is ink (the letters come dark on white).
constexpr unsigned char inkLevel = 192;

// Whether a word's text holds a Latin letter or a digit and no Chinese character.
bool ofLatinCharacters(const std::string &text)
{
    return ideographsAndLetters(text).first == 0
        && std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The text of best, a line of Chinese read in another language than the first, with the words
// of latin, the same line read in the first, in the place of its words of Latin letters or
// digits that lie under them (latinWordOfChineseLine) and read the same but for look-alikes
// (LatinLookAlikes), where latin's word is not clearly less sure than those; none when no word
// of latin takes a place.
std::optional<std::string> withLatinWords(const std::string &best, const std::string &latin)
{
    const std::vector<ProtocolWords::Word> words = ProtocolWords::of(best);
    std::vector<bool> replaced(words.size(), false);
    std::string added;
    for (const ProtocolWords::Word &word : ProtocolWords::of(latin)) {
        if (!ofLatinCharacters(word.text) || double(word.confidence) < latinWordOfChineseLine)
            continue;
        std::vector<std::size_t> under;
        std::string theirs;
        bool takes = true;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const ProtocolWords::Word &other = words[i];
            if (std::min(other.box.right, word.box.right)
                <= std::max(other.box.left, word.box.left))
                continue;
            under.push_back(i);
            theirs += other.text;
            takes = takes && ofLatinCharacters(other.text)
                && double(word.confidence) + latinMargin > double(other.confidence);
        }
        if (!takes || under.empty() || !LatinLookAlikes::lowersLookAlikes(word.text, theirs))
            continue;
        for (const std::size_t i : under)
            replaced[i] = true;
        added += word.block;
    }
    if (added.empty())
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!replaced[i])
            text += words[i].block;
    }
    return text + added;
}

// Whether a reading is one word of Latin letters, a long line's worth of them.
bool isLongWord(const Reading &reading)
{
    return reading.spans.size() == 1 && reading.spans.front().latin
        && ideographsAndLetters(reading.spans.front().text).second
        >= std::size_t(protocol::longLine);
}

// Whether a reading holds words of Latin letters and words of ideographs, each read surely.
bool holdsWordsOfBoth(const Reading &reading)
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
bool mixedOver(const Reading &mixed, const Reading &latin)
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

// How many characters UTF-8 text holds.
std::size_t charactersOf(const std::string &text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The width of a cell of a terminal's row, as its words read surely measure it; 0 when none
// does.
double cellWidthOf(const Reading &reading)
{
    double width = 0;
    std::size_t characters = 0;
    for (const Reading::Word &word : reading.spans) {
        const std::size_t count = charactersOf(word.text);
        if (word.ideographs || word.confidence < sureConfidence || count < 2)
            continue;
        width += double(word.right - word.left + 1);
        characters += count;
    }
    return characters == 0 ? 0 : width / double(characters);
}

// The confidence a reading is weighed by against the others: Chinese read as Latin comes out
// as a few capitals of fair confidence, so the reading in Chinese characters is given the
// benefit of the doubt.
double weight(const Reading &reading)
{
    return reading.confidence + (reading.ideographic ? ideographMargin : 0);
}

// Whether reading, in the language of the set at index language, weighs more than other, in
// otherLanguage; of two readings in Latin letters, the one in the first language of the set is
// given the benefit of the doubt, but for one of Latin and Chinese words it is unsure of.
bool surer(const Reading &reading, std::size_t language, const Reading &other,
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

// The text of a reading's words, one after the other.
std::string wordsOf(const Reading &reading)
{
    std::string text;
    for (const Reading::Word &word : reading.spans)
        text += word.text;
    return text;
}

// Whether every character of part is in text, in the same order.
bool withinOrder(const std::string &part, const std::string &text)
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

// Whether reading, of a doubtful word read on its own, is a sure reading of the word's
// characters but for some it was read with too (a stray full stop after a number, a quote
// in the wide gap before a cell).
bool withoutStrayMarks(const Reading::Word &word, const Reading &reading)
{
    const std::string read = wordsOf(reading);
    return word.confidence < doubtfulWord && reading.confidence >= sureConfidence
        && read.size() < word.text.size() && withinOrder(read, word.text);
}

// The right of the last column of the line that holds ink (a pixel darker than a letter's
// faint edge), in the image's pixels; the line's left when none does.
long inkRightOf(const LineWork &work, const protocol::LineRequest &line)
{
    for (std::uint32_t x = line.width; x-- > 0;) {
        for (std::uint32_t y = 0; y < line.height; ++y) {
            if ((*work.image)[std::size_t(line.top + y) * std::size_t(work.width) + line.left + x]
                < inkLevel)
                return long(line.left + x);
        }
    }
    return long(line.left);
}

// Whether reading, a terminal's row read in Latin letters, holds Chinese in the terminal's
// double-width cells: a word the engine is unsure of whose characters stand two cells apart, or
// a run of ink under no word as wide as a Chinese character.
bool holdsDoubleWidthCells(const LineWork &work, const protocol::LineRequest &line,
                           const Reading &reading)
{
    const double cell = cellWidthOf(reading);
    if (cell <= 0 || reading.ideographic)
        return false;
    if (std::any_of(reading.spans.begin(), reading.spans.end(), [cell](const auto &word) {
            const std::size_t count = charactersOf(word.text);
            return word.confidence < doubtfulWord && count > 0
                && double(word.right - word.left + 1) >= doubleWidthCells * cell * double(count);
        }))
        return true;
    // Columns with ink that no word covers, a gap of less than half a cell within a run.
    const long gap = std::max(1L, std::lround(cell / 2));
    const long wide = std::lround(doubleWidthCells * cell);
    long runLeft = -1;
    long runRight = -1;
    for (long x = long(line.left); x < long(line.left + line.width); ++x) {
        const bool covered
            = std::any_of(reading.spans.begin(), reading.spans.end(), [x](const auto &word) {
                  return word.left - wordRoom <= x && x <= word.right + wordRoom;
              });
        bool ink = false;
        for (std::uint32_t y = 0; y < line.height && !covered && !ink; ++y)
            ink = (*work.image)[std::size_t(line.top + y) * std::size_t(work.width)
                                + std::size_t(x)]
                < inkLevel;
        if (!ink)
            continue;
        if (runLeft < 0 || x - runRight > gap)
            runLeft = x;
        runRight = x;
        if (runRight - runLeft + 1 >= wide)
            return true;
    }
    return false;
}

// Whether chinese, a terminal's row read by another language's model than latin's, reads a word of
// two Chinese characters or more, each as wide as two cells (carets and tildes read as 人 and
// 一一 are not), surely where latin, the first language's reading, holds a word it is
// doubtful of: the Latin model reads a few of a listing's Chinese file names or dates fairly
// surely in neither cells' widths (2024年11月 8日 照片 as 2024118 8A WBA).
bool sureIdeographsOverDoubtfulWords(const Reading &chinese, const Reading &latin)
{
    const double cell = cellWidthOf(latin);
    return cell > 0
        && std::any_of(chinese.spans.begin(), chinese.spans.end(), [&](const auto &word) {
               const std::size_t ideographs = ideographsAndLetters(word.text).first;
               return ideographs >= 2 && word.confidence >= sureIdeographWord
                   && double(word.right - word.left + 1)
                   >= doubleWidthCells * cell * double(ideographs)
                   && std::any_of(latin.spans.begin(), latin.spans.end(),
                                  [&word](const auto &other) {
                                      return other.confidence < doubtfulWord
                                          && other.left <= word.right && word.left <= other.right;
                                  });
           });
}

// The words of reading, a line read in Latin letters, that may be Chinese characters misread
// (chineseStrokes).
std::vector<PaddleLineReading::Columns>
denseDoubtfulWords(const LineWork &work, const protocol::LineRequest &line, const Reading &reading)
{
    std::vector<PaddleLineReading::Columns> dense;
    const int character = int(line.textHeight > 0 ? line.textHeight : line.height);
    for (const Reading::Word &word : reading.spans) {
        const int left = int(word.left);
        const int right = int(word.right) + 1;
        if (word.confidence < doubtfulWord && right - left >= twoCharactersWide * character
            && StrokeDensity::densest(work.image->data(), std::size_t(work.width), left,
                                      int(line.top), right, int(line.top + line.height), character)
                >= chineseStrokes)
            dense.push_back({left, right});
    }
    return dense;
}

// A line of Chinese characters whose reading ends a character's width short of its ink (the
// engine leaves out a full-width question mark after the last character at one scale and
// not at another) is read again at the other scales; a reading of the same words and more
// after them, reaching further, sure enough to be kept, takes its place. False when the
// work was cancelled.
bool readUnreadEndAgain(tesseract::TessBaseAPI &api, LineWork &work,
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
        std::optional<Reading> reading = Reading::read(api, work, line, other, monitor);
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
bool readLatinAgainNearby(tesseract::TessBaseAPI &api, LineWork &work,
                          const protocol::LineRequest &line, double scale,
                          tesseract::ETEXT_DESC &monitor, Reading *best)
{
    for (const double other : {scale - 0.5, scale + 0.5}) {
        if (other < 1 || other > protocol::maximumScalePermille / 1000.0)
            continue;
        std::optional<Reading> reading = Reading::read(api, work, line, other, monitor);
        if (!reading)
            return false;
        if (!reading->ideographic && reading->confidence > best->confidence)
            *best = std::move(*reading);
    }
    return true;
}

} // namespace

TesseractLineReader::TesseractLineReader(EnginePointer first, std::size_t languageCount,
                                         TesseractEngineSets &others, PaddleEngine *lineRecognizer)
    : m_first(std::move(first))
    , m_languageCount(languageCount)
    , m_shared(&others)
    , m_lineRecognizer(lineRecognizer)
{ }

void TesseractLineReader::read(LineWork &work)
{
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void *shared, int) {
        auto *work = static_cast<LineWork *>(shared);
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

bool TesseractLineReader::readAnswer(LineWork &work, std::size_t index,
                                     tesseract::ETEXT_DESC &monitor)
{
    const protocol::LineRequest &line = work.lines[index];
    const double scale = double(line.scalePermille) / 1000;
    Reading best;
    std::size_t bestLanguage = 0;
    // The first language's reading, for a line the other's reads as Chinese characters, and the
    // last other language's, for a line the first reads in Latin letters.
    std::optional<Reading> first;
    std::optional<Reading> other;
    for (std::size_t n = 0; n < m_languageCount; ++n) {
        // The language the reader's last line was kept in first: the lines of a
        // screenshot are mostly of one script.
        const std::size_t language
            = n == 0 ? m_lastLanguage : n - 1 + (n - 1 >= m_lastLanguage ? 1 : 0);
        std::optional<Reading> reading
            = Reading::read(engine(language), work, line, scale, monitor);
        if (!reading)
            return false;
        (language == 0 ? first : other) = *reading;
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
    const bool unreadWord = line.width <= shortWordWidth * line.height
        && best.confidence < protocol::minimumLineConfidence;
    if (!line.terminal && (unreadWord || best.words == 0)
        && !readAsOneLine(work, line, scale, monitor, &best, &bestLanguage))
        return false;
    m_lastLanguage = bestLanguage;
    tesseract::TessBaseAPI &bestEngine = engine(bestLanguage);
    // Chinese read by the line recogniser needs no better reading of Tesseract's.
    const bool recognizerReads = m_lineRecognizer && m_lineRecognizer->usable();
    if (best.ideographic && !recognizerReads && best.confidence < sureConfidence && scale > 1
        && (best.confidence >= protocol::minimumLineConfidence
            || best.words >= unsureIdeographWords)) {
        for (const double other : ideographScales) {
            if (std::abs(other - scale) < 0.25)
                continue; // the scale it was read at
            std::optional<Reading> reading = Reading::read(bestEngine, work, line, other, monitor);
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
    if (best.ideographic && !recognizerReads && !line.terminal
        && !readUnreadEndAgain(bestEngine, work, line, scale, monitor, &best))
        return false;
    if (bestLanguage != 0 && !readLatinWordsAlone(work, line, scale, monitor, &best))
        return false;
    if (bestLanguage == 0 && !line.terminal
        && !readDoubtfulWordsAlone(work, line, scale, monitor, &best))
        return false;
    if (!readWithLineRecognizer(work, line, scale, monitor, bestLanguage, first ? &*first : nullptr,
                                other ? &*other : nullptr, &best))
        return false;
    work.answers[index]
        = std::string(protocol::line) + '\n' + LineSpaces::set(best.text, work, line);
    return true;
}

bool TesseractLineReader::readWithLineRecognizer(LineWork &work, const protocol::LineRequest &line,
                                                 double scale, tesseract::ETEXT_DESC &monitor,
                                                 std::size_t bestLanguage, const Reading *first,
                                                 const Reading *other, Reading *best)
{
    // Its text, not its words' spans: a doubtful word read again alone in Chinese characters
    // (2024年11月 in a terminal's listing) takes its place in the text only.
    const bool chinese = ideographsAndLetters(best->text).first > 0
        || (bestLanguage != 0 && best->confidence < sureConfidence)
        || (line.terminal
            && (holdsDoubleWidthCells(work, line, *best)
                || (other && sureIdeographsOverDoubtfulWords(*other, *best))));
    // A row of a terminal no language's model could read (Larkspool would leave it out): the
    // bold options of a man page in a font whose bold face runs its hyphens together (--author).
    const bool unreadRow = line.terminal && first && first->words > 0
        && best->confidence < protocol::minimumLineConfidence;
    if (!m_lineRecognizer)
        return true;
    // A line read in Latin letters with words that may be Chinese misread.
    const std::vector<PaddleLineReading::Columns> doubtful = chinese
        ? std::vector<PaddleLineReading::Columns>()
        : denseDoubtfulWords(work, line, *best);
    if (!chinese && !unreadRow && doubtful.empty())
        return true;
    std::string failure;
    PaddleLineRecognizer *recognizer = m_lineRecognizer->recognizer(&failure);
    if (!failure.empty())
        work.notice = "Chinese lines are read by Tesseract alone: the line recognizer " + failure;
    if (!recognizer)
        return true;
    std::optional<std::string> reading;
    if (chinese || !doubtful.empty()) {
        // The recogniser is to keep the Latin model's sure words of Latin letters and digits,
        // where the other language read them.
        std::string words = best->text;
        std::string latinText;
        if (chinese && bestLanguage != 0
            && std::any_of(best->spans.begin(), best->spans.end(), [](const Reading::Word &word) {
                   return ofLatinCharacters(word.text);
               })) {
            std::optional<Reading> latin
                = first ? *first : Reading::read(*m_first, work, line, scale, monitor);
            if (!latin)
                return false;
            if (std::optional<std::string> mixed = withLatinWords(best->text, latin->text))
                words = std::move(*mixed);
            latinText = std::move(latin->text);
        }
        reading
            = PaddleLineReading::read(*recognizer, work, line, words, chinese ? nullptr : &doubtful,
                                      PaddleLineReading::Script::chinese, latinText);
        if (work.cancelled)
            return false;
    }
    // A line the other language's model read as Chinese characters or marks (or a terminal's row
    // it read at all) where the recogniser surely reads Latin letters alone is of Latin letters
    // (the bold options of a man page in a thin font, --all as 一一忌工, -G, as -C，), and so is
    // such a row: the recogniser's reading, with the first language's sure words.
    const std::string words = wordsOf(*best);
    const bool readAsChinese = bestLanguage != 0
        && (line.terminal || ideographsAndLetters(words).first > 0 || halfWidth(words) != words);
    if (!reading && first && first->words > 0 && (unreadRow || readAsChinese)) {
        reading = PaddleLineReading::read(*recognizer, work, line, first->text, nullptr,
                                          PaddleLineReading::Script::latin);
        if (work.cancelled)
            return false;
    }
    if (reading)
        best->text = std::move(*reading);
    return true;
}

bool TesseractLineReader::readLatinWordsAlone(LineWork &work, const protocol::LineRequest &line,
                                              double scale, tesseract::ETEXT_DESC &monitor,
                                              Reading *best)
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

bool TesseractLineReader::readDoubtfulWordsAlone(LineWork &work, const protocol::LineRequest &line,
                                                 double scale, tesseract::ETEXT_DESC &monitor,
                                                 Reading *best)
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

template<typename Wanted, typename Better>
bool TesseractLineReader::readWordsAlone(const std::vector<std::size_t> &languages, LineWork &work,
                                         const protocol::LineRequest &line, double scale,
                                         tesseract::ETEXT_DESC &monitor, Reading *best,
                                         Wanted wanted, Better better)
{
    // best's text up to the end of the last word replaced, with the readings in their place.
    std::string text;
    std::size_t kept = 0;
    for (const Reading::Word &word : best->spans) {
        if (!wanted(word, 0))
            continue;
        // A word's box may run over other words of the line (a path's, read by the Chinese
        // model, over the characters after it): it is read alone up to them, or they are read
        // again in its place.
        long from = word.left;
        long to = word.right;
        for (const Reading::Word &other : best->spans) {
            const long middle = (other.left + other.right) / 2;
            if (&other == &word || middle <= word.left || middle >= word.right)
                continue;
            if (2 * middle > word.left + word.right)
                to = std::min(to, other.left - 1 - wordRoom);
            else
                from = std::max(from, other.right + 1 + wordRoom);
        }
        protocol::LineRequest alone = line;
        const long left = std::max(long(line.left), from - wordRoom);
        const long right = std::min(long(line.left + line.width) - 1, to + wordRoom);
        if (right <= left)
            continue;
        alone.left = std::uint32_t(left);
        alone.width = std::uint32_t(right - left + 1);
        for (std::size_t n = 0; n < languages.size() && wanted(word, n); ++n) {
            std::optional<Reading> reading
                = Reading::read(engine(languages[n]), work, alone, scale, monitor);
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

bool TesseractLineReader::readAsOneLine(LineWork &work, const protocol::LineRequest &line,
                                        double scale, tesseract::ETEXT_DESC &monitor, Reading *best,
                                        std::size_t *bestLanguage)
{
    const bool noneFound = best->words == 0;
    for (std::size_t language = 0; language < m_languageCount; ++language) {
        tesseract::TessBaseAPI &api = engine(language);
        api.SetPageSegMode(tesseract::PSM_RAW_LINE);
        std::optional<Reading> reading = Reading::read(api, work, line, scale, monitor);
        api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        if (!reading)
            return false;
        const auto [ideographs, letters] = ideographsAndLetters(wordsOf(*reading));
        if (((noneFound && letters >= leastLettersOfALine) || (ideographs >= 2 && letters == 0))
            && reading->confidence > best->confidence) {
            *best = std::move(*reading);
            *bestLanguage = language;
        }
    }
    return true;
}

tesseract::TessBaseAPI &TesseractLineReader::engine(std::size_t language)
{
    if (language == 0)
        return *m_first;
    if (m_others.empty())
        m_others = m_shared->take();
    return *m_others[language - 1];
}
