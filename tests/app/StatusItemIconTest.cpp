#include "app/StatusItemIcon.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
int alphaAt(const QImage &image, QPointF logicalPoint)
{
    // The device pixel that covers the point.
    const QPointF device = logicalPoint * image.devicePixelRatio();
    return qAlpha(image.pixel(int(device.x()), int(device.y())));
}

bool isOneColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 255 && pixel.rgb() != colour.rgb())
                return false;
        }
    }
    return true;
}

TEST(StatusItemIcon, ThePausedIconIsWiderAndOneColour)
{
    const QColor colour(Qt::black);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage plain = StatusItemIcon::image(false, colour, ratio);
        const QImage paused = StatusItemIcon::image(true, colour, ratio);
        EXPECT_EQ(plain.size(), StatusItemIcon::baseSize * ratio);
        EXPECT_EQ(paused.size(), (StatusItemIcon::baseSize + QSize(4, 0)) * ratio);
        EXPECT_TRUE(isOneColour(plain, colour));
        EXPECT_TRUE(isOneColour(paused, colour));
    }
}

TEST(StatusItemIcon, TheBadgeSitsInATransparentRing)
{
    // Fine enough that the one-pixel ring covers whole device pixels.
    const qreal ratio = 4;
    const QImage plain = StatusItemIcon::image(false, Qt::black, ratio);
    const QImage paused = StatusItemIcon::image(true, Qt::black, ratio);
    // The list lines are cut out of the board.
    EXPECT_EQ(alphaAt(plain, {9, 8.2}), 0);
    EXPECT_EQ(alphaAt(plain, {9, 10}), 255);
    // The badge is centred at (16.5, 12.5) with a radius of 4.5; the ring reaches out to 5.5
    // and cuts into the board.
    const QPointF ring(12.96, 8.96);
    EXPECT_EQ(alphaAt(plain, ring), 255);
    EXPECT_EQ(alphaAt(paused, ring), 0);
    EXPECT_EQ(alphaAt(paused, {16.5, 12.5}), 255);
    EXPECT_EQ(alphaAt(paused, {15, 12.5}), 0);
    EXPECT_EQ(alphaAt(paused, {16.5, 16.9}), 255);
    EXPECT_EQ(alphaAt(paused, {21.9, 8}), 0);
}

TEST(StatusItemIcon, TheGlyphAndItsEdgeLieWhollyInsideTheIcon)
{
    // A tray cuts the icon at its size: nothing light may touch the outermost pixels, which
    // would mean part of the glyph, or of its dark edge, is cut away.
    for (const bool paused : {false, true}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage icon = StatusItemIcon::edgedImage(paused, ratio);
            int touching = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const bool border
                        = x == 0 || y == 0 || x == icon.width() - 1 || y == icon.height() - 1;
                    const QRgb pixel = icon.pixel(x, y);
                    touching += border && qAlpha(pixel) > 128 && qGray(pixel) > 128;
                }
            }
            EXPECT_EQ(touching, 0) << "paused " << paused << " at " << ratio;
        }
    }
}

TEST(StatusItemIcon, TheIconReadsOnLightAndDarkPanels)
{
    for (const bool paused : {false, true}) {
        const QImage icon = StatusItemIcon::edgedImage(paused, 1);
        for (const QColor panel : {QColor(Qt::white), QColor(0xee, 0xee, 0xec),
                                   QColor(0x30, 0x30, 0x30), QColor(Qt::black)}) {
            QImage onPanel(icon.size(), QImage::Format_RGB32);
            onPanel.fill(panel);
            QPainter(&onPanel).drawImage(0, 0, icon);
            // Pixels that stand out from the panel: enough to draw the clipboard's outline.
            int standingOut = 0;
            for (int y = 0; y < onPanel.height(); ++y) {
                for (int x = 0; x < onPanel.width(); ++x)
                    standingOut += qAbs(qGray(onPanel.pixel(x, y)) - qGray(panel.rgb())) > 128;
            }
            EXPECT_GT(standingOut, 50) << paused << ' ' << panel.name().toStdString();
        }
    }
}

TEST(StatusItemIcon, TheIconOffersBothPixelRatios)
{
    const QIcon icon = StatusItemIcon::icon(true);
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(22, 18)));
    EXPECT_TRUE(sizes.contains(QSize(44, 36)));
}
} // namespace
