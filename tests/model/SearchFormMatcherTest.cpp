#include "model/SearchFormMatcher.h"

#include <gtest/gtest.h>
#include <random>

namespace {
// Feeds the text in pieces of the given size (0: all at once) and gives the answer.
bool foundInPieces(const QString &text, const QString &query, qsizetype pieceSize)
{
    const QByteArray utf8 = text.toUtf8();
    SearchFormMatcher matcher(query);
    const qsizetype step = pieceSize > 0 ? pieceSize : std::max<qsizetype>(1, utf8.size());
    for (qsizetype at = 0; at < utf8.size(); at += step)
        matcher.feed(QByteArrayView(utf8).sliced(at, std::min(step, utf8.size() - at)));
    return matcher.finish();
}
} // namespace

TEST(SearchFormMatcher, AnswersAsTheSearchFormOfTheWholeTextWhereverThePiecesEnd)
{
    const QString decomposed = QStringLiteral("cafe\u0301");
    const struct
    {
        QString text;
        QString query;
    } cases[] = {
        {QStringLiteral("Hello World"), QStringLiteral("o w")},
        {QStringLiteral("Hello World"), QStringLiteral("world!")},
        // A mark that combines with the letter before it across a piece's end.
        {decomposed + QStringLiteral(" au lait"), QStringLiteral("café au")},
        {decomposed + QStringLiteral(" au lait"), QStringLiteral("cafe ")},
        {QStringLiteral("Ünïcödé"), QStringLiteral("ünï")},
        // Letters that lower-case to ASCII or to more than one character.
        {QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin")},
        {QStringLiteral("\u0130stanbul"), QStringLiteral("i\u0307stan")},
        {QStringLiteral("Zürich Café 报告 2024"), QStringLiteral("报告 20")},
        {QStringLiteral("报告lorem"), QStringLiteral("告lo")},
        {QStringLiteral("emoji 🦊 fox"), QStringLiteral("🦊 f")},
        {QStringLiteral("abc"), QStringLiteral("abcd")},
    };
    for (const auto &c : cases) {
        const bool expected = searchForm(c.text).contains(c.query);
        for (const qsizetype pieceSize : {0, 1, 2, 3, 5, 7}) {
            EXPECT_EQ(foundInPieces(c.text, c.query, pieceSize), expected)
                << c.text.toStdString() << " / " << c.query.toStdString() << " in pieces of "
                << pieceSize;
        }
    }
}

TEST(SearchFormMatcher, AgreesWithTheWholeSearchFormOnRandomTexts)
{
    // Letters of both cases, marks, non-Latin scripts and spaces, in random pieces.
    const QString alphabet = QStringLiteral("aAbBeE \u0301\u0308éÉ报告\u212AkK");
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter(0, int(alphabet.size()) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pieceSize(1, 9);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text += alphabet.at(letter(random));
        QString query;
        for (int i = 1 + length(random) % 3; i > 0; --i)
            query += alphabet.at(letter(random));
        query = searchForm(query);
        if (query.isEmpty())
            continue;
        ASSERT_EQ(foundInPieces(text, query, pieceSize(random)), searchForm(text).contains(query))
            << text.toStdString() << " / " << query.toStdString();
    }
}

TEST(SearchFormMatcher, TheSettledFormOfAStartLeavesOutWhatMayStillChange)
{
    // The last letter may still take a mark from what follows.
    EXPECT_EQ(SearchFormMatcher::settledForm("Cafe"), QStringLiteral("caf"));
    EXPECT_EQ(SearchFormMatcher::settledForm(QStringLiteral("CAFE\u0301!").toUtf8()),
              QStringLiteral("café"));
    // A character cut short by the prefix is left out too.
    EXPECT_EQ(SearchFormMatcher::settledForm(QByteArray("ab\xe6\x8a")), QStringLiteral("a"));
}

TEST(SearchFormMatcher, LowersEveryCharacterAsQtDoes)
{
    QString all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!QChar::isSurrogate(c))
            all.append(QString::fromUcs4(&c, 1));
    }
    EXPECT_EQ(lowered(all), all.toLower());
    EXPECT_EQ(lowered(QStringLiteral("İstanbul")), QStringLiteral("İstanbul").toLower());
    EXPECT_EQ(searchForm(QStringLiteral("Zürich CAFE\u0301")), QStringLiteral("zürich café"));
}
