#include "model/EntryText.h"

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
