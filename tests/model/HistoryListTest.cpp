/*
 * Checks HistoryList against two plain models: a literal scan that states the duplicate rule, and
 * a QList mirror that tracks order, removal, favourite counts and lookup by id. EntryMaker draws
 * entries from small pools so that hash matches, equivalent entries and near misses occur often.
 * Its fixed seeds make every run draw the same entries. The randomized tests compare after every
 * probe or step and report the round or step, so a mismatch can be found again.
 */
#include "model/HistoryList.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// This is a fixed UTC instant, so timestamps and their ties do not depend on the machine's clock
// or time zone.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// The duplicate rule, read literally: scan from the top, compare hashes, then kinds, digests and
// equivalence. A digest counts only when it holds at least one character.
std::vector<qsizetype> referenceDuplicates(const QList<ClipboardItem> &items,
                                           const ClipboardItem &item)
{
    // An absent digest and an empty one both have length zero, so neither counts as a digest.
    const auto digestLength
        = [](const ClipboardItem &entry) { return entry.imageDigest.value_or(QString()).size(); };
    std::vector<qsizetype> found;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ClipboardItem &listed = items.at(i);
        // A matching stored hash decides first, even across different content types.
        if (listed.contentHash == item.contentHash) {
            found.push_back(i);
            continue;
        }
        if (listed.contentType != item.contentType)
            continue;
        // For two images that both have a digest, the digests alone decide. The continue skips
        // isEquivalent even when the digests differ, so two images with the same pixels and
        // different digests are not duplicates.
        if (item.contentType == ClipboardContentType::image && digestLength(listed) > 0
            && digestLength(item) > 0) {
            if (*listed.imageDigest == *item.imageDigest)
                found.push_back(i);
            continue;
        }
        if (listed.isEquivalent(item))
            found.push_back(i);
    }
    // Indexes come out in ascending order because the scan runs from the top.
    return found;
}

// Entries drawn from a small pool of contents, so that equal, equivalent and nearly equal
// entries are common; some carry a stored hash that does not match their content.
class EntryMaker
{
public:
    explicit EntryMaker(unsigned seed)
        : m_random(seed)
    { }

    ClipboardItem make()
    {
        static const ClipboardContentType types[]
            = {ClipboardContentType::text, ClipboardContentType::url, ClipboardContentType::file,
               ClipboardContentType::mixed, ClipboardContentType::image};
        static const char *const texts[] = {"a", "b", "ab", "ba", " a", "a\r\n", "abc", ""};
        static const char *const digests[] = {"a", "b", ""};
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        // With only six possible seconds, equal timestamps are common, which exercises the
        // favourite tie-break in sorting.
        fields.timestamp = kStart.addSecs(pick(6));
        fields.contentType = types[pick(5)];
        if (pick(5) > 0)
            fields.stringValue = QString::fromLatin1(texts[pick(8)]);
        if (pick(4) == 0)
            fields.htmlRepresentation = QByteArray(texts[pick(8)]);
        if (pick(2) == 0)
            fields.filePath = QString::fromLatin1(texts[pick(8)]);
        // Image fields are added only to images. The digest pool includes "", so the empty-digest
        // rule is hit often.
        if (fields.contentType == ClipboardContentType::image) {
            if (pick(2) == 0)
                fields.imageDigest = QString::fromLatin1(digests[pick(3)]);
            if (pick(2) == 0)
                fields.imageRepresentation = QByteArray(texts[pick(3)]);
            if (pick(2) == 0)
                fields.imageFileName = QString::fromLatin1(texts[pick(3)]);
        }
        fields.isFavorite = pick(4) == 0;
        // In about one entry in six, the hash is forced to one of "a", "b" or "ab", whatever the
        // content is, so stored hashes can match across unrelated entries.
        if (pick(6) == 0)
            fields.contentHash = QString::fromLatin1(texts[pick(3)]);
        return ClipboardItem(std::move(fields));
    }

    // Returns a value from 0 to below − 1, so below must be at least 1. Tests also use it to
    // choose their operations, so the whole run follows the one seeded sequence.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

private:
    std::mt19937 m_random;
};

} // namespace

// Runs 200 rounds, each with a fresh list of 30 entries and 30 probes.
TEST(HistoryList, FindsTheSameDuplicatesAsTheRule)
{
    EntryMaker maker(7);
    for (int round = 0; round < 200; ++round) {
        QList<ClipboardItem> items;
        for (int i = 0; i < 30; ++i)
            items.append(maker.make());
        HistoryList list;
        list.assign(items);
        for (int probe = 0; probe < 30; ++probe) {
            const ClipboardItem item = maker.make();
            ASSERT_EQ(list.duplicateIndexes(item), referenceDuplicates(items, item))
                << "round " << round << " probe " << probe;
        }
    }
}

// The hashes always differ, so the digest and equivalence steps decide. In the second case, one
// empty digest sends the comparison to equivalence, where the identical "pixels" data makes a
// duplicate.
TEST(HistoryList, AnEmptyImageDigestIsNoDigest)
{
    const auto imageEntry = [](const char *digest, std::optional<QByteArray> data,
                               std::optional<QString> fileName, const char *hash) {
        return ClipboardItem({.id = QUuid::createUuid(),
                              .timestamp = kStart,
                              .contentType = ClipboardContentType::image,
                              .imageRepresentation = std::move(data),
                              .imageFileName = std::move(fileName),
                              .imageDigest = QString::fromLatin1(digest),
                              .contentHash = QString::fromLatin1(hash)});
    };
    const struct
    {
        const char *name;
        ClipboardItem listed;
        ClipboardItem added;
        bool duplicate;
    } cases[] = {
        {"two empty digests do not match: the file names differ",
         imageEntry("", std::nullopt, u"a.png"_qs, "h1"),
         imageEntry("", std::nullopt, u"b.png"_qs, "h2"), false},
        {"an empty and a real digest: the data decides",
         imageEntry("", QByteArray("pixels"), std::nullopt, "h1"),
         imageEntry("d", QByteArray("pixels"), std::nullopt, "h2"), true},
        {"two different real digests never match", imageEntry("d", std::nullopt, u"a.png"_qs, "h1"),
         imageEntry("e", std::nullopt, u"a.png"_qs, "h2"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HistoryList list;
        list.assign({c.listed});
        EXPECT_EQ(!list.duplicateIndexes(c.added).empty(), c.duplicate);
    }
}

TEST(HistoryList, KeepsItsSummariesInStepWithEveryChange)
{
    EntryMaker maker(11);
    HistoryList list;
    QList<ClipboardItem> mirror;
    for (int step = 0; step < 3000; ++step) {
        // The weights are prepend 2/6, and remove, update, trim and sort 1/6 each, so the list
        // tends to grow.
        switch (maker.pick(6)) {
        case 0:
        case 1: {
            const ClipboardItem item = maker.make();
            list.prepend(item);
            mirror.prepend(item);
            break;
        }
        case 2:
            if (!mirror.isEmpty()) {
                const qsizetype index = maker.pick(int(mirror.size()));
                list.removeAt(index);
                mirror.removeAt(index);
            }
            break;
        case 3:
            if (!mirror.isEmpty()) {
                const qsizetype index = maker.pick(int(mirror.size()));
                const ClipboardItem replacement = maker.make();
                // This changes exactly the fields that feed the favourite count and the duplicate
                // search, so update() must refresh whatever the list keeps about them.
                const auto change = [&](ClipboardItem &item) {
                    item.isFavorite = replacement.isFavorite;
                    item.stringValue = replacement.stringValue;
                    item.contentHash = replacement.contentHash;
                };
                list.update(index, change);
                change(mirror[index]);
            }
            break;
        case 4: {
            // The limit is drawn from 0 to 19. The mirror removes in reverse order so earlier
            // indexes stay valid, and this relies on the returned indexes being ascending.
            const std::vector<qsizetype> dropped = list.nonFavoritesBeyond(maker.pick(20));
            list.removeAt(dropped);
            for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
                mirror.removeAt(*it);
            break;
        }
        case 5:
            list.sortNewestFirst();
            // Mirror order is newest first, then favourites first on equal time, with stable_sort
            // keeping any remaining ties in their previous order.
            std::stable_sort(mirror.begin(), mirror.end(),
                             [](const ClipboardItem &a, const ClipboardItem &b) {
                                 if (a.timestamp != b.timestamp)
                                     return a.timestamp > b.timestamp;
                                 return a.isFavorite && !b.isFavorite;
                             });
            break;
        }
        ASSERT_EQ(list.size(), mirror.size());
        for (qsizetype i = 0; i < mirror.size(); ++i)
            ASSERT_EQ(list.at(i).id, mirror.at(i).id) << "step " << step;
        ASSERT_EQ(list.favoriteCount(),
                  std::count_if(mirror.cbegin(), mirror.cend(),
                                [](const ClipboardItem &item) { return item.isFavorite; }));
        if (!mirror.isEmpty()) {
            const qsizetype some = maker.pick(int(mirror.size()));
            ASSERT_EQ(list.indexOf(mirror.at(some).id), some);
            // A freshly created id is never in the list, so the result must be -1.
            ASSERT_EQ(list.indexOf(QUuid::createUuid()), -1);
            const ClipboardItem probe = maker.make();
            ASSERT_EQ(list.duplicateIndexes(probe), referenceDuplicates(mirror, probe));
        }
    }
}

// The entries get descending timestamps, and favourites sit at 1 and 4. Limit 4: the
// non-favourites 0, 2, 3 and 5 all fit, so nothing is dropped, which shows that only
// non-favourites count toward the limit. Limit 2 keeps 0 and 2 and drops 3 and 5. Limit 1 drops 2,
// 3 and 5, leaving 0, 1 and 4.
TEST(HistoryList, DropsTheOldestNonFavouritesBeyondTheLimit)
{
    HistoryList list;
    QList<ClipboardItem> items;
    for (int i = 0; i < 6; ++i) {
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        fields.timestamp = kStart.addSecs(-i);
        fields.stringValue = QString::number(i);
        fields.isFavorite = i == 4 || i == 1;
        items.append(ClipboardItem(std::move(fields)));
    }
    list.assign(items);
    EXPECT_EQ(list.nonFavoritesBeyond(4), std::vector<qsizetype> {});
    EXPECT_EQ(list.nonFavoritesBeyond(2), (std::vector<qsizetype> {3, 5}));
    list.removeAt(list.nonFavoritesBeyond(1));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).stringValue, u"0"_qs);
    EXPECT_EQ(list.at(1).stringValue, u"1"_qs);
    EXPECT_EQ(list.at(2).stringValue, u"4"_qs);
}
