#include "recognition/checks/Slashes.h"

#include "recognition/RecognitionImage.h"
#include "recognition/checks/InkStrokes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int strokeInk = RecognitionImage::strokeInk;
// A slash is at least this share of its line's letters' height long ...
constexpr double slashLength = 0.6;
// ... and leans right by at least this many columns a row: an upright stem's column barely moves
// (an italic font's stems lean less than its slash, but an italic I or l ends on the baseline,
// where a slash reaches below it).
constexpr double slashLean = 0.2;
// Its middle, row by row, lies at most this many pixels off a straight line (a j's foot hooks).
constexpr double straightness = 1.0;
// Ink of other strokes up to this share of a symbol's ink is a neighbour's edge in its box.
constexpr double strayInk = 0.2;
// A stroke is a symbol's when at least this share of its points lies in the symbol's columns.
constexpr double ownShare = 0.25;
// The columns either side of a symbol's box where a slash's ink may lie.
constexpr int joinedMargin = 2;
// An underline runs across at least this share of the columns it is looked for in.
constexpr double underlineShare = 0.9;

// The marks and letters an engine reads where a slash stands: its stroke alone (j, I, l, a bar,
// a semicolon), with a letter's next to it (y, A, M), or two of them (W, V).
bool maySlash(const QString &text)
{
    static const QString readings = QStringLiteral("jJyIl1|;AMVW");
    return text.size() == 1 && readings.contains(text.at(0));
}

// Readings of an upright stem: in an italic font an I or an l leans too, but ends on the baseline.
bool isUpright(const QString &text)
{
    static const QString readings = QStringLiteral("Il1|");
    return text.size() == 1 && readings.contains(text.at(0));
}

qsizetype pointsWithin(const QList<QPoint> &stroke, const QRect &box)
{
    return std::count_if(stroke.cbegin(), stroke.cend(), [&](QPoint point) {
        return point.x() >= box.left() && point.x() <= box.right();
    });
}

} // namespace

Slashes::Slashes(const QImage &page, const QRect &line, int baseline, int textHeight)
    : m_page(page)
    , m_line(line & page.rect())
    , m_baseline(baseline)
    , m_textHeight(textHeight)
{ }

int Slashes::neighbourMargin() const
{
    return std::max(joinedMargin, m_textHeight / 2);
}

std::optional<QList<QList<QPoint>>> Slashes::strokesAround(const QRect &box, int margin) const
{
    const QRect area
        = QRect(box.left() - margin, m_line.top(), box.width() + 2 * margin, m_line.height())
        & m_line;
    if (area.isEmpty())
        return std::nullopt;
    QImage crop = m_page.copy(area);
    // An underline's rows below the baseline: a link's slash crosses it, which joins them.
    for (int y = std::max(0, m_baseline + 1 - area.top()); y < crop.height(); ++y) {
        uchar *row = crop.scanLine(y);
        const auto ink
            = std::count_if(row, row + crop.width(), [](uchar grey) { return grey < strokeInk; });
        if (ink >= underlineShare * crop.width())
            std::fill(row, row + crop.width(), uchar(255));
    }
    std::optional<QList<QList<QPoint>>> strokes
        = inkStrokesIn(crop, crop.rect(), qsizetype(m_textHeight) * m_textHeight);
    if (strokes) {
        for (QList<QPoint> &stroke : *strokes) {
            for (QPoint &point : stroke)
                point += area.topLeft();
        }
    }
    return strokes;
}

bool Slashes::isSlash(const QList<QPoint> &stroke, const QList<QList<QPoint>> &strokes) const
{
    // Each row's leftmost and rightmost point and how many it holds.
    struct Row
    {
        int left = 0;
        int right = 0;
        int count = 0;
    };
    std::map<int, Row> rows;
    for (const QPoint &point : stroke) {
        const auto [row, added] = rows.try_emplace(point.y(), Row {point.x(), point.x(), 0});
        row->second.left = std::min(row->second.left, point.x());
        row->second.right = std::max(row->second.right, point.x());
        ++row->second.count;
    }
    const int top = rows.begin()->first;
    const int bottom = rows.rbegin()->first;
    if (bottom - top + 1 < slashLength * m_textHeight || bottom < m_baseline)
        return false;
    // One thin run of ink on every row: no second arm, no bowl, no bar.
    const int thin = std::max(3, m_textHeight / 4);
    for (const auto &[y, row] : rows) {
        if (row.right - row.left + 1 != row.count || row.count > thin)
            return false;
    }
    // Its middles, row by row, on a straight line leaning right.
    double sumY = 0, sumX = 0, sumYY = 0, sumXY = 0;
    for (const auto &[y, row] : rows) {
        const double x = (row.left + row.right) / 2.0;
        sumY += y;
        sumX += x;
        sumYY += double(y) * y;
        sumXY += x * y;
    }
    const double n = double(rows.size());
    const double slope = (n * sumXY - sumX * sumY) / (n * sumYY - sumY * sumY);
    if (-slope < slashLean)
        return false;
    const double intercept = (sumX - slope * sumY) / n;
    for (const auto &[y, row] : rows) {
        if (std::abs((row.left + row.right) / 2.0 - (intercept + slope * y)) > straightness)
            return false;
    }
    // No dot above its top.
    const QRect head = boundsOf(stroke);
    return std::none_of(strokes.cbegin(), strokes.cend(), [&](const QList<QPoint> &other) {
        const QRect bounds = boundsOf(other);
        return bounds.bottom() < top && bounds.right() >= head.left() - 1
            && bounds.left() <= head.right() + 1;
    });
}

std::optional<QList<QRect>> Slashes::slashesIn(const QString &text, const QRect &box,
                                               const QRect &before, const QRect &after) const
{
    if (const std::optional<QList<QList<QPoint>>> strokes = strokesAround(box, neighbourMargin())) {
        if (std::optional<QList<QRect>> slashes = slashesAmong(*strokes, box, before, after))
            return slashes;
    }
    // A slash whose ink touches a neighbour's (the bar of an f kerned over it) is one stroke
    // with it: cut at the symbol's own columns, the slash stands alone. Only where it was read as
    // a mark: cut so, a letter's own arm may pass for a slash (a y's long one).
    if (text.size() != 1 || text.at(0).isLetterOrNumber())
        return std::nullopt;
    const std::optional<QList<QList<QPoint>>> strokes = strokesAround(box, joinedMargin);
    return strokes ? slashesAmong(*strokes, box, before, after) : std::nullopt;
}

std::optional<QList<QRect>> Slashes::slashesAmong(const QList<QList<QPoint>> &strokes,
                                                  const QRect &box, const QRect &before,
                                                  const QRect &after) const
{
    QList<QRect> slashes;
    qsizetype slashInk = 0;
    qsizetype ink = 0;
    // A slash kerned under a neighbour, whose box holds more of it than this one's does.
    std::optional<QRect> kerned;
    for (const QList<QPoint> &stroke : strokes) {
        const qsizetype within = pointsWithin(stroke, box);
        if (within == 0)
            continue;
        const bool slash = within > 1 && isSlash(stroke, strokes);
        if (isNeighbours(stroke, within, before, after)) {
            if (slash && !kerned)
                kerned = boundsOf(stroke);
            continue;
        }
        ink += within;
        if (slash && within >= ownShare * stroke.size()) {
            slashes.append(boundsOf(stroke));
            slashInk += within;
        }
    }
    // The kerned slash is this symbol's where its box holds nothing else but its neighbours'
    // edges (e;j for e/j).
    if (kerned && ink == 0)
        slashes.append(*kerned);
    if (slashes.isEmpty() || ink - slashInk > strayInk * ink)
        return std::nullopt;
    std::sort(slashes.begin(), slashes.end(),
              [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return slashes;
}

bool Slashes::isNeighbours(const QList<QPoint> &stroke, qsizetype within, const QRect &before,
                           const QRect &after)
{
    return pointsWithin(stroke, before) > within || pointsWithin(stroke, after) > within;
}

bool Slashes::isReadAgain(const QRect &box, const QRect &before, const QRect &after,
                          const QList<QRect> &slashes) const
{
    const std::optional<QList<QList<QPoint>>> strokes
        = strokesAround(box | before | after, neighbourMargin());
    if (!strokes)
        return false;
    bool shared = false;
    for (const QList<QPoint> &stroke : *strokes) {
        const qsizetype within = pointsWithin(stroke, box);
        if (within == 0)
            continue;
        if (slashes.contains(boundsOf(stroke)))
            shared = true;
        else if (!isNeighbours(stroke, within, before, after))
            return false;
    }
    return shared;
}

void Slashes::correct(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes) const
{
    if (m_line.isEmpty() || m_textHeight <= 0)
        return;
    const QString slash = QStringLiteral("/");
    qsizetype first = 0;
    for (RecognizedWord &word : words) {
        // The slashes each symbol's ink shows: a letter read for them becomes them.
        QList<QList<QRect>> shown;
        bool changed = false;
        // The box of the word's symbol at i on the page, none beyond its ends.
        const auto boxAt = [&](qsizetype i) {
            return i >= 0 && i < word.symbols.size() ? symbolBoxes.value(first + i) : QRect();
        };
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            RecognizedSymbol &symbol = word.symbols[i];
            std::optional<QList<QRect>> slashes;
            if (symbol.text == slash || maySlash(symbol.text))
                slashes = slashesIn(symbol.text, boxAt(i), boxAt(i - 1), boxAt(i + 1));
            if (slashes && isUpright(symbol.text)
                && std::any_of(slashes->cbegin(), slashes->cend(),
                               [&](const QRect &ink) { return ink.bottom() <= m_baseline; }))
                slashes.reset();
            if (slashes && symbol.text != slash) {
                symbol.text = slash.repeated(slashes->size());
                changed = true;
            }
            shown.append(slashes.value_or(QList<QRect>()));
        }
        // A slash read twice: the second reading's ink is the first's. (Where a slash's box holds
        // more slashes than it was read as, the box is too wide to tell.)
        for (qsizetype i = 1; i < word.symbols.size(); ++i) {
            QList<QRect> &own = shown[i];
            if (own.isEmpty() || shown.at(i - 1).isEmpty()
                || word.symbols.at(i - 1).text.size() != shown.at(i - 1).size())
                continue;
            own.removeIf([&](const QRect &ink) { return shown.at(i - 1).contains(ink); });
            if (!own.isEmpty()) {
                word.symbols[i].text = slash.repeated(own.size());
                continue;
            }
            word.symbols[i - 1].box |= word.symbols.at(i).box;
            symbolBoxes[first + i - 1] |= symbolBoxes.at(first + i);
            word.symbols.removeAt(i);
            symbolBoxes.removeAt(first + i);
            shown.removeAt(i);
            --i;
            changed = true;
        }
        // A letter beside a slash whose ink is the slash's, and its other neighbour's.
        for (qsizetype i = 0; i < word.symbols.size(); ++i) {
            if (!maySlash(word.symbols.at(i).text) || !shown.at(i).isEmpty())
                continue;
            QList<QRect> slashes;
            if (i > 0)
                slashes += shown.at(i - 1);
            if (i + 1 < word.symbols.size())
                slashes += shown.at(i + 1);
            if (slashes.isEmpty() || !isReadAgain(boxAt(i), boxAt(i - 1), boxAt(i + 1), slashes))
                continue;
            word.symbols.removeAt(i);
            symbolBoxes.removeAt(first + i);
            shown.removeAt(i);
            --i;
            changed = true;
        }
        if (changed)
            word.text = joinRecognizedSymbols(word.symbols);
        first += word.symbols.size();
    }
}
