#include "PaddleLineReading.h"

#include "LatinLookAlikes.h"
#include "LetterHeights.h"
#include "LinePieces.h"
#include "ProtocolWords.h"
#include "recognition/helper/ReplyWriter.h"
#include "recognition/helper/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;
using Character = PaddleLineRecognizer::Character;

// A reading whose characters' mean score is below this is not trusted (a picture, a texture).
constexpr double leastMeanScore = 0.5;
// A reading of Latin letters alone is sure when its characters' mean score reaches this, and
// holds at least this many letters or digits (an icon, or a row of carets and tildes, reads as
// a mark or two).
constexpr double sureLatinScore = 0.8;
constexpr std::size_t leastLatinCharacters = 3;
// A character of the recogniser's read with at least this score is read surely; one with less
// than the second unsurely.
constexpr double sureScore = 0.9;
constexpr double unsureCharacter = 0.7;
// Tesseract's word of Latin letters or digits, or one of those characters, kept over the
// recogniser's reading of it when Tesseract is at least this sure of its word (0 to 100): its
// Latin is far better.
constexpr int sureLatinWord = 80;
constexpr int sureLookAlike = 60;
// A mark read within this many pixels of a word of Tesseract's touches it.
constexpr int touching = 2;
// A pixel darker than this is ink.
constexpr unsigned char inkLevel = 192;

using ProtocolWords::Box;
using ProtocolWords::Symbol;
using ProtocolWords::Word;

bool isIdeographic(const std::string &text)
{
    return Utf8Text::ideographsAndLetters(text).first > 0;
}

// The look-alikes of Latin letters and digits the recogniser mixes up, by their class.
int lookAlikeClass(const std::string &text)
{
    for (const char *zero : {"0", "O", "o", "\u25CB", "\u3007"}) {
        if (text == zero)
            return 1;
    }
    for (const char *one : {"1", "l", "I", "|", "\u4E28"}) {
        if (text == one)
            return 2;
    }
    return 0;
}

// Whether the only Chinese characters of a reading are those the shapes of lines and boxes read
// as (口口 from an icon, 一一 from a rule, 一～ from a compiler's caret and tildes): it is left to
// Tesseract's reading and its confidence.
constexpr const char *lineShapes[] = {"一", "丨", "二", "口", "囗", "〇", "○", "□"};

template<typename Characters>
bool onlyShapes(const Characters &read)
{
    return std::all_of(read.begin(), read.end(), [](const auto &character) {
        return !isIdeographic(character.text)
            || std::find_if(std::begin(lineShapes), std::end(lineShapes),
                            [&](const char *shape) { return character.text == shape; })
            != std::end(lineShapes);
    });
}

// Whether text is a mark of ASCII's (a full stop, a slash), no letter or digit.
bool isMark(const std::string &text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) != 0;
    });
}

// Whether text is made of digits alone.
bool isNumber(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Whether text is a mark of Chinese text: CJK punctuation (、。「」) or a full-width form (，：).
bool isFullWidthMark(const std::string &text)
{
    const unsigned code = Utf8Text::threeByteCharacterAt(text, 0);
    return (code >= 0x3000 && code < 0x3040) || (code >= 0xFF00 && code < 0xFF61);
}

// The image's pixels of a line's crop, but for a stray band of ink at its top or bottom
// (LinePieces::textRows).
class Crop
{
public:
    Crop(const LineWork &work, const protocol::LineRequest &line)
        : m_work(work)
        , m_line(line)
        , m_top(int(line.top))
        , m_height(int(line.height))
    {
        const auto [top, bottom]
            = LinePieces::textRows(at(0, 0), width(), m_height, stride(),
                                   line.textHeight > 0 ? int(line.textHeight) : m_height);
        m_top += top;
        m_height = bottom - top;
    }

    const unsigned char *at(int x, int y) const
    {
        return m_work.image->data() + std::size_t(m_top + y) * std::size_t(m_work.width)
            + std::size_t(int(m_line.left) + x);
    }
    std::size_t stride() const { return std::size_t(m_work.width); }
    int width() const { return int(m_line.width); }
    int height() const { return m_height; }

    // The box of the ink within columns [left, right) of the crop, in the image's pixels; the
    // columns' whole height when they hold none.
    Box inkBox(int left, int right) const
    {
        Box box {width(), height(), -1, -1};
        for (int y = 0; y < height(); ++y) {
            for (int x = std::max(0, left); x < std::min(width(), right); ++x) {
                if (*at(x, y) >= inkLevel)
                    continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
        if (box.right < 0)
            box = {std::max(0, left), 0, std::min(width(), right), height()};
        return {box.left + int(m_line.left), box.top + m_top, box.right + int(m_line.left),
                box.bottom + m_top};
    }

private:
    const LineWork &m_work;
    const protocol::LineRequest &m_line;
    int m_top = 0;
    int m_height = 0;
};

// A character read with its box in the image, and whether a word ends after it.
struct Placed
{
    std::string text;
    double score = 0;
    Box box;
    bool endsWord = false;
};

std::string boxText(const Box &box)
{
    return std::to_string(box.left) + ' ' + std::to_string(box.top) + ' '
        + std::to_string(box.right) + ' ' + std::to_string(box.bottom);
}

// The characters read on a piece of the crop with their boxes: each reaches half-way to its
// neighbours' steps, tightened to its ink.
void place(const std::vector<Character> &read, const Crop &crop, const LinePieces::Piece &piece,
           std::vector<Placed> *placed)
{
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Character &character = read[i];
        if (character.text == " ") {
            if (!placed->empty())
                placed->back().endsWord = true;
            continue;
        }
        const int left = i == 0 ? piece.left : (read[i - 1].right + character.left) / 2;
        const int right
            = i + 1 == read.size() ? piece.right : (character.right + read[i + 1].left) / 2;
        placed->push_back({character.text, character.score, crop.inkBox(left, right), false});
    }
    if (!placed->empty())
        placed->back().endsWord = true;
}

// Tesseract's symbol that shares the most columns with box, if any shares its middle (料$ : the
// box of $ after 料 more than the box of 料 that runs over it).
const Symbol *symbolAt(const std::vector<Word> &words, const Box &box)
{
    const int middle = (box.left + box.right) / 2;
    const Symbol *found = nullptr;
    int most = 0;
    for (const Word &word : words) {
        for (const Symbol &symbol : word.symbols) {
            const int shared
                = std::min(box.right, symbol.box.right) - std::max(box.left, symbol.box.left);
            if (symbol.box.left <= middle && middle < symbol.box.right && shared > most) {
                found = &symbol;
                most = shared;
            }
        }
    }
    return found;
}

// Whether the recogniser read a sign as the letter it looks like, placed[at], where Tesseract
// surely reads the sign: a shell prompt's $ as S (or s, with the space after it). The
// recogniser's boxes are a few columns off (料$: the box of $ reaches into 料 and stops short of
// its right), so Tesseract's sign is the character nearest to it, within reach columns. Or where
// the recogniser is unsure of its letter, alone between a folder's Chinese name or a path's / or
// ~ right before it and a space after it (期末资料$ ls, where Tesseract read the folder and the
// sign as marks).
bool readsSignAsLetter(const std::vector<Placed> &placed, std::size_t at,
                       const std::vector<Word> &words, int reach)
{
    if (placed[at].text != "S" && placed[at].text != "s")
        return false;
    if (placed[at].score < sureScore && placed[at].endsWord && at > 0 && at + 1 < placed.size()
        && placed[at].box.left - placed[at - 1].box.right < reach
        && (isIdeographic(placed[at - 1].text) || placed[at - 1].text == "/"
            || placed[at - 1].text == "~"))
        return true;
    const auto distance = [](const Box &box, int x) {
        return x < box.left ? box.left - x : x >= box.right ? x - box.right + 1 : 0;
    };
    return std::any_of(words.begin(), words.end(), [&](const Word &word) {
        return word.confidence >= sureLookAlike
            && std::any_of(word.symbols.begin(), word.symbols.end(), [&](const Symbol &symbol) {
                   const int middle = (symbol.box.left + symbol.box.right) / 2;
                   const int own = distance(placed[at].box, middle);
                   return symbol.text == "$" && own <= reach
                       && std::none_of(placed.begin(), placed.end(), [&](const Placed &other) {
                              return distance(other.box, middle) < own;
                          });
               });
    });
}

// Whether the recogniser read at least two Chinese characters surely within the columns of
// doubtful: a row of Latin letters Tesseract was unsure of a word of (a man page's underlined
// word) stays Tesseract's.
bool surelyChineseWithin(const std::vector<Placed> &placed,
                         const std::vector<PaddleLineReading::Columns> &doubtful)
{
    const auto sure = std::count_if(placed.begin(), placed.end(), [&](const Placed &character) {
        const int middle = (character.box.left + character.box.right) / 2;
        return isIdeographic(character.text) && character.score >= sureScore
            && std::any_of(doubtful.begin(), doubtful.end(), [middle](const auto &columns) {
                   return columns.left <= middle && middle < columns.right;
               });
    });
    return sure >= 2;
}

// Sets the characters placed within each word of the Latin model's reading latin it is at least
// sureLookAlike sure of to its letters, where they read the same but for look-alikes the
// recogniser takes for capitals or a 1 (LatinLookAlikes), none of them Chinese.
void setLookAlikesRight(const std::vector<Word> &latin, std::vector<Placed> *placed)
{
    for (const Word &word : latin) {
        if (word.confidence < sureLookAlike || isIdeographic(word.text))
            continue;
        std::vector<std::size_t> within;
        std::string theirs;
        for (std::size_t i = 0; i < placed->size(); ++i) {
            const Box &box = (*placed)[i].box;
            const int middle = (box.left + box.right) / 2;
            if (word.box.left <= middle && middle < word.box.right) {
                within.push_back(i);
                theirs += (*placed)[i].text;
            }
        }
        if (theirs.size() != within.size() || !LatinLookAlikes::lowersLookAlikes(word.text, theirs))
            continue;
        for (std::size_t k = 0; k < within.size(); ++k)
            (*placed)[within[k]].text = std::string(1, word.text[k]);
    }
}

// Takes out of placed the marks the recogniser is unsure of and read where Tesseract read no
// symbol but Chinese characters (whose boxes may run wide over the characters after them),
// touching a word Tesseract is sure of, and less than half as high as the line's letters
// (textHeight): a speck of the ink at the edge of a word of Latin letters (统计分数.py read as
// 统计分数·.py) is no character.
void dropUnsureSpecks(const std::vector<Word> &words, int textHeight, std::vector<Placed> *placed)
{
    const auto overlaps = [](const Box &one, const Box &other, int room) {
        return one.left - room < other.right && other.left - room < one.right;
    };
    std::erase_if(*placed, [&](const Placed &character) {
        if (character.score >= unsureCharacter || isIdeographic(character.text)
            || 2 * (character.box.bottom - character.box.top) >= textHeight
            || std::any_of(character.text.begin(), character.text.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            return false;
        bool touchesSureWord = false;
        for (const Word &word : words) {
            if (word.confidence >= sureLatinWord && overlaps(word.box, character.box, touching))
                touchesSureWord = true;
            for (const Symbol &symbol : word.symbols) {
                if (!isIdeographic(symbol.text) && overlaps(symbol.box, character.box, 0))
                    return false;
            }
        }
        return touchesSureWord;
    });
}

// Takes out of placed an upright stroke (I, l, 1, |) the recogniser is unsure of that it read
// right beside a Chinese character it is sure of, a column apart at most or both within one
// Chinese character of Tesseract's, into that character: the recogniser read a stroke of it apart
// (the upright of 旧 as I before a narrowed 旧).
void joinStrokesReadApart(const std::vector<Word> &words, std::vector<Placed> *placed)
{
    const auto within = [](const Box &box, const Box &symbol) {
        const int middle = (box.left + box.right) / 2;
        return symbol.left <= middle && middle < symbol.right;
    };
    const auto inOneCharacter = [&](const Placed &a, const Placed &b) {
        return std::any_of(words.begin(), words.end(), [&](const Word &word) {
            return std::any_of(word.symbols.begin(), word.symbols.end(), [&](const Symbol &symbol) {
                return isIdeographic(symbol.text) && within(a.box, symbol.box)
                    && within(b.box, symbol.box);
            });
        });
    };
    for (std::size_t i = 0; i < placed->size();) {
        Placed &character = (*placed)[i];
        const auto apart = [&](std::size_t other) {
            const Placed &chinese = (*placed)[other];
            const int gap = std::max(chinese.box.left - character.box.right,
                                     character.box.left - chinese.box.right);
            return isIdeographic(chinese.text) && chinese.score >= sureScore
                && lookAlikeClass(character.text) == 2
                && (gap <= 1 || (gap <= touching && inOneCharacter(character, chinese)));
        };
        const std::size_t next = i + 1 < placed->size() && apart(i + 1) ? i + 1
            : i > 0 && apart(i - 1)                                     ? i - 1
                                                                        : i;
        if (next == i || character.score >= unsureCharacter || isIdeographic(character.text)) {
            ++i;
            continue;
        }
        Box &box = (*placed)[next].box;
        box = {std::min(box.left, character.box.left), std::min(box.top, character.box.top),
               std::max(box.right, character.box.right),
               std::max(box.bottom, character.box.bottom)};
        if (next < i && character.endsWord)
            (*placed)[next].endsWord = true;
        placed->erase(placed->begin() + std::ptrdiff_t(i));
    }
}

// The least score of a Chinese character of a piece's reading; 1 when it holds none.
double leastIdeographScore(const std::vector<Character> &read)
{
    double least = 1;
    for (const Character &character : read) {
        if (isIdeographic(character.text))
            least = std::min(least, double(character.score));
    }
    return least;
}

// Reads again, with blank margins above and below the crop, each piece of read that holds a
// Chinese character the recogniser is unsure of, and takes the new reading of a piece where it is
// surer of its least sure Chinese character: a small bold title's 末 read as 未 with its strokes
// at the crop's edges is read right with room around it.
void readAgainWithMargins(PaddleLineRecognizer &recognizer, const Crop &crop,
                          const std::vector<LinePieces::Piece> &pieces,
                          std::vector<std::vector<Character>> *read)
{
    std::vector<LinePieces::Piece> unsure;
    for (std::size_t i = 0; i < read->size(); ++i) {
        if (leastIdeographScore((*read)[i]) < unsureCharacter)
            unsure.push_back(pieces[i]);
    }
    if (unsure.empty())
        return;
    const int margin = std::max(2, crop.height() / 4);
    const int height = crop.height() + 2 * margin;
    std::vector<unsigned char> pixels(std::size_t(crop.width()) * std::size_t(height), 255);
    for (int y = 0; y < crop.height(); ++y)
        std::copy_n(crop.at(0, y), crop.width(),
                    pixels.begin() + std::ptrdiff_t(y + margin) * crop.width());
    const std::vector<std::vector<Character>> again
        = recognizer.read(pixels.data(), crop.width(), height, std::size_t(crop.width()), unsure);
    if (again.size() != unsure.size())
        return; // the model failed
    std::size_t next = 0;
    for (std::size_t i = 0; i < read->size(); ++i) {
        if (leastIdeographScore((*read)[i]) >= unsureCharacter)
            continue;
        const std::vector<Character> &other = again[next++];
        if (leastIdeographScore(other) > leastIdeographScore((*read)[i])
            && std::any_of(other.begin(), other.end(),
                           [](const Character &c) { return isIdeographic(c.text); }))
            (*read)[i] = other;
    }
}

} // namespace

namespace PaddleLineReading {

std::optional<std::string> read(PaddleLineRecognizer &recognizer, const LineWork &work,
                                const protocol::LineRequest &line, const std::string &tesseract,
                                const std::vector<Columns> *doubtful, Script script,
                                const std::string &latin)
{
    const Crop crop(work, line);
    const int room = std::max(2, crop.height() / 8);
    const std::vector<LinePieces::Piece> pieces
        = LinePieces::of(crop.at(0, 0), crop.width(), crop.height(), crop.stride(), room);
    std::vector<std::vector<Character>> read
        = recognizer.read(crop.at(0, 0), crop.width(), crop.height(), crop.stride(), pieces);
    readAgainWithMargins(recognizer, crop, pieces, &read);
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < read.size(); ++i)
        place(read[i], crop, pieces[i], &placed);
    setLookAlikesRight(ProtocolWords::of(latin), &placed);
    // Words part where Chinese meets Latin letters or digits, and at a space's gap between two of
    // Tesseract's words (which finds a line's spaces well).
    const std::vector<Word> words = ProtocolWords::of(tesseract);
    const int spaceGap = std::max(2, int(line.textHeight > 0 ? line.textHeight : line.height) / 3);
    const auto chinese
        = [](const Placed &c) { return isIdeographic(c.text) || isFullWidthMark(c.text); };
    dropUnsureSpecks(words, int(line.textHeight > 0 ? line.textHeight : line.height), &placed);
    joinStrokesReadApart(words, &placed);
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        const int left = placed[i].box.right;
        const int right = placed[i + 1].box.left;
        const bool space = right - left >= spaceGap
            && std::none_of(words.begin(), words.end(), [&](const Word &word) {
                               return word.box.left < left && right < word.box.right;
                           });
        if (chinese(placed[i]) != chinese(placed[i + 1]) || space)
            placed[i].endsWord = true;
    }
    double scores = 0;
    bool ideographs = false;
    bool chineseMarks = false;
    std::size_t lettersAndDigits = 0;
    for (const Placed &character : placed) {
        scores += character.score;
        ideographs = ideographs || isIdeographic(character.text);
        chineseMarks = chineseMarks || isFullWidthMark(character.text);
        lettersAndDigits += !isMark(character.text) ? 1 : 0;
    }
    if (script == Script::latin
        && (lettersAndDigits < leastLatinCharacters || ideographs || chineseMarks
            || scores < sureLatinScore * double(placed.size())))
        return std::nullopt;
    if (script == Script::chinese
        && (!ideographs || scores < leastMeanScore * double(placed.size()) || onlyShapes(placed)
            || (doubtful && !surelyChineseWithin(placed, *doubtful))))
        return std::nullopt;

    // Tesseract's sure words of Latin letters stand in place of the characters read within them,
    // when none of those is Chinese; its sure look-alikes in place of the recogniser's.
    std::string answer;
    // The word being put together: its text, symbols, box and the sum of its characters' scores.
    std::string wordText;
    std::string symbols;
    Box wordBox;
    double wordScore = 0;
    int count = 0;
    const auto endWord = [&] {
        if (count == 0)
            return;
        answer += std::string(protocol::word) + ' ' + boxText(wordBox) + ' '
            + std::to_string(int(std::lround(100 * wordScore / count))) + ' ' + wordText + '\n'
            + symbols;
        wordText.clear();
        symbols.clear();
        wordScore = 0;
        count = 0;
    };
    const auto addSymbol = [&](const std::string &text, const Box &box, double score) {
        wordBox = count == 0
            ? box
            : Box {std::min(wordBox.left, box.left), std::min(wordBox.top, box.top),
                   std::max(wordBox.right, box.right), std::max(wordBox.bottom, box.bottom)};
        const std::string symbol = ReplyWriter::oneLine(text.c_str());
        wordText += symbol;
        symbols += std::string(protocol::symbol) + ' ' + boxText(box) + ' ' + symbol + '\n';
        wordScore += score;
        ++count;
    };
    // The sure Latin word of Tesseract's each character read lies within (by half its width at
    // least), if any; a word within which a Chinese character lies is none.
    std::vector<const Word *> within(placed.size(), nullptr);
    std::vector<LetterHeights::Letter> sure;
    for (const Placed &character : placed) {
        if (character.score >= sureScore)
            sure.push_back({character.text, character.box.top});
    }
    const LetterHeights heights(sure);
    const auto sureLatin = [](const Word &word) {
        return word.confidence >= sureLatinWord && !isIdeographic(word.text)
            && std::any_of(word.text.begin(), word.text.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    };
    for (const Word &word : words) {
        if (!sureLatin(word))
            continue;
        std::vector<std::size_t> covered;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // A mark touching the word is its own read twice (通知. .txt). The box of a
            // character not Chinese may take in the last stroke of the character before it
            // (均 8 as far left as 均's right edge): one that runs into the word's ink is its own.
            const Box &box = placed[i].box;
            const int room = isMark(placed[i].text) ? touching : 0;
            const int shared = std::min(box.right, word.box.right + room)
                - std::max(box.left, word.box.left - room);
            // A sure word of Tesseract's may run over the next (./larkspool_2.4.1_amd64. over
            // deb): a character at the middle of a narrower one is that one's.
            const int middle = (box.left + box.right) / 2;
            const bool narrower = std::any_of(words.begin(), words.end(), [&](const Word &other) {
                return &other != &word && sureLatin(other) && other.box.left <= middle
                    && middle < other.box.right
                    && other.box.right - other.box.left < word.box.right - word.box.left;
            });
            if (!narrower
                && (2 * shared >= box.right - box.left
                    || (!chinese(placed[i]) && shared > touching)))
                covered.push_back(i);
        }
        // The recogniser's mark just before or after the word that Tesseract reads as its first
        // or last symbol is that symbol, though their boxes part (告. .pdf: Tesseract's box of
        // the full stop lies right of the recogniser's); so is a letter or digit whose box reaches
        // into the word's, wider than its own ink for a stroke of the Chinese character beside
        // it (早 9:30 read 早 9 9:30).
        if (!covered.empty() && !word.symbols.empty()) {
            const auto same = [&](std::size_t i, const Symbol &symbol, int gap) {
                return (isMark(placed[i].text) || (!chinese(placed[i]) && gap < 0))
                    && placed[i].text == symbol.text && gap <= spaceGap;
            };
            const std::size_t first = covered.front();
            const std::size_t last = covered.back();
            if (first > 0
                && same(first - 1, word.symbols.front(),
                        word.box.left - placed[first - 1].box.right))
                covered.insert(covered.begin(), first - 1);
            if (last + 1 < placed.size()
                && same(last + 1, word.symbols.back(), placed[last + 1].box.left - word.box.right))
                covered.push_back(last + 1);
        }
        // Where both read the same, the recogniser's characters stay, with their boxes; so they
        // do where it is sure of each and reads more of them than Tesseract, which runs two
        // letters or a digit and a point together (.txt as .bt, 2.2 as 22), but for a mark read
        // twice.
        // So they do where both read a number of as many digits and it is sure of each: digits
        // are no look-alikes of its, but at a terminal's small sizes Tesseract reads a 0 as a 9
        // or a 6 (10 as 19, 4096 as 4696).
        std::string same;
        bool surer = covered.size() > word.symbols.size();
        bool sureDigits
            = !covered.empty() && covered.size() == word.text.size() && isNumber(word.text);
        for (std::size_t k = 0; k < covered.size(); ++k) {
            const Placed &character = placed[covered[k]];
            same += character.text;
            surer = surer && character.score >= sureScore
                && !(k > 0 && isMark(character.text)
                     && character.text == placed[covered[k - 1]].text);
            sureDigits = sureDigits && character.score >= sureScore && isNumber(character.text);
        }
        surer = surer || sureDigits;
        if (std::none_of(covered.begin(), covered.end(),
                         [&](std::size_t i) { return isIdeographic(placed[i].text); })
            && Utf8Text::halfWidth(same) != Utf8Text::halfWidth(word.text) && !surer) {
            for (const std::size_t i : covered)
                within[i] = &word;
        }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed &character = placed[i];
        if (within[i]) {
            if (i == 0 || within[i - 1] != within[i]) {
                // Its symbols, but where the recogniser reads a mark of Chinese text (MB，as
                // MB,): that mark; and but those at a Chinese character the recogniser reads
                // beside it (the left of 期 read as # after ~/).
                endWord();
                std::vector<std::pair<Box, std::pair<std::string, double>>> parts;
                for (std::size_t j = i; j < placed.size() && within[j] == within[i]; ++j) {
                    if (isFullWidthMark(placed[j].text))
                        parts.push_back({placed[j].box, {placed[j].text, placed[j].score}});
                }
                const std::size_t marks = parts.size();
                // Tesseract's symbols keep their order, the marks go before the first symbol
                // right of them; each takes the case its height shows, its top the lower of
                // its own box's and the recogniser's character's there (a box may take in a
                // stroke of its neighbour, never less than its own ink).
                const std::vector<Symbol> &theirs = within[i]->symbols;
                for (std::size_t k = 0; k < theirs.size(); ++k) {
                    const Symbol &symbol = theirs[k];
                    const int middle = (symbol.box.left + symbol.box.right) / 2;
                    const auto at = [middle](const Box &box, int room) {
                        return box.left - room <= middle && middle < box.right + room;
                    };
                    if (std::none_of(parts.begin(), parts.begin() + std::ptrdiff_t(marks),
                                     [&](const auto &part) { return at(part.first, touching); })
                        && std::none_of(placed.begin(), placed.end(), [&](const Placed &c) {
                               return isIdeographic(c.text) && at(c.box, 0);
                           })) {
                        int top = symbol.box.top;
                        for (std::size_t j = i; j < placed.size() && within[j] == within[i]; ++j) {
                            if (at(placed[j].box, 0))
                                top = std::max(top, placed[j].box.top);
                        }
                        const bool besideLetter
                            = (k > 0 && LetterHeights::isLatinLetter(theirs[k - 1].text))
                            || (k + 1 < theirs.size()
                                && LetterHeights::isLatinLetter(theirs[k + 1].text));
                        parts.push_back({symbol.box,
                                         {heights.letterOf(symbol.text, top, besideLetter),
                                          within[i]->confidence / 100.0}});
                    }
                }
                std::size_t mark = 0;
                for (std::size_t p = marks; p <= parts.size(); ++p) {
                    for (; mark < marks
                         && (p == parts.size() || parts[mark].first.left < parts[p].first.left);
                         ++mark)
                        addSymbol(parts[mark].second.first, parts[mark].first,
                                  parts[mark].second.second);
                    if (p < parts.size())
                        addSymbol(parts[p].second.first, parts[p].first, parts[p].second.second);
                }
            }
            if (i + 1 == placed.size() || within[i + 1] != within[i])
                endWord();
            continue;
        }
        const Symbol *theirs = symbolAt(words, character.box);
        const bool lookAlike = theirs && theirs->wordConfidence >= sureLookAlike
            && lookAlikeClass(character.text) != 0
            && lookAlikeClass(character.text) == lookAlikeClass(theirs->text);
        const bool sign = readsSignAsLetter(placed, i, words, spaceGap);
        addSymbol(lookAlike  ? theirs->text
                      : sign ? std::string("$")
                             : heights.letterOf(
                                 character.text, character.box.top,
                                 (i > 0 && LetterHeights::isLatinLetter(placed[i - 1].text))
                                     || (i + 1 < placed.size()
                                         && LetterHeights::isLatinLetter(placed[i + 1].text))),
                  character.box, character.score);
        if (character.endsWord)
            endWord();
    }
    endWord();
    return answer;
}

} // namespace PaddleLineReading
