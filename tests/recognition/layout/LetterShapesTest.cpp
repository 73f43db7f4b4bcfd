#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <gtest/gtest.h>

// Marks that cannot be letters, and letters touching a frame.
namespace {

TEST(TextLayoutTest, FramesRulesAndPicturesAreNoLines)
{
    // A frame, rules, the ticks of a clock and a large picture, no letter among them, and the
    // two lines of the test image in the frame.
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRect(20, 20, 600, 180));
    painter.drawLine(20, 230, 980, 230);
    painter.drawLine(700, 250, 700, 680);
    for (int tick = 0; tick < 60; tick += 5) {
        const double angle = tick * 6 * M_PI / 180;
        painter.drawLine(QPointF(300 + 150 * std::cos(angle), 450 + 150 * std::sin(angle)),
                         QPointF(300 + 160 * std::cos(angle), 450 + 160 * std::sin(angle)));
    }
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({{750, 260}, {980, 680}, {780, 680}}));
    painter.drawImage(QPoint(40, 40), QImage(twoLinesImage));
    painter.end();
    const TextLayout layout = TextLayout::of(InkImage::of(image));
    const QList<TextLayout::Line> &lines = layout.lines();
    ASSERT_EQ(lines.size(), 2);
    // Only the letters are left of the ink.
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QImage letters = layout.letters(line, image.rect());
        EXPECT_EQ(qGray(letters.pixel(20, 100)), 255);
        EXPECT_EQ(qGray(letters.pixel(800, 600)), 255);
        EXPECT_EQ(qGray(letters.pixel(300, 300)), 255);
    }
    for (const TextLayout::Line &line : lines)
        EXPECT_TRUE(QRect(40, 40, 520, 150).contains(line.box))
            << line.box.x() << "," << line.box.y() << " " << line.box.width() << "x"
            << line.box.height();

    // The buttons of a window's title bar, boxes a little apart from its title, are no part of
    // the title's line: the first starts at x 1613.
    const Fixture desktop = fixture(QStringLiteral("desktop-dark"));
    ASSERT_FALSE(desktop.image.isNull());
    const std::optional<QRect> title = desktop.boxOf(u"xclock");
    ASSERT_TRUE(title.has_value());
    const QList<QRect> over
        = linesOver(TextLayout::of(InkImage::of(desktop.image)).lines(), *title);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LT(over.constFirst().right(), 1610);

    // A browser's toolbar over a page in larger print than its own: the left edge of the search
    // field, beside the address and twice as tall as its letters, is no line, nor are the
    // buttons back, forward and reload before the address: the address and the page's five
    // lines are.
    const QImage browser(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/toolbar-beside-larger-print.png"));
    ASSERT_FALSE(browser.isNull());
    const QList<TextLayout::Line> browserLines = TextLayout::of(InkImage::of(browser)).lines();
    EXPECT_EQ(browserLines.size(), 6);
    for (const TextLayout::Line &line : browserLines)
        EXPECT_GT(line.box.width(), 4) << line.box.x() << "," << line.box.y();
}

TEST(TextLayoutTest, ALetterTouchingTheFrameOfAWindowOverItStaysInItsLine)
{
    // The last t of the line touches the edge of the title bar of a dialog over the page.
    expectALineOfItsOwn(
        "real/desktop-1080-max",
        "Meetings never start before half past nine and never run over fifty minut");
    // The rounded sides of a drop-down list's frame are no letters of its value.
    expectALineOfItsOwn("settings-zh-0", "简体中文");
}

TEST(TextLayoutTest, TheDescendersOfALinkKeepWhatHangsBelowItsUnderline)
{
    // FeatherPad's links, each underlined the whole line long (a rule far longer than a letter,
    // peeled from the letters touching it): p, g and y cross the underline a pixel under the
    // baseline and go on below it, or end on it; they were cut at it and read as o, a and v.
    const struct
    {
        const char *fixture;
        const char *text;
        // The letters reaching below the underline.
        int descenders;
    } cases[] = {
        {"real/qt-featherpad-paths-sans", "https://www.example.org/wiki/Main_Page", 4},
        {"real/qt-featherpad-paths-sans", "ssh://git@example.net/srv/git/tools.git", 4},
        {"real/qt-featherpad-paths-serif", "https://www.example.org/wiki/Main_Page", 4},
        {"real/qt-featherpad-paths-serif", "ssh://git@example.net/srv/git/tools.git", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Fixture page = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(page.image.isNull());
        const std::optional<QRect> truth = page.boxOf(QString::fromLatin1(c.text));
        ASSERT_TRUE(truth.has_value());
        const InkImage ink = InkImage::of(page.image);
        const TextLayout layout = TextLayout::of(ink);
        const QList<TextLayout::Line> &lines = layout.lines();
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const auto &l) {
            return l.box.intersects(*truth) && l.box.width() * 2 > truth->width();
        });
        ASSERT_NE(line, lines.cend());
        const QRect rect = truth->adjusted(-4, -4, 4, 4);
        const QImage letters = layout.letters(line - lines.cbegin(), rect);
        // The underline: the row of the line's box darkest all along.
        int underline = 0;
        int most = -1;
        for (int y = truth->top(); y <= truth->bottom() + 2; ++y) {
            int dark = 0;
            for (int x = truth->left(); x <= truth->right(); ++x)
                dark += ink.pixels().pixelColor(x, y).value() < 128 ? 1 : 0;
            if (dark > most) {
                most = dark;
                underline = y;
            }
        }
        // The runs of columns with ink of the line's letters below it.
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < letters.width(); ++x) {
            bool below = false;
            for (int y = underline + 1 - rect.top(); y < letters.height(); ++y)
                below = below || letters.pixelColor(x, y).value() < 128;
            runs += below && !inRun ? 1 : 0;
            inRun = below;
        }
        EXPECT_GE(runs, c.descenders);
    }
}

} // namespace
