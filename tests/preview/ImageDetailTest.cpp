#include "PreviewFixture.h"
#include "preview/PreviewImageDetailLoader.h"
#include "preview/PreviewImageLoader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

ClipboardItem screenshotItem(const QImage &image)
{
    ClipboardItem item = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    item.imageRepresentation = encodedImage(image);
    return item;
}

QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of source that the view shows, one image pixel per screen pixel.
QImage shownPart(const ClipboardPreviewImageView &view, const QImage &source)
{
    const QPointF first = view.mapToImage(QPointF(0.5, 0.5));
    return source.copy(QRect(QPoint(int(std::floor(first.x())), int(std::floor(first.y()))),
                             view.viewport()->size()));
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest
                = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// JPEG bytes carrying an Exif orientation (1 to 8), as a camera writes them: an APP1 segment
// of 34 bytes after the start marker, with a big-endian TIFF header and one directory whose one
// entry is the orientation (tag 0x0112, one short value).
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    const QByteArray exif = QByteArray::fromHex("ffe10022") + QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4d4d002a000000080001011200030000000100") + char(orientation)
        + QByteArray::fromHex("000000000000");
    return jpeg.left(2) + exif + jpeg.mid(2);
}

} // namespace

// A 4K screenshot shown on a smaller screen is decoded at that screen's size. At 100 % its text
// is at first that decode enlarged; once the zoom has rested, the part on screen is decoded
// again and shows the screenshot's own pixels, one to one.
TEST_F(PreviewTest, AFourKScreenshotAtOneHundredPercentShowsItsOwnPixels)
{
    const QImage source = textScreenshot({3840, 2160});
    show(screenshotItem(source));
    ASSERT_LT(imageView().image().width(), source.width());
    ASSERT_EQ(imageView().devicePixelRatioF(), 1.0);

    imageView().setMagnification(1, {1000, 1000});
    imageView().setOrigin(QPointF(960, 1000) - imageView().visibleCanvasRect().center()
                          + imageView().origin());
    QCoreApplication::processEvents();
    const auto showsOwnPixels = [&] {
        const QImage shown = grabbed(imageView().viewport());
        const QImage own = shownPart(imageView(), source);
        EXPECT_GT(darkPixels(own), own.width() * 10) << "text on screen";
        return shown == own;
    };
    EXPECT_FALSE(showsOwnPixels()) << "the screen-sized decode, enlarged";

    m_scheduler.advance(PreviewImageDetailLoader::settleDelay);
    ASSERT_TRUE(
        waitUntil([this] { return content().imageDetailLoader().detail().has_value(); }, 30s));
    EXPECT_TRUE(showsOwnPixels());
}

// Zooming and panning decode nothing until the view has rested; the part decoded is the one on
// screen with a margin, so a small pan needs nothing new; a decode for a part or an image no
// longer shown never shows; zooming back out lets the detail go.
TEST_F(PreviewTest, TheDetailWaitsForTheViewToRestAndFollowsIt)
{
    const QImage source = textScreenshot({3840, 2160});
    show(screenshotItem(source));
    const PreviewImageDetailLoader &detail = content().imageDetailLoader();
    QWidget *viewport = imageView().viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    const auto notch = [&] {
        m_scheduler.advance(50ms);
        QWheelEvent event(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        EXPECT_TRUE(content().handleZoomScroll(&event));
    };
    const auto settle = [&] {
        m_scheduler.advance(PreviewImageDetailLoader::settleDelay);
        return waitUntil([&] { return !detail.isDecoding(); }, 30s);
    };
    const auto covers = [&](const PreviewImageDetailLoader::Detail &part) {
        return QRectF(part.imageRect).contains(imageView().visibleImageRect());
    };

    // A wheel zoom from fit to past the screen-sized decode: nothing while the wheel turns.
    while (imageView().magnification() < 0.9) {
        notch();
        EXPECT_FALSE(detail.isDecoding());
    }
    EXPECT_TRUE(detail.isScheduled());
    m_scheduler.advance(PreviewImageDetailLoader::settleDelay - 1ms);
    EXPECT_FALSE(detail.isDecoding());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(detail.detail().has_value());
    EXPECT_TRUE(covers(*detail.detail()));
    EXPECT_NEAR(detail.detail()->scale(), imageView().magnification(), 0.01);
    EXPECT_FALSE(imageView().detail().isNull());
    // The screen's worth, and the margin, however large the image.
    const QSizeF screen = imageView().fittingSize() / imageView().magnification();
    EXPECT_LE(detail.detail()->imageRect.width(), screen.width() * 1.5 + 2);
    EXPECT_LE(detail.detail()->imageRect.height(), screen.height() * 1.5 + 2);

    // A small pan stays within the margin.
    imageView().setOrigin(imageView().origin() + QPointF(screen.width() * 0.2, 0));
    EXPECT_FALSE(detail.isScheduled());

    // A pan far away, then one further while that part decodes: the part shown last is the
    // one decoded; the detail there before stays until it arrives.
    imageView().setOrigin({200, 200});
    m_scheduler.advance(PreviewImageDetailLoader::settleDelay);
    EXPECT_TRUE(detail.isDecoding());
    imageView().setOrigin({2800, 1400});
    EXPECT_FALSE(imageView().detail().isNull());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(detail.detail().has_value());
    EXPECT_TRUE(covers(*detail.detail()));

    // Back to fit, where the screen-sized decode serves: the detail goes.
    content().resetImageZoom();
    EXPECT_FALSE(detail.detail().has_value());
    EXPECT_TRUE(imageView().detail().isNull());
    EXPECT_FALSE(detail.isScheduled());

    // Another image shown while a part of this one decodes: that part never shows.
    for (int step = 0; step < 12; ++step)
        notch();
    m_scheduler.advance(PreviewImageDetailLoader::settleDelay);
    EXPECT_TRUE(detail.isDecoding());
    show(screenshotItem(textScreenshot({3000, 2000})));
    EXPECT_FALSE(detail.isDecoding());
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return imageView().detail().isNull(); }, 100ms));
    EXPECT_FALSE(detail.detail().has_value());
}

// A part decodes to what the whole image holds there, whatever the format, the kind of PNG or the
// orientation a camera stored; smaller when asked; never beyond the bound.
TEST(PreviewImageLoaderTest, DecodesAPartAsTheWholeImageHasIt)
{
    const QImage photo = photoLikeImage({120, 90});
    QImage translucent = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y) {
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, (translucent.pixel(x, y) & 0xffffff) | QRgb(x * 2) << 24);
    }
    struct Case
    {
        QString what;
        QByteArray bytes;
    };
    QList<Case> cases {
        {QStringLiteral("RGB PNG"), encodedImage(photo)},
        {QStringLiteral("translucent PNG"), encodedImage(translucent)},
        {QStringLiteral("palette PNG"),
         encodedImage(photo.convertToFormat(QImage::Format_Indexed8))},
        {QStringLiteral("grey PNG"),
         encodedImage(photo.convertToFormat(QImage::Format_Grayscale8))},
        {QStringLiteral("16-bit PNG"), encodedImage(photo.convertToFormat(QImage::Format_RGBA64))},
        {QStringLiteral("BMP"), encodedImage(photo, "bmp")},
        {QStringLiteral("JPEG"), encodedImage(photo, "jpeg")},
    };
    QFile interlaced(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/interlaced.png"));
    ASSERT_TRUE(interlaced.open(QIODevice::ReadOnly));
    cases.append({QStringLiteral("interlaced PNG"), interlaced.readAll()});
    for (quint16 orientation = 1; orientation <= 8; ++orientation)
        cases.append({QStringLiteral("JPEG in orientation %1").arg(orientation),
                      withOrientation(encodedImage(photo, "jpeg"), orientation)});
    // Orientations 5 to 8 turn the image a quarter.
    EXPECT_EQ(PreviewImageLoader::imageSize({cases.constLast().bytes, {}}), QSize(90, 120));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const PreviewImageLoader::Source source {c.bytes, {}};
        const std::optional<QSize> size = PreviewImageLoader::imageSize(source);
        ASSERT_TRUE(size.has_value());
        const std::optional<QImage> whole = PreviewImageLoader::decode(source, *size);
        ASSERT_TRUE(whole.has_value());
        const QRect region(size->width() / 4, size->height() / 3, size->width() / 2,
                           size->height() / 3);
        const std::optional<QImage> part
            = PreviewImageLoader::decodeRegion(source, region, region.size());
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(part->format(), whole->format());
        ASSERT_EQ(part->size(), region.size());
        EXPECT_EQ(largestChannelDifference(*part, whole->copy(region)), 0);

        const QSize half = region.size() / 2;
        const std::optional<QImage> smaller
            = PreviewImageLoader::decodeRegion(source, region, half);
        ASSERT_TRUE(smaller.has_value());
        EXPECT_EQ(smaller->size(), half);
        EXPECT_LE(largestChannelDifference(*smaller,
                                           whole->copy(region).scaled(half, Qt::IgnoreAspectRatio,
                                                                      Qt::SmoothTransformation)),
                  24);
    }
}

TEST(PreviewImageLoaderTest, RefusesAPartItCannotDecodeWithinTheBound)
{
    const QByteArray png = encodedImage(photoLikeImage({400, 300}));
    const PreviewImageLoader::Source source {png, {}};
    // Outside the image, asked at a size beyond the bound, damaged, or nobody waits any more.
    EXPECT_FALSE(PreviewImageLoader::decodeRegion(source, {300, 200, 200, 200}, {200, 200}));
    EXPECT_FALSE(PreviewImageLoader::decodeRegion(source, {0, 0, 400, 300}, {20000, 20000}));
    EXPECT_FALSE(PreviewImageLoader::decodeRegion({png.left(png.size() / 2), {}}, {0, 200, 100, 50},
                                                  {100, 50}));
    const std::atomic<bool> cancelled {true};
    EXPECT_FALSE(
        PreviewImageLoader::decodeRegion(source, {0, 0, 100, 100}, {100, 100}, &cancelled));
    EXPECT_TRUE(PreviewImageLoader::decodeRegion(source, {0, 0, 100, 100}, {100, 100}));
}
