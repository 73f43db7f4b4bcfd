#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <gtest/gtest.h>

// Lines on pictures of their own kind: a title at another scale, text on a highlight or a bar.
namespace {

TEST(TextLayoutTest, AShortTitleAboveAPageAtTwiceTheScaleIsALine)
{
    // A browser at twice the scale under a window manager that draws its title bar at its own
    // size: the title (手册 - NetSurf) has letters half as tall as the page's and, short, fewer
    // marks than the bar was measured on its own from. Measured against the page's letters, it
    // was too low to hold any.
    const QImage page(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/short-title-2x.png"));
    ASSERT_FALSE(page.isNull());
    const QRect title(915, 0, 95, 20);
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page)).lines();
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                            [&title](const TextLayout::Line &line) {
                                return title.contains(line.box) && line.box.width() >= 70;
                            }),
              1);
}

TEST(TextLayoutTest, SelectedTextInAFieldIsALineOnItsHighlightWhichIsNoInk)
{
    // A field's text, selected: white letters on a highlight hardly taller than them, their tops
    // reaching its edge, too small to be a background of its own. It was one block of ink, the
    // letters holes in it, and no line at all. In a dark dialog, a highlight just as tall as the
    // letters: the dot of an i and the tops of the digits part its first row.
    const struct
    {
        const char *fixture;
        QRect dialog;
        const char *text;
        std::vector<QPoint> highlight; // in the fixture
    } fields[] = {
        {"real/desktop-1080-side",
         {1040, 400, 420, 170},
         "Invoices 2026",
         {{1083, 485}, {1127, 498}}},
        {"real/desktop-1080-forms",
         {985, 780, 360, 120},
         "receipts-2026",
         {{1003, 823}, {1040, 836}, {1081, 836}}},
    };
    for (const auto &c : fields) {
        expectOneLine(c.fixture, c.dialog, c.text);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.dialog);
        ASSERT_FALSE(part.image.isNull());
        const QImage ink = InkImage::of(part.image).pixels();
        for (const QPoint &highlight : c.highlight) {
            const QPoint at = highlight - c.dialog.topLeft();
            EXPECT_GT(qGray(ink.pixel(at)), 200) << c.fixture << " " << at.x() << " " << at.y();
        }
    }
}

TEST(TextLayoutTest, ABarHardlyTallerThanItsLettersIsOneBackground)
{
    // A browser's warning in white on a crimson bar whose letters reach from its top edge to
    // within a pixel of its bottom: the "d" of "build" and the comma below it cut the bar's
    // flat colour in two, but its sentence is one line.
    expectOneLine("real/browser-small", QRect(0, 60, 902, 40),
                  "Warning: you are using a preview build, copying is paused.", 0.5);
}

} // namespace
