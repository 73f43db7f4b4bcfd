#include "model/EntryText.h"

#include <QList>

#include <gtest/gtest.h>

TEST(EntryText, ReadsBackWhatItHoldsAndTellsNoneFromEmpty)
{
    const QString mixed = QStringLiteral("before\0after, 漢字 and 🦊");
    ASSERT_EQ(mixed.count(QChar(0)), 1);
    for (const QString &text : {mixed, QString(), QStringLiteral("  spaced  ")}) {
        const EntryText entry(text);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry.whole(), text);
        EXPECT_EQ(entry.utf8(), text.toUtf8());
        EXPECT_TRUE(entry == text);
        EXPECT_TRUE(entry == std::optional(text));
    }

    const EntryText none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.whole(), std::nullopt);
    EXPECT_TRUE(none == std::optional<QString>());
    EXPECT_FALSE(none == QString());
    EXPECT_FALSE(none == EntryText(QString()));
    EXPECT_EQ(EntryText(std::optional<QString>()), none);
    EXPECT_EQ(EntryText::fromUtf8("h\xc3\xa9"), EntryText(QStringLiteral("hé")));
}

TEST(EntryText, ALongTextHoldsItsUtf8BytesAndNoMore)
{
    // UTF-8 conversion reserves three bytes per character; an entry keeps what it uses.
    const EntryText entry(QString(100 * 1024, u'x'));
    EXPECT_EQ(entry.utf8().size(), 100 * 1024);
    EXPECT_EQ(entry.utf8().capacity(), entry.utf8().size());
}

TEST(EntryText, ALongTextIsKeptAsItsStartAndNeverPassesForTheWhole)
{
    // Characters of one to four bytes: the prefix is cut at a character, never inside one.
    QString text;
    while (text.size() < EntryText::prefixBytes)
        text += QStringLiteral("a é 报 🦊 ");
    const EntryText whole(text);
    ASSERT_TRUE(whole.isWhole());
    EXPECT_EQ(whole.wholeSize(), text.toUtf8().size());

    const EntryText kept = whole.shortened();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(kept.isWhole());
    EXPECT_EQ(kept.wholeSize(), whole.wholeSize());
    EXPECT_LE(kept.utf8().size(), EntryText::prefixBytes);
    EXPECT_GT(kept.utf8().size(), EntryText::prefixBytes - 4);
    EXPECT_TRUE(text.startsWith(kept.prefix()));
    EXPECT_EQ(kept.prefix().toUtf8(), kept.utf8()) << "no character is cut";
    EXPECT_EQ(kept.whole(), std::nullopt);
    EXPECT_FALSE(kept == text);
    EXPECT_FALSE(kept == whole);
    // The prefix holds bytes of its own, so the whole text's can go.
    EXPECT_NE(kept.utf8().constData(), whole.utf8().constData());

    // The store hands out a few bytes more than the prefix, with the whole size, and they are cut
    // alike; a short text is whole as it is.
    for (qsizetype extra = 0; extra < 4; ++extra) {
        EXPECT_EQ(EntryText::prefixOf(whole.utf8().left(EntryText::prefixBytes + extra),
                                      whole.wholeSize()),
                  kept);
    }
    const EntryText shortText(QStringLiteral("short"));
    EXPECT_EQ(shortText.shortened(), shortText);
    EXPECT_TRUE(EntryText::prefixOf("short", 5).isWhole());

    // Rich forms are kept as their size only.
    const EntryData html(QByteArray("<b>bold</b>"));
    EXPECT_EQ(html.whole(), QByteArray("<b>bold</b>"));
    const EntryData held = html.shortened();
    EXPECT_TRUE(held);
    EXPECT_FALSE(held.isWhole());
    EXPECT_EQ(held.size(), 11);
    EXPECT_EQ(held.whole(), std::nullopt);
    EXPECT_FALSE(EntryData().shortened());
}
