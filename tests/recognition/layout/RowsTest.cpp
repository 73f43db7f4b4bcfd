#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <gtest/gtest.h>

// The rows of marks: descenders, the dots of an i and the top strokes of characters stay with their
// rows.
namespace {

TEST(TextLayoutTest, LettersBesideASelectedRowKeepTheirDescenders)
{
    // A list on a dark window: the descenders of a row's "g" come within a pixel of the selected
    // row below it, and of the selected row's own "g" the row after it.
    const Fixture list = fixture(QStringLiteral("window-dark-ui"));
    ASSERT_FALSE(list.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(list.image)).lines();
    for (const auto &[box, text] : list.lines) {
        if (text != QLatin1String("Budget 2024.xlsx") && text != QLatin1String("Meeting notes.txt"))
            continue;
        const QList<QRect> over = linesOver(lines, box);
        ASSERT_EQ(over.size(), 1) << text.toStdString();
        EXPECT_GE(over.constFirst().bottom() + 1, box.bottom()) << text.toStdString();
    }
}

TEST(TextLayoutTest, TheDotOfAnIJustAboveItsRowIsItsOwnNotAnUnderscoreOfTheRowAbove)
{
    // lxterminal's listing: the dot of the i of "entries.txt", a speck of 2 x 1 px at 373,75,
    // lies a pixel above its row and three below the row above, where an underscore would lie.
    const Fixture listing
        = fixture(QStringLiteral("real/terminal-dark")).cropped(QRect(0, 54, 740, 90));
    ASSERT_FALSE(listing.image.isNull());
    const std::optional<QRect> truth
        = listing.boxOf(u"-rw-r--r-- 1 root root    91 Nov  8  2024 entries.txt");
    ASSERT_TRUE(truth.has_value());
    const TextLayout layout = TextLayout::of(InkImage::of(listing.image));
    const QPoint dot(373, 75 - 54);
    int ownLines = 0;
    for (qsizetype index = 0; index < layout.lines().size(); ++index) {
        const QRect around = layout.lines().at(index).box.adjusted(0, -4, 0, 4);
        if (!around.contains(dot))
            continue;
        const bool own = layout.lines().at(index).box.intersects(*truth);
        ownLines += own ? 1 : 0;
        EXPECT_EQ(qGray(layout.letters(index, around).pixel(dot - around.topLeft())) < 128, own)
            << "line at " << layout.lines().at(index).box.top();
    }
    EXPECT_EQ(ownLines, 1);
}

TEST(TextLayoutTest, ALineOfLargerPrintTakesInTheTopStrokesOfItsCharacters)
{
    // A browser's Chinese page at 13 px with a word at 15 px alone on its line, 注意: the dot of
    // 注 and the top of 意 lie a pale pixel above the rest of them, the word as a whole taller
    // than the page's usual letters. Left out, the line is read as other characters or not at
    // all.
    const std::optional<LineOverTruth> found
        = theLineOver("real/browser-contents-zh", QRect(0, 170, 500, 230), QStringLiteral("注意"));
    ASSERT_TRUE(found.has_value());
    EXPECT_LE(found->line.top(), found->truth.top() + 1);
    EXPECT_GE(found->line.bottom(), found->truth.bottom() - 1);
}

TEST(TextLayoutTest, TheDotsAndFullStopsOfAListsChineseRowsStayWithTheirLetters)
{
    // GTK's file chooser in Chinese: specks of its list's rows, each a pixel or two, lost from
    // their line they turn 2024.ods into "2024 ods", 24.0 into 240, 半 into 丰 and 照 into 昭.
    struct Case
    {
        const char *fixture;
        const char *line;
        QRect speck;
    };
    const Case cases[] = {
        // The full stops on the line between the side bar's row and the list's row.
        {"real/chooser-gtk-zh", "零钱记录 2024.ods 24.0 kB 电子表格 18 6月 2024", {268, 266, 2, 2}},
        {"real/chooser-gtk-zh", "零钱记录 2024.ods 24.0 kB 电子表格 18 6月 2024", {558, 266, 2, 2}},
        // The dots of 半, a row of top strokes with a stroke of the side bar's icon beside it.
        {"real/chooser-gtk-zh", "周六七点半聚餐.txt 630 字节 文本 23 5月 2024", {238, 361, 2, 3}},
        {"real/chooser-gtk-zh", "周六七点半聚餐.txt 630 字节 文本 23 5月 2024", {245, 361, 2, 3}},
        // The four dots under 照, no dotted line of a focus rectangle.
        {"real/chooser-gtk-zh-small", "证件照 5 12月 2023", {212, 126, 2, 2}},
        {"real/chooser-gtk-zh-small",
         "逾期罚单照片.jpg 198.7 kB 图像 2 9月 2024",
         {237, 246, 2, 2}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.fixture << ": " << test.line);
        const Fixture list = fixture(QString::fromLatin1(test.fixture));
        ASSERT_FALSE(list.image.isNull());
        const std::optional<QRect> truth = list.boxOf(QString::fromUtf8(test.line));
        ASSERT_TRUE(truth.has_value());
        const TextLayout layout = TextLayout::of(InkImage::of(list.image));
        qsizetype found = -1;
        for (qsizetype index = 0; index < layout.lines().size(); ++index) {
            if (layout.lines().at(index).box.contains(test.speck.center()))
                found = index;
        }
        ASSERT_GE(found, 0);
        EXPECT_TRUE(layout.lines().at(found).box.intersects(*truth));
        const QImage letters = layout.letters(found, test.speck);
        int darkest = 255;
        for (int y = 0; y < letters.height(); ++y) {
            for (int x = 0; x < letters.width(); ++x)
                darkest = std::min(darkest, qGray(letters.pixel(x, y)));
        }
        EXPECT_LT(darkest, 128);
    }
}

TEST(TextLayoutTest, ATerminalsRowOfTildesIsOneLineWithTheCaretAmongThem)
{
    // Python's tildes under an error, each a speck of its own, lie lower than the caret among
    // them and than any letter.
    expectOneLine("real/terminal-light", {0, 105, 740, 85}, "~~~~~~^~~~~~~~~~~~~");
}

TEST(TextLayoutTest, AThinMonospaceFontsRowsAreATerminalsWholeRows)
{
    // man's page in xterm in FreeMono: its thin strokes come apart into several marks a letter
    // and its letters sit a pixel off their cells' middles, yet it is a terminal, whose rows keep
    // their words together over a space of one cell.
    const Fixture page = fixture(QStringLiteral("real/manpage-sort-freemono"));
    ASSERT_FALSE(page.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
    for (const char *text :
         {"-b, --ignore-leading-blanks", "consider only blanks and alphanumeric characters",
          "fold lower case to upper case characters"}) {
        SCOPED_TRACE(text);
        const std::optional<QRect> truth = page.boxOf(QString::fromLatin1(text));
        ASSERT_TRUE(truth.has_value());
        int over = 0;
        for (const TextLayout::Line &line : lines) {
            const QRect shared = line.box.intersected(*truth);
            if (shared.isEmpty() || shared.height() * 2 < truth->height())
                continue;
            ++over;
            EXPECT_TRUE(line.terminal);
        }
        EXPECT_EQ(over, 1);
    }
}

// Terminals listing Chinese names (xterm drawing them narrower than their two cells, QTerminal
// in WenQuanYi Micro Hei Mono): the strokes of a Chinese character lie anywhere within its cells,
// yet the grid of the Latin letters is found, and each row, its gaps of a blank cell or two
// included, is one line.
TEST(TextLayoutTest, ATerminalOfChineseNamesIsFoundByTheGridOfItsLetters)
{
    const struct
    {
        const char *fixture;
        const char *row;
    } cases[] = {
        {"real/terminal-xterm-colours-zh", "ada@desk:~/期末资料$ ls 整理"},
        {"real/terminal-qterminal-diary-zh", "ada@desk:~/期末资料$ wc -l 周记.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture terminal = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(terminal.image.isNull());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(terminal.image)).lines();
        const std::optional<QRect> row = terminal.boxOf(QString::fromUtf8(c.row));
        ASSERT_TRUE(row);
        const QList<QRect> over = linesOver(lines, *row);
        ASSERT_EQ(over.size(), 1);
        for (const TextLayout::Line &line : lines) {
            if (line.box == over.constFirst())
                EXPECT_TRUE(line.terminal);
        }
    }
}

} // namespace
