#include "recognition/layout/LayoutExpectations.h"
#include "recognition/layout/marks/Mark.h"

#include <QPainter>

#include <gtest/gtest.h>

// The lines cut out of rows: boxes and key caps, full stops, titles and the letters of each line.
namespace {

TEST(TextLayoutTest, AKeyCapsBoxIsNoLetterOfItsSentence)
{
    // Keys' names in grey boxes within English and Chinese sentences: each sentence is one line,
    // and no side of a box (an upright run of ink taller than the letters) is among its letters,
    // where it reads as a bracket.
    const QRect page(0, 60, 500, 440);
    const char *sentences[]
        = {"Press Ctrl+C to copy, then open the history.", "按 Esc 键关闭窗口，条目不会丢失。",
           "输入名称后按 回车 保存。", "Use Ctrl+P to pin or unpin the selected entry."};
    for (const char *text : sentences)
        expectOneLine("real/browser-keys-zh", page, text);
    const Fixture part = fixture(QStringLiteral("real/browser-keys-zh")).cropped(page);
    ASSERT_FALSE(part.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(part.image));
    for (const char *text : sentences) {
        SCOPED_TRACE(text);
        const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(text));
        ASSERT_TRUE(truth.has_value());
        const auto line
            = std::find_if(layout.lines().cbegin(), layout.lines().cend(),
                           [&](const TextLayout::Line &l) { return l.box.intersects(*truth); });
        ASSERT_NE(line, layout.lines().cend());
        const QRect around = truth->adjusted(-2, -2, 2, 2);
        const QImage letters = layout.letters(line - layout.lines().cbegin(), around);
        int longest = 0;
        for (int x = 0; x < letters.width(); ++x) {
            int run = 0;
            for (int y = 0; y < letters.height(); ++y) {
                run = qGray(letters.pixel(x, y)) < 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        EXPECT_LT(longest, 16);
    }
}

TEST(TextLayoutTest, TheLinesBetweenATablesColumnTitlesAreNoLetters)
{
    // Qt's list header: its titles parted by pale lines from above the header to below it, too
    // pale to be marks; within the header's line they read as bars before the titles.
    const Fixture part = fixture(QStringLiteral("real/chooser-qt-en")).cropped({104, 60, 500, 190});
    ASSERT_FALSE(part.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(part.image));
    const std::optional<QRect> truth = part.boxOf(u"Name Size Type Date Modified");
    ASSERT_TRUE(truth.has_value());
    const auto line
        = std::find_if(layout.lines().cbegin(), layout.lines().cend(),
                       [&](const TextLayout::Line &l) { return l.box.intersects(*truth); });
    ASSERT_NE(line, layout.lines().cend());
    const QImage letters = layout.letters(line - layout.lines().cbegin(), line->box);
    // The lines before "Size", "Type" and "Date", in the part's pixels.
    for (const int x : {257, 329, 388}) {
        int inked = 0;
        for (int y = 0; y < letters.height(); ++y)
            inked += qGray(letters.pixel(x - line->box.left(), y)) < 200 ? 1 : 0;
        EXPECT_EQ(inked, 0) << x;
    }
}

TEST(TextLayoutTest, TheArrowOfAListsSortOrderIsNoLetter)
{
    // GTK's list sorted by date: the filled triangle after the last column's title ("Modified")
    // read as an "a".
    const Fixture part
        = fixture(QStringLiteral("real/chooser-gtk-en-dates")).cropped({158, 60, 664, 230});
    ASSERT_FALSE(part.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(part.image));
    const std::optional<QRect> truth = part.boxOf(u"Name Size Type Modified");
    ASSERT_TRUE(truth.has_value());
    const auto line
        = std::find_if(layout.lines().cbegin(), layout.lines().cend(),
                       [&](const TextLayout::Line &l) { return l.box.intersects(*truth); });
    ASSERT_NE(line, layout.lines().cend());
    // The arrow lies from x 802 to 811 of the picture, after the title's last letter at 794.
    const QRect arrow(802 - 158, line->box.top(), 10, line->box.height());
    const QImage letters = layout.letters(line - layout.lines().cbegin(), arrow);
    int inked = 0;
    for (int y = 0; y < letters.height(); ++y) {
        for (int x = 0; x < letters.width(); ++x)
            inked += qGray(letters.pixel(x, y)) < 160 ? 1 : 0;
    }
    EXPECT_EQ(inked, 0);
}

TEST(TextLayoutTest, AKeyCapAloneOnItsLineIsText)
{
    // A help page's keys alone on their lines, each name in darker letters within a grey box
    // a little taller than they are: a box holding a word is no button or check box, whose
    // insides are no text, and the line was lost.
    const Fixture part
        = fixture(QStringLiteral("real/browser-keycaps-zh")).cropped({0, 160, 300, 180});
    ASSERT_FALSE(part.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(part.image)).lines();
    for (const char *key : {"Esc", "Tab", "F1", "Del"}) {
        SCOPED_TRACE(key);
        // The box's truth is the key cap; the line, its letters alone.
        const std::optional<QRect> cap = part.boxOf(QString::fromLatin1(key));
        ASSERT_TRUE(cap.has_value());
        const auto within = [&cap](const TextLayout::Line &line) {
            return cap->contains(line.box) && line.box.width() * 2 >= cap->width();
        };
        EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), within), 1);
    }
}

TEST(TextLayoutTest, AWindowsTitleIsALineWithoutTheFrameAroundItsBarOrItsButtons)
{
    // Mousepad's title bar under openbox: the frame's top edge runs along the whole bar and hangs
    // down its sides, the buttons at its right end are boxes.
    expectOneLine("real/editor-python", {0, 0, 722, 22},
                  "/tmp/larkspool-capture/pages/rgb.py - Mousepad");

    // Inactive windows' title bars on a desktop: grey buttons in boxes of their own, and the
    // frame's dark right edge beside them as tall as they are (read as 回回四 |).
    const Fixture desktop = fixture(QStringLiteral("real/desktop-1080"));
    ASSERT_FALSE(desktop.image.isNull());
    const QRect terminalBar(0, 60, 800, 60);
    expectOneLine("real/desktop-1080", terminalBar, "dev@workstation: ~/larkspool");
    const Fixture terminal = desktop.cropped(terminalBar);
    const TextLayout terminalLayout = TextLayout::of(InkImage::of(terminal.image));
    for (const TextLayout::Line &line : terminalLayout.lines())
        EXPECT_LT(line.box.left(), 600) << line.box.top();
    const QRect browserButtons(1800, 78, 120, 24);
    const TextLayout desktopLayout = TextLayout::of(InkImage::of(desktop.image));
    for (const TextLayout::Line &line : desktopLayout.lines())
        EXPECT_FALSE(line.box.intersects(browserButtons)) << line.box.left();
}

TEST(TextLayoutTest, AFullStopOfASinglePixelStaysWithItsLine)
{
    // A line ending in a full stop of one dark pixel on its baseline, too small to be a mark of
    // its row.
    QImage image = drawnText(Qt::black, Qt::white).copy(0, 0, 520, 70);
    const QList<TextLayout::Line> before = TextLayout::of(InkImage::of(image)).lines();
    ASSERT_EQ(before.size(), 1);
    const QPoint stop(before.constFirst().box.right() + 3, 55);
    image.setPixel(stop, qRgb(0, 0, 0));
    const TextLayout layout = TextLayout::of(InkImage::of(image));
    ASSERT_EQ(layout.lines().size(), 1);
    const QRect around = layout.lines().constFirst().box.adjusted(-4, -4, 8, 4);
    const QImage letters = layout.letters(0, around);
    EXPECT_LT(qGray(letters.pixel(stop - around.topLeft())), 128);

    // A browser's grey small print (10 px): each paragraph's stop a single grey pixel two
    // pixels after its last letter, further than the room a line's box leaves after it.
    const Fixture page
        = fixture(QStringLiteral("real/browser-small")).cropped(QRect(0, 170, 902, 100));
    ASSERT_FALSE(page.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
    for (const char *text : {"Syncing again in eight minutes, or as soon as you copy something.",
                             "Copyright 2024 Larkspool contributors. Some rights reserved."}) {
        const std::optional<QRect> truth = page.boxOf(QString::fromLatin1(text));
        ASSERT_TRUE(truth.has_value()) << text;
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1) << text;
        EXPECT_GE(over.constFirst().right(), truth->right()) << text;
    }
}

TEST(TextLayoutTest, EachLineHoldsItsOwnLettersAloneAndATerminalsRowsAreEnlargedAlike)
{
    // A terminal's rows lie close: the room around one reaches into its neighbours' letters,
    // which are taken out of it, as is the cursor's block after the last prompt.
    const Fixture terminal = fixture(QStringLiteral("terminal-build"));
    ASSERT_FALSE(terminal.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(terminal.image));
    const QList<TextLayout::Line> &lines = layout.lines();
    ASSERT_GE(lines.size(), 15);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const TextLayout::Line &line = lines.at(index);
        const QRect around = line.box.adjusted(0, -line.box.height(), 0, line.box.height())
                                 .intersected(terminal.image.rect());
        const QImage letters = layout.letters(index, around);
        int inkOutside = 0;
        for (int y = 0; y < letters.height(); ++y) {
            for (int x = 0; x < letters.width(); ++x) {
                const QPoint at = around.topLeft() + QPoint(x, y);
                if (!line.box.contains(at) && qGray(letters.pixel(x, y)) < 128)
                    ++inkOutside;
            }
        }
        EXPECT_EQ(inkOutside, 0) << "line at " << line.box.top();
        if (line.terminal) {
            EXPECT_EQ(line.textHeight, lines.constLast().textHeight)
                << "line at " << line.box.top();
        }
    }
    const std::optional<QRect> prompt = terminal.boxOf(u"dev@workstation:~/larkspool$");
    ASSERT_TRUE(prompt.has_value());
    const auto last = std::find_if(lines.cbegin(), lines.cend(), [&](const TextLayout::Line &line) {
        return line.box.intersects(*prompt);
    });
    ASSERT_NE(last, lines.cend());
    const QImage letters = layout.letters(last - lines.cbegin(), last->box);
    // No solid block of ink as wide as a letter.
    for (int y = 0; y + 8 <= letters.height(); ++y) {
        for (int x = 0; x + 4 <= letters.width(); ++x) {
            bool solid = true;
            for (int dy = 0; dy < 8 && solid; ++dy)
                for (int dx = 0; dx < 4 && solid; ++dx)
                    solid = qGray(letters.pixel(x + dx, y + dy)) < 128;
            ASSERT_FALSE(solid) << "block at " << x << "," << y;
        }
    }
}

TEST(TextLayoutTest, ALabelsLineTakesInThePaleTopStrokesOfItsCharacters)
{
    // Short Chinese labels of a settings window at 11, 12 and 13 px, a column each, in bands 40
    // px high below a whole line of text: the dot and bar on top of 言, 语 and 设 lie a pale
    // pixel apart from the rest of them, and no character of the label is whole without its
    // top. In the last band two labels are set one above the other as tight as their size allows.
    // Each column is laid out alone, as a window of text of one size.
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/small-chinese-labels.png"));
    ASSERT_FALSE(image.isNull());
    const int pixelSizes[] = {11, 12, 13};
    constexpr int columnWidth = 120;
    constexpr int bandHeight = 40;
    for (int column = 0; column < 3; ++column) {
        const InkImage ink
            = InkImage::of(image.copy(column * columnWidth, 0, columnWidth, image.height()));
        const QList<TextLayout::Line> lines = TextLayout::of(ink).lines();
        for (int band = 1; band <= 4; ++band) {
            SCOPED_TRACE(testing::Message() << pixelSizes[column] << " px, band " << band);
            const QRect area(0, band * bandHeight, columnWidth, bandHeight);
            QRect inked;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(ink.pixels().pixel(x, y)) < 128)
                        inked |= QRect(x, y, 1, 1);
            QList<QRect> boxes;
            QRect together;
            for (const TextLayout::Line &line : lines) {
                if (line.box.intersects(area)) {
                    boxes.append(line.box);
                    together |= line.box;
                }
            }
            ASSERT_EQ(boxes.size(), band < 4 ? 1 : 2);
            EXPECT_TRUE(together.contains(inked))
                << "ink " << inked.top() << "-" << inked.bottom() << ", lines " << together.top()
                << "-" << together.bottom();
            for (const QRect &box : std::as_const(boxes))
                EXPECT_LE(box.height(), pixelSizes[column]) << "line at " << box.top();
        }
    }
}

TEST(TextLayoutTest, ALoneDigitAfterItsLabelInAChineseFormIsItsValue)
{
    // A Tk order form in Chinese: each quantity a single digit in a spin box after its label,
    // as tall as the font's capitals and so lower than its Chinese characters, which set the
    // usual height; it was dropped as too small a mark to be a letter. The spin box's arrows
    // after it stay no line.
    const struct
    {
        const char *fixture;
        const char *text;
    } values[] = {
        {"real/tk-order-form-zh", "3"},
        {"real/tk-order-form-zh", "2"},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(testing::Message() << c.fixture << ": " << c.text);
        const Fixture form = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(form.image.isNull());
        const std::optional<QRect> truth = form.boxOf(QString::fromUtf8(c.text));
        ASSERT_TRUE(truth.has_value());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(form.image)).lines();
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_LE(std::abs(over.constFirst().left() - truth->left()), 3);
        EXPECT_LE(std::abs(over.constFirst().right() - truth->right()), 3);
        for (const TextLayout::Line &line : lines) {
            EXPECT_FALSE(line.box.left() > truth->right() && sharedHeight(line.box, *truth) > 0)
                << line.box.x() << "," << line.box.y();
        }
    }
}

TEST(TextLayoutTest, APagersStatusLineOnItsInverseBarIsALineOfItsOwn)
{
    // man's status line at the bottom of a terminal, dark letters on a light bar, a strip of the
    // terminal's dark background between the bar and the light edge of the window under it: the
    // strip was taken for a stroke reaching across the bar's edge, a rule under the line joined
    // to its descenders, and the line was cut apart or read with the row above it.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"real/manpage-xargs-8x13", "Manual page xargs(1) line 1 (press h for help or q to quit)"},
        {"real/manpage-chmod-terminus",
         "Manual page chmod(1) line 1 (press h for help or q to quit)"},
        {"real/manpage-find-10x20", "Manual page find(1) line 67 (press h for help or q to quit)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture page = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(page.image.isNull());
        const std::optional<QRect> truth = page.boxOf(QString::fromLatin1(c.text));
        ASSERT_TRUE(truth.has_value());
        const QList<QRect> over
            = linesOver(TextLayout::of(InkImage::of(page.image)).lines(), *truth);
        // One line, of the bar's height: neither the row above nor the window's edge in it.
        ASSERT_EQ(over.size(), 1);
        EXPECT_GE(over.constFirst().top(), truth->top() - 3);
        EXPECT_LE(over.constFirst().bottom(), truth->bottom() + 3);
        EXPECT_LE(std::abs(over.constFirst().left() - truth->left()), 3);
    }
}

} // namespace
