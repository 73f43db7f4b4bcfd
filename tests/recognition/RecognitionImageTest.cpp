#include "recognition/RecognitionFixtures.h"
#include "recognition/RecognitionImage.h"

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

} // namespace
