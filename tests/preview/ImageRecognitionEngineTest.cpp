#include "PreviewFixture.h"
#include "platform/clipboard/PasteboardType.h"
#include "preview/ImageLiveTextOverlay.h"
#include "recognition/client/HelperTextRecognizer.h"
#include "support/TestSupport.h"

#include <QKeyEvent>

// The preview with the real engine on the two-line test image: the analysis and the panel's own
// recognition share one run, the panel lists both lines, and a word selected on the image is
// copied.
TEST(ImageRecognitionEngineTest, RecognisesTheImageAndCopiesAWordFromIt)
{
    ImageAnalysisCache::shared().clear();
    ManualScheduler scheduler;
    FakeBeeper beeper;
    FakePasteboard pasteboard;
    HelperTextRecognizer recognizer;
    ClipboardTextPreviewContentView content(
        scheduler, beeper, recognizer, pasteboard,
        [](const ClipboardItem &item) { return Expected<ClipboardItem>(item); });
    content.resize(680, 500);
    content.show();
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png"));
    ASSERT_FALSE(image.isNull());
    content.showImage(PreviewItems::image(image.size()), image);
    content.refitImageToViewport(true);

    content.startOCR();
    ASSERT_TRUE(
        waitUntil([&] { return !content.isRecognizingImageText(); }, std::chrono::seconds(60)));
    const QString text = content.ocrPanel()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Clipboard history"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("剪贴板历史"))) << text.toStdString();
    EXPECT_TRUE(content.hasImageAnalysis());
    EXPECT_TRUE(recognizer.waitUntilIdle(std::chrono::seconds(5)));

    // The first word selected on the image, as the mouse would, and copied.
    ImageLiveTextOverlay &overlay = *content.imageView()->overlay();
    const qsizetype at = overlay.text().indexOf(QStringLiteral("Clipboard"));
    ASSERT_GE(at, 0);
    overlay.setSelectedRange(TextRange {at, 9});
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(content.imageView(), &copy);
    ASSERT_EQ(pasteboard.writes().size(), 1);
    EXPECT_EQ(pasteboard.writes().constFirst().data(PasteboardType::string),
              QByteArray("Clipboard"));
}
