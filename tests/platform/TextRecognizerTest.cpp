/*
 * Tests text recognition in two layers. RecognitionImage turns any screenshot into dark-on-light
 * greyscale, scaled so text nears a preferred height within a pixel bound, and maps boxes back to
 * the original. TesseractTextRecognizer reads images asynchronously and delivers a Result through
 * a callback. Most recognizer tests share one engine built per suite, since starting it reads the
 * language data. Tests of deadlines, a missing helper, idle release and missing language data
 * build their own. Requests carry a key and a priority; tests check sharing and cancelling by key,
 * and that a user request goes before a running utility one.
 */
#include "platform/text/RecognitionImage.h"
#include "platform/text/TesseractTextRecognizer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// An image of two lines of text, an English line above a Chinese one, used by several tests and
// tiled by busyPage.
const QString twoLinesImage
    = QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png");

// A screenshot of a settings window: two columns of 12 px text, English beside Chinese.
QImage settingsScreenshot(const QString &name = QStringLiteral("light-12px"))
{
    // The name selects one variant of the screenshot, such as the default or a copy rendered at
    // twice the scale.
    return QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/") + name
                  + QStringLiteral(".png"));
}

// A word with only its text; the box and symbols stay empty, so joining here depends on the text
// alone.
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
    // Each case builds a list of box-less words and checks the joined line.
    for (const auto &c : cases) {
        QList<RecognizedWord> words;
        for (const QString &text : c.words)
            words.append(word(text));
        EXPECT_EQ(joinRecognizedWords(words), c.line) << c.words.join('|').toStdString();
    }
}

// The grey level of the prepared image at a point of the original.
int preparedGrey(const RecognitionImage &prepared, QPoint original)
{
    // Scales the point by the preparation factor and truncates: with scale 2.0 the original point
    // (10, 5) reads pixel (20, 10) of the prepared image.
    return qGray(prepared.pixels().pixel(int(original.x() * prepared.scale()),
                                         int(original.y() * prepared.scale())));
}

TEST(RecognitionImageTest, TextBecomesDarkOnLightWhateverItWasDrawnOn)
{
    // Black text on transparent, the same text in white on transparent, light text on dark,
    // and faint grey text on grey.
    const QImage black(twoLinesImage);
    ASSERT_FALSE(black.isNull());
    // Inverting only RGB keeps the alpha, giving white text on a transparent background.
    QImage white = black.convertToFormat(QImage::Format_ARGB32);
    white.invertPixels(QImage::InvertRgb);
    QImage dark = white.convertToFormat(QImage::Format_ARGB32);
    {
        // The white-on-transparent image is flattened onto a dark opaque fill to give light text
        // on dark.
        QImage opaque(dark.size(), QImage::Format_RGB32);
        opaque.fill(QColor(30, 30, 34));
        QPainter(&opaque).drawImage(0, 0, dark);
        dark = opaque;
    }
    QImage faint(black.size(), QImage::Format_RGB32);
    faint.fill(QColor(150, 150, 150));
    // The text is drawn at 30 % opacity onto a transparent image, which is then laid over grey 150
    // for low-contrast text.
    QPainter(&faint).drawImage(0, 0, [&] {
        QImage text = black.convertToFormat(QImage::Format_ARGB32);
        text.fill(Qt::transparent);
        QPainter painter(&text);
        painter.setOpacity(0.3);
        painter.drawImage(0, 0, black);
        return text;
    }());
    // A point inside the stem of the "l" of "Clipboard", and one of the background.
    const QPoint stroke = [&] {
        // Scans row 40 for the first fully opaque pixel of the black image, where only the text is
        // opaque; a null point means none was found, and the assertion below stops the test.
        for (int x = 40; x < 200; ++x) {
            if (qAlpha(black.pixel(x, 40)) == 255)
                return QPoint(x, 40);
        }
        return QPoint();
    }();
    ASSERT_FALSE(stroke.isNull());
    const QPoint background(5, 5);
    // Each variant must come out greyscale with dark strokes (below 60) and a light background
    // (above 200), whatever the original polarity.
    for (const QImage &image : {black, white, dark, faint}) {
        const RecognitionImage prepared = RecognitionImage::prepare(image, 10'000'000);
        ASSERT_FALSE(prepared.isNull());
        EXPECT_EQ(prepared.pixels().format(), QImage::Format_Grayscale8);
        EXPECT_LT(preparedGrey(prepared, stroke), 60);
        EXPECT_GT(preparedGrey(prepared, background), 200);
    }
}

TEST(RecognitionImageTest, SmallTextIsEnlargedWithinThePixelBoundAndBoxesMapBack)
{
    const QImage small = settingsScreenshot();
    const QImage large = settingsScreenshot(QStringLiteral("light-12px-4k"));
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());

    // 12 px text measures about 12 px; the same on a screen scaled twice about twice that.
    const int smallHeight
        = RecognitionImage::estimatedTextHeight(small.convertToFormat(QImage::Format_Grayscale8));
    const int largeHeight
        = RecognitionImage::estimatedTextHeight(large.convertToFormat(QImage::Format_Grayscale8));
    EXPECT_GE(smallHeight, 9);
    EXPECT_LE(smallHeight, 16);
    // The twice-scaled screenshot must measure about double, within 3 px.
    EXPECT_NEAR(largeHeight, 2 * smallHeight, 3);

    const RecognitionImage enlarged = RecognitionImage::prepare(small, 64'000'000);
    // With a bound of 64 million pixels there is room to enlarge, so the text should reach about
    // the preferred height.
    EXPECT_NEAR(enlarged.textHeight(), RecognitionImage::preferredTextHeight, 3);
    EXPECT_GT(enlarged.scale(), 1.5);
    EXPECT_LE(enlarged.scale(), RecognitionImage::maximumUpscale);

    // At 4 million pixels the bound decides the scale: for a 16:9 image that is about 2666 × 1500,
    // and the aspect must be kept within a pixel.
    const RecognitionImage bounded = RecognitionImage::prepare(small, 4'000'000);
    EXPECT_LE(qint64(bounded.pixels().width()) * bounded.pixels().height(), 4'000'000);
    EXPECT_NEAR(bounded.pixels().width() * 9 / 16.0, bounded.pixels().height(), 1);

    const RecognitionImage reduced = RecognitionImage::prepare(large, 1'000'000);
    // The large screenshot exceeds a 1 million pixel bound even as it is, so it is shrunk.
    EXPECT_LT(reduced.scale(), 1.0);

    // A box of the prepared image covers the same part of the original.
    const QRect original(100, 200, 300, 40);
    // Forward mapping truncates, so mapping back is allowed a one-pixel error: at scale 2.5, x 100
    // becomes 250 and maps back to 100.
    const QRect prepared(int(100 * enlarged.scale()), int(200 * enlarged.scale()),
                         int(300 * enlarged.scale()), int(40 * enlarged.scale()));
    const QRect back = enlarged.toOriginal(prepared);
    EXPECT_LE(std::abs(back.left() - original.left()), 1);
    EXPECT_LE(std::abs(back.top() - original.top()), 1);
    EXPECT_LE(std::abs(back.right() - original.right()), 1);
    EXPECT_LE(std::abs(back.bottom() - original.bottom()), 1);

    // A null image yields a null result.
    EXPECT_TRUE(RecognitionImage::prepare(QImage(), 100).isNull());
    // With a callable that returns true from the start, prepare yields a null result.
    EXPECT_TRUE(RecognitionImage::prepare(small, 4'000'000, [] { return true; }).isNull());
}

// A page tiled with the two-line image: it keeps the engine busy for several seconds.
QImage busyPage()
{
    const QImage tile(twoLinesImage);
    // 4 tiles across and 24 down, enough text to keep the engine busy for seconds.
    QImage page(tile.width() * 4, tile.height() * 24, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += tile.height())
        for (int x = 0; x < page.width(); x += tile.width())
            painter.drawImage(x, y, tile);
    return page;
}

using Phase = TesseractTextRecognizer::Phase;

// One engine serves most tests of the suite: starting it reads the language data.
class TesseractTextRecognizerTest : public ::testing::Test
{
protected:
    static TesseractTextRecognizer::Options options()
    {
        // A busy test machine must not run into the time limit meant for users' images.
        TesseractTextRecognizer::Options options;
        // Ten minutes is far above any time these images take.
        options.deadline = std::chrono::minutes(10);
        return options;
    }

    static void SetUpTestSuite()
    {
        // Built once before the suite's first test and released after its last, so tests share the
        // engine's loaded state.
        s_recognizer = std::make_unique<TesseractTextRecognizer>(options());
    }
    static void TearDownTestSuite() { s_recognizer.reset(); }

    static std::optional<TextRecognizer::Result>
    recognize(const QImage &image, TesseractTextRecognizer &recognizer = *s_recognizer)
    {
        // Empty key, user priority; the callback stores the result, and nullopt comes back if it
        // never arrives within 120 s.
        std::optional<TextRecognizer::Result> result;
        recognizer.recognize({}, image, TextRecognizer::Priority::UserInitiated,
                             [&result](const TextRecognizer::Result &r) { result = r; });
        waitUntil([&] { return result.has_value(); }, 120s);
        return result;
    }

    // The engine shared by the suite's tests that do not need their own options.
    static std::unique_ptr<TesseractTextRecognizer> s_recognizer;
};

std::unique_ptr<TesseractTextRecognizer> TesseractTextRecognizerTest::s_recognizer;

TEST_F(TesseractTextRecognizerTest, ReadsEnglishAndChineseLinesWithTheirBoxes)
{
    const QImage image(twoLinesImage);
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
    // The word's box must lie within the region around the first line, in the original image's
    // pixels.
    EXPECT_TRUE(QRect(15, 15, 200, 55).contains(english.words[0].box));
    EXPECT_LT(english.words[0].box.right(), english.words[1].box.left());
    // "history" has seven letters, so seven symbols.
    EXPECT_EQ(english.words[1].symbols.size(), 7);

    const RecognizedLine &chinese = result->text.lines[1];
    EXPECT_TRUE(QRect(15, 70, 250, 75).contains(chinese.box))
        << chinese.box.x() << "," << chinese.box.y() << " " << chinese.box.width() << "x"
        << chinese.box.height();
    // Lines come top to bottom: the Chinese box starts below the English one.
    EXPECT_GT(chinese.box.top(), english.box.bottom());

    // The same lines in white on a transparent background.
    QImage white = image.convertToFormat(QImage::Format_ARGB32);
    // The recognizer must read inverted text as well, relying on the preparation shown above.
    white.invertPixels(QImage::InvertRgb);
    const auto light = recognize(white);
    ASSERT_TRUE(light.has_value());
    EXPECT_EQ(light->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));
}

TEST_F(TesseractTextRecognizerTest, ReadsSmallTextInTwoColumnsAsSeparateLines)
{
    // The top of the settings screenshot: 12 px English on the left, Chinese on the right, rows
    // aligned, a gutter of three em between them.
    const QImage screenshot = settingsScreenshot().copy(0, 0, 900, 200);
    const auto result = recognize(screenshot);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    const QString transcript = result->text.transcript();
    for (const char *expected : {"Launch Larkspool at login", "Show the history with Ctrl+Shift+V",
                                 "Keep up to 500 entries", "检查更新"}) {
        EXPECT_TRUE(result->text.transcript().contains(QString::fromUtf8(expected)))
            << expected << " in\n"
            << transcript.toStdString();
    }
    // Rows read left to right, every line in one column, boxes in the screenshot's pixels.
    const int gutter = 320;
    for (const RecognizedLine &line : result->text.lines) {
        EXPECT_TRUE(line.box.right() < gutter || line.box.left() > gutter)
            << line.text.toStdString();
        EXPECT_TRUE(QRect(0, 0, 900, 200).contains(line.box)) << line.text.toStdString();
        // Single lines of 12 px text stay under 24 px tall; a taller box would mean rows were
        // merged.
        EXPECT_LT(line.box.height(), 24) << line.text.toStdString();
    }
    const qsizetype launch = transcript.indexOf(QStringLiteral("Launch"));
    // The transcript is expected to hold "General" and "检查更新" before "Launch".
    EXPECT_LT(transcript.indexOf(QStringLiteral("General")), launch);
    EXPECT_LT(transcript.indexOf(QStringLiteral("检查更新")), launch);
}

TEST_F(TesseractTextRecognizerTest, ABlankImageHasNoText)
{
    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto result = recognize(blank);
    ASSERT_TRUE(result.has_value());
    // An image with no text is a successful recognition with empty text, not a failure.
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_TRUE(result->text.isEmpty()) << result->text.transcript().toStdString();
}

TEST_F(TesseractTextRecognizerTest, RequestsForOneKeyShareARecognitionAndCancellingStopsIt)
{
    const QImage page = busyPage();
    QElapsedTimer timer;
    // The page read to the end, the engine already running.
    ASSERT_TRUE(recognize(QImage(twoLinesImage)).has_value());
    timer.start();
    const auto whole = recognize(page);
    const qint64 wholeTime = timer.elapsed();
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->outcome, TextRecognizer::Outcome::Recognized);

    // The same page again, cancelled as soon as the engine reads it, in each of its phases.
    for (const Phase phase : {Phase::layout, Phase::recognition}) {
        SCOPED_TRACE(phase == Phase::layout ? "layout" : "recognition");
        bool firstCalled = false;
        bool secondCalled = false;
        const auto first = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
            [&](const TextRecognizer::Result &) { firstCalled = true; });
        // Same key, different priority: the two requests get distinct ids.
        const auto second = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::UserInitiated,
            [&](const TextRecognizer::Result &) { secondCalled = true; });
        EXPECT_NE(first, second);
        // Waits until the engine is working on the page in the phase under test before cancelling.
        ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == phase; }, 60s));

        // While one request still waits, the recognition goes on; once none does, it stops
        // long before it would have ended.
        s_recognizer->cancel(first);
        // The second request still waits, so the engine is not idle.
        EXPECT_FALSE(s_recognizer->waitUntilIdle(0ms));
        timer.restart();
        s_recognizer->cancel(second);
        ASSERT_TRUE(s_recognizer->waitUntilIdle(60s));
        // With no request left, the engine must stop in under a quarter of a full read.
        EXPECT_LT(timer.elapsed(), wholeTime / 4);
        // Delivers any queued callbacks so the checks below would see them; cancelled requests
        // must not be answered.
        QCoreApplication::processEvents();
        EXPECT_FALSE(firstCalled);
        EXPECT_FALSE(secondCalled);
    }
    // After the cancellations the shared engine must still read normally.
    const auto after = recognize(QImage(twoLinesImage));
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->text.isEmpty());
}

TEST_F(TesseractTextRecognizerTest, ARequestOfTheUserGoesBeforeARunningPreAnalysis)
{
    const QImage page = busyPage();
    std::vector<QString> answered;
    s_recognizer->recognize(QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
                            [&](const TextRecognizer::Result &result) {
                                EXPECT_EQ(result.outcome, TextRecognizer::Outcome::Recognized);
                                EXPECT_FALSE(result.text.isEmpty());
                                answered.push_back(QStringLiteral("page"));
                            });
    // Waits until the utility request is in its recognition phase before the user's request
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == Phase::recognition; }, 60s));
    s_recognizer->recognize(
        QStringLiteral("small"), QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
        [&](const TextRecognizer::Result &) { answered.push_back(QStringLiteral("small")); });
    // The pre-analysis is put aside, not dropped: it runs again once the user's request is done.
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 2; }, 120s));
    // The user's request is answered first, and the page is still answered afterwards with text,
    // showing it was resumed rather than dropped.
    EXPECT_EQ(answered, (std::vector<QString> {QStringLiteral("small"), QStringLiteral("page")}));
}

TEST_F(TesseractTextRecognizerTest, AnImagePastItsTimeFailsAndTheNextIsReadAgain)
{
    TesseractTextRecognizer::Options hurried = options();
    // 300 ms is well below the time the busy page takes.
    hurried.deadline = 300ms;
    TesseractTextRecognizer recognizer(hurried);
    const auto late = recognize(busyPage(), recognizer);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->outcome, TextRecognizer::Outcome::Failed);
    // A timed-out read fails with an error saying it took longer than allowed.
    EXPECT_TRUE(late->error.contains(QStringLiteral("took longer"))) << late->error.toStdString();

    // Without a helper to run the engine, recognition fails (it is no lack of language data).
    TesseractTextRecognizer::Options missing = options();
    missing.program = QStringLiteral("/nonexistent/larkspool-text-recognizer");
    TesseractTextRecognizer withoutHelper(missing);
    const auto failed = recognize(QImage(twoLinesImage), withoutHelper);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->outcome, TextRecognizer::Outcome::Failed);
    // A missing helper fails the request but leaves the recognizer supported.
    EXPECT_TRUE(withoutHelper.isSupported());
}

TEST(TesseractTextRecognizerIdleTest, TheEngineIsReleasedAfterItsIdleTime)
{
    TesseractTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    // English only keeps loading quick; a 50 ms idle time lets release happen within the test.
    options.idleRelease = 50ms;
    TesseractTextRecognizer recognizer(options);
    // The engine is not loaded by construction alone.
    EXPECT_FALSE(recognizer.isEngineLoaded()) << "loaded with the first request only";
    bool done = false;
    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    recognizer.recognize({}, blank, TextRecognizer::Priority::Utility,
                         [&done](const TextRecognizer::Result &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30s));
    // After the only request finishes, the engine should be released within 10 s and still count
    // as supported.
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 10s));
    EXPECT_TRUE(recognizer.isSupported());
}

TEST(TesseractTextRecognizerIdleTest, MissingLanguageDataIsUnsupported)
{
    TesseractTextRecognizer::Options options;
    options.languages = {QStringLiteral("no_such_language")};
    TesseractTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    recognizer.recognize({}, image, TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    // Unknown language data makes the outcome Unsupported, and the recognizer reports it
    // afterwards.
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Unsupported);
    EXPECT_FALSE(recognizer.isSupported());
}

} // namespace
