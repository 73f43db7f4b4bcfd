/*
 * Builds the recognized text of one image from the helper's answer lines, in the original image's
 * pixels. read() takes each answer line. A line marker ends the line being read with finishLine()
 * and moves to the page's next placement. Word and symbol answers add to the current line, and
 * each symbol's page box goes into m_symbolBoxes in the same order as the line's symbols.
 * finishLine() keeps a line only when it is confident enough, then cleans it up, appends it and
 * records its block in m_blocks, parallel to m_text.lines, and sets terminal rows aside. take()
 * comes last: it finishes the open line, corrects terminal rows per block and sorts everything
 * into reading order.
 */
#include "ReplyReader.h"

#include "recognition/RecognitionProtocol.h"
#include "recognition/checks/SymbolShapeCheck.h"
#include "recognition/checks/TerminalGlyphCheck.h"
#include "recognition/checks/TwoStemCapitals.h"
#include "recognition/checks/YenSigns.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;
// A pixel darker than faintInk is ink for blank(); one darker than strokeInk is a stroke when
// looking for underscores and underlines.
constexpr uchar faintInk = RecognitionImage::faintInk;
constexpr uchar strokeInk = RecognitionImage::strokeInk;

// The first word of text, taken off it.
std::string_view takeWord(std::string_view *text)
{
    // With no space (npos) the whole text is the word and text is left empty; "12 34" gives "12"
    // and leaves "34".
    const std::size_t space = text->find(' ');
    const std::string_view word = text->substr(0, space);
    text->remove_prefix(space == std::string_view::npos ? text->size() : space + 1);
    return word;
}

bool takeNumber(std::string_view *text, int *number)
{
    const std::string_view word = takeWord(text);
    // Fails on an empty word, one not starting with a number, or one out of int range; from_chars
    // stops at the first non-digit, so "12x" still gives 12.
    return std::from_chars(word.data(), word.data() + word.size(), *number).ec == std::errc();
}

// The lines in reading order: block by block (TextLayout), and within a block row by row top to
// bottom, lines beside each other (sharing most of their height) left to right.
void sortInReadingOrder(QList<RecognizedLine> &lines, std::vector<int> &blocks)
{
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorted by block, then by vertical centre; the sort is stable, so lines with equal keys keep
    // the order they were read in.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return std::pair(blocks[size_t(a)], lines.at(a).box.center().y())
            < std::pair(blocks[size_t(b)], lines.at(b).box.center().y());
    });
    // A row takes the following lines of the same block while each shares at least half the
    // smaller height with the row's first line. Example: first top 10 bottom 29 (height 20), next
    // top 20 bottom 35 (height 16): shared = 29 - 20 + 1 = 10, 10 * 2 = 20 ≥ 16, so the same row.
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
    // Each line is moved out of lines exactly once, by the permutation in order.
    QList<RecognizedLine> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype index : order)
        sorted.append(std::move(lines[index]));
    lines = std::move(sorted);
}

QString text(std::string_view utf8)
{
    // The text is trimmed of surrounding whitespace, so an answer of only spaces becomes empty.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
}

// Whether symbol, a comma or a full stop ending a word, is read again as the full-width one
// that begins the next word: the Chinese comma after a Latin word (2.1 MB，), read both as
// the Latin word's comma and as a Chinese character.
bool readBesideItsFullWidthForm(const RecognizedSymbol &symbol, const RecognizedWord &next)
{
    // Only the ASCII comma and full stop are paired, with U+FF0C and U+3002.
    static const QMap<QString, QString> fullWidth {{QStringLiteral(","), QStringLiteral("\uFF0C")},
                                                   {QStringLiteral("."), QStringLiteral("\u3002")}};
    return !next.symbols.isEmpty() && fullWidth.contains(symbol.text)
        && next.symbols.first().text == fullWidth.value(symbol.text);
}

} // namespace

void ReplyReader::read(std::string_view reply)
{
    const std::string_view kind = takeWord(&reply);
    // The line marker carries no box; the placement is looked up by the line's index, and answers
    // beyond the page's placements get none, so every step that needs the page skips them.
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
    // Words or symbols before the first line marker, or with a malformed or empty box, are
    // ignored.
    if (!m_line || !takeBox(&reply, &box, &pageBox))
        return;
    if (kind == protocol::word) {
        int confidence = 0;
        if (!takeNumber(&reply, &confidence))
            return;
        // A word with no text is not added, and clearing m_wordKept makes its symbols be skipped
        // too, so they never join the previous word; m_confidences keeps one entry per word added.
        m_wordKept = !reply.empty();
        if (m_wordKept) {
            m_line->words.append(RecognizedWord {text(reply), box, {}});
            m_confidences.push_back(confidence);
        }
    } else if (kind == protocol::symbol && m_wordKept && !reply.empty()) {
        // Symbol j of word w sits in m_symbolBoxes at the sum of the earlier words' symbol counts
        // plus j; orderWords, dropStrayMarks and joinWordsOverUnderscores find boxes by this
        // offset.
        m_line->words.last().symbols.append(RecognizedSymbol {text(reply), box});
        m_symbolBoxes.append(pageBox);
    }
}

RecognizedText ReplyReader::take()
{
    // finishLine() keeps the last line, which no line marker follows; terminal checks run before
    // sorting because TerminalRow::line indexes m_text.lines by append position.
    finishLine();
    checkTerminalGlyphs();
    sortInReadingOrder(m_text.lines, m_blocks);
    return std::move(m_text);
}

bool ReplyReader::takeBox(std::string_view *reply, QRect *box, QRect *pageBox)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!takeNumber(reply, &left) || !takeNumber(reply, &top) || !takeNumber(reply, &right)
        || !takeNumber(reply, &bottom) || right <= left || bottom <= top)
        return false;
    // The helper's right and bottom are exclusive and relative to the current part: 10 20 30 28
    // with origin (100, 0) gives a page box left 110, top 20, right 129, bottom 27.
    const QRect onPage
        = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(m_partOrigin);
    *box = m_image.toOriginal(onPage);
    *pageBox = onPage;
    return true;
}

void ReplyReader::orderWords()
{
    QList<RecognizedWord> &words = m_line->words;
    std::vector<qsizetype> order(size_t(words.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&words](qsizetype a, qsizetype b) {
        return words.at(a).box.left() < words.at(b).box.left();
    });
    // A sorted index list is the identity order: the words are already left to right and nothing
    // moves.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    // Each word's symbol boxes go with it.
    std::vector<qsizetype> firstSymbol(size_t(words.size()) + 1, 0);
    // Prefix sums: firstSymbol[i] is where word i's boxes start; symbol counts 2 and 3 give 0, 2,
    // 5.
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

bool ReplyReader::blank(const QRect &pageBox) const
{
    const QImage &page = m_image.pixels();
    const QRect box = pageBox & page.rect();
    // A box wholly off the page counts as not blank, so a mark is never dropped as read from
    // nothing on that ground.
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

void ReplyReader::dropStrayMarks()
{
    static const QString marks = QStringLiteral("\"'\u2018\u2019\u201C\u201D[]|I");
    qsizetype first = 0;
    for (qsizetype w = 0; w < m_line->words.size(); ++w) {
        RecognizedWord &word = m_line->words[w];
        bool dropped = false;
        // Walks from the word's end so removals leave the indices still to visit in place, and
        // stops at one symbol, so a word is never emptied.
        for (qsizetype i = word.symbols.size() - 1; i >= 0 && word.symbols.size() >= 2; --i) {
            const RecognizedSymbol &symbol = word.symbols.at(i);
            // Only a word's last symbol, and only when another word follows it.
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
                // Example: neighbour left 10, right 19, width 10; mark left 9, right 13, width 5:
                // 9 ≥ 9, 13 ≤ 20 and 10 ≤ 10, so the mark is within.
                return symbol.box.left() >= beside.left() - 1
                    && symbol.box.right() <= beside.right() + 1
                    && 2 * symbol.box.width() <= beside.width();
            };
            // A mark within neither neighbour is dropped only when its own page box holds no ink.
            if (!within(i - 1) && !within(i + 1) && !blank(m_symbolBoxes.value(first + i)))
                continue;
            word.symbols.removeAt(i);
            if (first + i < m_symbolBoxes.size())
                m_symbolBoxes.removeAt(first + i);
            dropped = true;
        }
        if (dropped) {
            // The word's text is rebuilt from its remaining symbols, so it matches them.
            word.text.clear();
            for (const RecognizedSymbol &symbol : std::as_const(word.symbols))
                word.text += symbol.text;
        }
        // Counted after the removals, matching m_symbolBoxes as it now stands.
        first += word.symbols.size();
    }
}

void ReplyReader::joinWordsOverUnderscores()
{
    QList<RecognizedWord> &words = m_line->words;
    if (!m_placement || m_placement->terminal || words.size() < 2 || m_symbolBoxes.size() < 2)
        return;
    const QImage &page = m_image.pixels();
    const QRect line = m_placement->page & page.rect();
    // The baseline is taken from the page boxes of the line's symbols.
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
        // Example with baseline 30: ink on rows 32 to 33 is an underscore column; ink on rows 29
        // to 33 is a letter column.
        return top > baseline && bottom - top < 2 ? Column::underscore : Column::letter;
    };
    // textHeight 12 gives 4 pixels; anything below 9 gives the minimum of 3.
    const int longest = std::max(3, m_placement->textHeight / 3);
    qsizetype firstSymbol = 0;
    for (qsizetype w = 0; w + 1 < words.size(); ++w) {
        RecognizedWord &word = words[w];
        // next is the following word's first symbol box; next - 1 is this word's last.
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
        // Moves x past the last letter's blank edge and its ink, at most two blank columns, the
        // underscore run and at most two blank columns more; skip() never passes the following
        // letter's right edge.
        skip(Column::blank, last.width());
        skip(Column::letter, line.width());
        skip(Column::blank, 2);
        const int start = x;
        const int run = skip(Column::underscore, line.width());
        skip(Column::blank, 2);
        // An underline runs on under the letters, which an underscore leaves free; under a link
        // the underscore lies below the underline, in the gap between the letters.
        int under = 0;
        for (int column = last.left(); column <= last.right(); ++column)
            under += inkBelowBaseline(column) ? 1 : 0;
        QRect underscore;
        // Example: the last letter is 8 columns wide and 5 of them have ink below the baseline; 10
        // > 8, so it is underlined.
        if (2 * under > last.width())
            underscore = underscoreBelowUnderline(line, baseline, last, following);
        else if (run >= longest && x <= following.right() && columnAt(x) == Column::letter)
            underscore = QRect(start, baseline + 1, run, line.bottom() - baseline);
        // An empty rectangle has width 0, so no underscore found means no join.
        if (underscore.width() < longest) {
            firstSymbol = next;
            continue;
        }
        // The second word is taken out of the list; the underscore's page box goes between the two
        // words' symbol boxes, and one confidence entry is dropped so counts stay one per word.
        RecognizedWord joined = words.takeAt(w + 1);
        word.text += QLatin1Char('_') + joined.text;
        word.symbols.append({QStringLiteral("_"), m_image.toOriginal(underscore)});
        word.symbols.append(joined.symbols);
        word.box |= joined.box;
        m_symbolBoxes.insert(next, underscore);
        m_confidences.pop_back();
        // firstSymbol stays put, since the merged word still starts at the same box.
        --w; // the joined word may join the next one too
    }
}

QRect ReplyReader::underscoreBelowUnderline(const QRect &line, int baseline, const QRect &last,
                                            const QRect &following) const
{
    const QImage &page = m_image.pixels();
    // The lowest ink below the baseline in a column, or none.
    const auto lowestInk = [&](int x) {
        for (int y = line.bottom(); y > baseline; --y) {
            if (page.constScanLine(y)[x] < strokeInk)
                return y;
        }
        return -1;
    };
    // The underline: the row the ink below the last letter ends on in most of its columns.
    std::map<int, int> ends;
    for (int x = last.left(); x <= last.right(); ++x)
        ++ends[lowestInk(x)];
    const auto underline = std::max_element(ends.begin(), ends.end(),
                                            [](auto a, auto b) { return a.second < b.second; });
    // Also when most columns hold no ink below the baseline (the -1 key).
    if (underline == ends.end() || underline->first < 0)
        return {};
    // The longest run of columns between the two letters whose ink reaches below it. The
    // engine's box of a letter on an underline may take in the underline after it, over the
    // letters that follow: the letter then ends somewhere after the left of its box.
    const int from = last.right() < following.left() ? last.right() + 1 : last.left() + 1;
    int bestLeft = 0, bestWidth = 0, left = 0, width = 0;
    for (int x = from; x < following.left(); ++x) {
        if (lowestInk(x) > underline->first) {
            // width++ == 0 marks a run's first column; strict > keeps the leftmost of equally long
            // runs.
            if (width++ == 0)
                left = x;
            if (width > bestWidth)
                std::tie(bestLeft, bestWidth) = std::pair(left, width);
        } else {
            width = 0;
        }
    }
    return bestWidth == 0
        ? QRect()
        : QRect(bestLeft, underline->first + 1, bestWidth, line.bottom() - underline->first);
}

void ReplyReader::finishLine()
{
    // The mean test without division: confidences 80 and 60 against a required 75 give 140 < 150,
    // so the line is dropped.
    if (m_line && !m_line->words.isEmpty()
        && std::accumulate(m_confidences.begin(), m_confidences.end(), 0)
            >= requiredConfidence() * int(m_confidences.size())) {
        // orderWords() comes first because the later steps find a word's neighbours and its
        // symbols' boxes by position.
        orderWords();
        dropStrayMarks();
        joinWordsOverUnderscores();
        if (m_placement) {
            // A bitmap font's M, N and W (in bold above all) come out as H's, its V as a yen.
            TwoStemCapitals(m_image.pixels()).correct(m_line->words, m_symbolBoxes);
            YenSigns(m_image.pixels()).correct(m_line->words, m_symbolBoxes);
            const SymbolShapeCheck check(m_image.pixels(), m_placement->page,
                                         m_placement->textHeight);
            // Terminal rows only get full stops and parentheses checked here; their narrow glyphs
            // and letter case are read in take(), against the whole terminal.
            if (m_placement->terminal) {
                check.correctFullStops(m_line->words, m_symbolBoxes);
                check.readParentheses(m_line->words, m_symbolBoxes);
            } else {
                check.correct(m_line->words, m_symbolBoxes, m_confidences);
            }
        }
        m_line->text = joinRecognizedWords(m_line->words);
        for (const RecognizedWord &word : std::as_const(m_line->words))
            m_line->box = m_line->box.united(word.box);
        m_text.lines.append(std::move(*m_line));
        // Keeps m_blocks parallel to m_text.lines; a line with no placement goes to block 0.
        m_blocks.push_back(m_placement ? m_placement->block : 0);
        if (m_placement && m_placement->terminal)
            m_terminalRows.push_back({m_text.lines.size() - 1, m_placement->block,
                                      std::move(m_symbolBoxes), m_placement->page,
                                      m_placement->textHeight,
                                      *std::min_element(m_confidences.begin(), m_confidences.end())
                                          < protocol::unsureWordConfidence});
    } else if (m_line && m_placement && m_placement->terminal) {
        // A dropped terminal row's rectangle is kept by block, for TerminalGlyphCheck to read.
        m_unreadTerminalRows[m_placement->block].append(m_placement->page);
    }
    // Clears the per-line state for the next line marker.
    m_line.reset();
    m_symbolBoxes.clear();
    m_wordKept = false;
    m_confidences.clear();
}

void ReplyReader::readTerminalsNarrowGlyphs()
{
    // A terminal draws every row in one font: its capitals and digits stand as high as the
    // tallest any of its rows shows (a row's own may come out a row lower, its baseline taken a
    // row higher).
    std::map<int, NarrowGlyphs::Heights> heights;
    // ... but its small letters are measured on each row, against the row's own baseline: a row
    // higher or lower, and the letters are taken for capitals or small capitals.
    std::vector<std::optional<int>> smallLetters;
    // Keeps the greater height; an empty height leaves tallest as it is.
    const auto taller = [](std::optional<int> &tallest, std::optional<int> height) {
        if (height)
            tallest = std::max(tallest.value_or(0), *height);
    };
    for (const TerminalRow &row : m_terminalRows) {
        const NarrowGlyphs::Heights shown
            = SymbolShapeCheck(m_image.pixels(), row.page, row.textHeight)
                  .letterHeights(m_text.lines[row.line].words, row.symbolBoxes);
        taller(heights[row.block].capitals, shown.capitals);
        taller(heights[row.block].digits, shown.digits);
        // smallLetters is index-aligned with m_terminalRows for the second pass.
        smallLetters.push_back(shown.smallLetters);
    }
    for (std::size_t i = 0; i < m_terminalRows.size(); ++i) {
        const TerminalRow &row = m_terminalRows[i];
        RecognizedLine &line = m_text.lines[row.line];
        const SymbolShapeCheck check(m_image.pixels(), row.page, row.textHeight);
        NarrowGlyphs::Heights rowHeights = heights[row.block];
        // Narrow glyphs are read against the block's heights before the row's own small-letter
        // height is put in for the letter case.
        check.readNarrowGlyphs(line.words, row.symbolBoxes, rowHeights);
        rowHeights.smallLetters = smallLetters[i];
        check.readLetterCase(line.words, row.symbolBoxes, rowHeights);
        line.text = joinRecognizedWords(line.words);
    }
}

int ReplyReader::requiredConfidence() const
{
    qsizetype letters = 0;
    qsizetype characters = 0;
    for (const RecognizedWord &word : std::as_const(m_line->words)) {
        letters += std::count_if(word.text.cbegin(), word.text.cend(),
                                 [](QChar c) { return c.isLetter(); });
        characters += word.text.size();
    }
    // The letter count is checked first, so a long line gets the lower threshold even when short
    // by characters.
    if (letters >= protocol::longLine)
        return protocol::minimumLongLineConfidence;
    if (characters <= protocol::shortLine && !(m_placement && m_placement->terminal))
        return protocol::minimumShortLineConfidence;
    return protocol::minimumLineConfidence;
}

void ReplyReader::checkTerminalGlyphs()
{
    // Must run first: it reads the rows' symbol boxes, which the loop below moves away.
    readTerminalsNarrowGlyphs();
    std::map<int, QList<TerminalGlyphCheck::Row>> terminals;
    for (TerminalRow &row : m_terminalRows)
        terminals[row.block].append(
            {&m_text.lines[row.line], std::move(row.symbolBoxes), row.page, row.unsure});
    TerminalGlyphCheck check(m_image.pixels(),
                             [this](const QRect &box) { return m_image.toOriginal(box); });
    QList<RecognizedLine> read;
    std::vector<int> readBlocks;
    for (const auto &[block, rows] : terminals) {
        // value() gives an empty list for a terminal with no unread rows.
        for (RecognizedLine &line : check.correct(rows, m_unreadTerminalRows.value(block))) {
            read.append(std::move(line));
            readBlocks.push_back(block);
        }
    }
    m_text.lines.append(std::move(read));
    // The blocks of the lines read here keep m_blocks parallel to m_text.lines for
    // sortInReadingOrder.
    m_blocks.insert(m_blocks.end(), readBlocks.begin(), readBlocks.end());
}
