#pragma once

#include <QList>
#include <QUuid>

// The smallest set of row removals and insertions that turns one list of unique ids into
// another: the ids kept in place are a longest run of common ids in the same order, found in
// O(n log n). A moved id counts as one removal and one insertion.
struct RowChanges
{
    // Indexes into the old list, ascending.
    QList<qsizetype> removals;
    // Indexes into the new list, ascending.
    QList<qsizetype> insertions;

    qsizetype count() const { return removals.size() + insertions.size(); }

    static RowChanges between(const QList<QUuid> &oldIds, const QList<QUuid> &newIds);
};

// Runs of consecutive indexes, as (first, last) pairs in ascending order.
QList<std::pair<qsizetype, qsizetype>> indexRanges(const QList<qsizetype> &ascending);
