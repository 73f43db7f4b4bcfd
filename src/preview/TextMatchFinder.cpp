#include "TextMatchFinder.h"

#include <QStringMatcher>

#include <algorithm>
#include <vector>

namespace TextMatchFinder {

namespace {
// Queries longer than this are searched afresh rather than tested for self-overlap.
constexpr qsizetype maxRefinableQueryLength = 64;
constexpr qsizetype initialReserve = 64;

bool equalIgnoringCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every place where the one-unit query stands, whatever the case, passed to found until it
// answers false. A table of the units that fold to the query's unit makes each step one
// look-up; the general search spends far longer per match when almost every word matches.
template<typename Found>
void findUnit(QStringView text, QChar query, Found found)
{
    std::vector<quint8> matches(0x10000);
    const char32_t folded = QChar::toCaseFolded(query.unicode());
    for (char32_t unit = 0; unit < 0x10000; ++unit)
        matches[unit] = !QChar::isSurrogate(unit) && QChar::toCaseFolded(unit) == folded;
    const char16_t *units = text.utf16();
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (matches[units[at]] && !found(at))
            return;
    }
}
} // namespace

Matches findCappedMatches(QStringView text, const QString &query, qsizetype limit)
{
    Matches result;
    if (query.isEmpty() || text.isEmpty())
        return result;
    const qsizetype kept = std::max<qsizetype>(limit, 0);
    result.ranges.reserve(std::min(kept, initialReserve));
    if (query.size() == 1 && !query.front().isSurrogate()) {
        findUnit(text, query.front(), [&](qsizetype at) {
            ++result.total;
            if (result.ranges.size() < kept)
                result.ranges.append({at, 1});
            return true;
        });
        result.capped = result.ranges.size() < result.total;
        return result;
    }
    const QStringMatcher matcher(query, Qt::CaseInsensitive);
    const qsizetype length = query.size();
    qsizetype from = 0;
    while (from <= text.size() - length) {
        const qsizetype found = matcher.indexIn(text, from);
        if (found < 0)
            break;
        ++result.total;
        if (result.ranges.size() < kept)
            result.ranges.append({found, length});
        from = found + length;
    }
    result.capped = result.ranges.size() < result.total;
    return result;
}

bool canRefine(const QString &previousQuery, const QString &query)
{
    if (previousQuery.isEmpty() || previousQuery.size() > maxRefinableQueryLength
        || !query.startsWith(previousQuery))
        return false;
    const QStringView previous(previousQuery);
    for (qsizetype border = 1; border < previous.size(); ++border) {
        if (equalIgnoringCase(previous.first(border), previous.last(border)))
            return false;
    }
    return true;
}

Matches refine(QStringView text, const QList<TextRange> &previous, const QString &query)
{
    Matches result;
    const qsizetype length = query.size();
    qsizetype from = 0;
    for (const TextRange &candidate : previous) {
        const qsizetype at = candidate.location;
        if (at < from || at + length > text.size())
            continue;
        if (equalIgnoringCase(text.sliced(at, length), query)) {
            result.ranges.append({at, length});
            from = at + length;
        }
    }
    result.total = result.ranges.size();
    return result;
}

} // namespace TextMatchFinder
