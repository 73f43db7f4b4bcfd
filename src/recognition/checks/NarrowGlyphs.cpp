#include "recognition/checks/NarrowGlyphs.h"

#include "recognition/RecognitionImage.h"
#include "recognition/checks/InkStrokes.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr int faintInk = RecognitionImage::faintInk;
constexpr int strokeInk = RecognitionImage::strokeInk;
// The capitals or the digits a line's height of them is taken from, at least.
constexpr int leastShown = 2;
// A foot curled to the right reaches at least this many pixels right of the stem.
constexpr int curl = 2;
// A stem is upright: its column (or columns, for a bold one) holds at least this share of its
// rows' ink.
constexpr double stemShare = 0.6;

// The columns of a stroke's stem: those holding nearly as many of its points as the fullest.
std::pair<int, int> stemColumnsOf(const QList<QPoint> &stroke)
{
    std::map<int, int> counts;
    for (const QPoint &point : stroke)
        ++counts[point.x()];
    int most = 0;
    for (const auto &[x, count] : counts)
        most = std::max(most, count);
    int left = counts.rbegin()->first;
    int right = counts.begin()->first;
    for (const auto &[x, count] : counts) {
        if (count >= stemShare * most) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {left, right};
}

} // namespace

NarrowGlyphs::NarrowGlyphs(const QImage &page, const QRect &line, int baseline, int textHeight,
                           Heights heights)
    : m_page(page)
    , m_line(line & page.rect())
    , m_baseline(baseline)
    , m_textHeight(textHeight)
{
    if (heights.capitals)
        m_capitalTop = baseline - *heights.capitals;
    if (heights.digits)
        m_digitTop = baseline - *heights.digits;
}

std::optional<int> NarrowGlyphs::heightOf(const QImage &page, const QRect &line, int baseline,
                                          const QList<QRect> &boxes)
{
    std::optional<int> tallest;
    int shown = 0;
    for (const QRect &symbol : boxes) {
        const QRect box = symbol & line & page.rect();
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const uchar *row = page.constScanLine(y);
            if (std::any_of(row + box.left(), row + box.right() + 1,
                            [](uchar grey) { return grey < strokeInk; })) {
                tallest = std::max(tallest.value_or(0), baseline - y);
                ++shown;
                break;
            }
        }
    }
    return shown >= leastShown ? tallest : std::nullopt;
}

bool NarrowGlyphs::standsAlone(const QList<QPoint> &dot) const
{
    // Its stroke followed beyond the symbol's columns, a letter's width either side.
    const QRect ink = boundsOf(dot);
    const int room = std::max(ink.width(), m_textHeight / 2);
    const QRect around = QRect(QPoint(ink.left() - room, m_line.top()),
                               QPoint(ink.right() + room, m_line.bottom()))
        & m_line;
    const std::optional<QList<QList<QPoint>>> strokes = strokesIn(around);
    return strokes && std::any_of(strokes->begin(), strokes->end(), [&](const auto &stroke) {
               return stroke.contains(dot.front()) && stroke.size() == dot.size();
           });
}

bool NarrowGlyphs::holdsABlankRow(const QRect &area) const
{
    const QRect inLine = area & m_line;
    for (int y = inLine.top(); y <= inLine.bottom(); ++y) {
        const uchar *row = m_page.constScanLine(y);
        if (std::none_of(row + inLine.left(), row + inLine.right() + 1,
                         [](uchar grey) { return grey < faintInk; }))
            return true;
    }
    return false;
}

bool NarrowGlyphs::isCapital(const QString &text)
{
    return text.size() == 1 && QStringLiteral("BDEFGHJKMNPQRTY").contains(text.at(0));
}

bool NarrowGlyphs::isDigit(const QString &text)
{
    return text.size() == 1 && QStringLiteral("2356789").contains(text.at(0));
}

bool NarrowGlyphs::isNarrow(const QString &text)
{
    return text.size() == 1 && QStringLiteral("Il1L|").contains(text.at(0));
}

std::optional<QChar> NarrowGlyphs::glyphAt(QChar read, const QRect &box) const
{
    const QRect columns = QRect(box.left(), m_line.top(), box.width(), m_line.height()) & m_line;
    if (columns.isEmpty())
        return std::nullopt;
    const std::optional<QList<QList<QPoint>>> strokes = strokesIn(columns);
    if (!strokes || strokes->isEmpty())
        return std::nullopt;
    // The stem: the tallest stroke, most of the letters' height, upright.
    const auto stem
        = std::max_element(strokes->begin(), strokes->end(), [](const auto &a, const auto &b) {
              return boundsOf(a).height() < boundsOf(b).height();
          });
    const QRect stemInk = boundsOf(*stem);
    const auto [stemLeft, stemRight] = stemColumnsOf(*stem);
    const int stemWidth = stemRight - stemLeft + 1;
    const auto inStem = std::count_if(stem->begin(), stem->end(), [&](const QPoint &point) {
        return point.x() >= stemLeft && point.x() <= stemRight;
    });
    if (stemInk.height() * 3 < m_textHeight || stemWidth * 2 > stemInk.height()
        || inStem < stemShare * stemInk.height() * stemWidth)
        return std::nullopt;
    // Beside it, over its columns, at most a dot: small, above its top, apart from it.
    QList<const QList<QPoint> *> over;
    for (const QList<QPoint> &stroke : *strokes) {
        const QRect ink = boundsOf(stroke);
        if (&stroke != &*stem && ink.right() >= stemLeft && ink.left() <= stemRight)
            over.append(&stroke);
    }
    if (over.size() > 1)
        return std::nullopt;
    if (over.size() == 1) {
        // ... across a gap with a row as light as the background (a dot's faint edge may reach
        // into it): a faint stem may break where it is lightest, its top then no dot.
        const QRect dot = boundsOf(*over.front());
        const QRect gap(QPoint(stemLeft, dot.bottom() + 1), QPoint(stemRight, stemInk.top() - 1));
        const bool isDot = dot.bottom() < stemInk.top() && dot.height() * 3 <= stemInk.height()
            && dot.width() <= stemWidth + 2 && dot.height() <= dot.width() + 2
            && holdsABlankRow(gap);
        if (!isDot || read == QLatin1Char('L') || read == QLatin1Char('l')
            || !standsAlone(*over.front()))
            return std::nullopt;
        return stemInk.bottom() > m_baseline + 1 ? QLatin1Char('j') : QLatin1Char('i');
    }
    // An l: higher than the digits, for a 1; higher than the capitals, or where none are known the
    // digits, for an I or an L (but a bar, which may reach higher and lower); on the baseline. Or
    // with its foot curled to the right.
    const std::optional<int> &top
        = read == QLatin1Char('1') || !m_capitalTop ? m_digitTop : m_capitalTop;
    const bool aboveCapitals = top && stemInk.top() < *top && read != QLatin1Char('|')
        && std::abs(stemInk.bottom() - m_baseline) <= 1;
    if (read != QLatin1Char('l') && (aboveCapitals || curlsRight(*stem)))
        return QLatin1Char('l');
    return std::nullopt;
}

bool NarrowGlyphs::curlsRight(const QList<QPoint> &stroke)
{
    const QRect ink = boundsOf(stroke);
    const auto [stemLeft, stemRight] = stemColumnsOf(stroke);
    int left = ink.right() + 1;
    int right = ink.left() - 1;
    for (const QPoint &point : stroke) {
        if (point.y() == ink.bottom()) {
            left = std::min(left, point.x());
            right = std::max(right, point.x());
        }
    }
    return left > stemLeft && right >= stemRight + curl;
}

std::optional<QList<QList<QPoint>>> NarrowGlyphs::strokesIn(const QRect &area) const
{
    return inkStrokesIn(m_page, area, qsizetype(m_line.height()) * m_line.height());
}
