#include "recognition/RecognitionImage.h"

#include "recognition/RecognitionFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(RecognitionImageTest, LinesAreLaidOutEnlargedWithinThePixelBoundAndBoxesMapBack)
{
    const QImage small = settingsScreenshot();
    ASSERT_FALSE(small.isNull());

    // 12 px text is to be enlarged towards the height the engine reads best; the page itself
    // keeps the screenshot's resolution.
    const RecognitionImage enlarged = RecognitionImage::prepare(small, 64'000'000);
    ASSERT_FALSE(enlarged.isNull());
    EXPECT_EQ(enlarged.pixels().format(), QImage::Format_Grayscale8);
    EXPECT_LE(qint64(enlarged.pixels().width()) * enlarged.pixels().height(),
              qint64(small.width()) * small.height());
    EXPECT_EQ(enlarged.placements().size(), 48);
    for (const RecognitionImage::Placement &placement : enlarged.placements()) {
        EXPECT_GE(placement.scale, 1.5);
        EXPECT_LE(placement.scale, RecognitionImage::maximumUpscale);
        EXPECT_TRUE(enlarged.pixels().rect().contains(placement.page));
    }

    // Each line of the page comes back to its place in the screenshot, a part of it to the
    // same part.
    for (const RecognitionImage::Placement &placement : enlarged.placements()) {
        const QRect back = enlarged.toOriginal(placement.page);
        EXPECT_LE(std::abs(back.left() - placement.original.left()), 1);
        EXPECT_LE(std::abs(back.top() - placement.original.top()), 1);
        EXPECT_LE(std::abs(back.right() + 1 - placement.original.right()), 1);
        const QRect leftHalf(placement.page.topLeft(),
                             QSize(placement.page.width() / 2, placement.page.height()));
        EXPECT_NEAR(enlarged.toOriginal(leftHalf).width(), placement.original.width() / 2, 1.5);
    }

    const RecognitionImage bounded = RecognitionImage::prepare(small, 1'000'000);
    ASSERT_FALSE(bounded.isNull());
    EXPECT_LE(qint64(bounded.pixels().width()) * bounded.pixels().height(), 2'000'000);

    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(QColor(31, 35, 43));
    EXPECT_TRUE(RecognitionImage::prepare(blank, 4'000'000).isNull());
    EXPECT_TRUE(RecognitionImage::prepare(QImage(), 100).isNull());
    EXPECT_TRUE(RecognitionImage::prepare(small, 4'000'000, [] { return true; }).isNull());
}

TEST(RecognitionImageTest, APageOfManyShortLinesUnderAWideOneIsNoLargerThanThePicture)
{
    // A settings window's label, twenty times side by side across the top (a line as wide as the
    // picture), then in a grid far apart: each a short line of its own.
    const Fixture settings = fixture(QStringLiteral("light-12px"));
    const std::optional<QRect> box = settings.boxOf(u"General");
    ASSERT_TRUE(box.has_value());
    const QImage label = settings.image.copy(box->adjusted(-4, -4, 4, 4));
    const int step = label.width() + label.height() / 2;
    QImage picture(20 * step, 40 * label.height(), QImage::Format_RGB32);
    picture.fill(settings.image.pixel(box->topLeft() - QPoint(3, 3)));
    QPainter painter(&picture);
    for (int x = 0; x < 20; ++x)
        painter.drawImage(x * step, 0, label);
    for (int y = 2; y < 40; y += 2)
        for (int x = 0; x < 20; x += 4)
            painter.drawImage(x * step, y * label.height(), label);
    painter.end();

    const RecognitionImage image = RecognitionImage::prepare(picture, 64'000'000);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.placements().size(), 50);
    EXPECT_LE(qint64(image.pixels().width()) * image.pixels().height(),
              qint64(picture.width()) * picture.height());
}

TEST(RecognitionImageTest, APageIsCutBetweenItsLinesIntoPartsWithinTheBounds)
{
    const RecognitionImage image = RecognitionImage::prepare(settingsScreenshot(), 64'000'000);
    ASSERT_FALSE(image.isNull());
    const QList<RecognitionImage::Placement> &lines = image.placements();
    const qint64 pagePixels = qint64(image.pixels().width()) * image.pixels().height();
    // The largest line, as a part holds it: from the page's left edge.
    qint64 largestLine = 0;
    for (const RecognitionImage::Placement &line : lines)
        largestLine = std::max(largestLine, qint64(line.page.right() + 1) * line.page.height());

    const struct
    {
        qint64 pixels;
        qsizetype lines;
        qsizetype fewestParts;
        qsizetype mostParts;
    } bounds[] = {
        {pagePixels, 1'000, 1, 1},
        {pagePixels / 4, 1'000, 2, 8},
        {pagePixels, 10, (lines.size() + 9) / 10, (lines.size() + 9) / 10},
        {largestLine, 1, lines.size(), lines.size()},
    };
    for (const auto &bound : bounds) {
        SCOPED_TRACE(testing::Message() << bound.pixels << " pixels, " << bound.lines << " lines");
        const QList<RecognitionImage::Part> parts = image.parts(bound.pixels, bound.lines);
        EXPECT_GE(parts.size(), bound.fewestParts);
        EXPECT_LE(parts.size(), bound.mostParts);
        // Every line in one part, in the page's order, the parts top to bottom within the page.
        qsizetype next = 0;
        int top = 0;
        for (const RecognitionImage::Part &part : parts) {
            EXPECT_EQ(part.first, next);
            EXPECT_GE(part.count, 1);
            EXPECT_LE(part.count, bound.lines);
            EXPECT_LE(qint64(part.rect.width()) * part.rect.height(), bound.pixels);
            EXPECT_GE(part.rect.top(), top);
            EXPECT_TRUE(image.pixels().rect().contains(part.rect));
            for (qsizetype i = part.first; i < part.first + part.count && i < lines.size(); ++i)
                EXPECT_TRUE(part.rect.contains(lines.at(i).page)) << i;
            next += part.count;
            top = part.rect.top();
        }
        EXPECT_EQ(next, lines.size());
    }
    // A line larger than the bound leaves the page in no parts.
    EXPECT_TRUE(image.parts(largestLine - 1, 1'000).isEmpty());
    EXPECT_TRUE(RecognitionImage().parts(pagePixels, 1'000).isEmpty());
}

} // namespace
