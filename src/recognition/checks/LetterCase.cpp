#include "recognition/checks/LetterCase.h"

#include "recognition/checks/InkStrokes.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString &pairedSmall()
{
    static const QString letters = QStringLiteral("cosuvwxz");
    return letters;
}

const QString &pairedCapitals()
{
    static const QString letters = QStringLiteral("COSUVWXZ");
    return letters;
}

// How much higher than the small letters a capital stands at least, for a glyph's height to tell
// the two apart: two rows, and a quarter of the small letters' height.
int clearRise(int smallHeight)
{
    return std::max(2, (smallHeight + 3) / 4);
}

// Whether a symbol's box may hold one glyph alone: the engine gives some symbols the box of
// their whole word or of several letters, whose ink then tells nothing of the one. The widest of
// these letters, a capital W, is about twice as wide as the small letters are high.
bool isOneGlyph(const QRect &box, int smallHeight)
{
    return box.width() <= 2 * smallHeight + 1;
}

// The stroke of the glyph whose box on the page is box. Each of these letters is one stroke, which
// the engine's box fits where it gave the glyph a box of its own: the stroke's sides lie within a
// pixel of the box's (the largest such, where a thin glyph breaks). A box spanning two letters,
// or part of each, fits none and tells nothing.
// The strokes are followed a box's width either side, so that a neighbour's reaching into the box
// is seen far enough not to fit it.
std::optional<QList<QPoint>> glyphStrokeOf(const QImage &page, const QRect &line, const QRect &box)
{
    const QRect columns = QRect(box.left(), line.top(), box.width(), line.height()) & line;
    if (columns.isEmpty())
        return std::nullopt;
    const QRect around = columns.adjusted(-box.width(), 0, box.width(), 0) & line;
    std::optional<QList<QList<QPoint>>> strokes
        = inkStrokesIn(page, around, qsizetype(line.height()) * line.height());
    if (!strokes)
        return std::nullopt;
    QList<QPoint> *glyph = nullptr;
    for (QList<QPoint> &stroke : *strokes) {
        const QRect ink = boundsOf(stroke);
        if (std::abs(ink.left() - columns.left()) <= 1
            && std::abs(ink.right() - columns.right()) <= 1 && ink.width() > 1
            && (!glyph || stroke.size() > glyph->size()))
            glyph = &stroke;
    }
    if (!glyph)
        return std::nullopt;
    return std::move(*glyph);
}

// Whether the ink of a stroke above the row top spreads over at least half its width, as the top
// of each of these capitals does (an arc, a bar, two arms). Two letters joined into one stroke,
// the second with an ascender (ct, tx), rise there only by the ascender's stem.
bool spreadsAbove(const QList<QPoint> &stroke, int top)
{
    const QRect ink = boundsOf(stroke);
    int left = ink.right() + 1;
    int right = ink.left() - 1;
    for (const QPoint &point : stroke) {
        if (point.y() < top) {
            left = std::min(left, point.x());
            right = std::max(right, point.x());
        }
    }
    return right >= left && 2 * (right - left + 1) >= ink.width();
}

} // namespace

LetterCase::LetterCase(const QImage &page, const QRect &line, int baseline,
                       NarrowGlyphs::Heights heights)
    : m_page(page)
    , m_line(line & page.rect())
    , m_baseline(baseline)
    , m_heights(heights)
{ }

bool LetterCase::isSmall(const QString &text)
{
    return text.size() == 1 && QStringLiteral("acemnorsuvwxz").contains(text.at(0));
}

bool LetterCase::isSurelySmall(const QString &text)
{
    return text.size() == 1 && QStringLiteral("aemnr").contains(text.at(0));
}

std::optional<int> LetterCase::smallHeightOf(const QImage &page, const QRect &line, int baseline,
                                             const QList<QRect> &boxes, qsizetype least)
{
    std::vector<int> heights;
    for (const QRect &box : boxes) {
        // On the baseline: a small letter's box ends there; and no wider than a letter's height.
        if (std::abs(box.bottom() - baseline) > 1 || box.width() > box.height())
            continue;
        if (const std::optional<QList<QPoint>> glyph = glyphStrokeOf(page, line & page.rect(), box))
            heights.push_back(baseline - boundsOf(*glyph).top());
    }
    if (qsizetype(heights.size()) < least)
        return std::nullopt;
    const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

std::optional<QChar> LetterCase::glyphAt(QChar read, const QRect &box, bool amidLetters) const
{
    const bool isZero = read == QLatin1Char('0') && amidLetters;
    const qsizetype small = pairedSmall().indexOf(read);
    const qsizetype capital
        = isZero ? pairedSmall().indexOf(QLatin1Char('o')) : pairedCapitals().indexOf(read);
    if (!m_heights.smallLetters || (small < 0 && capital < 0)
        || std::abs(box.bottom() - m_baseline) > 1 || !isOneGlyph(box, *m_heights.smallLetters))
        return std::nullopt;
    const std::optional<QList<QPoint>> glyph = glyphStrokeOf(m_page, m_line, box);
    if (!glyph)
        return std::nullopt;
    const int height = m_baseline - boundsOf(*glyph).top();
    const int smallHeight = *m_heights.smallLetters;
    const int rise = clearRise(smallHeight);
    // The engine's box rises, or stays low, with the ink: where it does not, the stroke fitting
    // its sides is a part of its glyph (a thin capital broken where it is faintest).
    const int boxHeight = m_baseline - box.top();
    if (small >= 0) {
        const bool rises = height >= smallHeight + rise && boxHeight >= smallHeight + rise
            && height + 1 >= m_heights.capitals.value_or(0)
            && spreadsAbove(*glyph, m_baseline - smallHeight - rise / 2);
        return rises ? std::optional(pairedCapitals().at(small)) : std::nullopt;
    }
    // A capital (or a zero) as low as the small letters, on a line whose capitals (or digits)
    // stand clearly higher: without them, its height alone does not tell a font of small
    // capitals from small letters.
    const int tall = std::max(m_heights.capitals.value_or(0), m_heights.digits.value_or(0));
    const bool capitalsRise = tall >= smallHeight + rise;
    if (capitalsRise && height <= smallHeight + rise / 2 && boxHeight <= smallHeight + rise / 2)
        return pairedSmall().at(capital);
    return std::nullopt;
}
