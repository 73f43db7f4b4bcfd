#include "LineSpaces.h"

#include "LinePieces.h"
#include "ProtocolWords.h"
#include "recognition/helper/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;
using ProtocolWords::Box;
using ProtocolWords::Word;

// A pixel darker than this is ink.
constexpr unsigned char inkLevel = 192;
// A space is at least this part of the height of the line's Chinese characters wide, with the
// sides of the characters beside it (a blank of 3 columns beside characters 13 high; 2 where
// there is none).
constexpr double spaceShare = 0.2;
// Two Chinese characters hold a space between them (a table's column gap, words parted by a
// space) when the widest blank between their middles is at least this part of their height: the
// blank beside a narrow character ("小" after "川") stays below it.
constexpr double wordGapShare = 0.6;
// A terminal's cell width is told from the distances of its characters' middles, those of
// neighbours in cells side by side the shortest: the ones at most this much longer than the
// shortest usual one (a quarter of them) are theirs.
constexpr double sameCellWidth = 1.25;

// Whether a character is written in Chinese text's way, without spaces around it: an ideograph,
// a mark of CJK punctuation (、。「」) or a full-width form (，：).
bool isChinese(unsigned code)
{
    return (code >= 0x2E80 && code < 0xA4D0) || (code >= 0xF900 && code < 0xFB00)
        || (code >= 0xFE30 && code < 0xFE50) || (code >= 0xFF00 && code < 0xFF61)
        || (code >= 0xFFE0 && code < 0xFFE7);
}

// Whether a comma or a full stop ends a word right before its full-width form: one mark read
// twice, as a Latin word's and as a Chinese character, which Larkspool tells apart between two
// words only.
bool readBesideItsFullWidthForm(unsigned last, unsigned first)
{
    return (last == ',' && first == 0xFF0C) || (last == '.' && first == 0x3002);
}

// Whether a digit meets a letter or another digit.
bool nextToDigit(unsigned last, unsigned first)
{
    const auto digit = [](unsigned code) { return code >= '0' && code <= '9'; };
    const auto letterOrDigit
        = [](unsigned code) { return code < 0x80 && std::isalnum(int(code)) != 0; };
    return (digit(last) && letterOrDigit(first)) || (letterOrDigit(last) && digit(first));
}

// Whether a character is a mark of Chinese text (，：（「), no ideograph.
bool isChineseMark(unsigned code)
{
    return (code >= 0x3000 && code < 0x3040)
        || (code >= 0xFF00 && code < 0xFF61 && !std::isalnum(int(code - 0xFEE0)));
}

// The cells of a terminal text takes: two for each character written in Chinese text's way.
int cellsOf(const std::string &text)
{
    int cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, next] = Utf8Text::characterAt(text, i);
        cells += isChinese(code) ? 2 : 1;
        i = next;
    }
    return cells;
}

// A piece of the reading a space may come before or after: a symbol, or a whole word whose
// text is not that of its symbols (a word read again on its own), with its word's confidence,
// its symbols' rows and whether a word starts with it.
struct Piece
{
    std::string text;
    Box box;
    int confidence = 0;
    std::string symbols;
    bool startsWord = false;
    unsigned first = 0;
    unsigned last = 0;

    double middle() const { return (box.left + box.right) / 2.0; }
};

std::string boxText(const Box &box)
{
    return std::to_string(box.left) + ' ' + std::to_string(box.top) + ' '
        + std::to_string(box.right) + ' ' + std::to_string(box.bottom);
}

std::vector<Piece> piecesOf(const std::vector<Word> &words)
{
    std::vector<Piece> pieces;
    for (const Word &word : words) {
        std::string symbolsText;
        for (const ProtocolWords::Symbol &symbol : word.symbols)
            symbolsText += symbol.text;
        if (word.symbols.empty() || symbolsText != word.text) {
            const std::size_t feed = word.block.find('\n');
            pieces.push_back(
                {word.text, word.box, word.confidence,
                 feed == std::string::npos ? std::string() : word.block.substr(feed + 1), true});
        } else {
            for (const ProtocolWords::Symbol &symbol : word.symbols)
                pieces.push_back({symbol.text, symbol.box, word.confidence,
                                  std::string(protocol::symbol) + ' ' + boxText(symbol.box) + ' '
                                      + symbol.text + '\n',
                                  pieces.empty() || &symbol == &word.symbols.front()});
        }
    }
    for (Piece &piece : pieces) {
        piece.first = Utf8Text::characterAt(piece.text, 0).first;
        for (std::size_t i = 0; i < piece.text.size();)
            std::tie(piece.last, i) = Utf8Text::characterAt(piece.text, i);
    }
    return pieces;
}

// The ink of a line's crop over the rows of its text: whether each column is blank, and whether a
// row is ink over all of a run of columns (an underline, a strike-through).
class LineInk
{
public:
    LineInk(const LineWork &work, const protocol::LineRequest &line, int textHeight)
        : m_origin(work.image->data() + std::size_t(line.top) * std::size_t(work.width)
                   + std::size_t(line.left))
        , m_stride(std::size_t(work.width))
        , m_blank(std::size_t(line.width), true)
    {
        std::tie(m_top, m_bottom) = LinePieces::textRows(m_origin, int(line.width),
                                                         int(line.height), m_stride, textHeight);
        for (int y = m_top; y < m_bottom; ++y) {
            const unsigned char *row = m_origin + std::size_t(y) * m_stride;
            for (std::size_t x = 0; x < m_blank.size(); ++x)
                m_blank[x] = m_blank[x] && row[x] >= inkLevel;
        }
    }

    // The widest run of blank columns within [from, to).
    int widestBlank(int from, int to) const
    {
        int widest = 0;
        for (int x = std::max(0, from), run = 0; x < std::min(int(m_blank.size()), to); ++x) {
            run = m_blank[std::size_t(x)] ? run + 1 : 0;
            widest = std::max(widest, run);
        }
        return widest;
    }

    // Whether a row is ink over all of columns [from, to).
    bool ruled(int from, int to) const
    {
        from = std::max(0, from);
        to = std::min(int(m_blank.size()), to);
        for (int y = m_top; y < m_bottom && from < to; ++y) {
            const unsigned char *row = m_origin + std::size_t(y) * m_stride;
            if (std::all_of(row + from, row + to, [](unsigned char v) { return v < inkLevel; }))
                return true;
        }
        return false;
    }

private:
    const unsigned char *m_origin = nullptr;
    std::size_t m_stride = 0;
    int m_top = 0;
    int m_bottom = 0;
    std::vector<bool> m_blank;
};

// The height of the line's ideographs, the middle one's; none when it holds none.
std::optional<double> ideographHeight(const std::vector<Piece> &pieces)
{
    std::vector<int> heights;
    for (const Piece &piece : pieces) {
        if (Utf8Text::characterAt(piece.text, 0).second == piece.text.size()
            && isChinese(piece.first) && !isChineseMark(piece.first))
            heights.push_back(piece.box.bottom - piece.box.top);
    }
    if (heights.empty())
        return std::nullopt;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                     heights.end());
    return heights[heights.size() / 2];
}

// The width of a terminal's cell shown by the distances between the middles of the line's
// neighbouring pieces; none when there are too few to tell.
std::optional<double> cellWidth(const std::vector<Piece> &pieces, int textHeight)
{
    std::vector<double> widths;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const double cells = (cellsOf(pieces[i].text) + cellsOf(pieces[i + 1].text)) / 2.0;
        const double width = (pieces[i + 1].middle() - pieces[i].middle()) / cells;
        if (width > 0.3 * textHeight && width < 1.5 * textHeight)
            widths.push_back(width);
    }
    if (widths.size() < 2)
        return std::nullopt;
    std::sort(widths.begin(), widths.end());
    const double usual = widths[widths.size() / 4];
    std::erase_if(widths, [usual](double width) {
        return width < usual / sameCellWidth || width > usual * sameCellWidth;
    });
    return widths[widths.size() / 2];
}

} // namespace

namespace LineSpaces {

std::string set(const std::string &reading, const LineWork &work, const protocol::LineRequest &line)
{
    if (Utf8Text::ideographsAndLetters(reading).first == 0 || line.width == 0 || line.height == 0)
        return reading;
    const std::vector<Word> words = ProtocolWords::of(reading);
    double confidences = 0;
    for (const Word &word : words)
        confidences += word.confidence;
    // A reading Larkspool leaves out as no text (an icon, a row of carets read as junk) keeps
    // its words: joined, their mean confidence would tell otherwise.
    if (confidences < protocol::minimumLineConfidence * double(words.size()))
        return reading;
    std::vector<Piece> pieces = piecesOf(words);
    if (pieces.size() < 2)
        return reading;
    const int textHeight = int(line.textHeight > 0 ? line.textHeight : line.height);
    const double em = ideographHeight(pieces).value_or(textHeight);
    const std::optional<double> cell
        = line.terminal ? cellWidth(pieces, textHeight) : std::optional<double>();
    const std::optional<LineInk> ink = line.terminal
        ? std::nullopt
        : std::optional<LineInk>(std::in_place, work, line, textHeight);

    // The columns of the crop between the middles of pieces a and b.
    const auto between = [&](const Piece &a, const Piece &b) {
        return std::pair<int, int>(int(std::ceil(a.middle())) - int(line.left),
                                   int(std::floor(b.middle())) - int(line.left));
    };
    // The widest blank between the middles of pieces a and b, in text that is not a terminal's.
    const auto widestBlank = [&](const Piece &a, const Piece &b) {
        const auto [from, to] = between(a, b);
        return ink->widestBlank(from, to);
    };
    // Whether an ideograph lies at piece index, at its end facing away from the piece beside it.
    const auto ideographAt = [&](std::size_t index, bool last) {
        if (index >= pieces.size())
            return false;
        const unsigned code = last ? pieces[index].last : pieces[index].first;
        return isChinese(code) && !isChineseMark(code);
    };
    // Whether a space lies between pieces i - 1 and i; none when the ink does not tell.
    const auto spaceBefore = [&](std::size_t i) -> std::optional<bool> {
        const Piece &a = pieces[i - 1];
        const Piece &b = pieces[i];
        const double apart = b.middle() - a.middle();
        if (apart <= 0)
            return std::nullopt;
        if (line.terminal) {
            if (!cell)
                return std::nullopt;
            const double cells = (cellsOf(a.text) + cellsOf(b.text)) / 2.0;
            return apart >= (cells + 0.5) * *cell;
        }
        const int widest = widestBlank(a, b);
        if (widest == 0) {
            // Inks that touch hold no space, but where a rule runs under both (a link).
            return ink->ruled(a.box.left - int(line.left), b.box.right - int(line.left))
                ? std::nullopt
                : std::optional<bool>(false);
        }
        // A mark of Chinese text after or before an ideograph holds a blank of its own (the half
        // of a full-width colon).
        if ((isChineseMark(a.last) && i >= 2 && ideographAt(i - 2, true))
            || (isChineseMark(b.first) && ideographAt(i + 1, false)))
            return widest >= em;
        return widest >= spaceShare * em;
    };
    // Whether a space lies between two ideographs, pieces i - 1 and i: a blank cell on a
    // terminal, elsewhere a blank as wide as a good part of them; none when the ink does not
    // tell.
    const auto ideographsApart = [&](std::size_t i) -> std::optional<bool> {
        const Piece &a = pieces[i - 1];
        const Piece &b = pieces[i];
        if (line.terminal || b.middle() <= a.middle())
            return spaceBefore(i);
        if (ink->ruled(a.box.left - int(line.left), b.box.right - int(line.left)))
            return std::nullopt;
        return widestBlank(a, b) >= wordGapShare * em;
    };
    // The widest blank between two neighbouring Latin pieces of the engine's word that holds
    // piece at, but for the one before it: the spacing of its letters.
    const auto letterSpacing = [&](std::size_t at) {
        std::size_t first = at;
        while (first > 0 && !pieces[first].startsWord)
            --first;
        std::size_t end = at + 1;
        while (end < pieces.size() && !pieces[end].startsWord)
            ++end;
        int widest = 0;
        for (std::size_t i = first + 1; i < end; ++i) {
            if (i != at && !isChinese(pieces[i - 1].last) && !isChinese(pieces[i].first))
                widest = std::max(widest, widestBlank(pieces[i - 1], pieces[i]));
        }
        return widest;
    };
    std::vector<bool> starts(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        starts[i] = pieces[i].startsWord;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Piece &before = pieces[i - 1];
        const Piece &after = pieces[i];
        if (line.terminal && cell && !readBesideItsFullWidthForm(before.last, after.first)) {
            // On a terminal's row a space is a blank cell, whatever the characters beside it (a
            // digit's or a colon's blank within its own cell is none).
            if (const std::optional<bool> space = spaceBefore(i))
                starts[i] = *space;
            continue;
        }
        if (ideographAt(i - 1, true) && ideographAt(i, false)) {
            // Chinese text has no spaces but between words set apart (the cells of a table's row,
            // a terminal's blank cell): the characters of a word are one word however the engine
            // parted them.
            const std::optional<bool> space = ideographsApart(i);
            if (space)
                starts[i] = *space;
            continue;
        }
        if ((isChinese(before.last) && isChinese(after.first))
            || readBesideItsFullWidthForm(before.last, after.first))
            continue;
        const std::optional<bool> space = spaceBefore(i);
        if (!space)
            continue;
        if (isChinese(before.last) || isChinese(after.first)) {
            starts[i] = *space;
        } else if (*space && !after.startsWord && nextToDigit(before.last, after.first)) {
            // Latin letters and digits keep the engines' spaces, which they tell well; a space
            // they missed beside a number (1.4MB, 31 1月 read 311月) is a blank wider than twice
            // the spacing of the word's letters.
            starts[i] = line.terminal || widestBlank(before, after) > 2 * letterSpacing(i);
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        pieces[i].startsWord = starts[i];

    std::string answer;
    for (std::size_t start = 0; start < pieces.size();) {
        std::size_t end = start + 1;
        while (end < pieces.size() && !pieces[end].startsWord)
            ++end;
        Box box = pieces[start].box;
        std::string text;
        std::string symbols;
        int confidences = 0;
        for (std::size_t i = start; i < end; ++i) {
            const Box &own = pieces[i].box;
            box = {std::min(box.left, own.left), std::min(box.top, own.top),
                   std::max(box.right, own.right), std::max(box.bottom, own.bottom)};
            text += pieces[i].text;
            symbols += pieces[i].symbols;
            confidences += pieces[i].confidence;
        }
        const int confidence = int(std::lround(double(confidences) / double(end - start)));
        answer += std::string(protocol::word) + ' ' + boxText(box) + ' '
            + std::to_string(confidence) + ' ' + text + '\n' + symbols;
        start = end;
    }
    return answer;
}

} // namespace LineSpaces
