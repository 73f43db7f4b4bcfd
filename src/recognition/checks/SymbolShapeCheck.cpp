#include "recognition/checks/SymbolShapeCheck.h"

#include "recognition/RecognitionImage.h"
#include "recognition/checks/LetterCase.h"
#include "recognition/checks/Slashes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

constexpr int faintInk = RecognitionImage::faintInk;
constexpr int strokeInk = RecognitionImage::strokeInk;
// A stroke whose darkest pixels, row by row, differ by at most this much is one stroke all along.
constexpr int evenStroke = 40;
// A mark may be a middle dot on a line whose letters are at least this high, in the page's
// pixels, when its ink is less than this many times as wide as it is high.
constexpr int middleDotTextHeight = 10;
constexpr double middleDotLength = 1.75;
// A parenthesis's head and foot each lie at least this many pixels to the side of its middle.
constexpr double bowAtEachEnd = 0.75;

QRect boxOf(const QList<RecognizedSymbol> &symbols)
{
    QRect box;
    for (const RecognizedSymbol &symbol : symbols)
        box |= symbol.box;
    return box;
}

// How much of a pixel's grey is ink, from 0 (white) to 1 (black).
double darkness(uchar grey)
{
    return (255 - grey) / 255.0;
}

} // namespace

int baselineOf(const QList<QRect> &symbolBoxes)
{
    std::vector<int> bottoms;
    for (const QRect &box : symbolBoxes)
        bottoms.push_back(box.bottom());
    if (bottoms.empty())
        return 0;
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    return bottoms[bottoms.size() / 2];
}

SymbolShapeCheck::SymbolShapeCheck(const QImage &page, const QRect &line, int textHeight)
    : m_page(page)
    , m_line(line & page.rect())
    , m_textHeight(textHeight)
{ }

void SymbolShapeCheck::correct(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes,
                               std::vector<int> &confidences) const
{
    if (symbolBoxes.isEmpty() || m_line.isEmpty())
        return;
    readStemsAsL(words, symbolBoxes);
    if (const std::optional<int> baseline = inkBaseline(symbolBoxes))
        Slashes(m_page, m_line, *baseline, m_textHeight).correct(words, symbolBoxes);
    readMiddleDots(words, symbolBoxes, confidences);
    correctFullStops(words, symbolBoxes);
    const NarrowGlyphs::Heights heights = letterHeights(words, symbolBoxes);
    readNarrowGlyphs(words, symbolBoxes, heights);
    readLetterCase(words, symbolBoxes, heights);
}

// A full stop is a dot, as wide at its foot as at its head (a round or square dot, or a small
// cross in a bitmap font); a comma's tail bends to the left below its head, in every Latin font.
// Where small bitmap fonts sit both a pixel below the baseline, the engine takes one for the other
// (7x14's cross for a comma, 10x20's slanted comma for a full stop, or for both over the same
// ink). A mark read as one of them becomes the other when its ink plainly has the other's shape;
// a mark read as both is one.
void SymbolShapeCheck::correctFullStops(QList<RecognizedWord> &words,
                                        QList<QRect> &symbolBoxes) const
{
    if (symbolBoxes.isEmpty() || m_line.isEmpty())
        return;
    const std::optional<int> baseline = inkBaseline(symbolBoxes);
    if (!baseline)
        return;
    const QString fullStop = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    const QString colon = QStringLiteral(":");
    const QString semicolon = QStringLiteral(";");
    const auto isStop = [&](const QString &text) { return text == fullStop || text == comma; };
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        bool changed = false;
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            if (!isStop(word.symbols.at(i).text))
                continue;
            QRect pageBox = symbolBoxes.value(first + i);
            // The same mark read twice: the second's ink is the first's.
            if (i + 1 < word.symbols.size() && isStop(word.symbols.at(i + 1).text)
                && word.symbols.at(i + 1).text != word.symbols.at(i).text) {
                const QRect next = symbolBoxes.value(first + i + 1);
                const std::optional<QSet<QPoint>> own = strokeAt(pageBox, strokeInk);
                const std::optional<QSet<QPoint>> other = strokeAt(next, strokeInk);
                if (own && other && own->intersects(*other)) {
                    pageBox |= next;
                    word.symbols[i].box |= word.symbols.at(i + 1).box;
                    word.symbols.removeAt(i + 1);
                    symbolBoxes.removeAt(first + i + 1);
                    symbolBoxes[first + i] = pageBox;
                    changed = true;
                }
            }
            // Its darkest ink and its faint edges alike (a small comma's tail may be faint).
            const std::optional<bool> bends = bendsAsAComma(pageBox, *baseline, strokeInk);
            if (!bends || bendsAsAComma(pageBox, *baseline, faintInk) != bends)
                continue;
            const QString &shape = *bends ? comma : fullStop;
            changed |= word.symbols.at(i).text != shape;
            word.symbols[i].text = shape;
        }
        // A colon read for a semicolon or a semicolon for a colon: the lower of its two marks is
        // a comma or a full stop.
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const QString &text = word.symbols.at(i).text;
            if (text != colon && text != semicolon)
                continue;
            const QRect pageBox = symbolBoxes.value(first + i);
            const QRect lower(pageBox.left(), pageBox.center().y() + 1, pageBox.width(),
                              pageBox.bottom() - pageBox.center().y());
            const std::optional<bool> bends = bendsAsAComma(lower, *baseline, strokeInk);
            if (lower.isEmpty() || !bends || bendsAsAComma(lower, *baseline, faintInk) != bends)
                continue;
            const QString &shape = *bends ? semicolon : colon;
            changed |= word.symbols.at(i).text != shape;
            word.symbols[i].text = shape;
        }
        if (changed)
            word.text = joinRecognizedSymbols(word.symbols);
        first += word.symbols.size();
    }
}

NarrowGlyphs::Heights SymbolShapeCheck::letterHeights(const QList<RecognizedWord> &words,
                                                      const QList<QRect> &symbolBoxes) const
{
    const std::optional<int> baseline = inkBaseline(symbolBoxes);
    if (!baseline)
        return {};
    QList<QRect> capitals;
    QList<QRect> digits;
    QList<QRect> small;
    qsizetype first = 0;
    for (const RecognizedWord &word : words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const QString &text = word.symbols.at(i).text;
            if (NarrowGlyphs::isCapital(text))
                capitals.append(symbolBoxes.value(first + i));
            else if (NarrowGlyphs::isDigit(text))
                digits.append(symbolBoxes.value(first + i));
            else if (LetterCase::isSmall(text))
                small.append(symbolBoxes.value(first + i));
        }
        first += word.symbols.size();
    }
    return {NarrowGlyphs::heightOf(m_page, m_line, *baseline, capitals),
            NarrowGlyphs::heightOf(m_page, m_line, *baseline, digits),
            LetterCase::smallHeightOf(m_page, m_line, *baseline, small)};
}

void SymbolShapeCheck::readNarrowGlyphs(QList<RecognizedWord> &words,
                                        const QList<QRect> &symbolBoxes,
                                        NarrowGlyphs::Heights heights) const
{
    const std::optional<int> baseline = inkBaseline(symbolBoxes);
    if (!baseline || m_line.isEmpty())
        return;
    const NarrowGlyphs glyphs(m_page, m_line, *baseline, m_textHeight, heights);
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const QString &text = word.symbols.at(i).text;
            if (!NarrowGlyphs::isNarrow(text))
                continue;
            std::optional<QChar> glyph = glyphs.glyphAt(text.at(0), symbolBoxes.value(first + i));
            // A stem whose ink tells nothing, amid a number's digits (01 read as 0l, 14 as l4), is
            // a one.
            if (!glyph && text != QStringLiteral("1") && isInANumber(word, i))
                glyph = QLatin1Char('1');
            if (!glyph)
                continue;
            word.symbols[i].text = QString(*glyph);
            word.text = joinRecognizedSymbols(word.symbols);
        }
        first += word.symbols.size();
    }
}

bool SymbolShapeCheck::isInANumber(const RecognizedWord &word, qsizetype symbol)
{
    const auto isDigit = [&](qsizetype i) {
        return i >= 0 && i < word.symbols.size() && word.symbols.at(i).text.size() == 1
            && word.symbols.at(i).text.at(0).isDigit();
    };
    if (!isDigit(symbol - 1) && !isDigit(symbol + 1))
        return false;
    for (qsizetype i = 0; i < word.symbols.size(); ++i) {
        const QString &text = word.symbols.at(i).text;
        if (i != symbol && !isDigit(i) && text != QStringLiteral(".") && text != QStringLiteral(",")
            && text != QStringLiteral(":"))
            return false;
    }
    return true;
}

void SymbolShapeCheck::readLetterCase(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes,
                                      NarrowGlyphs::Heights heights) const
{
    const std::optional<int> baseline = inkBaseline(symbolBoxes);
    if (!baseline || m_line.isEmpty())
        return;
    const auto isLetter = [&](const RecognizedWord &word, qsizetype i) {
        return i >= 0 && i < word.symbols.size() && word.symbols.at(i).text.size() == 1
            && word.symbols.at(i).text.at(0).isLetter();
    };
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        QList<QRect> surelySmall;
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            if (LetterCase::isSurelySmall(word.symbols.at(i).text))
                surelySmall.append(symbolBoxes.value(first + i));
        }
        // A word's own small letters may stand higher than the line's (a line may mix sizes),
        // not lower: a faint small letter's ink may break, its top stroke lost.
        NarrowGlyphs::Heights wordHeights = heights;
        if (const std::optional<int> own
            = LetterCase::smallHeightOf(m_page, m_line, *baseline, surelySmall, 1))
            wordHeights.smallLetters = std::max(*own, heights.smallLetters.value_or(*own));
        const LetterCase letters(m_page, m_line, *baseline, wordHeights);
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const QString &text = word.symbols.at(i).text;
            if (text.size() != 1)
                continue;
            const bool amidLetters = isLetter(word, i - 1) || isLetter(word, i + 1);
            const std::optional<QChar> glyph
                = letters.glyphAt(text.at(0), symbolBoxes.value(first + i), amidLetters);
            if (!glyph)
                continue;
            word.symbols[i].text = QString(*glyph);
            word.text = joinRecognizedSymbols(word.symbols);
        }
        first += word.symbols.size();
    }
}

// A parenthesis is one thin stroke as tall as a capital, down to the baseline or a little below,
// bowed: its middle lies left of its ends ( or right of them ). Small bitmap fonts draw it a pixel
// or two wide, which the engine takes for a t, an l or an i beside a letter, a C before a digit,
// or a question mark or an angle after a word, or a brace. None of those is so thin, tall and
// bowed round.
void SymbolShapeCheck::readParentheses(QList<RecognizedWord> &words,
                                       const QList<QRect> &symbolBoxes) const
{
    static const QString neverBelow = QStringLiteral("tliIcC<>?{}");
    static const QString braces = QStringLiteral("{}");
    const std::optional<int> baseline = inkBaseline(symbolBoxes);
    if (!baseline || symbolBoxes.isEmpty() || m_line.isEmpty())
        return;
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        bool changed = false;
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            const QString &text = word.symbols.at(i).text;
            if (text.size() != 1 || !neverBelow.contains(text.at(0)))
                continue;
            const QRect box = symbolBoxes.value(first + i) & m_line;
            const std::optional<QPoint> darkest = darkestIn(box, strokeInk);
            if (!darkest)
                continue;
            const QRect around = box.adjusted(-1, -2, 1, 2) & m_line;
            const std::optional<QSet<QPoint>> stroke
                = strokeFrom(*darkest, strokeInk, Touch::corners, around);
            if (!stroke)
                continue;
            QRect ink;
            for (const QPoint &point : *stroke)
                ink |= QRect(point, QSize(1, 1));
            // One thin stroke, alone in its box, as tall as a capital, down to the baseline.
            const int below = ink.bottom() - *baseline;
            if (ink.left() == around.left() || ink.right() == around.right()
                || ink.width() * 2 > ink.height() || below < 0 || below * 4 > ink.height()
                || ink.height() < m_textHeight * 3 / 4)
                continue;
            bool alone = true;
            for (int y = box.top(); y <= box.bottom() && alone; ++y) {
                for (int x = box.left(); x <= box.right() && alone; ++x)
                    alone
                        = m_page.constScanLine(y)[x] >= strokeInk || stroke->contains(QPoint(x, y));
            }
            // ... ending in points, not in a C's arms.
            const auto widthAt = [&](int y) {
                return std::count_if(stroke->begin(), stroke->end(),
                                     [y](const QPoint &point) { return point.y() == y; });
            };
            const int point = (ink.width() + 1) / 2;
            if (!alone || widthAt(ink.top()) > point || widthAt(ink.bottom()) > point)
                continue;
            // The middle of its columns in its top, middle and bottom thirds.
            const int third = std::max(1, ink.height() / 3);
            const auto middleOf = [&](int top, int bottom) {
                double sum = 0;
                int count = 0;
                for (const QPoint &point : *stroke) {
                    if (point.y() >= top && point.y() <= bottom) {
                        sum += point.x();
                        ++count;
                    }
                }
                return count > 0 ? sum / count : 0.0;
            };
            const double head = middleOf(ink.top(), ink.top() + third - 1);
            const double foot = middleOf(ink.bottom() - third + 1, ink.bottom());
            const double ends = (head + foot) / 2;
            const double middle = middleOf(ink.top() + third, ink.bottom() - third);
            // ... at both ends alike: a t whose bar is too faint to count is a stem hooked at its
            // foot alone.
            if ((head - middle) * (foot - middle) <= 0
                || std::min(std::abs(head - middle), std::abs(foot - middle)) < bowAtEachEnd)
                continue;
            // A brace bows to a point, its outermost column a pixel or two high at its middle; a
            // parenthesis bows round, its outermost column a quarter of its height at least.
            const int outermost = middle < ends ? ink.left() : ink.right();
            const auto outer
                = std::count_if(stroke->begin(), stroke->end(), [outermost](const QPoint &point) {
                      return point.x() == outermost;
                  });
            if (braces.contains(text.at(0)) && outer * 4 < ink.height())
                continue;
            word.symbols[i].text = middle < ends ? QStringLiteral("(") : QStringLiteral(")");
            changed = true;
        }
        if (changed)
            word.text = joinRecognizedSymbols(word.symbols);
        first += word.symbols.size();
    }
}

std::optional<int> SymbolShapeCheck::inkBaseline(const QList<QRect> &symbolBoxes) const
{
    std::vector<int> bottoms;
    for (const QRect &symbolBox : symbolBoxes) {
        const QRect box = symbolBox & m_line;
        for (int y = box.bottom(); y >= box.top(); --y) {
            const uchar *row = m_page.constScanLine(y);
            if (std::any_of(row + box.left(), row + box.right() + 1,
                            [](uchar grey) { return grey < strokeInk; })) {
                bottoms.push_back(y);
                break;
            }
        }
    }
    if (bottoms.empty())
        return std::nullopt;
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    return bottoms[bottoms.size() / 2];
}

std::optional<bool> SymbolShapeCheck::bendsAsAComma(const QRect &pageBox, int baseline,
                                                    int level) const
{
    // The mark's ink: the pixels joined to the darkest of its box near the baseline, by their
    // corners too (a bitmap comma's tail steps down to the left), within a pixel or two of its
    // box. The engine's box of a mark may take in the letter before it, whose stroke is darker
    // than the mark (the r of "hour." read as a comma).
    const int highest = baseline - m_textHeight / 3;
    const QRect low(pageBox.left(), highest, pageBox.width(), pageBox.bottom() - highest + 1);
    const std::optional<QPoint> darkest = darkestIn(pageBox & low & m_line, level);
    if (!darkest)
        return std::nullopt;
    const QRect around = pageBox.adjusted(-2, -2, 2, 2) & m_line;
    const std::optional<QSet<QPoint>> stroke = strokeFrom(*darkest, level, Touch::corners, around);
    if (!stroke)
        return std::nullopt;
    QRect ink;
    for (const QPoint &point : *stroke)
        ink |= QRect(point, QSize(1, 1));
    // A mark of its own (not reaching on to a letter beside it), no larger than half a letter.
    const int most = std::max(2, m_textHeight / 2);
    if (ink.width() > most || ink.height() > most
        || (ink.left() == around.left() && around.left() > m_line.left())
        || (ink.right() == around.right() && around.right() < m_line.right())
        || (ink.top() == around.top() && around.top() > m_line.top())
        || (ink.bottom() == around.bottom() && around.bottom() < m_line.bottom()))
        return std::nullopt;
    // ... standing on the baseline (not a middle dot, an apostrophe or a quote) and no letter
    // rising from it.
    if (ink.top() > baseline + 1 || ink.bottom() < baseline - 1 || ink.top() < highest)
        return std::nullopt;
    // The middle of its ink's columns in its upper and in its lower half, weighed by darkness
    // (the middle row of an odd height in neither).
    const auto middleOf = [&](int top, int bottom) {
        double weight = 0;
        double sum = 0;
        for (const QPoint &point : *stroke) {
            if (point.y() < top || point.y() > bottom)
                continue;
            const double dark = darkness(m_page.constScanLine(point.y())[point.x()]);
            weight += dark;
            sum += dark * point.x();
        }
        return weight > 0 ? sum / weight : 0.0;
    };
    const int half = ink.height() / 2;
    if (half == 0)
        return false;
    const double upper = middleOf(ink.top(), ink.top() + half - 1);
    const double lower = middleOf(ink.bottom() - half + 1, ink.bottom());
    // A full stop's halves lie within a fraction of a pixel of each other.
    if (upper - lower >= 0.75)
        return true;
    // A dot is no higher than wide, and its middle no lower than the baseline.
    if (std::abs(upper - lower) < 0.25 && ink.height() <= ink.width()
        && ink.bottom() - baseline <= ink.height() / 2)
        return false;
    return std::nullopt;
}

std::optional<QPoint> SymbolShapeCheck::darkestIn(const QRect &box, int level) const
{
    std::optional<QPoint> darkest;
    int darkestGrey = level;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *row = m_page.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            if (row[x] < darkestGrey) {
                darkestGrey = row[x];
                darkest = QPoint(x, y);
            }
        }
    }
    return darkest;
}

std::optional<QSet<QPoint>> SymbolShapeCheck::strokeAt(const QRect &pageBox, int level) const
{
    const std::optional<QPoint> darkest = darkestIn(pageBox & m_line, level);
    if (!darkest)
        return std::nullopt;
    return strokeFrom(*darkest, level, Touch::sides, m_line);
}

std::optional<QSet<QPoint>> SymbolShapeCheck::strokeFrom(QPoint start, int level, Touch touch,
                                                         const QRect &area) const
{
    const qsizetype most = qsizetype(m_line.height()) * m_line.height();
    // The points found, in the order found: those after i are still to be looked around.
    QList<QPoint> found {start};
    QSet<QPoint> stroke {start};
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found.size() > most)
            return std::nullopt;
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1),
                                  QPoint(1, 1), QPoint(-1, 1), QPoint(1, -1), QPoint(-1, -1)}) {
            if (touch == Touch::sides && step.x() != 0 && step.y() != 0)
                continue;
            const QPoint next = found.at(i) + step;
            if (area.contains(next) && !stroke.contains(next)
                && m_page.constScanLine(next.y())[next.x()] < level) {
                stroke.insert(next);
                found.append(next);
            }
        }
    }
    return stroke;
}

// A mark read where the page holds a dot alone in its columns, above the baseline, is a middle
// dot (between a footer's links, Help · Privacy, which the engine reads as a hyphen, a colon, a
// semicolon or an angle bracket): its ink, weighed by how dark each pixel is (a faint edge counts
// for little), is about as wide as high, where a hyphen's is several times wider; a colon and a
// semicolon have two parts; and it is narrow beside the line's letters, where a bracket is not.
// A full stop, on the baseline, is never taken for one. At the size of the smallest UI text a dot
// and a hyphen are a pixel or two apart, and a hyphen stays a hyphen. The dot stands as a word of
// its own, and a dot read twice (as a dot and as another mark over the same ink) is one.
void SymbolShapeCheck::readMiddleDots(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes,
                                      std::vector<int> &confidences) const
{
    if (m_textHeight < middleDotTextHeight)
        return;
    static const QString marks = QStringLiteral("-:;<>");
    // The symbols' boxes reach a pixel below their ink.
    const int dotBottom = baselineOf(symbolBoxes) - 1 - std::max(1, m_textHeight / 6);
    const QString dot = QStringLiteral("\u00B7");
    const auto isDot = [&](const QRect &pageBox) {
        const std::optional<QSet<QPoint>> stroke = strokeAt(pageBox, faintInk);
        if (!stroke)
            return false;
        std::map<int, double> columns;
        std::map<int, double> rows;
        for (const QPoint &point : *stroke) {
            const double ink = darkness(m_page.constScanLine(point.y())[point.x()]);
            columns[point.x()] = std::max(columns[point.x()], ink);
            rows[point.y()] = std::max(rows[point.y()], ink);
        }
        // No other ink above or below it.
        for (int y = m_line.top(); y <= m_line.bottom(); ++y) {
            for (int x = columns.begin()->first; x <= columns.rbegin()->first; ++x) {
                if (m_page.constScanLine(y)[x] < faintInk && !stroke->contains(QPoint(x, y)))
                    return false;
            }
        }
        const auto sum = [](const std::map<int, double> &weights) {
            return std::accumulate(
                weights.begin(), weights.end(), 0.0,
                [](double total, const auto &entry) { return total + entry.second; });
        };
        const double width = sum(columns);
        return width < middleDotLength * sum(rows) && width <= m_textHeight / 4.0
            && int(rows.size()) <= m_textHeight / 4 && rows.rbegin()->first <= dotBottom;
    };
    qsizetype first = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        QList<RecognizedSymbol> &symbols = words[w].symbols;
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            if (symbols.at(i).text.size() != 1 || !marks.contains(symbols.at(i).text)
                || !isDot(symbolBoxes.value(first + i)))
                continue;
            symbols[i].text = dot;
            if (symbols.size() == 1 || (i > 0 && i + 1 < symbols.size())) {
                words[w].text = joinRecognizedSymbols(symbols);
                continue;
            }
            // The dot at the start or the end of a word is parted from it.
            RecognizedSymbol alone = symbols.takeAt(i);
            RecognizedWord rest = words.at(w);
            rest.text = joinRecognizedSymbols(rest.symbols);
            rest.box = boxOf(rest.symbols);
            RecognizedWord dotWord {alone.text, alone.box, {alone}};
            const int confidence = confidences.at(std::size_t(w));
            words[w] = i == 0 ? dotWord : rest;
            words.insert(w + 1, i == 0 ? rest : dotWord);
            confidences.insert(confidences.begin() + w + 1, confidence);
            break;
        }
        first += words.at(w).symbols.size();
    }
    first = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (w > 0 && words.at(w).text == dot && words.at(w - 1).text == dot
            && words.at(w).box.intersects(words.at(w - 1).box.adjusted(-1, -1, 1, 1))) {
            words.removeAt(w);
            symbolBoxes.removeAt(first);
            confidences.erase(confidences.begin() + w);
            --w;
            continue;
        }
        first += words.at(w).symbols.size();
    }
}

// An exclamation mark read after a small letter, whose box holds one stroke alone, from the top of
// the letters down to the baseline and as dark all along, is an l (text/html as text/htm!): the
// mark's stem and its dot lie apart, across a gap no stroke runs through.
void SymbolShapeCheck::readStemsAsL(QList<RecognizedWord> &words,
                                    const QList<QRect> &symbolBoxes) const
{
    const int baseline = baselineOf(symbolBoxes) - 1;
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        for (qsizetype i = 1; i < word.symbols.size(); ++i) {
            const QString &before = word.symbols.at(i - 1).text;
            if (word.symbols.at(i).text != QLatin1String("!") || before.size() != 1
                || !before.at(0).isLower())
                continue;
            const QRect pageBox = symbolBoxes.value(first + i);
            const std::optional<QSet<QPoint>> stroke = strokeAt(pageBox, strokeInk);
            if (!stroke)
                continue;
            // The darkest pixel of the stroke on each of its rows, top to bottom.
            std::map<int, int> rows;
            for (const QPoint &point : *stroke) {
                const int grey = m_page.constScanLine(point.y())[point.x()];
                const auto [row, added] = rows.try_emplace(point.y(), grey);
                if (!added)
                    row->second = std::min(row->second, grey);
            }
            if (rows.begin()->first > pageBox.top() + 1 || rows.rbegin()->first < baseline - 1)
                continue;
            // ... and the only stroke in the mark's box (not the l of Careful! beside it).
            const QRect box = pageBox & m_line;
            bool alone = true;
            for (int y = box.top(); y <= box.bottom() && alone; ++y) {
                for (int x = box.left(); x <= box.right() && alone; ++x)
                    alone
                        = m_page.constScanLine(y)[x] >= strokeInk || stroke->contains(QPoint(x, y));
            }
            // ... and as dark all along: where the dot of a small bold i or ! touches its stem,
            // the stroke is lighter. (A stroke is connected: it has a pixel on every row between
            // its top and its bottom.)
            const auto [darkest, lightest]
                = std::minmax_element(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
                      return a.second < b.second;
                  });
            if (!alone || lightest->second - darkest->second > evenStroke)
                continue;
            word.symbols[i].text = QStringLiteral("l");
            word.text = joinRecognizedSymbols(word.symbols);
        }
        first += word.symbols.size();
    }
}
