#pragma once

#include "model/ClipboardItem.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// The history in memory, newest first, with a compact summary of every entry kept beside it.
// The scans that each new copy makes over the whole history (the duplicate search, the order
// check and the count for the limit) read only the summaries, so they stay fast with 10,000
// entries. Every change goes through this class, which keeps the summaries in step.
class HistoryList
{
public:
    // Shares the entries with every copy until one side changes them.
    const QList<ClipboardItem> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    const ClipboardItem &at(qsizetype index) const { return m_items.at(index); }
    // The index of the first entry with the id, or -1.
    qsizetype indexOf(const QUuid &id) const;
    qsizetype favoriteCount() const { return m_favoriteCount; }

    // The indexes (ascending, so newest first) of the entries taken as the same content as a
    // new entry: its content hash is equal; or it is of the same kind and, when both are images
    // with a digest, the digests are equal, otherwise the content is equivalent.
    std::vector<qsizetype> duplicateIndexes(const ClipboardItem &item) const;

    void assign(QList<ClipboardItem> items);
    void prepend(ClipboardItem item);
    void removeAt(qsizetype index);
    // Removes the entries at the given indexes (ascending), keeping the order of the rest.
    void removeAt(const std::vector<qsizetype> &indexes);
    // Changes one entry in place.
    void update(qsizetype index, const std::function<void(ClipboardItem &)> &change);

    // Sorts by time, newest first; at equal times favourites first, otherwise in their order.
    void sortNewestFirst();
    // The indexes (ascending, so newest first) of the oldest non-favourites beyond limit.
    std::vector<qsizetype> nonFavoritesBeyond(qsizetype limit) const;

private:
    struct Summary
    {
        QUuid id;
        qint64 time = 0;
        size_t hashKey = 0;
        // The length of the text (file entries: the path) that equivalent entries share, or -1
        // when absent.
        qsizetype matchLength = -1;
        ClipboardContentType type = ClipboardContentType::text;
        bool favorite = false;
    };

    static Summary summarize(const ClipboardItem &item);
    static qsizetype matchLength(const ClipboardItem &item);
    static bool newerFirst(const Summary &a, const Summary &b)
    {
        return a.time != b.time ? a.time > b.time : a.favorite && !b.favorite;
    }

    QList<ClipboardItem> m_items;
    QList<Summary> m_summaries;
    qsizetype m_favoriteCount = 0;
};
