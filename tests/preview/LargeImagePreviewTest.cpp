#include "PreviewFixture.h"
#include "model/UuidText.h"
#include "preview/PreviewImageLoader.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <QScreen>

namespace {
// A photo-like image of the size: a gradient, with a red square in the top left tenth.
QImage largeImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 0, size.width() / 10, size.height() / 10), Qt::red);
    return image;
}

// Red, as far as a JPEG keeps it.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) < 30 && qBlue(pixel) < 30;
}
} // namespace

// An 8K PNG and a 48-megapixel JPEG, as a screenshot and a phone photo would be stored: each is
// shown at once at its own size, painted from pixels decoded scaled to the screen off the main
// thread, and its text is recognised on the image at the largest size within the recognizer's
// bound, the boxes found landing on the shown image.
TEST_F(PreviewTest, PreviewsAnEightKScreenshotAndAFortyEightMegapixelPhoto)
{
    struct Case
    {
        QSize size;
        const char *format;
        QString label;
    };
    const Case cases[] {
        {{7680, 4320}, "png", QStringLiteral("Image size: 7,680 × 4,320")},
        {{8000, 6000}, "jpg", QStringLiteral("Image size: 8,000 × 6,000")},
    };
    const QSize screen = m_window.screen()->size() * m_window.screen()->devicePixelRatio();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QString name = QStringLiteral("large.%1").arg(QLatin1String(c.format));
        ASSERT_TRUE(largeImage(c.size).save(m_history->imagesFolder().path() + u'/' + name));
        ClipboardItem item = PreviewItems::make(ClipboardContentType::image, std::nullopt);
        item.imageFileName = name;

        show(item);
        ASSERT_TRUE(m_controller->isPreviewVisible());
        EXPECT_EQ(m_beeper.count(), 0);
        EXPECT_EQ(content().textCountLabel()->text(), c.label);
        EXPECT_EQ(imageView().imageSize(), c.size);
        const QImage &pixels = imageView().image();
        EXPECT_EQ(pixels.size(), PreviewImageLoader::displaySize(c.size, screen));
        EXPECT_LT(pixels.width(), c.size.width());
        EXPECT_GE(pixels.width(), screen.width());
        // The pixels are the image's: red in the top left tenth, not further on.
        EXPECT_TRUE(isRed(pixels.pixel(pixels.width() / 20, pixels.height() / 20)));
        EXPECT_FALSE(isRed(pixels.pixel(pixels.width() / 5, pixels.height() / 5)));
        EXPECT_NEAR(content().imageFitMagnification(),
                    std::min(imageView().visibleSize().width() / c.size.width(),
                             imageView().visibleSize().height() / c.size.height()),
                    1e-9);

        content().startOCR();
        ASSERT_TRUE(waitUntil([this] { return !m_recognizer.pending().empty(); },
                              std::chrono::seconds(60)));
        const QSize recognized = m_recognizer.pending().begin()->second.image.size();
        EXPECT_EQ(recognized,
                  PreviewImageLoader::sizeWithin(c.size, TextRecognizer::maximumImagePixels));
        EXPECT_LE(qint64(recognized.width()) * recognized.height(),
                  TextRecognizer::maximumImagePixels);
        // A word found at the middle of the recognised image lies at the middle of the shown one.
        TextRecognizer::Result result = FakeTextRecognizer::recognized(QStringLiteral("Larkspool"));
        const QRect middle(recognized.width() / 2, recognized.height() / 2, 100, 40);
        result.text.lines[0].box = middle;
        result.text.lines[0].words.append({QStringLiteral("Larkspool"), middle, {}});
        while (!m_recognizer.pending().empty())
            completeNextRecognition(result);
        EXPECT_EQ(content().ocrPanel()->text(), QStringLiteral("Larkspool"));
        const std::optional<RecognizedText> analysis
            = ImageAnalysisCache::shared().analysis(uuidText(item.id));
        ASSERT_TRUE(analysis.has_value());
        const QRect box = analysis->lines.constFirst().words.constFirst().box;
        EXPECT_NEAR(box.center().x(),
                    c.size.width() / 2 + 100 * c.size.width() / recognized.width() / 2, 3);
        EXPECT_NEAR(box.center().y(),
                    c.size.height() / 2 + 40 * c.size.height() / recognized.height() / 2, 3);
        m_controller->hide(false);
        finishFade();
    }
}

TEST(PreviewImageLoaderTest, DecodesWholeUnlessLargerThanTheScreenBothWays)
{
    const QSize screen(1920, 1080);
    const std::pair<QSize, QSize> cases[] {
        {{800, 600}, {800, 600}},
        // A long screenshot keeps every pixel across.
        {{1000, 20000}, {1000, 20000}},
        {{7680, 4320}, {1920, 1080}},
        {{8000, 6000}, {1920, 1440}},
        {{6000, 8000}, {1920, 2560}},
    };
    for (const auto &[image, decoded] : cases)
        EXPECT_EQ(PreviewImageLoader::displaySize(image, screen), decoded) << image.width();
    // Never more pixels than one decode may take.
    const QSize panorama = PreviewImageLoader::displaySize({400'000, 2000}, screen);
    EXPECT_LE(qint64(panorama.width()) * panorama.height() * 4,
              PreviewImageLoader::allocationLimitBytes);
    EXPECT_NEAR(qreal(panorama.width()) / panorama.height(), 200.0, 1.0);
}

TEST(PreviewImageLoaderTest, ACancelledDecodeGivesUp)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(largeImage({400, 300}).save(&buffer, "PNG"));
    const PreviewImageLoader::Source source {png, {}};
    EXPECT_EQ(PreviewImageLoader::imageSize(source), QSize(400, 300));
    const std::atomic<bool> cancelled {true};
    EXPECT_FALSE(PreviewImageLoader::decode(source, {200, 150}, &cancelled).has_value());
    const std::optional<QImage> decoded = PreviewImageLoader::decode(source, {200, 150});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), QSize(200, 150));
    EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
}
