/*
 * Tests of TextMatchFinder, checked against its own full search and against QStringMatcher.
 * findCappedMatches returns case-insensitive, non-overlapping match ranges and keeps at most a
 * limit of them, while total still counts every match. When canRefine allows it, refine narrows a
 * shorter query's earlier ranges to a longer query. The tests require that result to equal a full
 * search, on fixed cases and on random texts.
 */
#include "preview/TextMatchFinder.h"

#include "support/QtPrinters.h"

#include <QRandomGenerator>
#include <QStringMatcher>

#include <gtest/gtest.h>

using namespace TextMatchFinder;

namespace {
// Keeps only the start offsets, so comparisons ignore range lengths.
QList<qsizetype> locations(const Matches &matches)
{
    QList<qsizetype> result;
    for (const TextRange &range : matches.ranges)
        result.append(range.location);
    return result;
}
} // namespace

TEST(TextMatchFinderTest, FindsNonOverlappingCaseInsensitiveMatches)
{
    struct Case
    {
        QString text;
        QString query;
        QList<qsizetype> expected;
    };
    // "aaaa"/"aa" gives {0, 2}, not {0, 1, 2}: a search resumes after a match's end. An empty
    // query finds nothing. é matches only é and É, never a plain e, so only case is folded and
    // accents are not.
    const QList<Case> cases {
        {QStringLiteral("The theme"), QStringLiteral("the"), {0, 4}},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), {0, 2}},
        {QStringLiteral("caf\u00e9 cafe"), QStringLiteral("\u00e9"), {3}},
        {QStringLiteral("cafe"), QStringLiteral("\u00e9"), {}},
        {QStringLiteral("\u00c9T\u00c9"), QStringLiteral("\u00e9t\u00e9"), {0}},
        {QStringLiteral(""), QStringLiteral("a"), {}},
        {QStringLiteral("abc"), QStringLiteral(""), {}},
        {QStringLiteral("ab"), QStringLiteral("abc"), {}},
    };
    for (const Case &c : cases) {
        const Matches matches = findCappedMatches(c.text, c.query, 500);
        EXPECT_EQ(locations(matches), c.expected)
            << c.text.toStdString() << " / " << c.query.toStdString();
        // Under the limit, total equals the number of ranges kept and capped stays false.
        EXPECT_EQ(matches.total, c.expected.size());
        EXPECT_FALSE(matches.capped);
    }
}

TEST(TextMatchFinderTest, CountsEveryMatchButKeepsOnlyTheLimit)
{
    // 2468 characters with an x at every even offset. The 500th match kept lies at 2 × 499 = 998,
    // with length 1.
    const QString text = QStringLiteral("x.").repeated(1234);
    const Matches matches = findCappedMatches(text, QStringLiteral("X"), 500);
    EXPECT_EQ(matches.total, 1234);
    ASSERT_EQ(matches.ranges.size(), 500);
    EXPECT_EQ(matches.ranges.last(), (TextRange {998, 1}));
    EXPECT_TRUE(matches.capped);
}

// Narrowing the previous matches must give exactly what a search from scratch gives, also
// where the previous query can overlap itself.
TEST(TextMatchFinderTest, RefiningGivesWhatAFullSearchGives)
{
    struct Case
    {
        QString text;
        QString previous;
        QString query;
    };
    const QList<Case> cases {
        {QStringLiteral("aaab"), QStringLiteral("aa"), QStringLiteral("aab")},
        {QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")},
        {QStringLiteral("ababa"), QStringLiteral("ab"), QStringLiteral("aba")},
        {QStringLiteral("The theme thesis"), QStringLiteral("th"), QStringLiteral("the")},
        {QStringLiteral("abcabcabd"), QStringLiteral("abcab"), QStringLiteral("abcabd")},
        {QStringLiteral("AbAbAb"), QStringLiteral("Ab"), QStringLiteral("AbA")},
        {QStringLiteral("xyxyz"), QStringLiteral("xy"), QStringLiteral("xyz")},
    };
    for (const Case &c : cases) {
        const Matches previous = findCappedMatches(c.text, c.previous, 500);
        const Matches full = findCappedMatches(c.text, c.query, 500);
        // Whichever path is taken, the result must equal the full search.
        const Matches result = canRefine(c.previous, c.query)
            ? refine(c.text, previous.ranges, c.query)
            : findCappedMatches(c.text, c.query, 500);
        EXPECT_EQ(locations(result), locations(full))
            << c.text.toStdString() << ": " << c.previous.toStdString() << " -> "
            << c.query.toStdString();
        EXPECT_EQ(result.total, full.total);
    }
    EXPECT_TRUE(canRefine(QStringLiteral("th"), QStringLiteral("the")));
    // "aa" can match itself overlapping. In "aaab" its only non-overlapping match is at 0, yet
    // "aab" matches at 1, so refining must be refused.
    EXPECT_FALSE(canRefine(QStringLiteral("aa"), QStringLiteral("aab")));
    EXPECT_FALSE(canRefine(QStringLiteral("Ab"), QStringLiteral("ab")));
    // "abA" starts and ends with the same letter when case is ignored, so it can overlap itself
    // and is refused like "aa".
    EXPECT_FALSE(canRefine(QStringLiteral("abA"), QStringLiteral("abAc")));
}

TEST(TextMatchFinderTest, RefiningAgreesWithAFullSearchOnRandomTexts)
{
    // The fixed seed repeats the same 3000 rounds on every run.
    QRandomGenerator random(14);
    const auto randomText = [&random](int length) {
        QString text;
        // Mixed case over two letters makes case-insensitive self-overlaps frequent.
        for (int i = 0; i < length; ++i)
            text.append(QChar(u"abAB"[random.bounded(4)]));
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(random.bounded(1, 40));
        const QString previous = randomText(random.bounded(1, 4));
        // The query always extends previous by 0 to 2 letters; with 0 it equals previous.
        const QString query = previous + randomText(random.bounded(0, 3));
        if (!canRefine(previous, query))
            continue;
        const Matches earlier = findCappedMatches(text, previous, 500);
        ASSERT_EQ(locations(refine(text, earlier.ranges, query)),
                  locations(findCappedMatches(text, query, 500)))
            << text.toStdString() << ": " << previous.toStdString() << " -> "
            << query.toStdString();
    }
}

// One-letter queries take a quicker path that must find what the general search finds.
TEST(TextMatchFinderTest, OneLetterQueriesFindWhatTheGeneralSearchFinds)
{
    // Letters with irregular case mappings: the Kelvin sign, long s, sharp s and the three forms
    // of sigma.
    const QString letters
        = QStringLiteral("aAkK\u212a\u017fsS\u00df\u00e9\u00c9\u03c3\u03a3\u03c2");
    // The emoji is a surrogate pair, so the x after it checks that offsets count UTF-16 units.
    QString text = letters.repeated(3) + QStringLiteral("\U0001F600x");
    for (const QChar letter : letters + QStringLiteral("xz")) {
        QList<qsizetype> expected;
        const QStringMatcher matcher(QString(letter), Qt::CaseInsensitive);
        // Resuming at at + 1 would allow overlaps, but one-letter matches cannot overlap, so this
        // gives the same list as the finder.
        for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1))
            expected.append(at);
        EXPECT_EQ(locations(findCappedMatches(text, QString(letter), 500)), expected)
            << QString(letter).toStdString();
    }
}
