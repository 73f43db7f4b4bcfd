/*
 * Checks RowChanges::between, which turns an old list of row ids into removal indices and
 * insertion indices, against a textbook longest-common-subsequence count. The random test builds
 * an old list and a new list that keeps most of its order, plays the script back the way a view
 * would, and requires both that this reaches the new list and that the script is as short as
 * possible. A smaller test covers empty lists, identical lists and how indexRanges groups indices
 * into runs.
 */
#include "window/list/RowChanges.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <vector>

namespace {
// The length of the longest common subsequence, by the textbook table.
qsizetype referenceCommonLength(const QList<QUuid> &a, const QList<QUuid> &b)
{
    // table[i][j] is the common length of the first i ids of a and the first j of b; row and
    // column zero stay zero, so an empty list on either side gives 0.
    std::vector<std::vector<qsizetype>> table(a.size() + 1, std::vector<qsizetype>(b.size() + 1));
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            table[i][j] = a.at(i - 1) == b.at(j - 1) ? table[i - 1][j - 1] + 1
                                                     : std::max(table[i - 1][j], table[i][j - 1]);
    }
    return table[a.size()][b.size()];
}

// Removes, then inserts, as a view applies the script.
QList<QUuid> applied(QList<QUuid> ids, const RowChanges &changes, const QList<QUuid> &newIds)
{
    // Removals are indices into the old list; walking them from the back keeps every earlier index
    // pointing at the same entry.
    for (auto it = changes.removals.crbegin(); it != changes.removals.crend(); ++it)
        ids.remove(*it);
    // Insertion indices are positions in the new list, so inserting in ascending order puts
    // newIds.at(index) where it ends up.
    for (const qsizetype index : changes.insertions)
        ids.insert(index, newIds.at(index));
    return ids;
}
} // namespace

TEST(RowChangesTest, RandomListsGetAMinimalScriptThatReachesTheNewList)
{
    QRandomGenerator random(20261214);
    QList<QUuid> pool;
    for (int i = 0; i < 40; ++i)
        pool << QUuid::createUuid();
    for (int round = 0; round < 300; ++round) {
        QList<QUuid> shuffled = pool;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // Old lists take at most the first 29 shuffled ids, and the extras below use indices 31 to
        // 33, so an added id never repeats an old one.
        const QList<QUuid> oldIds = shuffled.mid(0, random.bounded(0, 30));
        QList<QUuid> newIds;
        // Mostly the old order with some entries dropped, moved or added.
        for (const QUuid &id : oldIds) {
            if (random.bounded(5) != 0)
                newIds << id;
        }
        for (int extra = random.bounded(4); extra > 0; --extra)
            newIds.insert(random.bounded(newIds.size() + 1), shuffled.at(30 + extra));
        // Moving the first id to the end can only be expressed as one removal plus one insertion.
        if (newIds.size() > 2 && random.bounded(3) == 0)
            newIds.move(0, newIds.size() - 1);

        const RowChanges changes = RowChanges::between(oldIds, newIds);
        EXPECT_EQ(applied(oldIds, changes, newIds), newIds);
        // Every id outside the common subsequence costs one change: old [a,b,c] and new [b,c,a]
        // share 2 ids, so 3 + 3 - 4 = 2 changes.
        EXPECT_EQ(changes.count(),
                  oldIds.size() + newIds.size() - 2 * referenceCommonLength(oldIds, newIds));
    }
}

TEST(RowChangesTest, EmptyListsAndRanges)
{
    const QList<QUuid> ids {QUuid::createUuid(), QUuid::createUuid()};
    EXPECT_EQ(RowChanges::between({}, ids).insertions, (QList<qsizetype> {0, 1}));
    EXPECT_EQ(RowChanges::between(ids, {}).removals, (QList<qsizetype> {0, 1}));
    EXPECT_EQ(RowChanges::between(ids, ids).count(), 0);
    const QList<std::pair<qsizetype, qsizetype>> ranges {{0, 2}, {5, 5}, {7, 8}};
    // Sorted indices become inclusive runs: 0,1,2 gives (0,2) and a lone 5 gives (5,5).
    EXPECT_EQ(indexRanges({0, 1, 2, 5, 7, 8}), ranges);
}
