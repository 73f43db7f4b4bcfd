#include "platform/text/TesseractTextRecognizer.h"
#include "support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

RecognizedWord word(const QString &text)
{
    return {text, {}, {}};
}

TEST(RecognizedTextTest, WordsJoinWithASpaceExceptBetweenTwoCjkCharacters)
{
    const struct
    {
        QStringList words;
        QString line;
    } cases[] = {
        {{"Clipboard", "history"}, "Clipboard history"},
        {{"剪", "贴板", "历史"}, "剪贴板历史"},
        {{"价格", "100", "元"}, "价格 100 元"},
        {{"你好", "，", "世界", "。"}, "你好，世界。"},
        {{"Qt", "中文"}, "Qt 中文"},
        {{"ひらがな", "カタカナ", "한국어"}, "ひらがなカタカナ한국어"},
        {{"𠀀", "𠀁"}, "𠀀𠀁"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        QList<RecognizedWord> words;
        for (const QString &text : c.words)
            words.append(word(text));
        EXPECT_EQ(joinRecognizedWords(words), c.line) << c.words.join('|').toStdString();
    }
}

TEST(RecognizedTextTest, PreparedImageIsOpaqueOnWhiteAndCappedInSize)
{
    QImage transparent(40, 20, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    transparent.setPixelColor(5, 5, Qt::black);
    double scale = 0;
    const QImage prepared = TesseractTextRecognizer::preparedImage(transparent, 10'000, &scale);
    EXPECT_EQ(prepared.size(), QSize(40, 20));
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(prepared.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(prepared.pixelColor(5, 5), QColor(Qt::black));

    const QImage large(4000, 3000, QImage::Format_RGB32);
    const QImage capped = TesseractTextRecognizer::preparedImage(large, 1'200'000, &scale);
    EXPECT_LE(qint64(capped.width()) * capped.height(), 1'200'000);
    EXPECT_NEAR(capped.width() / 4000.0, scale, 1e-9);
    EXPECT_EQ(capped.width() * 3, capped.height() * 4);

    EXPECT_TRUE(TesseractTextRecognizer::preparedImage(QImage(), 100, &scale).isNull());
}

// One engine serves every test of the suite: starting it reads the language data.
class TesseractTextRecognizerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A busy test machine must not run into the time limit meant for users' images.
        TesseractTextRecognizer::Options options;
        options.deadline = std::chrono::minutes(10);
        s_recognizer = std::make_unique<TesseractTextRecognizer>(options);
    }
    static void TearDownTestSuite() { s_recognizer.reset(); }

    static std::optional<TextRecognizer::Result> recognize(const QImage &image,
                                                           const QString &key = {})
    {
        std::optional<TextRecognizer::Result> result;
        s_recognizer->recognize(key, image, TextRecognizer::Priority::UserInitiated,
                                [&result](const TextRecognizer::Result &r) { result = r; });
        waitUntil([&] { return result.has_value(); }, 60s);
        return result;
    }

    static std::unique_ptr<TesseractTextRecognizer> s_recognizer;
};

std::unique_ptr<TesseractTextRecognizer> TesseractTextRecognizerTest::s_recognizer;

TEST_F(TesseractTextRecognizerTest, ReadsEnglishAndChineseLinesWithTheirBoxes)
{
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png"));
    ASSERT_FALSE(image.isNull());
    const auto result = recognize(image);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized) << result->error.toStdString();
    ASSERT_EQ(result->text.lines.size(), 2) << result->text.transcript().toStdString();
    EXPECT_EQ(result->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));

    // The image draws the English line with its baseline at y 56 and the Chinese one at y 118,
    // both from x 24.
    const RecognizedLine &english = result->text.lines[0];
    ASSERT_EQ(english.words.size(), 2);
    EXPECT_EQ(english.words[0].text, QStringLiteral("Clipboard"));
    EXPECT_TRUE(QRect(15, 15, 200, 55).contains(english.words[0].box));
    EXPECT_LT(english.words[0].box.right(), english.words[1].box.left());
    EXPECT_EQ(english.words[1].symbols.size(), 7);

    const RecognizedLine &chinese = result->text.lines[1];
    EXPECT_TRUE(QRect(15, 70, 250, 65).contains(chinese.box));
    EXPECT_GT(chinese.box.top(), english.box.bottom());
}

TEST_F(TesseractTextRecognizerTest, ABlankImageHasNoText)
{
    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto result = recognize(blank);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_TRUE(result->text.isEmpty()) << result->text.transcript().toStdString();
}

TEST_F(TesseractTextRecognizerTest, RequestsForOneKeyShareARecognitionAndCancellingStopsIt)
{
    // A page tiled with the two-line image keeps the engine busy for several seconds (about
    // 8 s on one core); a cancelled recognition ends within the first second or so.
    const QImage tile(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png"));
    QImage page(tile.width() * 4, tile.height() * 24, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        for (int y = 0; y < page.height(); y += tile.height())
            for (int x = 0; x < page.width(); x += tile.width())
                painter.drawImage(x, y, tile);
    }
    bool firstCalled = false;
    bool secondCalled = false;
    const auto first
        = s_recognizer->recognize(QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
                                  [&](const TextRecognizer::Result &) { firstCalled = true; });
    const auto second = s_recognizer->recognize(
        QStringLiteral("page"), page, TextRecognizer::Priority::UserInitiated,
        [&](const TextRecognizer::Result &) { secondCalled = true; });
    EXPECT_NE(first, second);
    ASSERT_TRUE(waitUntil([] { return s_recognizer->isEngineLoaded(); }, 30s));

    // While one request still waits, the recognition goes on; once none does, it stops early.
    s_recognizer->cancel(first);
    EXPECT_FALSE(s_recognizer->waitUntilIdle(200ms));
    s_recognizer->cancel(second);
    EXPECT_TRUE(s_recognizer->waitUntilIdle(3s));
    QCoreApplication::processEvents();
    EXPECT_FALSE(firstCalled);
    EXPECT_FALSE(secondCalled);

    // The engine is still usable afterwards.
    const auto after = recognize(
        QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png")));
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->text.isEmpty());
}

TEST(TesseractTextRecognizerIdleTest, TheEngineIsReleasedAfterItsIdleTime)
{
    TesseractTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.idleRelease = 50ms;
    TesseractTextRecognizer recognizer(options);
    bool done = false;
    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    recognizer.recognize({}, blank, TextRecognizer::Priority::Utility,
                         [&done](const TextRecognizer::Result &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30s));
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 10s));
    EXPECT_TRUE(recognizer.isSupported());
}

TEST(TesseractTextRecognizerIdleTest, MissingLanguageDataIsUnsupported)
{
    TesseractTextRecognizer::Options options;
    options.languages = {QStringLiteral("no_such_language")};
    TesseractTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(8, 8, QImage::Format_RGB32), TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Unsupported);
    EXPECT_FALSE(recognizer.isSupported());
}

} // namespace
