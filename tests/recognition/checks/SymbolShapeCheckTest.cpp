#include "recognition/checks/SymbolShapeCheck.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// The checks of a line's symbols against their ink, on real screenshots.
namespace {

// A word of single-character symbols, each with its box on the page.
RecognizedWord wordOf(const QList<std::pair<QString, QRect>> &symbols)
{
    RecognizedWord word;
    for (const auto &[text, box] : symbols) {
        word.symbols.append({text, box});
        word.text += text;
        word.box |= box;
    }
    return word;
}

TEST(SymbolShapeCheckTest, AStemAmidANumbersDigitsIsAOne)
{
    // A zenity list in Cantarell: 01 Nov. The 1's flag and foot make it neither l nor I by the
    // rules of narrow glyphs, which leave it as read.
    const QImage page = fixture(QStringLiteral("real/zenity-list-invoices"))
                            .image.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    const QRect line(QPoint(19, 87), QPoint(500, 99));
    const QRect zero(388, 89, 7, 9);
    const QRect one(396, 89, 6, 9);
    const struct
    {
        const char *what;
        QString first;
        QString second;
        QString read;
    } cases[] = {
        {"01 as 0l", QStringLiteral("0"), QStringLiteral("l"), QStringLiteral("01")},
        {"01 as 0I", QStringLiteral("0"), QStringLiteral("I"), QStringLiteral("01")},
        {"01", QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("01")},
        // Beside a letter it is no number's: the stem stays as read.
        {"Ol", QStringLiteral("O"), QStringLiteral("l"), QStringLiteral("Ol")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<RecognizedWord> words {wordOf({{c.first, zero}, {c.second, one}})};
        const QList<QRect> boxes {zero, one};
        const SymbolShapeCheck check(page, line, line.height());
        check.readNarrowGlyphs(words, boxes, check.letterHeights(words, boxes));
        EXPECT_EQ(words.front().text, c.read);
    }
}

} // namespace
