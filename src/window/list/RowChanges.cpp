#include "RowChanges.h"

#include <QHash>

#include <algorithm>

RowChanges RowChanges::between(const QList<QUuid> &oldIds, const QList<QUuid> &newIds)
{
    QHash<QUuid, qsizetype> oldIndex;
    oldIndex.reserve(oldIds.size());
    for (qsizetype i = 0; i < oldIds.size(); ++i)
        oldIndex.insert(oldIds.at(i), i);

    // For each new row whose id is also old: its old index. The kept rows are a longest
    // increasing subsequence of these.
    QList<qsizetype> newRows;
    QList<qsizetype> oldRows;
    for (qsizetype i = 0; i < newIds.size(); ++i) {
        const auto it = oldIndex.constFind(newIds.at(i));
        if (it != oldIndex.constEnd()) {
            newRows.append(i);
            oldRows.append(*it);
        }
    }

    // Patience sorting: tails[k] is the position (in oldRows) of the smallest tail of an
    // increasing run of length k + 1; previous links each position to its predecessor.
    QList<qsizetype> tails;
    QList<qsizetype> previous(oldRows.size(), -1);
    for (qsizetype i = 0; i < oldRows.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), oldRows.at(i),
                                         [&oldRows](qsizetype position, qsizetype value) {
                                             return oldRows.at(position) < value;
                                         });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }

    QList<bool> oldKept(oldIds.size(), false);
    QList<bool> newKept(newIds.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i)) {
        oldKept[oldRows.at(i)] = true;
        newKept[newRows.at(i)] = true;
    }

    RowChanges changes;
    for (qsizetype i = 0; i < oldIds.size(); ++i) {
        if (!oldKept.at(i))
            changes.removals.append(i);
    }
    for (qsizetype i = 0; i < newIds.size(); ++i) {
        if (!newKept.at(i))
            changes.insertions.append(i);
    }
    return changes;
}

QList<std::pair<qsizetype, qsizetype>> indexRanges(const QList<qsizetype> &ascending)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const qsizetype index : ascending) {
        if (!ranges.isEmpty() && ranges.last().second + 1 == index)
            ranges.last().second = index;
        else
            ranges.append({index, index});
    }
    return ranges;
}
