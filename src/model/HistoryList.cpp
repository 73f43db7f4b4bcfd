/*
 * Keeps the entries and a list of summaries side by side, index for index. Every mutator changes
 * both lists together and adjusts the favourite count. Scans such as the duplicate search, the
 * order check and the limit count read the summaries, and they look at a full entry only when its
 * summary leaves the question open.
 */
#include "HistoryList.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

// An invalid timestamp becomes the smallest time, so sorting newest first puts such entries last.
HistoryList::Summary HistoryList::summarize(const ClipboardItem &item)
{
    return {item.id,
            item.timestamp.isValid() ? item.timestamp.toMSecsSinceEpoch()
                                     : std::numeric_limits<qint64>::min(),
            qHash(item.contentHash),
            matchLength(item),
            item.contentType,
            item.isFavorite};
}

qsizetype HistoryList::matchLength(const ClipboardItem &item)
{
    // Equivalent text, link and mixed entries have equal texts, equivalent file entries equal
    // paths: entries whose lengths differ need no closer look.
    if (item.contentType == ClipboardContentType::file)
        return item.filePath ? item.filePath->size() : -1;
    // Absent text or path gives -1, so two entries that both lack it still pass the length test
    // and reach the equivalence check.
    return item.stringValue ? qsizetype(item.stringValue.wholeSize()) : -1;
}

qsizetype HistoryList::indexOf(const QUuid &id) const
{
    const auto found = std::find_if(m_summaries.cbegin(), m_summaries.cend(),
                                    [&id](const Summary &summary) { return summary.id == id; });
    return found == m_summaries.cend() ? -1 : found - m_summaries.cbegin();
}

std::vector<qsizetype> HistoryList::duplicateIndexes(const ClipboardItem &item) const
{
    const size_t hashKey = qHash(item.contentHash);
    const qsizetype length = matchLength(item);
    const bool isImage = item.contentType == ClipboardContentType::image;
    // Cheapest tests come first. An equal hash key backed by an equal full content hash settles
    // it, and a different type rules it out. Images compare digests when both have one. Other
    // kinds skip entries whose length differs before the full equivalence check; images without
    // digests skip the length test.
    const auto isDuplicate = [&](qsizetype i) {
        const Summary &summary = m_summaries.at(i);
        if (summary.hashKey == hashKey && m_items.at(i).contentHash == item.contentHash)
            return true;
        if (summary.type != item.contentType)
            return false;
        const ClipboardItem &listed = m_items.at(i);
        if (isImage && hasImageDigest(listed.imageDigest) && hasImageDigest(item.imageDigest))
            return *listed.imageDigest == *item.imageDigest;
        if (!isImage && summary.matchLength != length)
            return false;
        return listed.isEquivalent(item);
    };
    std::vector<qsizetype> found;
    // Scanning in index order yields ascending indexes, which is the order removeAt(vector)
    // expects.
    for (qsizetype i = 0; i < m_summaries.size(); ++i) {
        if (isDuplicate(i))
            found.push_back(i);
    }
    return found;
}

void HistoryList::assign(QList<ClipboardItem> items)
{
    m_items = std::move(items);
    m_summaries.clear();
    m_summaries.reserve(m_items.size());
    m_favoriteCount = 0;
    for (const ClipboardItem &item : std::as_const(m_items)) {
        m_summaries.append(summarize(item));
        m_favoriteCount += item.isFavorite;
    }
}

void HistoryList::prepend(ClipboardItem item)
{
    m_summaries.prepend(summarize(item));
    m_favoriteCount += item.isFavorite;
    m_items.prepend(std::move(item));
}

void HistoryList::removeAt(qsizetype index)
{
    m_favoriteCount -= m_summaries.at(index).favorite;
    m_summaries.removeAt(index);
    m_items.removeAt(index);
}

void HistoryList::removeAt(const std::vector<qsizetype> &indexes)
{
    if (indexes.empty())
        return;
    // Compacts in place: entries before the first index stay, each kept entry moves down over the
    // removed ones, and the tail is erased. Removing indexes {1, 3} from five entries keeps 0, 2
    // and 4. Indexes must ascend without repeats.
    qsizetype kept = indexes.front();
    auto next = indexes.cbegin();
    for (qsizetype i = indexes.front(); i < m_items.size(); ++i) {
        if (next != indexes.cend() && *next == i) {
            m_favoriteCount -= m_summaries.at(i).favorite;
            ++next;
            continue;
        }
        m_items[kept] = std::move(m_items[i]);
        m_summaries[kept] = m_summaries.at(i);
        ++kept;
    }
    m_items.erase(m_items.begin() + kept, m_items.end());
    m_summaries.erase(m_summaries.begin() + kept, m_summaries.end());
}

void HistoryList::update(qsizetype index, const std::function<void(ClipboardItem &)> &change)
{
    ClipboardItem &item = m_items[index];
    change(item);
    // The favourite count moves by the change in the flag, read from the old summary before it is
    // replaced.
    m_favoriteCount += int(item.isFavorite) - int(m_summaries.at(index).favorite);
    m_summaries[index] = summarize(item);
}

void HistoryList::sortNewestFirst()
{
    // An already ordered list returns here without copying anything.
    if (std::is_sorted(m_summaries.cbegin(), m_summaries.cend(), newerFirst))
        return;
    // Sorting a permutation of indexes keeps each entry paired with its summary, and the stable
    // sort keeps equal-time non-favourites in their earlier order.
    std::vector<qsizetype> order(std::size_t(m_items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return newerFirst(m_summaries.at(a), m_summaries.at(b));
    });
    QList<ClipboardItem> sorted;
    sorted.reserve(m_items.size());
    QList<Summary> summaries;
    summaries.reserve(m_items.size());
    for (const qsizetype index : order) {
        sorted.append(std::move(m_items[index]));
        summaries.append(m_summaries.at(index));
    }
    m_items = std::move(sorted);
    m_summaries = std::move(summaries);
}

std::vector<qsizetype> HistoryList::nonFavoritesBeyond(qsizetype limit) const
{
    // Non-favourites number size minus favourites, and excess is how many of them go beyond limit.
    // With 10 entries, 2 favourites and limit 5, excess is 3 and the walk from the oldest end
    // takes the last 3 non-favourites. The walk finds them all while the favourite count matches
    // the entries.
    qsizetype excess = m_items.size() - m_favoriteCount - limit;
    std::vector<qsizetype> indexes;
    for (qsizetype i = m_summaries.size() - 1; excess > 0; --i) {
        if (!m_summaries.at(i).favorite) {
            indexes.push_back(i);
            --excess;
        }
    }
    // The indexes are collected oldest first and reversed so they ascend, as removeAt expects.
    std::reverse(indexes.begin(), indexes.end());
    return indexes;
}
