#include "TextMatchFinder.h"

#include <QStringMatcher>

#include <algorithm>

namespace TextMatchFinder {

namespace {
// Queries longer than this are searched afresh rather than tested for self-overlap.
constexpr qsizetype maxRefinableQueryLength = 64;
constexpr qsizetype initialReserve = 64;

bool equalIgnoringCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

Matches findCappedMatches(QStringView text, const QString &query, qsizetype limit)
{
    Matches result;
    if (query.isEmpty() || text.isEmpty())
        return result;
    const qsizetype kept = std::max<qsizetype>(limit, 0);
    result.ranges.reserve(std::min(kept, initialReserve));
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
